#pragma once

// The coverage masks of a face's glyphs, rendered by FreeType from the face's
// own bytes at its default instance, unhinted, as Qt renders a raw font's
// glyphs for the screen. Drawing a switched-to face this way skips the font
// engine Qt would make first, whose fontconfig lookup of rendering settings
// costs more than opening and rendering the face.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPair>
#include <QPoint>
#include <QSet>

#include <memory>

class TGlyphMasks
{
public:
    // `bytes` stay alive and unchanged while this lives.
    TGlyphMasks(const QByteArray &bytes, int faceIndex);
    ~TGlyphMasks();
    TGlyphMasks(const TGlyphMasks &) = delete;
    TGlyphMasks &operator=(const TGlyphMasks &) = delete;

    struct Mask
    {
        QImage coverage; // Format_Alpha8; null for a glyph without ink
        QPoint offset;   // its top left from the glyph's origin, in pixels, y down
    };
    // The mask of a glyph at a size scaled to the device (as Qt renders the
    // glyphs of a size under a scale), its origin `quarter` (0 to 3)
    // quarter pixels and a 64th to the right, as Qt renders a glyph placed
    // between pixels. Null when FreeType has no outline to render for it (a
    // bitmap or colour glyph, a broken one): such a text is drawn otherwise.
    // The mask pointed at may move with the next call.
    const Mask *Get(quint32 glyph, qreal pixelSize, qreal scale, int quarter);
    // Whether the face's outlines are TrueType's: Qt's engine renders CFF
    // outlines otherwise, so those are left to it.
    bool TrueTypeOutlines() const { return trueType_; }

private:
    struct Face;
    std::unique_ptr<Face> face_;
    bool trueType_ = false;
    // A size in 64ths of a pixel and its scale in 65536ths.
    using SizeKey = QPair<qint64, qint64>;
    struct Sized
    {
        QHash<quint32, Mask> masks; // by glyph << 2 | quarter
        QSet<quint32> missing;      // glyphs without an outline to render
    };
    QHash<SizeKey, Sized> sizes_;
    SizeKey faceSize_; // the size the FreeType face is set to
};
