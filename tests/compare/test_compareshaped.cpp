// The compare window on the text engine: each font drawn from its own file
// with the features, instance and language chosen for all, taken only by the
// fonts that have them; broken fonts keep their error; two overlay.
#include "compare/comparefonts.h"
#include "compare/comparewindow.h"
#include "compare/shapedblockdrawer.h"

#include "support/enginefonts.h"
#include "support/fonttestdata.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class CompareShaped : public ::testing::Test
{
protected:
    void SetUp() override
    {
        features = EngineFont(QStringLiteral("features.ttf"));
        variable = EngineFont(QStringLiteral("variable.ttf"));
        if (features.isEmpty())
            GTEST_SKIP() << "fontTools is missing: the engine fonts cannot be made";
        broken = sandbox.write(QStringLiteral("cut.ttf"), ReadTestFile(features).left(300));
    }

    // The text of one font as the drawer draws it.
    static QImage picture(const TShapedBlockDrawer &drawer, const TCompareFont &font, const QString &text)
    {
        QImage image(400, 90, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        drawer.DrawText(p, font, text, 30, 4, 60, Qt::black);
        return image;
    }

    TestSandbox sandbox;
    QString features, variable, broken;
};

TCompareShaping WithFeature(const QString &tag, bool on)
{
    TCompareShaping s;
    s.features.insert(tag, on);
    return s;
}

// Each choice changes the glyphs of the font that has it and leaves the other
// font as it was.
TEST_F(CompareShaped, ChoicesApplyToTheFontsThatHaveThem)
{
    TCompareList list;
    ASSERT_TRUE(list.AddFile(features));
    ASSERT_TRUE(list.AddFile(variable));
    ASSERT_TRUE(list.Fonts()[0].error.isEmpty()) << list.Fonts()[0].error.toStdString();
    ASSERT_TRUE(list.Fonts()[1].error.isEmpty()) << list.Fonts()[1].error.toStdString();

    TCompareShaping black;
    black.instance = QStringLiteral("Black");
    TCompareShaping thinAxis;
    thinAxis.axes.insert(QStringLiteral("wght"), 100);
    TCompareShaping turkish;
    turkish.system = {QStringLiteral("latn"), QStringLiteral("TRK")};
    TCompareShaping blackThenAxis = black;
    blackThenAxis.axes.insert(QStringLiteral("wght"), 400); // the axis value wins over the instance
    struct Case
    {
        const char *what;
        TCompareShaping shaping;
        QString text;
        bool featuresFontChanges, variableFontChanges;
    };
    const Case cases[] = {
        {"small capitals on", WithFeature(QStringLiteral("smcp"), true), QStringLiteral("aa"), true, false},
        {"stylistic set on", WithFeature(QStringLiteral("ss01"), true), QStringLiteral("aa"), true, false},
        {"ligatures off", WithFeature(QStringLiteral("liga"), false), QStringLiteral("fi"), true, false},
        {"a feature neither has", WithFeature(QStringLiteral("onum"), true), QStringLiteral("aa"), false, false},
        {"named instance", black, QStringLiteral("aa"), false, true},
        {"axis value", thinAxis, QStringLiteral("aa"), false, true},
        {"axis value over the instance", blackThenAxis, QStringLiteral("aa"), false, false},
        {"language system", turkish, QStringLiteral("bb"), true, false},
    };
    ASSERT_TRUE(TTextFace::FromFile(features)->LanguageSystems().contains(turkish.system));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TShapedBlockDrawer plain, chosen;
        chosen.SetShaping(c.shaping);
        for (int i = 0; i < 2; ++i) {
            const bool changes = i == 0 ? c.featuresFontChanges : c.variableFontChanges;
            const QImage before = picture(plain, list.Fonts()[i], c.text);
            const QImage after = picture(chosen, list.Fonts()[i], c.text);
            EXPECT_EQ(before != after, changes) << "font " << i;
            EXPECT_NE(before, QImage(before.size(), before.format())) << "font " << i << " draws nothing";
        }
    }
}

// A change of the choices reaches the drawing at once: the drawer keeps shaped
// texts by font, text, size, resolution and choices, never an old shaping.
TEST_F(CompareShaped, DrawerKeepsShapedTextsByEverythingThatShapesThem)
{
    TCompareList list;
    list.AddFile(features);
    TShapedBlockDrawer drawer;
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter p(&image);
    const TCompareFont &f = list.Fonts()[0];
    const TShapedText &first = drawer.Shaped(p, f, QStringLiteral("fi"), 20);
    EXPECT_EQ(&first, &drawer.Shaped(p, f, QStringLiteral("fi"), 20)) << "a redraw only draws";
    EXPECT_EQ(first.Glyphs().size(), 1) << "f_i by default";
    drawer.SetShaping(WithFeature(QStringLiteral("liga"), false));
    EXPECT_EQ(drawer.Shaped(p, f, QStringLiteral("fi"), 20).Glyphs().size(), 2);
    EXPECT_NE(drawer.Shaped(p, f, QStringLiteral("fi"), 30).PixelSize(), drawer.Shaped(p, f, QStringLiteral("fi"), 20).PixelSize());
    drawer.SetShaping({});
    EXPECT_EQ(drawer.Shaped(p, f, QStringLiteral("fi"), 20).Glyphs().size(), 1);
}

