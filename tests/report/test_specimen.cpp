// The specimen sheets and the font facts behind them: facts read from the
// font's own tables, the layout of each sheet on recorded pages, and fonts
// with damaged tables that must still give every sheet.
#include "report/specimen.h"

#include "reportprobe.h"

#include "dialogs/messagedialogs.h"
#include "platform/fonts/fontresources.h"
#include "report/report.h"
#include "report/unicodeblocks.h"
#include "textengine/shapedtext.h"
#include "support/enginefonts.h"
#include "support/fonttestdata.h"
#include "support/testsupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What fontTools reads from a font, as the oracle for our facts.
struct OracleFacts
{
    QString version, licence;
    long glyphs = -1;
    int fsType = -1;
    int cmapSize = -1;
};

OracleFacts ReadWithFontTools(const QString &path)
{
    OracleFacts out;
    const QString python = PythonWithFontTools();
    if (python.isEmpty())
        return out;
    QProcess p;
    p.start(python, {QStringLiteral("-c"),
                     QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                                    "n = f['name']\nprint(n.getDebugName(5) or '')\n"
                                    "print((n.getDebugName(13) or '').splitlines()[0] if n.getDebugName(13) else '')\n"
                                    "print(f['maxp'].numGlyphs)\nprint(f['OS/2'].fsType)\nprint(len(f.getBestCmap()))\n"),
                     path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return out;
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (lines.size() < 5)
        return out;
    out.version = lines[0].trimmed();
    out.licence = lines[1].trimmed();
    out.glyphs = lines[2].toLong();
    out.fsType = lines[3].toInt();
    out.cmapSize = lines[4].toInt();
    return out;
}

// A report on a virtual printer, laid out as the print job lays it out.
class Sheets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Printer().UseVirtualPrinters(ReportTestPrinters(), 0);
        SetMessageHook([](const QString &, TMessageKind) { return int(mrOk); });
        report = std::make_unique<TQvReport>();
        report->SetHeader(QString());
        report->SetFooter(QString());
        report->SetLayout(LayoutBit(loWordWrap));
    }
    void TearDown() override
    {
        report.reset();
        for (const QString &path : registered)
            RemoveFontResource(path);
        SetMessageHook({});
    }

    TSpecimen specimenOf(const QString &path, const QString &fallbackFamily = QStringLiteral("DejaVu Sans"))
    {
        TSpecimen s;
        s.facts = ReadFontFacts(path);
        if (AddFontResource(path) > 0)
            registered << path;
        s.family = s.facts.family.isEmpty() ? fallbackFamily : s.facts.family;
        s.lines = QStringList{QStringLiteral("Sphinx of black quartz"), QStringLiteral("second line")};
        return s;
    }

    // Ends the run and closes its last page, as the preview does.
    void finish()
    {
        report->EndDoc();
        report->CloseRecordedPage();
    }

    // Every text of every recorded page, with the fonts they were drawn in.
    struct Run
    {
        QString text;
        TFont font;
        int page;
    };
    std::vector<Run> runs() const
    {
        std::vector<Run> out;
        for (int n = 1; n <= report->RecordedPageCount(); ++n)
            for (const TMetaOp &op : report->RecordedPage(n)->Operations())
                if (op.kind == TMetaOp::Text)
                    out.push_back({op.text, op.font, n});
        return out;
    }
    int shadedCells() const
    {
        int n = 0;
        for (int p = 1; p <= report->RecordedPageCount(); ++p)
            for (const TMetaOp &op : report->RecordedPage(p)->Operations())
                n += op.kind == TMetaOp::FillRect;
        return n;
    }

    TestSandbox sandbox;
    std::unique_ptr<TQvReport> report;
    QStringList registered;
};

} // namespace

