/*
 * Checks that fonts keep their point size across resolutions, and that drawing recorded on a page
 * comes back in the right place, scale and colour. A TPrnMetafileCanvas collects operations
 * against a made-up 300 dpi device, and its TMetafile has them once the canvas is gone, so the
 * tests that replay a page close the recording block first. Replay goes through StretchDraw or
 * PlayMetafile onto a QImage, whose pixels are then read, or into a glyph drawing that notes how
 * it was called. The frame is 600 x 300 pixels, so a 60 x 30 target means a tenth.
 */
#include "platform/printing/canvas.h"
#include "platform/printing/metafile.h"
#include "platform/printing/paintercanvas.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace {

// A 300 dpi device whose printable area is 2 x 1 inches (50.8 x 25.4 mm,
// HORZSIZE/VERTSIZE rounded to 51 x 25 mm).
TDeviceMetrics SmallDevice()
{
    TDeviceMetrics m;
    m.LogPixelsX = m.LogPixelsY = 300;
    m.HorzRes = 600;
    m.VertRes = 300;
    m.HorzSize = 51;
    m.VertSize = 25;
    // The paper is the printable area plus the 30-pixel offset on both sides: 600 + 2 x 30 across
    // and 300 + 2 x 30 down.
    m.PhysicalWidth = 660;
    m.PhysicalHeight = 360;
    m.PhysicalOffsetX = m.PhysicalOffsetY = 30;
    return m;
}

} // namespace

TEST(Font, AssignKeepsTheOwnResolution)
{
    TFont screen;
    screen.SetName(QStringLiteral("DejaVu Sans"));
    screen.SetSize(12);
    screen.SetStyle(fsBold | fsUnderline);
    screen.SetColor(clBlue);
    EXPECT_EQ(screen.PixelsPerInch(), 96);
    // 12 points x 96 / 72 = 16 pixels.
    EXPECT_EQ(screen.Height(), 16);
    TFont printer;
    // Set before Assign, so that the check below shows Assign leaves the target's resolution
    // alone.
    printer.SetPixelsPerInch(600);
    printer.Assign(screen);
    EXPECT_EQ(printer.Name(), "DejaVu Sans");
    EXPECT_EQ(printer.Size(), 12);
    EXPECT_EQ(printer.Style(), TFontStyles(fsBold | fsUnderline));
    EXPECT_EQ(printer.Color(), clBlue);
    EXPECT_EQ(printer.PixelsPerInch(), 600);
    // The size travels in points and is turned into pixels at the target's own resolution: 12 x
    // 600 / 72 = 100. Copying the height of 16 pixels would make the text far too small here.
    EXPECT_EQ(printer.Height(), 100);
    const QFont q = printer.ToQFont();
    EXPECT_EQ(q.pixelSize(), 100);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.underline());
}

TEST(Font, MeasuringScalesWithTheResolution)
{
    TFont low;
    low.SetName(QStringLiteral("DejaVu Sans"));
    low.SetSize(10);
    low.SetPixelsPerInch(100);
    TFont high = low;
    high.SetPixelsPerInch(600);
    const QSize a = MeasureTextExtent(low, QStringLiteral("Sample text"));
    const QSize b = MeasureTextExtent(high, QStringLiteral("Sample text"));
    EXPECT_GT(a.width(), 0);
    // Six times the resolution should give six times the extent. The tolerance is there because
    // extents are whole pixels, and 10 points is 13.9 pixels at 100 dpi but 83.3 at 600.
    EXPECT_NEAR(double(b.width()) / a.width(), 6.0, 0.4);
    EXPECT_NEAR(double(b.height()) / a.height(), 6.0, 0.4);
}

