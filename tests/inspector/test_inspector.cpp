// The inspector window on its own: the tester's features, language systems,
// axes and instances reshape the views; the glyph grid, the languages and
// the facts of a font; damaged fonts.

#include "inspector/glyphgrid.h"
#include "inspector/inspectorwindow.h"
#include "library/languagecoverage.h"

#include "support/enginefonts.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The advances of the first row of a view, in font units (at any size).
QList<int> RowAdvances(const TShapedTextView &view, int row = 0)
{
    // A row past the end gives an empty list, so a comparison with expected advances fails with a
    // readable message rather than reading a row that isn't there.
    QList<int> advances;
    if (row >= view.RowCount())
        return advances;
    const TShapedText &text = view.Row(row);
    // Font units per pixel at the row's size. With 1000 units per em at 20 pixels it is 50, so an
    // advance of 12 pixels comes back as 600. Rounding absorbs the fractions, so the same numbers
    // can be expected at any size.
    const qreal units = text.Face()->UnitsPerEm() / text.PixelSize();
    for (const TShapedGlyph &g : text.Glyphs())
        advances.append(qRound(g.xAdvance * units));
    return advances;
}

// Collects the texts in list order, so comparisons with it check the sorting as well as the
// wording.
QStringList Items(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own window and no
// font, sample or setting carries over.
class Inspector : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test dereferences the
        // window that was not created.
        ASSERT_FALSE(EngineFontsDir().isEmpty()) << "fontTools fixtures could not be made";
        window = std::make_unique<TFormInspector>();
        // isVisible() is true only when all ancestors are shown as well, so the visibility checks
        // in the tests need the window on screen.
        window->show();
    }
    void Show(const QString &name) { window->ShowFontFile(EngineFont(name)); }

    std::unique_ptr<TFormInspector> window;
};

} // namespace

TEST_F(Inspector, FeaturesAreListedWithNamesAndDefaultsAndReshapeWhenTicked)
{
    TFormInspector &w = *window;
    w.SetSampleText(QStringLiteral("fiab"));
    Show(QStringLiteral("features.ttf"));
    // The list comes sorted by tag, and features the shaper applies unasked carry the suffix. ss01
    // shows the name "Alternate a".
    EXPECT_EQ(Items(w.ListFeatures),
              (QStringList{QStringLiteral("liga  Standard Ligatures (on by default)"),
                           QStringLiteral("locl  Localized Forms (on by default)"), QStringLiteral("smcp  Small Capitals"),
                           QStringLiteral("ss01  Alternate a")}));
    EXPECT_EQ(w.FeatureItem(QStringLiteral("liga"))->checkState(), Qt::Checked);
    EXPECT_EQ(w.FeatureItem(QStringLiteral("smcp"))->checkState(), Qt::Unchecked);
    // Three advances for four characters: liga joins f and i into one glyph of 600, then a is 510
    // and b is 520.
    EXPECT_EQ(RowAdvances(*w.ViewSample), (QList<int>{600, 510, 520}));

    struct Step
    {
        const char *tag;
        Qt::CheckState state;
        QList<int> advances;
    };
    // The steps build on each other, since nothing is reset between them. smcp takes a from 510 to
    // 610; without liga the 600 splits into f 530 and i 540; ss01 makes a 620; liga back on joins
    // f and i again. Reordering the steps changes the expected advances.
    for (const Step &s : {Step{"smcp", Qt::Checked, {600, 610, 520}}, Step{"liga", Qt::Unchecked, {530, 540, 610, 520}},
                          Step{"smcp", Qt::Unchecked, {530, 540, 510, 520}}, Step{"ss01", Qt::Checked, {530, 540, 620, 520}},
                          Step{"liga", Qt::Checked, {600, 620, 520}}}) {
        // The item is looked up by tag at each step, so no pointer is held across the reshaping
        // that the tick sets off.
        w.FeatureItem(QLatin1String(s.tag))->setCheckState(s.state);
        EXPECT_EQ(RowAdvances(*w.ViewSample), s.advances) << s.tag;
        // The waterfall follows, at each of its sizes.
        ASSERT_EQ(w.ViewWaterfall->RowCount(), TFormInspector::WaterfallSizes().size());
        EXPECT_EQ(RowAdvances(*w.ViewWaterfall, 4), s.advances) << s.tag;
    }
    // A feature back at its default is left to the shaper.
    EXPECT_FALSE(w.Settings().features.contains(QStringLiteral("liga")));
    // ss01 is off by default, so ticking it leaves an explicit entry, whereas liga, unticked and
    // ticked again, leaves none.
    EXPECT_TRUE(w.Settings().features.value(QStringLiteral("ss01")));

    // The strip of characters a feature changes.
    w.ListFeatures->setCurrentItem(w.FeatureItem(QStringLiteral("smcp")));
    // Of the characters in the font, smcp substitutes a and no other. Making the item current is
    // enough to fill the label; its tick stays off.
    EXPECT_EQ(w.LabelFeatureChanges->text(), QStringLiteral("smcp changes: a"));

    // Editing the sample reshapes too; lines are rows.
    QTest::keyClick(w.EditSample, Qt::Key_End, Qt::ControlModifier);
    // Typed at the end of the text, after Ctrl+End. The new a comes out at 620 because ss01 is
    // still ticked.
    QTest::keyClicks(w.EditSample, QStringLiteral("a"));
    EXPECT_EQ(RowAdvances(*w.ViewSample), (QList<int>{600, 620, 520, 620}));
    w.SpinSize->setValue(72);
    // Advances in font units do not depend on the size, so the new size must leave them as they
    // were.
    EXPECT_EQ(RowAdvances(*w.ViewSample), (QList<int>{600, 620, 520, 620}));
    // Points to pixels: the first 72 is the size just set, the second the points in an inch. At 96
    // dpi the row is 96 pixels high per em.
    EXPECT_DOUBLE_EQ(w.ViewSample->Row(0).PixelSize(), 72 * w.logicalDpiY() / 72.0);
}