TEST(FontFacts, ComeFromTheFontsOwnTables)
{
    const struct
    {
        const char *file;
        const char *family;
        char32_t has, lacks;
    } rows[] = {
        {"DejaVuSans.ttf", "DejaVu Sans", U'\u0416', U'\u4E00'},
        {"NotoSansArmenian-Regular.ttf", "Noto Sans Armenian", U'\u0531', U'A'},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.file);
        const QString path = SystemFontFile(QString::fromLatin1(row.file));
        if (path.isEmpty()) {
            ADD_FAILURE() << row.file << " is not installed (scripts/setup-deps installs it)";
            continue;
        }
        const TFontFacts f = ReadFontFacts(path);
        ASSERT_TRUE(f.loaded);
        EXPECT_EQ(f.family, QString::fromLatin1(row.family));
        EXPECT_FALSE(f.style.isEmpty());
        EXPECT_EQ(f.fileSize, QFileInfo(path).size());
        EXPECT_TRUE(f.Covers(row.has));
        EXPECT_FALSE(f.Covers(row.lacks));
        const OracleFacts oracle = ReadWithFontTools(path);
        if (oracle.glyphs < 0)
            GTEST_SKIP() << "fontTools (python3-fonttools) is not installed";
        EXPECT_EQ(f.version, oracle.version);
        EXPECT_EQ(f.glyphCount, oracle.glyphs);
        EXPECT_EQ(f.fsType, oracle.fsType);
        EXPECT_EQ(f.coverage.size(), oracle.cmapSize);
        EXPECT_TRUE(f.licence.startsWith(oracle.licence)) << f.licence.toStdString();
    }
}