// A font that cannot be shown keeps its own error in its block, whatever is
// chosen; the others are drawn.
TEST_F(CompareShaped, BrokenFontsKeepTheirError)
{
    TCompareList list;
    list.AddFile(features);
    list.AddFile(broken);
    list.AddInstalledFamily(QStringLiteral("Zelvar No Such Family"));
    ASSERT_EQ(list.Count(), 3);
    TShapedBlockDrawer drawer;
    for (const TCompareShaping &shaping : {TCompareShaping{}, WithFeature(QStringLiteral("smcp"), true)}) {
        drawer.SetShaping(shaping);
        EXPECT_TRUE(drawer.Problem(list.Fonts()[0]).isEmpty());
        EXPECT_EQ(drawer.Problem(list.Fonts()[1]), list.Fonts()[1].error);
        EXPECT_FALSE(drawer.Problem(list.Fonts()[1]).isEmpty());
        EXPECT_FALSE(drawer.Problem(list.Fonts()[2]).isEmpty()) << "an installed family without a file";
        QImage image(500, 400, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        DrawCompareBlocks(p, drawer, list.Fonts(), QStringLiteral("ab"), 20, image.rect(), false);
        // Each block is its label and the text or the error: the broken ones
        // take two label lines, as tall as each other.
        EXPECT_EQ(drawer.BlockHeight(p, list.Fonts()[1], QStringLiteral("ab"), 20),
                  drawer.BlockHeight(p, list.Fonts()[2], QStringLiteral("ab"), 20));
        EXPECT_TRUE(picture(drawer, list.Fonts()[1], QStringLiteral("ab")) == picture(drawer, list.Fonts()[2], QStringLiteral("ab")))
            << "a broken font draws no text";
    }
}

// Two fonts overlaid: both on one baseline, each in its colour.
TEST_F(CompareShaped, OverlayDrawsBothInTheirColours)
{
    TCompareList list;
    list.AddFile(features);
    list.AddFile(variable);
    TShapedBlockDrawer drawer;
    QImage image(500, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setPen(Qt::black);
        DrawCompareBlocks(p, drawer, list.Fonts(), QStringLiteral("aaa"), 30, image.rect(), true);
    }
    int reddish = 0, bluish = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            reddish += c.red() > c.blue() + 80;
            bluish += c.blue() > c.red() + 80;
        }
    EXPECT_GT(reddish, 200);
    EXPECT_GT(bluish, 200);
}

// The window offers the union of what its fonts have and redraws at once.
TEST_F(CompareShaped, WindowOffersWhatTheFontsHaveAndRedraws)
{
    TFormCompare window;
    window.AddFile(features);
    window.AddFile(variable);
    window.EditText->setText(QStringLiteral("aafi"));
    QStringList tags;
    for (int i = 0; i < window.ListFeatures->count(); ++i)
        tags << window.ListFeatures->item(i)->data(Qt::UserRole).toString();
    EXPECT_EQ(tags, (QStringList{"liga", "locl", "smcp", "ss01"}));
    EXPECT_TRUE(window.ListFeatures->item(3)->text().contains("Alternate a")) << "the font's own name";
    EXPECT_EQ(window.ListFeatures->item(0)->checkState(), Qt::PartiallyChecked) << "each font's own choice";
    EXPECT_GE(window.ComboInstance->findText(QStringLiteral("Black")), 1);
    ASSERT_EQ(window.SpinAxes.size(), 1);
    EXPECT_EQ(window.SpinAxes[0]->objectName(), "SpinAxis_wght");
    EXPECT_GE(window.ComboLanguage->findData(QStringList{"latn", "TRK"}), 1);

    const QImage plain = window.View->grab().toImage();
    window.ListFeatures->item(2)->setCheckState(Qt::Checked); // smcp
    EXPECT_EQ(window.Drawer().Shaping().features.value(QStringLiteral("smcp")), true);
    const QImage smallCaps = window.View->grab().toImage();
    EXPECT_NE(plain, smallCaps);
    window.ComboInstance->setCurrentIndex(window.ComboInstance->findText(QStringLiteral("Black")));
    EXPECT_EQ(window.Drawer().Shaping().instance, "Black");
    EXPECT_NE(window.View->grab().toImage(), smallCaps);
    // A font leaving keeps the choices the others still offer and drops the
    // ones none offers any more.
    window.ListFonts->setCurrentRow(1);
    window.ButtonRemove->click();
    EXPECT_EQ(window.Drawer().Shaping().features.value(QStringLiteral("smcp")), true);
    EXPECT_EQ(window.Drawer().Shaping().instance, "");
    EXPECT_TRUE(window.SpinAxes.isEmpty());
    window.AddFile(variable);
    ASSERT_EQ(window.SpinAxes.size(), 1);
    // Fonts without features: the list says so and nothing is chosen.
    {
        TFormCompare plain;
        plain.AddFile(variable);
        ASSERT_EQ(plain.ListFeatures->count(), 1);
        EXPECT_TRUE(plain.ListFeatures->item(0)->data(Qt::UserRole).toString().isEmpty());
        EXPECT_TRUE(plain.Shaping().features.isEmpty());
        EXPECT_FALSE(plain.ComboLanguage->isEnabled());
    }
    // An axis value set by hand gives way to an instance chosen later.
    window.SpinAxes[0]->setValue(700);
    EXPECT_EQ(window.Drawer().Shaping().axes.value(QStringLiteral("wght")), 700.f);
    window.ComboInstance->setCurrentIndex(window.ComboInstance->findText(QStringLiteral("Thin")));
    EXPECT_TRUE(window.Drawer().Shaping().axes.isEmpty());
}

} // namespace
