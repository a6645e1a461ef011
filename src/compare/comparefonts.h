#pragma once

// The fonts of the compare window: two to eight files (a face each) or
// installed families, each registered for drawing while it is compared, in
// the user's order; and the seam that draws one font's block.

#include "platform/fonts/fontfacade.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <memory>

class QPainter;
class QRect;

// One font of the comparison. A file is registered for drawing under a
// family private to it (DrawFamily) while it is compared; an installed
// family draws as the font system gives it. A file that cannot be shown
// keeps its error and draws nothing.
struct TCompareFont
{
    QString file;       // "" for an installed family without a file
    int face = 0;
    QString family;     // as shown
    QString style;      // as shown; "" for a regular face
    QString drawFamily; // the family that draws it; "" when broken
    QString error;      // why it cannot be shown; "" when it can
    bool installedFamily = false;
    bool registered = false; // the list registered the file and lets it go

    bool Broken() const { return !error.isEmpty(); }
    // "Family Style"
    QString Name() const;
    // The block's label: name and file ("Family Style, /path/a.ttf").
    QString Label() const;
};

// The ordered fonts of a comparison, at most MaxFonts; each file is
// registered once it is added and let go of once it is removed.
class TCompareList
{
public:
    static constexpr int MaxFonts = 8;

    TCompareList() = default;
    ~TCompareList();
    TCompareList(const TCompareList &) = delete;
    TCompareList &operator=(const TCompareList &) = delete;

    const QList<TCompareFont> &Fonts() const { return fonts_; }
    int Count() const { return int(fonts_.size()); }
    bool Full() const { return Count() >= MaxFonts; }

    // Adds face `face` of a font file. False when the list is full or the
    // same face is there already; a broken file is added with its error.
    bool AddFile(const QString &file, int face = 0);
    // Adds an installed family. False when full or there already.
    bool AddInstalledFamily(const QString &family);
    void Remove(int index);
    // Moves the font at `from` to `to`; false when either is out of range.
    bool Move(int from, int to);
    void Clear();

private:
    QList<TCompareFont> fonts_;
};

// Draws one font's block: the seam between the compare window and the text
// engine. The block is the label line (in the window's own font) and the
// text in the font, at `points` points.
class TFontBlockDrawer
{
public:
    virtual ~TFontBlockDrawer() = default;
    // The height of a block for that text and size, in pixels of the device
    // of `painter`.
    virtual int BlockHeight(QPainter &painter, const TCompareFont &font, const QString &text, int points) const = 0;
    // Draws the text only (no label) with its baseline at `baseline`, from x,
    // in colour; used for the blocks and for the overlay of two fonts.
    virtual void DrawText(QPainter &painter, const TCompareFont &font, const QString &text, int points, int x,
                          int baseline, const QColor &color) const = 0;
    // The ascent of the font at that size (for placing a baseline).
    virtual int Ascent(QPainter &painter, const TCompareFont &font, int points) const = 0;
    // How wide the text is in the font at that size.
    virtual int TextWidth(QPainter &painter, const TCompareFont &font, const QString &text, int points) const = 0;
    // Why the font cannot be drawn ("" when it can): the list's error, or
    // what the drawer finds wrong with it.
    virtual QString Problem(const TCompareFont &font) const { return font.error; }
};

// The label lines of the blocks: the window's font at a small size.
QFont CompareLabelFont(const QFont &windowFont);
// The space above and below a block's lines, in pixels.
inline constexpr int CompareBlockPadding = 4;

// The drawer of the main window's drawing: the face's registered family,
// drawn alone (characters it lacks show its own missing-glyph box). The font
// of each family, size and resolution is resolved once and kept: a redraw
// only draws.
class TFamilyBlockDrawer final : public TFontBlockDrawer
{
public:
    int BlockHeight(QPainter &painter, const TCompareFont &font, const QString &text, int points) const override;
    void DrawText(QPainter &painter, const TCompareFont &font, const QString &text, int points, int x, int baseline,
                  const QColor &color) const override;
    int Ascent(QPainter &painter, const TCompareFont &font, int points) const override;
    int TextWidth(QPainter &painter, const TCompareFont &font, const QString &text, int points) const override;

private:
    struct Sized
    {
        QFont font;
        int ascent = 0, height = 0;
    };
    const Sized &sized(QPainter &painter, const TCompareFont &font, int points) const;
    mutable QHash<QString, Sized> cache_;
};

// The labels of the blocks as drawn once, kept by the one who draws them
// again and again.
using TCompareLabels = QHash<QString, QImage>;

// Draws the label and the text of each font, one block under the other,
// in the width of `area`; returns the height used. With overlay and two
// fonts that can be shown, both texts are drawn on one baseline, the first
// in OverlayFirstColor, the second in OverlaySecondColor, under their
// labels. `labels`, when given, keeps the labels laid out between draws.
int DrawCompareBlocks(QPainter &painter, const TFontBlockDrawer &drawer, const QList<TCompareFont> &fonts,
                      const QString &text, int points, const QRect &area, bool overlay,
                      TCompareLabels *labels = nullptr);

// The colours of the overlay.
QColor OverlayFirstColor();
QColor OverlaySecondColor();