TEST(FontFacts, InstalledFamilyIsFoundThroughFontconfig)
{
    if (SystemFontFile(QStringLiteral("DejaVuSans.ttf")).isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    int face = -1;
    // The regular face, not the bold or oblique one of the same family.
    EXPECT_TRUE(InstalledFamilyFile(QStringLiteral("DejaVu Sans"), &face).endsWith("/DejaVuSans.ttf"));
    EXPECT_EQ(face, 0);
    EXPECT_TRUE(InstalledFamilyFile(QStringLiteral("Zelvar No Such Family")).isEmpty());
    EXPECT_TRUE(InstalledFamilyFile(QString()).isEmpty());
}

TEST(FontFacts, EmbeddingRightsInWords)
{
    const struct
    {
        int fsType;
        const char *words;
    } rows[] = {
        {-1, "unknown"},
        {0x0000, "installable"},
        {0x0002, "restricted"},
        {0x0004, "preview and print"},
        {0x0008, "editable"},
        {0x000C, "editable"},
        {0x0104, "preview and print (no subsetting)"},
        {0x0302, "restricted (no subsetting, bitmap embedding only)"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(EmbeddingRightsText(row.fsType), QString::fromLatin1(row.words)) << row.fsType;
}

TEST(FontFacts, CoverageOfTheSampleAndOfWestern)
{
    TFontFacts f;
    f.coverage = {U' ', U'a', U'b', U'\u00E9', U'\u20AC'};
    const TCoverageCount sample = SampleCoverage(f, QStringLiteral("abba\u00E9 \u4E00x\n\u4E00\U0001F600"));
    EXPECT_EQ(sample.total, 7); // a b é space 一 x 😀, each once, the line break aside
    EXPECT_EQ(sample.have, 4);
    EXPECT_EQ(sample.missing, (QList<char32_t>{U'\u4E00', U'x', U'\U0001F600'}));
    const TCoverageCount western = WesternCoverage(f);
    // 224 codes less DEL and the five unassigned ones.
    EXPECT_EQ(western.total, 218);
    EXPECT_EQ(western.have, 5);
    EXPECT_EQ(western.missing.size(), 213);
    EXPECT_FALSE(western.missing.contains(U'\u20AC'));
    EXPECT_TRUE(western.missing.contains(U'\u0178')); // code 159
}

TEST(UnicodeBlocks, FindTheBlockOfACode)
{
    const struct
    {
        char32_t code;
        const char *block;
    } rows[] = {{U'A', "Basic Latin"}, {U'\u00FF', "Latin-1 Supplement"}, {U'\u0531', "Armenian"},
                {U'\u4E00', "CJK Unified Ideographs"}, {U'\U0001F600', "Emoticons"}, {0x0870 - 1, "Syriac Supplement"}};
    for (const auto &row : rows) {
        const TUnicodeBlock *b = UnicodeBlockOf(row.code);
        ASSERT_NE(b, nullptr) << row.block;
        EXPECT_STREQ(b->Name, row.block);
    }
    EXPECT_EQ(UnicodeBlockOf(0x2FE0), nullptr); // between blocks
    EXPECT_EQ(UnicodeBlockOf(0x110000), nullptr);
}

TEST(SheetChoice, KeysRoundTripAndUnknownGivesTheSampleSheet)
{
    for (int i = 0; i < SheetKindCount; ++i)
        EXPECT_EQ(SheetKindFromKey(SheetKindKey(TSheetKind(i))), TSheetKind(i));
    EXPECT_EQ(SheetKindFromKey(QStringLiteral(" Waterfall ")), skWaterfall);
    EXPECT_EQ(SheetKindFromKey(QStringLiteral("poster")), skSampleText);
    EXPECT_EQ(SheetKindFromKey(QString()), skSampleText);
}

TEST_F(Sheets, WaterfallLabelsEverySizeAndDrawsTheSampleAlone)
{
    const QString path = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (path.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TSpecimen s = specimenOf(path);
    s.style = fsBold | fsUnderline;
    s.lines.prepend(QString()); // an empty first line is passed over
    report->BeginDoc();
    PrintWaterfall(*report, s);
    finish();
    QStringList labels;
    std::vector<int> sampleSizes;
    TCanvas &canvas = Printer().Canvas();
    const int area = report->TextAreaWidth();
    for (const Run &r : runs()) {
        if (QStringLiteral("Sphinx of black quartz").startsWith(r.text) && r.text.size() > 4) {
            sampleSizes.push_back(r.font.Size());
            // Every line stays on the paper, ended at a whole word.
            TFont f = canvas.Font();
            f.Assign(r.font);
            canvas.Font() = f;
            EXPECT_LE(canvas.TextExtent(r.text).width(), area) << r.font.Size();
            EXPECT_TRUE(r.text.size() == 22 || QStringLiteral("Sphinx of black quartz").at(r.text.size()) == ' ')
                << r.text.toStdString();
            EXPECT_EQ(r.font.Name(), "DejaVu Sans");
            EXPECT_EQ(r.font.Style(), fsBold | fsUnderline);
            EXPECT_FALSE(r.font.FontMerging());
        } else if (r.text.endsWith(" pt")) {
            labels << r.text;
            EXPECT_EQ(r.font.Size(), 8);
            EXPECT_EQ(r.font.Style(), 0u);
        }
    }
    EXPECT_EQ(sampleSizes, (std::vector<int>{8, 9, 10, 11, 12, 14, 16, 18, 24, 30, 36, 48, 60, 72}));
    // The small sizes show the whole line, the largest only its start.
    const auto texts = runs();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const Run &r) { return r.font.Size() == 8 && r.text == "Sphinx of black quartz"; }));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const Run &r) { return r.font.Size() == 72 && r.text != "Sphinx of black quartz"; }));
    EXPECT_EQ(labels, (QStringList{"8 pt", "9 pt", "10 pt", "11 pt", "12 pt", "14 pt", "16 pt", "18 pt", "24 pt",
                                   "30 pt", "36 pt", "48 pt", "60 pt", "72 pt"}));
}