TEST_F(Inspector, LanguageSystemsApplyTheirLocalizedForms)
{
    TFormInspector &w = *window;
    w.SetSampleText(QStringLiteral("b"));
    Show(QStringLiteral("features.ttf"));
    QStringList choices;
    for (int i = 0; i < w.ComboLanguage->count(); ++i)
        choices << w.ComboLanguage->itemText(i);
    // The indices used below refer to this order: 2 is the default language of latn, 3 is TRK.
    EXPECT_EQ(choices, (QStringList{QStringLiteral("Automatic (from the text)"), QStringLiteral("DFLT / dflt"),
                                    QStringLiteral("latn / dflt"), QStringLiteral("latn / TRK")}));
    EXPECT_EQ(RowAdvances(*w.ViewSample), QList<int>{520});
    w.ComboLanguage->setCurrentIndex(3);
    // TRK swaps b for its localized form, 630 wide instead of 520.
    EXPECT_EQ(RowAdvances(*w.ViewSample), QList<int>{630});
    // The feature list follows the chosen language system, and FeatureItem gives null for a tag
    // that is not listed.
    EXPECT_NE(w.FeatureItem(QStringLiteral("locl")), nullptr);
    w.ComboLanguage->setCurrentIndex(2);
    EXPECT_EQ(RowAdvances(*w.ViewSample), QList<int>{520});
    // The default language of latn has no localized forms.
    EXPECT_EQ(w.FeatureItem(QStringLiteral("locl")), nullptr);
}

