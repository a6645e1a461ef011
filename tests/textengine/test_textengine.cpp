// The text engine: shaping on a file's own face with features, variations,
// script and language; the face's lists; drawing; damaged tables.

#include "textengine/shapedtext.h"
#include "textengine/textface.h"
#include "textengine/textsettings.h"

#include "support/enginefonts.h"
#include "support/testsupport.h"

#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The check of the path does not end the test: without fixtures the face is made from an empty
// path, and the caller's own check of Valid() has to stop there.
std::shared_ptr<const TTextFace> Open(const QString &name)
{
    const QString path = EngineFont(name);
    EXPECT_FALSE(path.isEmpty()) << "fontTools fixtures could not be made";
    return TTextFace::FromFile(path);
}

// The advances (in font units at 1000 px per em = font units) of a text shaped with
// some features set.
QList<int> Advances(const std::shared_ptr<const TTextFace> &face, const QString &text,
                    const QMap<QString, bool> &features = {}, const TLanguageSystem &system = {})
{
    TShapedText shaped(face);
    shaped.SetPixelSize(1000);
    shaped.SetText(text);
    shaped.SetLanguageSystem(system);
    // Only the features in the map are set; the others keep the font's default. So for "fi" an
    // empty map gives the ligature, 600, while liga set to false gives 530 and 540.
    for (auto it = features.cbegin(); it != features.cend(); ++it)
        shaped.SetFeature(it.key(), it.value());
    QList<int> advances;
    for (const TShapedGlyph &g : shaped.Glyphs())
        advances.append(qRound(g.xAdvance));
    return advances;
}

QImage Render(const TShapedText &text)
{
    QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    // The origin is 10 px from the left on a baseline 90 px down, which leaves 30 px below it for
    // descenders. RenderOutlines uses the same origin, so the two pictures can be compared.
    text.Draw(p, QPointF(10, 90));
    return image;
}

// The text drawn glyph by glyph from the outlines the engine reads.
QImage RenderOutlines(const TShapedText &text)
{
    QImage image(400, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPointF pen(10, 90);
    for (const TShapedGlyph &g : text.Glyphs()) {
        // The offset shifts this glyph alone, and only the advance moves the pen. Glyph paths
        // already have y growing downwards, as the bounding box (5, -50, 60, 50) expected in the
        // variable font test shows, so they are filled without a flip.
        p.fillPath(text.GlyphPath(g.glyph).translated(pen + QPointF(g.xOffset, g.yOffset)), Qt::black);
        pen.rx() += g.xAdvance;
    }
    return image;
}

// Counts the columns holding at least one pixel darker than mid grey, leaving a column at its
// first. Gaps between glyphs do not count, so the result measures ink and not the width of the
// text, and faint anti-aliased edges are left out.
int InkColumns(const QImage &image)
{
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                ++columns;
                break;
            }
    return columns;
}

} // namespace