TEST_F(Sheets, CharacterSetMarksWhatTheFontLacks)
{
    const QString path = SystemFontFile(QStringLiteral("NotoSansArmenian-Regular.ttf"));
    if (path.isEmpty())
        GTEST_SKIP() << "Noto Sans Armenian (fonts-noto-core) is not installed";
    const TSpecimen s = specimenOf(path);
    report->BeginDoc();
    PrintCharacterSet(*report, s);
    finish();
    QStringList headings, glyphs;
    int codes = 0;
    for (const Run &r : runs()) {
        if (r.font.Name() == s.family) {
            glyphs << r.text;
            EXPECT_FALSE(r.font.FontMerging());
        } else if (r.font.Style() & fsBold) {
            headings << r.text;
        } else {
            bool number = false;
            const int n = r.text.toInt(&number);
            codes += number && n >= 32 && n <= 255;
        }
    }
    EXPECT_EQ(codes, 224);
    // Only characters of the font are drawn in it: of codes 32 to 255 the
    // Armenian font has no letter at all.
    for (const QString &g : glyphs) {
        const char32_t c = g.toUcs4().value(0);
        EXPECT_TRUE(s.facts.Covers(c)) << g.toStdString();
    }
    EXPECT_FALSE(glyphs.contains("A"));
    EXPECT_TRUE(glyphs.contains(QStringLiteral("\u0531")));
    ASSERT_GE(headings.size(), 4);
    EXPECT_TRUE(headings.contains("Codes 32 to 255 (Windows-1252)"));
    bool armenian = false, latin1 = false;
    for (const QString &h : headings) {
        armenian = armenian || h.startsWith("Armenian  U+0530 to U+058F");
        latin1 = latin1 || h.startsWith("Latin-1 Supplement");
    }
    EXPECT_TRUE(armenian);
    EXPECT_FALSE(latin1 && !s.facts.Covers(U'\u00A0')); // a block is shown only with a character of it
    // Every code of 32..255 the font lacks is an empty shaded cell.
    EXPECT_GE(shadedCells(), 224 - 3);
}