TEST(Metafile, NewPageTakesThePrintableAreaAsItsFrame)
{
    TMetafile page;
    {
        TPrnMetafileCanvas canvas(page, SmallDevice());
        EXPECT_EQ(canvas.Font().PixelsPerInch(), 300);
        canvas.Brush().Style = bsClear;
        canvas.TextOut(5, 6, QStringLiteral("text"));
        canvas.Pen().Width = 3;
        canvas.MoveTo(1, 2);
        canvas.LineTo(3, 4);
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = clBlue;
        canvas.Rectangle(10, 10, 20, 20);
        canvas.FillRect(QRect(0, 0, 4, 4));
        // Four operations from five drawing calls: MoveTo only sets where the next line starts.
        // The page itself stays empty for as long as the canvas lives.
        EXPECT_EQ(canvas.Recorded().size(), 4u);
        EXPECT_TRUE(page.Empty());
    }
    // Physical sizes are in hundredths of a millimetre: 51 mm gives 5100.
    EXPECT_EQ(page.MMWidth(), 5100);
    EXPECT_EQ(page.MMHeight(), 2500);
    EXPECT_EQ(page.FramePixels(), QSize(600, 300));
    ASSERT_EQ(page.Operations().size(), 4u);
    EXPECT_EQ(page.Operations()[0].kind, TMetaOp::Text);
    // Each operation keeps the brush and pen as they were when it was recorded; the later change
    // to bsSolid must not reach back to this text.
    EXPECT_EQ(page.Operations()[0].brush.Style, bsClear);
    EXPECT_EQ(page.Operations()[1].kind, TMetaOp::Line);
    EXPECT_EQ(page.Operations()[1].from, QPoint(1, 2));
    EXPECT_EQ(page.Operations()[1].pen.Width, 3);
    EXPECT_EQ(page.Operations()[2].kind, TMetaOp::Rectangle);
    // Rectangle takes two corners, while the record holds a position and a size: (10, 10) to (20,
    // 20) is 10 wide and 10 high.
    EXPECT_EQ(page.Operations()[2].rect, QRect(10, 10, 10, 10));
    EXPECT_EQ(page.Operations()[3].kind, TMetaOp::FillRect);
    EXPECT_EQ(page.Texts(), QStringList{"text"});
}

TEST(Metafile, PageWithAPixelSizeGetsItsPhysicalSize)
{
    TMetafile page;
    page.SetWidth(300);
    page.SetHeight(150);
    // The canvas is still alive at the checks below, so the physical size has to be set when it is
    // constructed, not when the operations are handed over.
    TPrnMetafileCanvas canvas(page, SmallDevice());
    // 300 x 5100 / 600 and 150 x 2500 / 300, rounded.
    EXPECT_EQ(page.MMWidth(), 2550);
    EXPECT_EQ(page.MMHeight(), 1250);
}

TEST(Metafile, ReplayStretchesThePageIntoTheRectangle)
{
    TMetafile page;
    {
        TPrnMetafileCanvas canvas(page, SmallDevice());
        // Colours hold red in the lowest byte and blue in the highest, the reverse of the usual
        // RGB notation.
        canvas.Brush().Color = 0x0000FF;  // red
        // The lower right quarter of the frame. In the replay below it covers x 40 to 70 and y 25
        // to 40.
        canvas.FillRect(QRect(300, 150, 300, 150));
        canvas.Pen().Width = 0;
        canvas.MoveTo(0, 0);
        canvas.LineTo(0, 299);
    }
    // Replayed at a tenth onto an image with a 10-pixel offset.
    QImage image(100, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        TPainterCanvas screen(&p);
        screen.StretchDraw(QRect(10, 10, 60, 30), page);
    }
    EXPECT_EQ(QColor(image.pixel(55, 32)), QColor(Qt::red));
    // Inside the frame but left of and above the filled quarter, so it shows that the fill did not
    // spread over the whole target.
    EXPECT_EQ(QColor(image.pixel(35, 17)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(75, 32)), QColor(Qt::white));  // clipped to the frame
    EXPECT_EQ(QColor(image.pixel(10, 20)), QColor(Qt::black));  // the thinnest line still shows
}

TEST(Metafile, NestedPageReplaysInsideItsRectangle)
{
    TMetafile inner;
    {
        TPrnMetafileCanvas canvas(inner, SmallDevice());
        canvas.Brush().Color = 0xFF0000;  // blue
        canvas.FillRect(QRect(0, 0, 600, 300));
    }
    TMetafile outer;
    {
        TPrnMetafileCanvas canvas(outer, SmallDevice());
        canvas.StretchDraw(QRect(0, 0, 300, 150), inner);
    }
    // The inner page is kept as one picture operation; its own operations are not copied into the
    // outer page.
    ASSERT_EQ(outer.Operations().size(), 1u);
    EXPECT_EQ(outer.Operations()[0].kind, TMetaOp::Picture);
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        PlayMetafile(outer, p, QRectF(0, 0, 60, 30));
    }
    // The inner page fills half the outer frame each way, so at a tenth the blue ends at x 30 and
    // y 15.
    EXPECT_EQ(QColor(image.pixel(10, 5)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(45, 22)), QColor(Qt::white));
}