TEST_F(Inspector, AxesSlidersFieldsAndNamedInstances)
{
    TFormInspector &w = *window;
    w.SetSampleText(QStringLiteral("a"));
    Show(QStringLiteral("variable.ttf"));
    ASSERT_EQ(w.SliderAxes.size(), 1);
    ASSERT_EQ(w.SpinAxes.size(), 1);
    EXPECT_FALSE(w.LabelNoAxes->isVisible());
    EXPECT_EQ(Items(w.ListInstances), (QStringList{QStringLiteral("Thin"), QStringLiteral("Black")}));
    // A font without features gets a single explanatory item, so the list is not left blank.
    EXPECT_EQ(Items(w.ListFeatures), QStringList{QStringLiteral("This font has no OpenType features.")});
    EXPECT_EQ(w.ComboLanguage->itemText(0), QStringLiteral("Automatic (the font declares no language systems)"));
    QSlider *slider = w.SliderAxes[0];
    QDoubleSpinBox *spin = w.SpinAxes[0];
    EXPECT_DOUBLE_EQ(spin->value(), 400);
    EXPECT_EQ(slider->value(), 375); // 400 of 100..900 in 1000 steps
    // At the default weight of 400 the letter a is 500 wide. The other advances in this test are
    // interpolated from this one, from 400 at weight 100 and from 700 at weight 900.
    EXPECT_EQ(RowAdvances(*w.ViewSample), QList<int>{500});

    // One way of moving the axis, with the state that the field, the slider and both views must
    // agree on afterwards.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        double value;
        int sliderAt;
        int advance;
    };
    // For 650 the slider belongs at (650 - 100) / 800 * 1000 = 687.5, rounded to 688, and the
    // advance is halfway between 500 and 700. Slider position 688 stands for 650.4, so the field
    // keeps 650 only if the rounded slider does not write back to it. Black comes before Thin so
    // that each row selected is a change of row.
    const Step steps[] = {
        {"slider to the end", [&] { slider->setValue(slider->maximum()); }, 900, 1000, 700},
        {"slider to the start", [&] { slider->setValue(0); }, 100, 0, 400},
        {"number typed", [&] { spin->setValue(650); }, 650, 688, 600},
        {"instance Black", [&] { w.ListInstances->setCurrentRow(1); }, 900, 1000, 700},
        {"instance Thin", [&] { w.ListInstances->setCurrentRow(0); }, 100, 0, 400},
    };
    for (const Step &s : steps) {
        s.act();
        EXPECT_DOUBLE_EQ(spin->value(), s.value) << s.what;
        EXPECT_EQ(slider->value(), s.sliderAt) << s.what;
        EXPECT_EQ(RowAdvances(*w.ViewSample), QList<int>{s.advance}) << s.what;
        EXPECT_EQ(RowAdvances(*w.ViewWaterfall, 0), QList<int>{s.advance}) << s.what;
    }

    // The same font shown again keeps the user's choices.
    Show(QStringLiteral("variable.ttf"));
    // 100 is left from the Thin step. The spin box is the one fetched at the start, so this also
    // counts on the axis widgets surviving when the same font is shown again.
    EXPECT_DOUBLE_EQ(spin->value(), 100);
    EXPECT_EQ(RowAdvances(*w.ViewSample), QList<int>{400});

    // A font without axes says so, and a new font starts at its defaults.
    Show(QStringLiteral("features.ttf"));
    // The axis widgets belong to the font shown. From here on the slider and spin pointers taken
    // above must not be used.
    EXPECT_TRUE(w.SliderAxes.isEmpty());
    EXPECT_TRUE(w.LabelNoAxes->isVisible());
    EXPECT_FALSE(w.ListInstances->isVisible());
    Show(QStringLiteral("variable.ttf"));
    // Fetched anew from SpinAxes, since another font was shown in between. The 100 chosen earlier
    // is forgotten and the default of 400 is back.
    EXPECT_DOUBLE_EQ(w.SpinAxes[0]->value(), 400);
    EXPECT_EQ(RowAdvances(*w.ViewSample), QList<int>{500});
}