TEST_F(Sheets, FactsSheetListsEveryFact)
{
    const QString path = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (path.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const TSpecimen s = specimenOf(path);
    report->Font().SetName(QStringLiteral("Liberation Serif"));
    report->BeginDoc();
    PrintFontFacts(*report, s);
    finish();
    QStringList texts;
    for (const Run &r : runs())
        texts << r.text;
    const QString all = texts.join('\n');
    for (const char *label : {"Family: DejaVu Sans", "Style: Book", "Full name: DejaVu Sans", "Version: Version",
                              "PostScript name: DejaVuSans", "Embedding rights: installable", "Glyphs: ",
                              "Code pages declared: 1252 Latin 1", "Code pages covered: 1252 Latin 1 (218 of 218)",
                              "Unicode ranges declared: Basic Latin", "Unicode ranges covered: Basic Latin (95)",
                              "Licence: ", "Copyright: ", "File: ", "File size: ", "File date: "})
        EXPECT_TRUE(all.contains(QString::fromLatin1(label))) << label;
    // The report font is the caller's again afterwards.
    EXPECT_EQ(report->Font().Name(), "Liberation Serif");
}

// A long licence is shown by its start, cut at a word, with how much more
// there is; a short one whole.
TEST_F(Sheets, FactsSheetShowsTheStartOfALongLicence)
{
    const struct { const char *name; QString licence; QString line; } rows[] = {
        {"short", QStringLiteral("Free to use."), QStringLiteral("Licence: Free to use.")},
        {"long", QStringLiteral("word ").repeated(200).trimmed(),
         QStringLiteral("Licence: ") + QStringLiteral("word ").repeated(79) + QStringLiteral("word ... (600 more characters)")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TSpecimen s;
        s.family = QStringLiteral("Zelvar Licence");
        s.facts.licence = row.licence;
        report->BeginDoc();
        PrintFontFacts(*report, s);
        finish();
        // Wrapped lines are joined back for the comparison.
        QString joined;
        bool in = false;
        for (const Run &r : runs()) {
            if (r.text.startsWith("Licence: "))
                in = true;
            else if (r.text.contains(QLatin1Char(':')) && !r.text.contains("more characters"))
                in = false;
            if (in)
                joined += (joined.isEmpty() ? QString() : QStringLiteral(" ")) + r.text;
        }
        EXPECT_EQ(joined.simplified(), row.line.simplified());
    }
}

// Fonts whose name, OS/2 or cmap table is missing or damaged: every sheet is
// made, and a fact the font cannot tell reads "unknown".
TEST_F(Sheets, DamagedTablesGiveEverySheetWithUnknownFacts)
{
    if (PythonWithFontTools().isEmpty())
        GTEST_SKIP() << "fontTools (python3-fonttools) is not installed";
    const char *raw = "from fontTools.ttLib.tables.DefaultTable import DefaultTable\n"
                      "t = DefaultTable('%1')\nt.data = bytes.fromhex('%2')\nfont['%1'] = t";
    const struct
    {
        const char *name;
        QString edit;
        QStringList unknown; // facts that read "unknown"
        bool noCoverage;
    } rows[] = {
        {"empty name table", QStringLiteral("font['name'].names = []"),
         {"Version", "Copyright", "Licence", "Full name", "Designer"}, false},
        {"name table cut short", QString::fromLatin1(raw).arg("name", "0000000900ff"),
         {"Version", "Copyright", "Licence"}, false},
        {"no OS/2 table", QStringLiteral("del font['OS/2']"),
         {"Embedding rights", "Code pages declared", "Unicode ranges declared"}, false},
        {"OS/2 table cut short", QString::fromLatin1(raw).arg("OS/2", "000300"),
         {"Embedding rights", "Code pages declared", "Unicode ranges declared"}, false},
        {"OS/2 version 0", QStringLiteral("font['OS/2'].version = 0"), {"Code pages declared"}, false},
        // Without glyph names either, so that no character map can be made up.
        {"no cmap table", QStringLiteral("del font['cmap']\nfont['post'].formatType = 3.0"), {}, true},
        {"cmap table cut short",
         QString::fromLatin1(raw).arg("cmap", "0000000a00030001") + QStringLiteral("\nfont['post'].formatType = 3.0"),
         {}, true},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = EditFontWithFontTools(sandbox, QStringLiteral("DejaVuSans.ttf"),
                                                   QStringLiteral("broken%1.ttf").arg(n++), row.edit);
        ASSERT_FALSE(path.isEmpty());
        const TSpecimen s = specimenOf(path);
        ASSERT_TRUE(s.facts.loaded);
        EXPECT_EQ(s.facts.coverage.isEmpty(), row.noCoverage);
        report->BeginDoc();
        PrintWaterfall(*report, s);
        report->NewPage();
        PrintCharacterSet(*report, s);
        report->NewPage();
        PrintFontFacts(*report, s);
        finish();
        EXPECT_GE(report->RecordedPageCount(), 3);
        QStringList texts;
        for (const Run &r : runs())
            texts << r.text;
        for (const QString &fact : row.unknown)
            EXPECT_TRUE(texts.contains(fact + QStringLiteral(": unknown"))) << fact.toStdString();
        if (row.noCoverage)
            EXPECT_TRUE(texts.contains(QStringLiteral("Code pages covered: none")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Glyphs: %1").arg(s.facts.glyphCount)));
    }
}

// A file FreeType cannot open still gives the facts of the file system.
TEST(FontFacts, NoFontGivesUnknownFacts)
{
    TestSandbox sandbox;
    const QString path = sandbox.write(QStringLiteral("junk.ttf"), QByteArray(300, 'x'));
    const TFontFacts f = ReadFontFacts(path);
    EXPECT_FALSE(f.loaded);
    EXPECT_EQ(f.fileSize, 300);
    for (const TFactLine &line : FontFactLines(f))
        if (line.label != "File" && line.label != "File size" && line.label != "File date")
            EXPECT_EQ(line.value, "unknown") << line.label.toStdString();
    EXPECT_EQ(ReadFontFacts(sandbox.file(QStringLiteral("missing.ttf"))).fileSize, -1);
}

// The verdict the status line shows, and its details.
TEST(FontFacts, CoverageVerdictNamesWhatIsMissing)
{
    TFontFacts f;
    f.coverage = {U'a', U'b'};
    const struct { const char *name; QString sample; QString summary; QString detailsStart; } rows[] = {
        {"all there", QStringLiteral("ab"), QStringLiteral("sample: 2 of 2 characters   Western: 2 of 218"),
         QStringLiteral("The font has every character of the sample.\nMissing from Western: ")},
        {"one missing", QStringLiteral("abx"), QStringLiteral("sample: 2 of 3 characters   Western: 2 of 218"),
         QStringLiteral("Missing from the sample: x (U+0078)\nMissing from Western: ")},
        {"beyond the BMP", QStringLiteral("\U0001F600"), QStringLiteral("sample: 0 of 1 characters   Western: 2 of 218"),
         QStringLiteral("Missing from the sample: \U0001F600 (U+1F600)\n")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const TCoverageVerdict v = CoverageVerdict(f, row.sample);
        EXPECT_EQ(v.summary, row.summary);
        EXPECT_TRUE(v.details.startsWith(row.detailsStart)) << v.details.toStdString();
    }
}

// The print button's choice: the sample sheet names the face, the other
// sheets follow it, each of "All of these" on a page of its own, every one
// drawn by the face's own family.
TEST_F(Sheets, SheetKindsPrintTheirSheetsEachOnAPageOfItsOwn)
{
    const QString path = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (path.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const struct { TSheetKind kind; QStringList firstTexts; int pages; } rows[] = {
        {skSampleText, {"Test print TrueType Font \"DejaVu Sans\" Bold"}, 1},
        {skWaterfall, {"Waterfall: DejaVu Sans Bold"}, 1},
        {skFontFacts, {"Font facts: DejaVu Sans Bold"}, -1},
        {skAllSheets, {"Test print TrueType Font \"DejaVu Sans\" Bold", "Waterfall: DejaVu Sans Bold",
                       "Character set: DejaVu Sans Bold", "Font facts: DejaVu Sans Bold"}, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.kind));
        TSpecimen s = specimenOf(path);
        s.styleName = QStringLiteral("Bold");
        s.faceFamily = RegisteredFaceFamily(path);
        report->Font().SetName(s.faceFamily); // as the print button sets it
        report->BeginDoc();
        PrintSheets(*report, row.kind, s, QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
        finish();
        // The first text of each page that starts a sheet.
        QStringList firsts;
        int page = 0;
        for (const Run &r : runs()) {
            if (r.page != page && (r.text.startsWith("Test print") || r.text.contains(": DejaVu")))
                firsts << r.text;
            page = r.page;
            if (r.text == "Sphinx of black quartz")
                EXPECT_EQ(r.font.Name(), s.faceFamily);
        }
        EXPECT_EQ(firsts, row.firstTexts);
        if (row.pages > 0)
            EXPECT_EQ(report->RecordedPageCount(), row.pages);
    }
}

// Every page after a sheet's first names the font and its page among all.
TEST_F(Sheets, ContinuationPagesNameTheFontAndThePage)
{
    const QString path = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (path.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TSpecimen s = specimenOf(path);
    s.styleName = QStringLiteral("Bold");
    report->BeginDoc();
    PrintSheets(*report, skAllSheets, s, QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
    report->EndDoc();
    report->NumberRunningHeads();
    const int pages = report->RecordedPageCount();
    ASSERT_GT(pages, 4); // the character set alone takes several pages
    int headed = 0, lastHeaded = 0;
    for (int n = 1; n <= pages; ++n) {
        const QStringList texts = report->RecordedPage(n)->Texts();
        ASSERT_FALSE(texts.isEmpty());
        const QString head = QStringLiteral("DejaVu Sans Bold \u2014 page %1 of %2").arg(n).arg(pages);
        const bool sheetStart = texts.front().startsWith("Test print") || texts.front().contains(": DejaVu Sans Bold");
        if (sheetStart) {
            EXPECT_FALSE(texts.contains(head)) << n;
        } else {
            EXPECT_EQ(texts.front(), head);
            ++headed;
            lastHeaded = n;
        }
    }
    EXPECT_EQ(headed, pages - 4); // all but the four sheets' first pages
    // Numbering again changes nothing; the next run starts without heads.
    report->NumberRunningHeads();
    EXPECT_EQ(report->RecordedPage(lastHeaded)->Texts().front(),
              QStringLiteral("DejaVu Sans Bold \u2014 page %1 of %2").arg(lastHeaded).arg(pages));
    report->BeginDoc();
    report->PrintLine(QStringLiteral("plain"));
    report->NewPage();
    report->PrintLine(QStringLiteral("second"));
    finish();
    EXPECT_EQ(report->RecordedPage(2)->Texts().front(), "second");
}

// Lists on the facts sheet break after a comma, never before one.
TEST_F(Sheets, FactListsBreakAfterCommas)
{
    const QString path = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (path.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    const TSpecimen s = specimenOf(path);
    Printer().UseVirtualPrinters(ReportTestPrinters(), 1); // the wide edges: short lines
    report = std::make_unique<TQvReport>();
    report->SetLayout(LayoutBit(loWordWrap));
    report->BeginDoc();
    PrintFontFacts(*report, s);
    finish();
    QStringList texts;
    for (const Run &r : runs())
        texts << r.text;
    const auto start = std::find_if(texts.cbegin(), texts.cend(),
                                    [](const QString &t) { return t.startsWith("Code pages declared: "); });
    ASSERT_NE(start, texts.cend());
    ASSERT_NE(start + 1, texts.cend());
    EXPECT_TRUE(start->endsWith(',')) << start->toStdString(); // DejaVu declares more than a line holds
    for (const QString &t : texts)
        EXPECT_FALSE(t.trimmed().startsWith(',')) << t.toStdString();
    // Joined again, the lines give the list as it was.
    QString declared;
    for (auto it = start; it != texts.cend() && !it->startsWith("Code pages covered"); ++it)
        declared += (declared.isEmpty() ? QString() : QStringLiteral(" ")) + *it;
    for (const char *name : {"1252 Latin 1, 1250 Latin 2: Eastern Europe, 1251 Cyrillic", "1257 Windows Baltic"})
        EXPECT_TRUE(declared.contains(QString::fromLatin1(name))) << name;
}

namespace {

// The glyph drawings of every recorded page, in order.
std::vector<std::shared_ptr<const TGlyphDrawing>> GlyphDrawings(const TQvReport &report)
{
    std::vector<std::shared_ptr<const TGlyphDrawing>> out;
    for (int n = 1; n <= report.RecordedPageCount(); ++n)
        for (const auto &d : report.RecordedPage(n)->GlyphDrawings())
            out.push_back(d);
    return out;
}

} // namespace

// With the inspector's settings the sample, the waterfall and the character
// set are drawn by the text engine from the file's face, with its features
// and language, and say so under their titles; the font system draws none of
// the font's text then.
TEST_F(Sheets, InspectorSettingsShapeTheSheetsAndAreNamed)
{
    const QString path = EngineFont(QStringLiteral("features.ttf"));
    ASSERT_FALSE(path.isEmpty());
    TSpecimen s = specimenOf(path);
    s.lines = QStringList{QStringLiteral("fi a"), QStringLiteral("b")};
    s.face = TTextFace::FromFile(path);
    ASSERT_TRUE(s.face->Valid());
    TTextSettings settings;
    settings.features = {{QStringLiteral("liga"), false}, {QStringLiteral("smcp"), true}};
    settings.system = {QStringLiteral("latn"), QStringLiteral("TRK ")};
    s.shaping = settings;
    const QString note = QStringLiteral("Features: liga off, smcp on · Language: Latin / Turkish");
    const quint32 f = s.face->GlyphOf(U'f'), i = s.face->GlyphOf(U'i'), space = s.face->GlyphOf(U' ');
    const quint32 smallA = 7, turkishB = 9; // in the fixture's glyph order
    const struct
    {
        TSheetKind kind;
        QList<QList<quint32>> firstGlyphs; // of the first glyph drawings
        int drawings;                      // -1: at least one per character of the font
    } rows[] = {
        {skSampleText, {{f, i, space, smallA}, {turkishB}}, 2},
        {skWaterfall, {{f, i, space, smallA}, {f, i, space, smallA}}, int(std::size(WaterfallSizes))},
        {skCharacterSet, {}, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(SheetKindCaption(row.kind).toStdString());
        report->BeginDoc();
        PrintSheets(*report, row.kind, s, QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
        finish();
        QStringList texts;
        for (const Run &r : runs())
            texts << r.text;
        EXPECT_TRUE(texts.contains(note)) << texts.join(QLatin1Char('|')).toStdString();
        // The font system draws none of the sample.
        EXPECT_FALSE(texts.contains(QStringLiteral("fi a")));
        EXPECT_FALSE(texts.contains(QStringLiteral("a")));
        const auto drawings = GlyphDrawings(*report);
        if (row.drawings >= 0)
            EXPECT_EQ(int(drawings.size()), row.drawings);
        else
            EXPECT_GE(drawings.size(), std::size_t(s.facts.coverage.size() - 1));
        for (qsizetype n = 0; n < row.firstGlyphs.size(); ++n)
            EXPECT_EQ(drawings.at(std::size_t(n))->GlyphIds(), row.firstGlyphs[n]);
        if (row.kind == skCharacterSet) {
            // Each cell one character with the features applied.
            for (const auto &d : drawings) {
                ASSERT_EQ(d->Text().toUcs4().size(), 1);
                const char32_t c = d->Text().toUcs4().front();
                EXPECT_EQ(d->GlyphIds(), QList<quint32>{c == U'a' ? smallA : c == U'b' ? turkishB : s.face->GlyphOf(c)});
            }
        }
    }
}

// Without the inspector's settings no sheet draws through the text engine
// nor names any settings, a face of the file or not.
TEST_F(Sheets, WithoutInspectorSettingsNoSheetIsShaped)
{
    const QString path = EngineFont(QStringLiteral("variable.ttf"));
    ASSERT_FALSE(path.isEmpty());
    for (const bool withFace : {false, true}) {
        TSpecimen s = specimenOf(path);
        if (withFace)
            s.face = TTextFace::FromFile(path);
        for (const TSheetKind kind : {skSampleText, skWaterfall, skCharacterSet, skFontFacts, skAllSheets}) {
            SCOPED_TRACE(SheetKindCaption(kind).toStdString());
            report->BeginDoc();
            PrintSheets(*report, kind, s, QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
            finish();
            EXPECT_TRUE(GlyphDrawings(*report).empty());
            for (const Run &r : runs()) {
                EXPECT_FALSE(r.text.startsWith(QStringLiteral("Features:"))) << r.text.toStdString();
                EXPECT_FALSE(r.text.startsWith(QStringLiteral("Named instances"))) << r.text.toStdString();
            }
        }
    }
}

// The named instances sheet: each instance's name, then the sample's first
// line at its coordinates; a font without instances says so.
TEST_F(Sheets, NamedInstancesOneLineEach)
{
    const QString variable = EngineFont(QStringLiteral("variable.ttf"));
    const QString features = EngineFont(QStringLiteral("features.ttf"));
    ASSERT_FALSE(variable.isEmpty());
    const struct
    {
        const char *name;
        QString path;
        bool face;
        QStringList labels;
        QList<float> weights;
    } rows[] = {
        {"two masters", variable, true, {"Thin", "Black"}, {100, 900}},
        {"no axes", features, true, {"This font has no named instances."}, {}},
        {"no face read", variable, false, {"This font has no named instances."}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TSpecimen s = specimenOf(row.path);
        s.lines = QStringList{QString(), QStringLiteral("a a")};
        if (row.face)
            s.face = TTextFace::FromFile(row.path);
        report->BeginDoc();
        PrintSheets(*report, skNamedInstances, s, QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
        finish();
        QStringList texts;
        for (const Run &r : runs())
            texts << r.text;
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.front(), QStringLiteral("Named instances: ") + s.family);
        EXPECT_EQ(texts.mid(1), row.labels);
        const auto drawings = GlyphDrawings(*report);
        ASSERT_EQ(drawings.size(), std::size_t(row.weights.size()));
        qreal lastWidth = 0;
        for (std::size_t n = 0; n < drawings.size(); ++n) {
            const auto *line = dynamic_cast<const TShapedText *>(drawings[n].get());
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->Text(), QStringLiteral("a a")); // the first line with text
            EXPECT_EQ(line->Variations().value(QStringLiteral("wght")), row.weights[qsizetype(n)]);
            // Glyph a is wider at the heavier instance.
            EXPECT_GT(line->Width(), lastWidth);
            lastWidth = line->Width();
        }
    }
}
