// The compare window's fonts and the drawing of their blocks through the
// block drawer: order, removal, broken fonts, the overlay of two.
#include "compare/comparefonts.h"
#include "compare/comparewindow.h"
#include "compare/shapedblockdrawer.h"

#include "platform/fonts/fontresources.h"
#include "support/fonttestdata.h"
#include "support/testsupport.h"

#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// A drawer that records what it is asked to draw.
class RecordingDrawer final : public TFontBlockDrawer
{
public:
    struct Call
    {
        QString family;
        int baseline;
        QColor color;
    };
    // Mutable because the drawer's interface is const, yet DrawText has to append here.
    mutable QList<Call> calls;
    // Twice the size for all fonts and texts, 40 at 20 points, so a block's height does not hang
    // on real font metrics.
    int BlockHeight(QPainter &, const TCompareFont &, const QString &, int points) const override { return 2 * points; }
    void DrawText(QPainter &, const TCompareFont &font, const QString &, int, int, int baseline,
                  const QColor &color) const override
    {
        calls.append({font.drawFamily, baseline, color});
    }
    int Ascent(QPainter &, const TCompareFont &font, int points) const override
    {
        return font.family.size() + points; // differs per font
    }
    int TextWidth(QPainter &, const TCompareFont &, const QString &text, int points) const override
    {
        return int(text.size()) * points;
    }
};

// Each test starts with two copies of DejaVu Sans under different family names and a file that is
// no font. The copies draw alike but register apart, so a mix-up shows in the family name.
class CompareFonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        a = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("a.ttf"), QStringLiteral("Zelvar Cmp A"));
        b = CopyFontInto(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("b.ttf"), QStringLiteral("Zelvar Cmp B"));
        broken = sandbox.write(QStringLiteral("broken.ttf"), "no font at all");
        if (a.isEmpty() || b.isEmpty())
            GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    TestSandbox sandbox;
    QString a, b, broken;
};

TEST_F(CompareFonts, ListKeepsOrderRegistersAndLetsGo)
{
    TCompareList list;
    EXPECT_TRUE(list.AddFile(a));
    // An unreadable file is accepted and takes a place; the failure shows in Broken() and the
    // empty drawFamily checked below.
    EXPECT_TRUE(list.AddFile(broken));
    EXPECT_TRUE(list.AddFile(b));
    EXPECT_FALSE(list.AddFile(a)) << "the same face twice";
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Fonts()[0].family, "Zelvar Cmp A");
    EXPECT_FALSE(list.Fonts()[0].drawFamily.isEmpty());
    EXPECT_EQ(list.Fonts()[0].drawFamily, RegisteredFaceFamily(a));
    EXPECT_TRUE(list.Fonts()[1].Broken());
    EXPECT_TRUE(list.Fonts()[1].drawFamily.isEmpty());
    EXPECT_EQ(list.Fonts()[0].Label(), "Zelvar Cmp A, " + a);

    // The order A, broken, B now starts with B. The move to 3 is refused, since three fonts have
    // the places 0 to 2.
    EXPECT_TRUE(list.Move(2, 0));
    EXPECT_FALSE(list.Move(0, 3));
    EXPECT_EQ(list.Fonts()[0].family, "Zelvar Cmp B");
    list.Remove(0);
    EXPECT_TRUE(RegisteredFaceFamily(b).isEmpty()) << "a removed font is let go of";
    EXPECT_FALSE(RegisteredFaceFamily(a).isEmpty());
    list.Clear();
    EXPECT_TRUE(RegisteredFaceFamily(a).isEmpty());

    // At most eight.
    for (int i = 0; i < TCompareList::MaxFonts; ++i)
        EXPECT_TRUE(list.AddFile(sandbox.write(QStringLiteral("n%1.ttf").arg(i), ReadTestFile(a))));
    // The eight files hold the same bytes and so the same family name, yet each was accepted: a
    // repeat is not told by the name alone.
    EXPECT_TRUE(list.Full());
    // Font b is not in the list at this point, so it is refused for the full list and not as a
    // repeat.
    EXPECT_FALSE(list.AddFile(b));
    EXPECT_FALSE(list.AddInstalledFamily(QStringLiteral("DejaVu Sans")));
}