TEST_F(Inspector, GlyphGridSearchAndDetail)
{
    TFormInspector &w = *window;
    Show(QStringLiteral("features.ttf"));
    w.TabsInspector->setCurrentIndex(1);
    EXPECT_EQ(w.LabelGlyphCounts->text(), QStringLiteral("11 glyphs, 5 characters mapped, 5 glyphs no character maps to"));
    EXPECT_EQ(w.GridGlyphs->Headings(), QStringList{QStringLiteral("Basic Latin")});

    struct Search
    {
        QString query;
        bool found;
        QString detail; // the detail's first lines
    };
    // The accepted forms: U+ with hex digits in either case and with or without leading zeros,
    // bare hex digits, and a single character. A lone "f" means the letter, not the hex digit. A
    // valid code the font lacks is named in the answer; U+110000 is past the last Unicode code
    // point, so it gets the hint on what to type.
    for (const Search &s : {Search{QStringLiteral("U+0062"), true, QStringLiteral("U+0062 b\nglyph 3\nadvance 520\nbounds 50, 0 to 470, 700")},
                            Search{QStringLiteral("u+62"), true, QStringLiteral("U+0062 b")},
                            Search{QStringLiteral("f"), true, QStringLiteral("U+0066 f\nglyph 4\nadvance 530")},
                            Search{QStringLiteral("0069"), true, QStringLiteral("U+0069 i")},
                            Search{QStringLiteral("z"), false, QStringLiteral("U+007A is not in this font.")},
                            Search{QStringLiteral("U+110000"), false, QStringLiteral("Type a character")}}) {
        w.EditGlyphSearch->setText(s.query);
        // Return runs the search as a user would. The direct call after it gives the found flag,
        // and the label is read after both.
        QTest::keyClick(w.EditGlyphSearch, Qt::Key_Return);
        EXPECT_EQ(w.FindGlyph(s.query), s.found) << s.query.toStdString();
        EXPECT_TRUE(w.LabelGlyph->text().startsWith(s.detail)) << w.LabelGlyph->text().toStdString();
    }
    // A click on a cell shows its glyph.
    const QRect cell = w.GridGlyphs->CellRect(U'a');
    ASSERT_FALSE(cell.isEmpty());
    // The viewport of a scroll area receives the mouse events, and the cell's rectangle is in its
    // coordinates.
    QTest::mouseClick(w.GridGlyphs->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(w.GridGlyphs->Selected(), U'a');
    EXPECT_TRUE(w.LabelGlyph->text().startsWith(QStringLiteral("U+0061 a\nglyph 2\nadvance 510")));
    // Paints at once, with a cell selected and a glyph in the detail view, so that the drawing
    // code runs. The pixels are not compared.
    w.GridGlyphs->viewport()->repaint();
    w.ViewGlyph->repaint();
}

TEST_F(Inspector, GlyphGridOfALargeFontGroupsByBlock)
{
    const QString dejavu = SystemFontFile(QStringLiteral("DejaVuSans.ttf"));
    if (dejavu.isEmpty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    TFormInspector &w = *window;
    w.ShowFontFile(dejavu);
    w.TabsInspector->setCurrentIndex(1);
    const QStringList headings = w.GridGlyphs->Headings();
    // A lower bound, since the exact number of blocks depends on the installed release of the
    // font.
    ASSERT_GT(headings.size(), 20);
    EXPECT_EQ(headings.first(), QStringLiteral("Basic Latin"));
    EXPECT_TRUE(headings.contains(QStringLiteral("Cyrillic")));
    EXPECT_TRUE(w.FindGlyph(QStringLiteral("U+0416")));
    // Found far down, the cell is scrolled into view.
    const QRect cell = w.GridGlyphs->CellRect(U'\u0416');
    EXPECT_TRUE(w.GridGlyphs->viewport()->rect().contains(cell.center()));
    w.GridGlyphs->viewport()->repaint();
}

// The code points under the cells are put together from digit images: they
// must come out in the palette's text colour, centred under their cells, one
// label per character, at any pixel ratio.
TEST_F(Inspector, GlyphGridLabelsUnderTheirCells)
{
    TFormInspector &w = *window;
    Show(QStringLiteral("features.ttf"));
    w.TabsInspector->setCurrentIndex(1);
    TGlyphGrid &grid = *w.GridGlyphs;
    QPalette palette = grid.palette();
    // A colour unlike the usual black text, so labels drawn in a fixed colour would be noticed.
    palette.setColor(QPalette::Text, QColor(200, 0, 0));
    grid.setPalette(palette);
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        // The size is in device pixels. The ratio must be set before rendering, so that the widget
        // paints in logical coordinates and fills the image at both ratios.
        QImage image(grid.viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        grid.viewport()->render(&image);
        // The ink of a cell's label line (below its glyph), in pixels of the
        // image: its box and whether all of it is the text colour's hue.
        const auto labelInk = [&](char32_t code) {
            const QRect cell = grid.CellRect(code);
            // A strip 17 logical pixels high that starts 18 above the cell's bottom edge, scaled
            // to image pixels: at ratio 2 it is 34 pixels high. Two logical pixels are left out at
            // either side to keep the cell's edges out of the ink.
            const QRect band(int(cell.left() * ratio), int((cell.bottom() - 18) * ratio), int(cell.width() * ratio),
                             int(17 * ratio));
            QRect box;
            bool red = true;
            QList<QRgb> pixels;
            for (int y = band.top(); y <= band.bottom(); ++y)
                for (int x = band.left() + int(2 * ratio); x <= band.right() - int(2 * ratio); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    pixels << c.rgb();
                    // Takes a light base colour for granted; on a dark one the background itself
                    // would count as ink.
                    if (c.red() > 240 && c.green() > 240 && c.blue() > 240)
                        continue; // the base colour
                    box |= QRect(x, y, 1, 1);
                    // Smoothed edges mix the text colour with white: half of (200, 0, 0) gives
                    // about (228, 128, 128). Red stays ahead while green and blue stay equal but
                    // for rounding, which the 2 allows for. Digits with swapped channels or
                    // coloured fringes fail here.
                    red = red && c.red() > c.green() && qAbs(c.green() - c.blue()) <= 2;
                }
            return std::tuple(box, red, pixels);
        };
        for (const char32_t code : {U'a', U'b', U'f'}) {
            const auto [box, red, pixels] = labelInk(code);
            // Without ink the box is empty and the checks of its centre and width would mean
            // nothing.
            ASSERT_FALSE(box.isEmpty()) << int(code);
            EXPECT_TRUE(red) << int(code);
            const qreal centre = grid.CellRect(code).center().x() * ratio;
            EXPECT_NEAR(box.center().x(), centre, 4 * ratio) << int(code);
            EXPECT_GT(box.width(), 12 * ratio) << "four digits, not one";
        }
        // The labels of a and b differ in their last digit alone, so equal pixels would mean that
        // one label is drawn under both cells.
        EXPECT_NE(std::get<2>(labelInk(U'a')), std::get<2>(labelInk(U'b')));
    }
}

TEST_F(Inspector, LanguagesNearMissesFirst)
{
    TFormInspector &w = *window;
    Show(QStringLiteral("orthography.ttf"));
    w.TabsInspector->setCurrentIndex(2);
    const QStringList items = Items(w.ListLanguages);
    ASSERT_FALSE(items.isEmpty());
    // The font has the accented letters of Hungarian but those with double acute.
    const QString hungarian = QStringLiteral("Hungarian: missing \u0150 \u0151 \u0170 \u0171");
    EXPECT_TRUE(items.contains(hungarian)) << items.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(items.contains(QStringLiteral("Indonesian: covered")));
    EXPECT_TRUE(items.contains(QStringLiteral("Greek: not covered")));
    // Near misses, then covered, then the rest.
    const auto covered = items.indexOf(QStringLiteral("Indonesian: covered"));
    // indexOf gives -1 for a missing item, which would pass this comparison by itself; the
    // contains checks above are what rule that out.
    EXPECT_LT(items.indexOf(hungarian), covered);
    EXPECT_GT(items.indexOf(QStringLiteral("Greek: not covered")), covered);
    EXPECT_TRUE(w.LabelLanguages->text().contains(QStringLiteral("languages covered")));
}

TEST(LanguageCoverage, VerdictsAndOrder)
{
    // One language for each verdict. Hungarian lacks 2 of 10 letters and is a near miss; xx-yy
    // lacks 1 of 2 and counts as not covered, so the share missing matters, not the number. Greek
    // has none of its letters.
    const QList<TOrthography> orthographies{
        {QStringLiteral("de"), {U'a', U'b', U'\u00e4'}},
        {QStringLiteral("hu"), {U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'\u0151', U'\u0171'}},
        {QStringLiteral("el"), {U'\u03b1', U'\u03b2'}},
        {QStringLiteral("xx-yy"), {U'a', U'z'}},
        {QStringLiteral("en"), {U'a', U'b'}},
    };
    const QList<char32_t> mapped{U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'\u00e4'};
    QStringList texts;
    for (const TLanguageCoverage &c : LanguageCoverage(orthographies, mapped))
        texts << c.Text();
    // Within a group the order is by displayed name: English precedes German although de comes
    // before en in the input.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Hungarian: missing \u0151 \u0171"), QStringLiteral("English: covered"),
                                  QStringLiteral("German: covered"), QStringLiteral("Greek: not covered"),
                                  QStringLiteral("xx-yy: not covered")}));
    struct Name
    {
        const char *code;
        QString name;
    };
    // A code with a region gets it in brackets, and an unknown code stands for itself.
    for (const Name &n : {Name{"hu", QStringLiteral("Hungarian")}, Name{"zh-tw", QStringLiteral("Chinese (Taiwan)")},
                          Name{"pt", QStringLiteral("Portuguese")}, Name{"qqq", QStringLiteral("qqq")}})
        EXPECT_EQ(LanguageName(QLatin1String(n.code)), n.name) << n.code;
}