// Glyph advances tell the fixture's glyphs apart: a 510, b 520, f 530, i 540,
// f_i 600, a.sc 610, a.ss01 620, b.locl 630.
TEST(TextEngine, ShapesWithTheFontsOwnFeatures)
{
    const auto face = Open(QStringLiteral("features.ttf"));
    ASSERT_TRUE(face->Valid()) << face->Problem().toStdString();
    const TLanguageSystem turkish{QStringLiteral("latn"), QStringLiteral("TRK")};
    // An empty map or language system leaves the engine's defaults in force, so a row departs from
    // them only by what it fills in. The advances identify the glyphs: {610, 520} is a.sc followed
    // by an unchanged b.
    struct Case
    {
        const char *what;
        QString text;
        QMap<QString, bool> features;
        TLanguageSystem system;
        QList<int> advances;
    };
    const Case cases[] = {
        {"ligature on by default", QStringLiteral("fi"), {}, {}, {600}},
        {"ligature turned off", QStringLiteral("fi"), {{QStringLiteral("liga"), false}}, {}, {530, 540}},
        {"small capitals off by default", QStringLiteral("ab"), {}, {}, {510, 520}},
        {"small capitals on", QStringLiteral("ab"), {{QStringLiteral("smcp"), true}}, {}, {610, 520}},
        {"stylistic set on", QStringLiteral("a"), {{QStringLiteral("ss01"), true}}, {}, {620}},
        {"localized form for Turkish", QStringLiteral("b"), {}, turkish, {630}},
        {"no localized form by default", QStringLiteral("b"), {}, {}, {520}},
        {"localized form turned off", QStringLiteral("b"), {{QStringLiteral("locl"), false}}, turkish, {520}},
        {"missing character gives .notdef", QStringLiteral("z"), {}, {}, {500}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Advances(face, c.text, c.features, c.system), c.advances) << c.what;

    // Four characters become three glyphs: f_i, the space and a.sc. Clusters are positions in the
    // text, so the ligature has 0, where the f stands, and a.sc has 3.
    TShapedText shaped(face);
    shaped.SetText(QStringLiteral("fi a"));
    shaped.SetFeature(QStringLiteral("smcp"), true);
    ASSERT_EQ(shaped.Glyphs().size(), 3);
    EXPECT_EQ(shaped.Glyphs()[0].glyph, 6u); // f_i
    EXPECT_EQ(shaped.Glyphs()[0].cluster, 0);
    EXPECT_EQ(shaped.Glyphs()[2].glyph, 7u); // a.sc
    EXPECT_EQ(shaped.Glyphs()[2].cluster, 3);
    // The glyphs have been read before, so the reset must cause a new shaping: a goes from glyph 7
    // back to 2. It is still the third glyph because the ligature is on by default.
    shaped.ResetFeatures();
    EXPECT_EQ(shaped.Glyphs()[2].glyph, 2u);
}

TEST(TextEngine, ListsFeaturesLanguagesAndGlyphs)
{
    const auto face = Open(QStringLiteral("features.ttf"));
    ASSERT_TRUE(face->Valid());
    QStringList tags;
    // Tag, name and default state are packed into one string, so that a single comparison checks
    // the order as well and a failure shows the whole list. ss01 comes with a name of its own,
    // "Alternate a", not one of the form "Stylistic Set 7" that RegisteredFeatureName gives.
    for (const TFontFeature &f : face->Features())
        tags << f.tag + QLatin1Char(':') + f.name + (f.byDefault ? QStringLiteral(":on") : QStringLiteral(":off"));
    EXPECT_EQ(tags, (QStringList{QStringLiteral("liga:Standard Ligatures:on"), QStringLiteral("locl:Localized Forms:on"),
                                 QStringLiteral("smcp:Small Capitals:off"), QStringLiteral("ss01:Alternate a:off")}));
    // Turkish has the localized form; the default language does not.
    auto hasLocl = [&](const TLanguageSystem &s) {
        for (const TFontFeature &f : face->Features(s))
            if (f.tag == QLatin1String("locl"))
                return true;
        return false;
    };
    // The list above, asked for without a language system, holds locl although the default
    // language lacks it. Naming a system narrows the list to what that system has.
    EXPECT_TRUE(hasLocl({QStringLiteral("latn"), QStringLiteral("TRK")}));
    EXPECT_FALSE(hasLocl({QStringLiteral("latn"), QStringLiteral("dflt")}));
    EXPECT_EQ(face->LanguageSystems(),
              (QList<TLanguageSystem>{{QStringLiteral("DFLT"), QStringLiteral("dflt")},
                                      {QStringLiteral("latn"), QStringLiteral("dflt")},
                                      {QStringLiteral("latn"), QStringLiteral("TRK")}}));
    // A font without layout features gives empty lists, not an invented default entry.
    EXPECT_TRUE(Open(QStringLiteral("variable.ttf"))->LanguageSystems().isEmpty());
    EXPECT_TRUE(Open(QStringLiteral("variable.ttf"))->Features().isEmpty());
    // Only a has a small capital; b keeps its advance of 520 with smcp on in the shaping cases.
    EXPECT_EQ(face->CharactersChangedBy(QStringLiteral("smcp")), QList<char32_t>{U'a'});
    // Both letters of the ligature take part in it.
    EXPECT_EQ(face->CharactersChangedBy(QStringLiteral("liga")), (QList<char32_t>{U'f', U'i'}));
    EXPECT_TRUE(face->CharactersChangedBy(QStringLiteral("zzzz")).isEmpty());

    EXPECT_EQ(face->Characters(), (QList<char32_t>{U' ', U'a', U'b', U'f', U'i'}));
    // Eleven is .notdef, the five mapped characters and five glyphs that no character reaches. The
    // unmapped count leaves .notdef out, so it is 5 and not 6.
    EXPECT_EQ(face->GlyphCount(), 11);
    // f_i, a.sc, a.ss01, b.locl and the unmapped glyph.
    EXPECT_EQ(face->UnmappedGlyphCount(), 5);
    // The outline leaves 50 units free on both sides: xMin is 50, and the advance of 520 less xMax
    // 470 is 50 again.
    const TGlyphBox box = face->GlyphBox(face->GlyphOf(U'b'));
    EXPECT_TRUE(box.known);
    EXPECT_EQ(box.advance, 520);
    EXPECT_EQ(box.xMin, 50);
    EXPECT_EQ(box.xMax, 470);
    EXPECT_EQ(box.yMin, 0);
    EXPECT_EQ(box.yMax, 700);
    // The last glyph is number 10. An id beyond it gives a box marked unknown, which callers can
    // tell from the box of a glyph without ink.
    EXPECT_FALSE(face->GlyphBox(99999).known);
    EXPECT_TRUE(face->Axes().isEmpty());
    EXPECT_TRUE(face->NamedInstances().isEmpty());

    // The three sets of vertical metrics differ in each value they share: 800, 780 and 900
    // upwards, 200, 220 and 250 downwards. A number taken from the wrong set therefore fails. The
    // highest outline, 720, stays below the lowest of the three ascents, in keeping with no
    // clipping risk at the end.
    const TVerticalMetrics &m = face->Metrics();
    EXPECT_EQ(m.unitsPerEm, 1000);
    EXPECT_TRUE(m.hheaKnown);
    EXPECT_EQ(m.hheaAscender, 800);
    EXPECT_EQ(m.hheaDescender, -200);
    EXPECT_EQ(m.hheaLineGap, 90);
    EXPECT_TRUE(m.os2Known);
    EXPECT_EQ(m.typoAscender, 780);
    EXPECT_EQ(m.typoDescender, -220);
    EXPECT_EQ(m.typoLineGap, 70);
    EXPECT_EQ(m.winAscent, 900);
    EXPECT_EQ(m.winDescent, 250);
    EXPECT_TRUE(m.xHeightKnown);
    EXPECT_EQ(m.xHeight, 500);
    EXPECT_EQ(m.capHeight, 700);
    EXPECT_EQ(m.yMax, 720);
    EXPECT_FALSE(m.ClippingRisk());
}

// One design with TrueType outlines (gvar) and with CFF2 outlines (blends in
// the charstrings): the same axes, instances, advances and ink.
class VariableFont : public ::testing::TestWithParam<const char *>
{
};

// The runs are named by outline format because a gtest parameter name may hold only letters,
// digits and underscores, and the file names contain dots and a hyphen.
INSTANTIATE_TEST_SUITE_P(TextEngine, VariableFont, ::testing::Values("variable.ttf", "variable-cff2.otf"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(QString::fromLatin1(info.param).endsWith(QLatin1String(".otf")) ? "CFF2"
                                                                                                             : "TrueType");
                         });

TEST_P(VariableFont, ShapesAndDrawsAtItsCoordinates)
{
    const auto face = Open(QString::fromLatin1(GetParam()));
    ASSERT_TRUE(face->Valid());
    const QList<TFontAxis> axes = face->Axes();
    ASSERT_EQ(axes.size(), 1);
    EXPECT_EQ(axes[0].tag, QStringLiteral("wght"));
    EXPECT_EQ(axes[0].name, QStringLiteral("Weight"));
    EXPECT_EQ(axes[0].minimum, 100);
    EXPECT_EQ(axes[0].defaultValue, 400);
    EXPECT_EQ(axes[0].maximum, 900);
    const QList<TNamedInstance> instances = face->NamedInstances();
    ASSERT_EQ(instances.size(), 2);
    EXPECT_EQ(instances[0].name, QStringLiteral("Thin"));
    EXPECT_EQ(instances[0].coordinates, QList<float>{100});
    EXPECT_EQ(instances[1].name, QStringLiteral("Black"));
    EXPECT_EQ(instances[1].coordinates, QList<float>{900});

    TShapedText shaped(face);
    shaped.SetPixelSize(100);
    shaped.SetText(QStringLiteral("a"));
    struct Case
    {
        float weight;
        qreal advance;  // pixels at 100 px per em
        bool glyphRun;  // drawn through Qt (default instance) or as outlines
    };
    QList<int> inks;
    // All cases run on one TShapedText, so each SetVariation has to replace the weight before it
    // and cause a new shaping. The weight 5000 is held at the maximum of 900 and must give the
    // same advance, 70, and the same ink. Being last, it also leaves the text at that weight for
    // the outline check after the loop.
    for (const Case &c : {Case{400, 50, true}, Case{900, 70, false}, Case{100, 40, false}, Case{5000, 70, false}}) {
        shaped.SetVariation(QStringLiteral("wght"), c.weight);
        ASSERT_EQ(shaped.Glyphs().size(), 1);
        EXPECT_DOUBLE_EQ(shaped.Glyphs()[0].xAdvance, c.advance) << c.weight;
        const QImage image = Render(shaped);
        // This tells how the last drawing was done, so Render has to come first.
        EXPECT_EQ(shaped.DrewGlyphRun(), c.glyphRun) << c.weight;
        inks.append(InkColumns(image));
    }
    // The glyph is 40 px wide at the default, 60 at 900, 30 at 100; beyond
    // the maximum the font's range holds.
    EXPECT_NEAR(inks[0], 40, 2);
    EXPECT_NEAR(inks[1], 60, 2);
    EXPECT_NEAR(inks[2], 30, 2);
    EXPECT_EQ(inks[3], inks[1]);
    // Still at the weight held to 900: the outline is 60 px wide and starts at 5, which leaves 5
    // of the 70 px advance on the right. The top is at -50 because y grows downwards from the
    // baseline.
    EXPECT_EQ(shaped.GlyphPath(face->GlyphOf(U'a')).boundingRect().toRect(), QRect(5, -50, 60, 50));
    shaped.ResetVariations();
    EXPECT_TRUE(shaped.AtDefaultInstance());
    // The text is a single glyph, so its width is the advance of a, back from 70 to 50.
    EXPECT_DOUBLE_EQ(shaped.Width(), 50);
}

// The outlines drawn at the default instance match those Qt draws through
// its glyph runs: the same file's glyphs either way.
TEST(TextEngine, OutlinesAndGlyphRunsDrawTheSameGlyphs)
{
    const auto face = Open(QStringLiteral("features.ttf"));
    TShapedText run(face);
    run.SetPixelSize(60);
    run.SetText(QStringLiteral("fi ab"));
    const QImage byRun = Render(run);
    ASSERT_TRUE(run.DrewGlyphRun());
    // The same shaped text is used again, so both pictures have the same glyphs and positions and
    // only the way of drawing differs.
    const QImage byOutline = RenderOutlines(run);
    // Anti-aliasing may tip one edge column either way.
    EXPECT_NEAR(InkColumns(byRun), InkColumns(byOutline), 2);
    // Two blank pictures would agree as well, so real ink is asked for. The b alone covers 420
    // units, about 25 columns at 60 px per em, and cannot reach 70.
    EXPECT_GT(InkColumns(byRun), 70);
}

// Holds the engine against fonts the fixtures do not make, at fixed paths. A font that is not
// there fails the test instead of skipping it, but ADD_FAILURE does not return, so the fonts after
// it are still checked.
TEST(TextEngine, InstalledFontsKnownAnswers)
{
    const auto inter = TTextFace::FromFile(QStringLiteral("/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf"));
    if (inter->Valid()) {
        const QList<TFontAxis> axes = inter->Axes();
        ASSERT_FALSE(axes.isEmpty());
        EXPECT_EQ(axes[0].tag, QStringLiteral("wght"));
        EXPECT_EQ(axes[0].minimum, 100);
        EXPECT_EQ(axes[0].maximum, 900);
        const QList<TNamedInstance> instances = inter->NamedInstances();
        ASSERT_EQ(instances.size(), 9);
        EXPECT_EQ(instances.first().name, QStringLiteral("Thin"));
        EXPECT_EQ(instances.last().name, QStringLiteral("Black"));
        TShapedText text(inter);
        text.SetPixelSize(1000);
        text.SetText(QStringLiteral("W"));
        const qreal regular = text.Width();
        text.SetVariation(QStringLiteral("wght"), 900);
        // The width at the default weight was taken before the variation was set. Only the
        // direction is checked, so the test does not depend on the exact widths of W.
        EXPECT_GT(text.Width(), regular);
    } else {
        ADD_FAILURE() << "fonts-inter-variable is not installed";
    }
    const auto fira = TTextFace::FromFile(QStringLiteral("/usr/share/fonts/truetype/firacode/FiraCode-Regular.ttf"));
    if (fira->Valid()) {
        // Stays empty when the font lists no ss01, so a missing feature fails the comparison below
        // just as a wrong name does.
        QString ss01;
        for (const TFontFeature &f : fira->Features())
            if (f.tag == QLatin1String("ss01"))
                ss01 = f.name;
        EXPECT_EQ(ss01, QStringLiteral("Sans serif lowercase r"));
        TShapedText arrow(fira);
        arrow.SetText(QStringLiteral("->"));
        QList<quint32> withCalt;
        for (const TShapedGlyph &g : arrow.Glyphs())
            withCalt.append(g.glyph);
        // Contextual alternates are on by default, and through them the font joins the hyphen and
        // the greater-than sign. With calt off each character must fall back to its plain glyph.
        // The ids of the joined form are not pinned, only that they differ.
        arrow.SetFeature(QStringLiteral("calt"), false);
        QList<quint32> without;
        for (const TShapedGlyph &g : arrow.Glyphs())
            without.append(g.glyph);
        EXPECT_EQ(without, (QList<quint32>{fira->GlyphOf(U'-'), fira->GlyphOf(U'>')}));
        EXPECT_NE(withCalt, without);
    } else {
        ADD_FAILURE() << "fonts-firacode is not installed";
    }
    // CFF outlines (Debian's Cantarell has no variable font): the outline of a
    // glyph is read and drawn as Qt draws it.
    const auto cantarell = TTextFace::FromFile(QStringLiteral("/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"));
    if (cantarell->Valid()) {
        TShapedText text(cantarell);
        text.SetPixelSize(60);
        text.SetText(QStringLiteral("Hamburg"));
        const QRectF bounds = text.GlyphPath(cantarell->GlyphOf(U'H')).boundingRect();
        // At 60 px per em a capital H is more than half an em tall and stands on the baseline.
        // With y growing downwards its bottom is therefore near 0, while an outline turned upside
        // down would reach some 30 px or more below.
        EXPECT_GT(bounds.height(), 30);
        EXPECT_LT(bounds.bottom(), 1);
        const QImage run = Render(text);
        EXPECT_TRUE(text.DrewGlyphRun());
        EXPECT_NEAR(InkColumns(run), InkColumns(RenderOutlines(text)), 3);
        EXPECT_GT(InkColumns(run), 150);
    } else {
        ADD_FAILURE() << "fonts-cantarell is not installed";
    }
}

// Damaged tables: what can be read is read, the rest is empty or unknown;
// shaping and drawing go on.
TEST(TextEngine, DamagedTablesNeverStopIt)
{
    struct Case
    {
        QString file;
        int glyphs;
    };
    // The glyph count shows that the rest of the face is read despite the damaged table: two of
    // the files still have the eleven glyphs of features.ttf.
    for (const Case &c : {Case{QStringLiteral("broken-gsub.ttf"), 11}, Case{QStringLiteral("broken-fvar.ttf"), 3},
                          Case{QStringLiteral("broken-name.ttf"), 11}}) {
        const auto face = Open(c.file);
        ASSERT_TRUE(face->Valid()) << c.file.toStdString();
        EXPECT_EQ(face->GlyphCount(), c.glyphs);
        // The results are dropped because these calls only have to return, whatever table is
        // damaged. What the lists hold is checked after the loop where it matters.
        face->Features();
        face->LanguageSystems();
        face->Axes();
        face->NamedInstances();
        face->Name(1);
        TShapedText shaped(face);
        shaped.SetText(QStringLiteral("fiab"));
        // Feature and axis are set on all three faces alike, so setting one that a face does not
        // have must not keep it from giving glyphs.
        shaped.SetFeature(QStringLiteral("ss01"), true);
        shaped.SetVariation(QStringLiteral("wght"), 900);
        EXPECT_FALSE(shaped.Glyphs().isEmpty());
        Render(shaped);
    }
    // No GSUB: the ligature is gone, the letters stay.
    EXPECT_EQ(Advances(Open(QStringLiteral("broken-gsub.ttf")), QStringLiteral("fi")), (QList<int>{530, 540}));
    EXPECT_TRUE(Open(QStringLiteral("broken-fvar.ttf"))->Axes().isEmpty());

    struct Bad
    {
        const char *what;
        QByteArray bytes;
        int face;
        bool problem; // a problem is told
    };
    // Half of a real font keeps the header and the table directory at its start, while part of the
    // tables listed there lies beyond the end. It gets further into the reading than the rows with
    // no font header at all.
    QByteArray cut = ReadTestFile(EngineFont(QStringLiteral("features.ttf")));
    cut.truncate(cut.size() / 2);
    TestSandbox sandbox;
    // The last row has the whole of features.ttf, so that only the face index, 3, is wrong.
    for (const Bad &b : {Bad{"empty", QByteArray(), 0, true}, Bad{"not a font", QByteArray(5000, 'x'), 0, true},
                         Bad{"cut short", cut, 0, true},
                         Bad{"no such face", ReadTestFile(EngineFont(QStringLiteral("features.ttf"))), 3, true}}) {
        // Each row goes in both from memory and from a file. All rows write to the same bad.ttf,
        // so the content found there has to decide, not the path.
        for (const auto &face : {TTextFace::FromData(b.bytes, b.face),
                                 TTextFace::FromFile(sandbox.write(QStringLiteral("bad.ttf"), b.bytes), b.face)}) {
        if (b.problem) {
            EXPECT_FALSE(face->Problem().isEmpty()) << b.what;
            EXPECT_FALSE(face->Valid()) << b.what;
        }
        // A face that is not valid is still an object to work with: callers may shape, draw and
        // list with it without asking first. As above, only the return of these calls is tested.
        TShapedText shaped(face);
        shaped.SetText(QStringLiteral("abc"));
        shaped.Glyphs();
        Render(shaped);
        face->Features();
        face->Characters();
        face->UnmappedGlyphCount();
        }
    }
    // A missing file also gives a face that can be asked, not a null pointer.
    EXPECT_FALSE(TTextFace::FromFile(QStringLiteral("/nonexistent/font.ttf"))->Valid());
}

TEST(TextEngine, TagsAsText)
{
    // A tag is four bytes in the font. The three letters of TRK are padded with a space there, and
    // the text comes back without it.
    EXPECT_EQ(TagText(TagOf(QStringLiteral("liga"))), QStringLiteral("liga"));
    EXPECT_EQ(TagText(TagOf(QStringLiteral("TRK"))), QStringLiteral("TRK"));
    // The bytes 1 to 4 are not printable, so each one becomes a question mark and the text keeps
    // its length of four.
    EXPECT_EQ(TagText(0x01020304), QStringLiteral("????"));
    // The digits are read as a number, so ss07 gives 7 without the leading zero. A tag that is not
    // registered gives an empty string and leaves it to the caller what to show.
    EXPECT_EQ(RegisteredFeatureName(QStringLiteral("ss07")), QStringLiteral("Stylistic Set 7"));
    EXPECT_EQ(RegisteredFeatureName(QStringLiteral("cv12")), QStringLiteral("Character Variant 12"));
    EXPECT_EQ(RegisteredFeatureName(QStringLiteral("xxxx")), QString());
}

// The line printed pages carry: the user's features by tag, the named
// instance the coordinates match (else the axis values), the language system
// in words.
TEST(TextSettings, DescribedInOneLine)
{
    const auto features = Open(QStringLiteral("features.ttf"));
    const auto variable = Open(QStringLiteral("variable.ttf"));
    ASSERT_TRUE(features->Valid());
    ASSERT_TRUE(variable->Valid());
    const QString dot = QStringLiteral(" · ");
    // The instance part appears only for a face with axes, so the lines for features.ttf have two
    // parts and those for variable.ttf three. The Turkish row gives its tag with the padding
    // space, unlike the shaping tests, and must be recognized all the same. QMap sorts by key, so
    // liga comes before smcp although the row names smcp first.
    const struct
    {
        const char *name;
        std::shared_ptr<const TTextFace> face;
        QMap<QString, bool> features;
        QMap<QString, float> variations;
        TLanguageSystem system;
        QString line;
    } cases[] = {
        {"nothing chosen, no axes", features, {}, {}, {},
         QStringLiteral("Features: the font's defaults") + dot + QStringLiteral("Language: automatic")},
        {"features in tag order, on and off", features, {{"smcp", true}, {"liga", false}}, {}, {},
         QStringLiteral("Features: liga off, smcp on") + dot + QStringLiteral("Language: automatic")},
        {"a language system in words", features, {}, {}, {QStringLiteral("latn"), QStringLiteral("TRK ")},
         QStringLiteral("Features: the font's defaults") + dot + QStringLiteral("Language: Latin / Turkish")},
        {"the script's default language", features, {}, {}, {QStringLiteral("latn"), QStringLiteral("dflt")},
         QStringLiteral("Features: the font's defaults") + dot + QStringLiteral("Language: Latin / default")},
        {"an unknown script stays a tag", features, {}, {}, {QStringLiteral("zzzz"), QStringLiteral("dflt")},
         QStringLiteral("Features: the font's defaults") + dot + QStringLiteral("Language: zzzz / default")},
        {"axes untouched: the default instance", variable, {}, {}, {},
         QStringLiteral("Features: the font's defaults") + dot + QStringLiteral("Instance: default") + dot
             + QStringLiteral("Language: automatic")},
        {"coordinates of a named instance name it", variable, {}, {{"wght", 900}}, {},
         QStringLiteral("Features: the font's defaults") + dot + QStringLiteral("Instance: Black") + dot
             + QStringLiteral("Language: automatic")},
        {"beyond the axis counts as clamped", variable, {}, {{"wght", 50}}, {},
         QStringLiteral("Features: the font's defaults") + dot + QStringLiteral("Instance: Thin") + dot
             + QStringLiteral("Language: automatic")},
        {"other coordinates are given", variable, {}, {{"wght", 650}}, {},
         QStringLiteral("Features: the font's defaults") + dot + QStringLiteral("Axes: wght 650") + dot
             + QStringLiteral("Language: automatic")},
    };
    // Two rows turn on the axis range of 100 to 900: weight 50 is held at 100, where Thin lies, so
    // the instance is named; 650 is within the range but at no instance, so the value itself is
    // printed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TTextSettings settings;
        settings.features = c.features;
        settings.variations = c.variations;
        settings.system = c.system;
        EXPECT_EQ(DescribeSettings(settings, *c.face).toStdString(), c.line.toStdString());
    }
    // A sheet of every instance leaves the instance out.
    TTextSettings black;
    black.variations.insert(QStringLiteral("wght"), 900);
    EXPECT_EQ(DescribeSettings(black, *variable, false),
              QStringLiteral("Features: the font's defaults") + dot + QStringLiteral("Language: automatic"));
    // The result is an index into NamedInstances(), where Thin is 0 and Black is 1. A face without
    // axes has nothing to match and gives -1, even though the settings still carry a weight.
    EXPECT_EQ(MatchingInstance(black, *variable), 1);
    EXPECT_EQ(MatchingInstance(black, *features), -1);
}