TEST(Canvas, TextWithASolidBrushFillsItsBox)
{
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TPainterCanvas canvas(&p);
    canvas.Font().SetName(QStringLiteral("DejaVu Sans"));
    canvas.Font().SetSize(12);
    canvas.Brush().Color = 0x00FF00;  // green
    canvas.TextOut(5, 5, QStringLiteral("Wg"));
    // Measured with the same canvas and font that drew the text, and before the painter ends.
    const QSize extent = canvas.TextExtent(QStringLiteral("Wg"));
    p.end();
    // The last column of the text box in its top row: the brush must fill the full extent, not
    // just the area behind the glyphs.
    EXPECT_EQ(QColor(image.pixel(5 + extent.width() - 1, 5)), QColor(Qt::green));
    EXPECT_EQ(QColor(image.pixel(5 + extent.width() + 2, 5)), QColor(Qt::white));
    // Looks for glyph ink on top of the fill. Pure green has a qGray of 127, so the limit of 64
    // cannot be met by the background alone.
    bool dark = false;
    for (int x = 5; x < 5 + extent.width(); ++x)
        for (int y = 5; y < 5 + extent.height(); ++y)
            dark = dark || qGray(image.pixel(x, y)) < 64;
    EXPECT_TRUE(dark);
}

namespace {

// Glyphs that note how they were drawn: where, in which colour, at which
// scale of the painter.
class NotedGlyphs final : public TGlyphDrawing
{
public:
    struct Drawn
    {
        QPointF device; // the origin on the painter's device
        qreal scale;
        QColor colour;
    };
    void Draw(QPainter &painter, QPointF origin) const override
    {
        drawn.push_back({painter.transform().map(origin), painter.transform().m11(), painter.pen().color()});
    }
    QList<quint32> GlyphIds() const override { return {3, 1, 4}; }
    const QString &Text() const override { return text_; }
    // Mutable because Draw is const in the interface, yet has to leave its note here.
    mutable std::vector<Drawn> drawn;

private:
    QString text_ = QStringLiteral("abc");
};

} // namespace

// A glyph run is kept as the drawing itself, with its origin and colour, and
// drawn again at every replay's scale: straight, and inside a page drawn
// into another (the preview and the printer draw pages so).
TEST(Metafile, GlyphRunsReplayScaledInTheirColour)
{
    // Shared with the page, so the notes made during a replay can be read through this pointer.
    auto glyphs = std::make_shared<NotedGlyphs>();
    TMetafile page;
    {
        TPrnMetafileCanvas canvas(page, SmallDevice());
        canvas.Font().SetColor(0x0000FF); // red
        canvas.DrawGlyphs(120, 90, glyphs);
        canvas.DrawGlyphs(0, 0, nullptr); // nothing to record
    }
    ASSERT_EQ(page.Operations().size(), 1u);
    EXPECT_EQ(page.Operations()[0].kind, TMetaOp::Glyphs);
    ASSERT_EQ(page.GlyphDrawings().size(), 1u);
    EXPECT_EQ(page.GlyphDrawings()[0]->GlyphIds(), (QList<quint32>{3, 1, 4}));
    // The drawing has a text of its own, "abc", but the page lists only what came in through
    // TextOut.
    EXPECT_TRUE(page.Texts().isEmpty());

    TMetafile outer;
    {
        TPrnMetafileCanvas canvas(outer, SmallDevice());
        canvas.StretchDraw(QRect(0, 0, 300, 150), page); // at half the size
    }
    const struct
    {
        const char *name;
        const TMetafile *played;
        // The recorded origin (120, 90) scaled, then moved by the target's corner: a tenth gives
        // (12, 9), a twentieth (6, 4.5).
        QPointF origin;
        qreal scale;
    } cases[] = {
        {"straight, at a tenth with an offset", &page, QPointF(10 + 12, 10 + 9), 0.1},
        {"inside another page, at a twentieth", &outer, QPointF(10 + 6, 10 + 4.5), 0.05},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both rows replay the same drawing object, so notes of the row before would break the
        // count of one.
        glyphs->drawn.clear();
        QImage image(100, 60, QImage::Format_RGB32);
        QPainter p(&image);
        PlayMetafile(*c.played, p, QRectF(10, 10, 60, 30));
        ASSERT_EQ(glyphs->drawn.size(), 1u);
        EXPECT_NEAR(glyphs->drawn[0].device.x(), c.origin.x(), 1e-6);
        EXPECT_NEAR(glyphs->drawn[0].device.y(), c.origin.y(), 1e-6);
        EXPECT_NEAR(glyphs->drawn[0].scale, c.scale, 1e-9);
        EXPECT_EQ(glyphs->drawn[0].colour, QColor(Qt::red));
    }

    // A surface that only measures draws nothing.
    glyphs->drawn.clear();
    // Built without a painter, so there is no surface to draw on.
    TPainterCanvas measuring;
    measuring.DrawGlyphs(1, 1, glyphs);
    EXPECT_TRUE(glyphs->drawn.empty());
}
