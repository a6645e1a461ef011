#pragma once

// Recorded pages: a display list recorded against the printer and replayed
// scaled onto any surface.

#include "platform/printing/canvas.h"
#include "platform/printing/glyphdrawing.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QPainter;
class QRectF;

// What a device tells about itself: resolution, printable area and paper,
// the capability queries of a printer. All in device pixels unless said.
struct TDeviceMetrics
{
    int LogPixelsX = 96;           // pixels per inch
    int LogPixelsY = 96;
    int HorzRes = 0;               // printable area, pixels
    int VertRes = 0;
    int HorzSize = 0;              // printable area, millimetres
    int VertSize = 0;
    int PhysicalWidth = 0;         // paper, pixels
    int PhysicalHeight = 0;
    int PhysicalOffsetX = 0;       // unprintable left and top edge, pixels
    int PhysicalOffsetY = 0;
    bool operator==(const TDeviceMetrics &) const = default;
};

// One recorded drawing operation.
struct TMetaOp
{
    enum Kind { Text, Line, Rectangle, FillRect, Picture, Glyphs };
    Kind kind = Text;
    QPoint from;                   // Text: top-left corner; Line: start; Glyphs: origin on the baseline
    QPoint to;                     // Line: end
    QRect rect;                    // Rectangle, FillRect, Picture
    QString text;                  // Text
    TFont font;                    // Text: the font as it was, at its own resolution; Glyphs: its colour
    TPen pen;                      // Line, Rectangle
    TBrush brush;                  // Text (background), Rectangle, FillRect
    std::shared_ptr<const TMetafile> picture; // Picture: a recorded page drawn stretched into rect
    std::shared_ptr<const TGlyphDrawing> glyphs; // Glyphs: drawn again at the replay's scale
};

// A recorded page: a display list in the pixels of its reference device, with
// a frame in hundredths of a millimetre. Replayed scaled onto any surface.
class TMetafile
{
public:
    TMetafile() = default;

    // Frame size, hundredths of a millimetre; 0 = not set yet.
    int MMWidth() const { return mmWidth_; }
    int MMHeight() const { return mmHeight_; }
    void SetMMWidth(int hmm) { mmWidth_ = hmm; }
    void SetMMHeight(int hmm) { mmHeight_ = hmm; }
    // Size in reference pixels; 0 = not set yet.
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int px) { width_ = px; }
    void SetHeight(int px) { height_ = px; }

    QString CreatedBy() const { return createdBy_; }
    QString Description() const { return description_; }
    void SetCreatedBy(const QString &s) { createdBy_ = s; }
    void SetDescription(const QString &s) { description_ = s; }

    const TDeviceMetrics &Reference() const { return reference_; }
    const std::vector<TMetaOp> &Operations() const { return ops_; }
    bool Empty() const { return ops_.empty(); }

    // The frame in reference pixels (the area the operations cover).
    QSize FramePixels() const;

    // Changes the text of recorded text operation `op` (no other kind).
    void SetText(std::size_t op, const QString &text);

    // Hands a finished recording to the page.
    void SetRecording(std::vector<TMetaOp> ops, const TDeviceMetrics &reference);

    // The one replay path: draws the page stretched so that its frame fills dest.

    // All the texts of Text operations in recording order (for checks).
    QStringList Texts() const;
    // The glyph drawings of Glyphs operations in recording order.
    std::vector<std::shared_ptr<const TGlyphDrawing>> GlyphDrawings() const;

private:
    int mmWidth_ = 0, mmHeight_ = 0;   // hundredths of a millimetre
    int width_ = 0, height_ = 0;       // reference pixels
    QString createdBy_, description_;
    TDeviceMetrics reference_;
    std::vector<TMetaOp> ops_;
};

// A canvas that records everything drawn on it into a metafile, against a
// reference device (the printer by default). The page holds the recording
// when the canvas is destroyed.
class TPrnMetafileCanvas final : public TCanvas
{
public:
    TPrnMetafileCanvas(TMetafile &metafile, const TDeviceMetrics &reference);
    ~TPrnMetafileCanvas() override;

    // What has been recorded so far.
    const std::vector<TMetaOp> &Recorded() const { return ops_; }

    void TextOut(int x, int y, const QString &text) override;
    void DrawGlyphs(int x, int y, const std::shared_ptr<const TGlyphDrawing> &glyphs) override;
    void Rectangle(int x1, int y1, int x2, int y2) override;
    void FillRect(const QRect &rect) override;
    void StretchDraw(const QRect &rect, const TMetafile &page) override;

protected:
    void DrawLine(const QPoint &from, const QPoint &to) override;

private:
    void Start();

    TMetafile &metafile_;          // not owned
    TDeviceMetrics reference_;
    QRect frame_;                  // hundredths of a millimetre
    std::vector<TMetaOp> ops_;
};