namespace {

// The text drawn by Qt from the face's raw font: the glyph run a printer gets.
QImage RenderRun(const std::shared_ptr<const TTextFace> &face, const TShapedText &text, qreal size, qreal ratio)
{
    // The image has ratio times as many pixels each way, while its device pixel ratio keeps the
    // painter in logical units. At ratio 2 it is 3200 by 240 pixels, and the baseline is still
    // drawn at y 90.
    QImage image(QSize(1600, 120) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(20, 40, 160));
    QList<quint32> ids;
    QList<QPointF> points;
    QPointF pen;
    for (const TShapedGlyph &g : text.Glyphs()) {
        ids.append(g.glyph);
        // Positions in a glyph run count from the run's origin, so the advances are summed here.
        // An offset moves its own glyph only.
        points.append(pen + QPointF(g.xOffset, g.yOffset));
        pen += QPointF(g.xAdvance, g.yAdvance);
    }
    QGlyphRun run;
    run.setRawFont(face->RawFont(size));
    run.setGlyphIndexes(ids);
    run.setPositions(points);
    // The fraction in 10.3 puts the glyphs between whole pixels. The origin must stay equal to the
    // one given to Draw in the test below, or the edges would differ everywhere.
    p.drawGlyphRun(QPointF(10.3, 90), run);
    return image;
}

} // namespace