TEST_F(CompareFonts, BlocksAndOverlayGoThroughTheDrawer)
{
    TCompareList list;
    list.AddFile(a);
    list.AddFile(broken);
    list.AddFile(b);
    QImage image(400, 400, QImage::Format_RGB32);
    RecordingDrawer drawer;
    {
        // The painter lives in its own block so that it has ended before a second one begins on
        // the same image.
        QPainter p(&image);
        // The last argument chooses the layout: false puts the blocks one below the other, true
        // lays the two fonts over each other.
        DrawCompareBlocks(p, drawer, list.Fonts(), QStringLiteral("Hamburg"), 20, image.rect(), false);
    }
    // The broken one draws no text; the others in order, one under the other.
    ASSERT_EQ(drawer.calls.size(), 2);
    EXPECT_EQ(drawer.calls[0].family, list.Fonts()[0].drawFamily);
    EXPECT_EQ(drawer.calls[1].family, list.Fonts()[2].drawFamily);
    EXPECT_LT(drawer.calls[0].baseline, drawer.calls[1].baseline);

    // Two overlaid: one baseline, two colours.
    list.Remove(1);
    // Without this the two calls from the first drawing would be counted again and the size below
    // would be 4.
    drawer.calls.clear();
    {
        QPainter p(&image);
        DrawCompareBlocks(p, drawer, list.Fonts(), QStringLiteral("Hamburg"), 20, image.rect(), true);
    }
    ASSERT_EQ(drawer.calls.size(), 2);
    EXPECT_EQ(drawer.calls[0].baseline, drawer.calls[1].baseline);
    EXPECT_EQ(drawer.calls[0].color, OverlayFirstColor());
    EXPECT_EQ(drawer.calls[1].color, OverlaySecondColor());
    // If both functions gave one colour, the two checks above would still pass.
    EXPECT_NE(OverlayFirstColor(), OverlaySecondColor());
}

// The real drawer puts the faces' own glyphs on the image: two different
// fonts give two different pictures, a font and its copy the same one.
TEST_F(CompareFonts, TheFamilyDrawerDrawsEachFace)
{
    // Makes a third font in which the character H (0x48) uses the glyph of O (0x4F). Name 16 goes
    // because readers prefer it to name 1 as the family, which would hide the new name.
    const QString narrow = EditFontWithFontTools(sandbox, QStringLiteral("DejaVuSans.ttf"), QStringLiteral("c.ttf"),
                                                 QStringLiteral("font['name'].setName('Zelvar Cmp C', 1, 3, 1, 0x409)\n"
                                                                "font['name'].removeNames(nameID=16)\n"
                                                                "for t in font['cmap'].tables:\n"
                                                                "    t.cmap[0x48] = t.cmap[0x4F]"));
    if (narrow.isEmpty())
        GTEST_SKIP() << "fontTools is missing";
    TCompareList list;
    list.AddFile(a);
    list.AddFile(narrow);
    // The main window's drawing and the text engine's, which the window uses.
    const TFamilyBlockDrawer family;
    const TShapedBlockDrawer shaped;
    for (const TFontBlockDrawer *drawer : {static_cast<const TFontBlockDrawer *>(&family),
                                           static_cast<const TFontBlockDrawer *>(&shaped)}) {
        SCOPED_TRACE(drawer == &family ? "family drawer" : "shaped drawer");
        // Draws on a fresh white image each time, so no pixels are left over from another font.
        // The baseline at 60 of 80 rows leaves space above and below the letters.
        const auto picture = [&](int index) {
            QImage image(300, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            drawer->DrawText(p, list.Fonts()[index], QStringLiteral("HHH"), 30, 4, 60, Qt::black);
            return image;
        };
        EXPECT_NE(picture(0), picture(1)) << "H is drawn as O in the second";
        // The same face has to give the same pixels twice, or the difference above could come from
        // unsteady drawing.
        EXPECT_EQ(picture(0), picture(0));
        QImage blank(300, 80, QImage::Format_RGB32);
        blank.fill(Qt::white);
        // The first check would also pass if only the second face were drawn.
        EXPECT_NE(picture(0), blank) << "something is drawn";
    }
}

TEST_F(CompareFonts, WindowReordersRemovesAndTellsDifferences)
{
    TFormCompare window;
    EXPECT_TRUE(window.AddFile(a).contains("added to compare (1 of 8)"));
    EXPECT_TRUE(window.AddFile(a).contains("is compared already"));
    window.AddFile(b);
    window.AddFile(broken);
    ASSERT_EQ(window.ListFonts->count(), 3);
    EXPECT_TRUE(window.ListFonts->item(2)->text().endsWith("(cannot be shown)"));
    window.ListFonts->setCurrentRow(1);
    // click() does nothing on a disabled button, so this also needs the chosen row to have enabled
    // it.
    window.ButtonUp->click();
    EXPECT_EQ(window.Fonts().Fonts()[0].family, "Zelvar Cmp B");
    EXPECT_EQ(window.ListFonts->currentRow(), 0);
    // Row 2 is still the broken font, as the move only swapped the first two; removing it leaves
    // two readable fonts to compare.
    window.ListFonts->setCurrentRow(2);
    window.ButtonRemove->click();
    EXPECT_EQ(window.Fonts().Count(), 2);

    QTableWidget table;
    FillDifferenceTable(&table, window.Fonts().Fonts()[0], window.Fonts().Fonts()[1]);
    ASSERT_GT(table.rowCount(), 10);
    // Two renamed copies of one font: the bytes differ, the characters do not.
    bool bytesRow = false;
    // Rows are found by the text in their first column, so their order is free.
    for (int r = 0; r < table.rowCount(); ++r) {
        if (table.item(r, 0)->text() == "Bytes") {
            bytesRow = true;
            EXPECT_EQ(table.item(r, 1)->text(), "different");
        }
        if (table.item(r, 0)->text() == "Characters only in one")
            EXPECT_EQ(table.item(r, 1)->text(), "0: none");
    }
    EXPECT_TRUE(bytesRow);
}

} // namespace