TEST_F(Inspector, FactsWithVerticalMetrics)
{
    TFormInspector &w = *window;
    Show(QStringLiteral("features.ttf"));
    w.TabsInspector->setCurrentIndex(3);
    const QString facts = w.TextFacts->toPlainText();
    // The hhea, typo and win values all differ, so a line filled from the wrong table would show.
    // The glyphs reach from 0 to 720, inside all three ascents and descents, hence no clipping
    // risk.
    for (const char *line : {"Units per em: 1000", "Ascender, descender, line gap (hhea): 800, -200, 90",
                             "Ascender, descender, line gap (typo): 780, -220, 70", "Ascent, descent (win): 900, 250",
                             "x-height: 500", "Cap height: 700", "Glyph bounds (head): 0 to 720", "Clipping risk: no"})
        EXPECT_TRUE(facts.contains(QLatin1String(line))) << line << "\n" << facts.toStdString();
    EXPECT_TRUE(facts.contains(QStringLiteral("Engine Features"))) << facts.toStdString();
}

// Damaged tables and files: the window shows what can be read.
TEST_F(Inspector, DamagedFontsShowWhatCanBeRead)
{
    TFormInspector &w = *window;
    w.SetSampleText(QStringLiteral("fiab"));
    TestSandbox sandbox;
    QByteArray cut = ReadTestFile(EngineFont(QStringLiteral("features.ttf")));
    // The table directory sits at the start of a font file and survives the cut, so it still
    // points to tables that now lie wholly or partly past the end.
    cut.truncate(cut.size() * 2 / 3);
    const QString cutFile = sandbox.write(QStringLiteral("cut.ttf"), cut);
    const QString emptyFile = sandbox.write(QStringLiteral("empty.ttf"), QByteArray());
    // The order matters for the checks after the loop: the empty file comes last, so the label and
    // the sample view describe that one.
    for (const QString &file : {EngineFont(QStringLiteral("broken-gsub.ttf")), EngineFont(QStringLiteral("broken-fvar.ttf")),
                                EngineFont(QStringLiteral("broken-name.ttf")), cutFile, emptyFile}) {
        w.ShowFontFile(file);
        // Goes through all tabs and paints each, so that code reading the damaged tables only when
        // its tab is shown runs too. The loop checks no values; getting through it is the test.
        for (int tab = 0; tab < w.TabsInspector->count(); ++tab) {
            w.TabsInspector->setCurrentIndex(tab);
            w.repaint();
        }
        // The result is ignored, since some of these files may have no glyph for a.
        w.FindGlyph(QStringLiteral("a"));
        w.TabsInspector->setCurrentIndex(0);
    }
    EXPECT_EQ(w.LabelFont->text(), QStringLiteral("empty.ttf: the file is empty"));
    // The sample text is still set, so no rows also means that those of the font shown before are
    // gone.
    EXPECT_EQ(w.ViewSample->RowCount(), 0);
    w.ShowFontFile(EngineFont(QStringLiteral("broken-name.ttf")));
    // With its name table unreadable the font is still shown, under a substitute name.
    EXPECT_TRUE(w.LabelFont->text().startsWith(QStringLiteral("unknown"))) << w.LabelFont->text().toStdString();
    // A null path takes the font away and is not reported as a file that failed to load.
    w.ShowFontFile(QString());
    EXPECT_EQ(w.LabelFont->text(), QStringLiteral("No font shown."));
}