// On the screen the engine draws a TrueType face's glyphs from FreeType's
// masks (CFF faces through Qt); they must come out as Qt's glyph run of the
// same glyphs does (the run a printer and the PDF get), at one and two device
// pixels per pixel. Sizes stay below 64 device pixels, where Qt renders
// glyphs rather than filling their outlines. Edge pixels of some glyphs
// differ by a shade (Qt renders them into its own buffers).
TEST(TextEngine, ScreenMasksDrawAsQtsGlyphRun)
{
    // Here an installed font that is missing is left out instead of failing, and features.ttf
    // alone is enough. Cantarell brings the CFF outlines that are drawn through Qt.
    std::vector<std::shared_ptr<const TTextFace>> faces{Open(QStringLiteral("features.ttf"))};
    for (const char *file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf"})
        if (QFile::exists(QString::fromLatin1(file)))
            faces.push_back(TTextFace::FromFile(QString::fromLatin1(file)));
    for (const auto &face : faces)
        for (const qreal size : {11.0, 16.0, 29.5})
            for (const qreal ratio : {1.0, 2.0}) {
                SCOPED_TRACE(QStringLiteral("%1 at %2 px, ratio %3").arg(face->Path()).arg(size).arg(ratio).toStdString());
                TShapedText text(face);
                text.SetPixelSize(size);
                // Every printable ASCII character: more glyphs than a first
                // set of masks holds.
                QString ascii;
                // Codes 33 to 126 are 94 characters; the space is already in the words before
                // them.
                for (char16_t c = 33; c < 127; ++c)
                    ascii += QChar(c);
                text.SetText(QStringLiteral("fi ab Hamburg Wave, AVAT ") + ascii);
                QImage image(QSize(1600, 120) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                {
                    // The block ends the painter before the pixels of the image are read.
                    QPainter p(&image);
                    p.setPen(QColor(20, 40, 160));
                    text.Draw(p, QPointF(10.3, 90));
                }
                // This holds for masks as well as for Qt's own run, so it only rules out that the
                // text was filled as outlines, which would make the comparison pointless.
                EXPECT_TRUE(text.DrewGlyphRun());
                const QImage run = RenderRun(face, text, size, ratio);
                int differ = 0, worst = 0, inked = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x) {
                        const QRgb a = image.pixel(x, y), b = run.pixel(x, y);
                        // The largest difference of the three channels counts, not their sum. The
                        // ink colour is far from white by 235 in red, 215 in green and 95 in blue,
                        // so a missing glyph shows with up to 235, well over the 96 allowed below.
                        const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                std::abs(qBlue(a) - qBlue(b))});
                        differ += d > 8;
                        worst = std::max(worst, d);
                        // Ink is counted in Qt's picture, the reference, and includes the faint
                        // edge pixels.
                        inked += b != qRgb(255, 255, 255);
                    }
                // Without ink the two limits below would say nothing, as blank pictures agree.
                EXPECT_GT(inked, 100);
                // No glyph missing or out of place: that differs by far more.
                EXPECT_LE(worst, 96);
                // The allowance is a share of the inked pixels and not of the mostly white
                // picture: with 6000 inked, at most 500 may differ by more than 8.
                EXPECT_LE(differ, inked / 12) << "worst " << worst << ", " << differ << " pixels of " << inked;
            }
}
