/*
 * Renders single glyphs of an in-memory font to 8-bit coverage masks and caches them by size,
 * scale, glyph and quarter-pixel shift. The constructor opens the face, and Get answers from the
 * cache or sets the face's size, loads the outline, shifts it, renders it and stores a copy.
 * Glyphs that fail at loading or rendering are remembered per size, so they are not tried again.
 */
#include "platform/fonts/glyphmasks.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <QMutex>

#include <cmath>
#include <cstring>

namespace {

// One FreeType library for every face of the engine's masks. Faces are made
// and ended under the lock, as FreeType asks of a library shared by faces.
QMutex libraryLock;
FT_Library Library()
{
    static FT_Library library = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return library;
}

} // namespace

struct TGlyphMasks::Face
{
    FT_Face face = nullptr;
};

TGlyphMasks::TGlyphMasks(const QByteArray &bytes, int faceIndex)
    : face_(std::make_unique<Face>())
{
    QMutexLocker lock(&libraryLock);
    FT_Library library = Library();
    if (!library || bytes.isEmpty()
        || FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte *>(bytes.constData()), FT_Long(bytes.size()),
                              faceIndex, &face_->face) != 0)
        face_->face = nullptr;
    FT_ULong glyf = 0;
    // With a null buffer and a length of 0, FreeType reports only the table's length, so nothing
    // is copied here.
    trueType_ = face_->face && FT_IS_SFNT(face_->face)
                && FT_Load_Sfnt_Table(face_->face, FT_MAKE_TAG('g', 'l', 'y', 'f'), 0, nullptr, &glyf) == 0 && glyf > 0;
}

TGlyphMasks::~TGlyphMasks()
{
    QMutexLocker lock(&libraryLock);
    if (face_->face)
        FT_Done_Face(face_->face);
}

const TGlyphMasks::Mask *TGlyphMasks::Get(quint32 glyph, qreal pixelSize, qreal scale, int quarter)
{
    FT_Face face = face_->face;
    // The glyph limit keeps glyph << 2 within 32 bits for the cache key.
    if (!face || !FT_IS_SCALABLE(face) || glyph >= quint32(face->num_glyphs) || glyph > 0x3FFFFFFFu || pixelSize <= 0
        || scale <= 0 || pixelSize * scale > 4000)
        return nullptr;
    // The masks of each size drawn (a waterfall draws several in turn).
    const SizeKey size{std::llround(pixelSize * 64), std::llround(scale * 65536)};
    // A 34th size drops all the cached ones, and with them every mask pointer handed out before.
    if (sizes_.size() > 32 && !sizes_.contains(size))
        sizes_.clear();
    Sized &sized = sizes_[size];
    const quint32 key = glyph << 2 | quint32(quarter & 3);
    if (auto it = sized.masks.constFind(key); it != sized.masks.cend())
        return &*it;
    if (sized.missing.contains(glyph))
        return nullptr;
    if (size != faceSize_) {
        // Forgotten first, so that after a failed size change the next call sets the size again
        // instead of trusting a stale one.
        faceSize_ = {};
        // At 72 dpi a point is a pixel: 12 pixels pass as 768.
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size.first), 72, 72) != 0)
            return nullptr;
        FT_Matrix matrix{FT_Fixed(size.second), 0, 0, FT_Fixed(size.second)};
        FT_Set_Transform(face, &matrix, nullptr);
        faceSize_ = size;
    }
    FT_GlyphSlot slot = face->glyph;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0
        || slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        sized.missing.insert(glyph);
        return nullptr;
    }
    // In 64ths of a pixel: quarter 2 shifts by 33. The slot's outline is reloaded for each mask,
    // so shifts don't add up.
    FT_Outline_Translate(&slot->outline, (quarter & 3) * 16 + 1, 0);
    // A hostile outline may span far more than its size: such a glyph is
    // left to Qt rather than rendered into a huge bitmap.
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    if (box.xMax - box.xMin > (4000 << 6) || box.yMax - box.yMin > (4000 << 6)) {
        sized.missing.insert(glyph);
        return nullptr;
    }
    // The pitch test also turns away negative pitches, so the copy below can step forward through
    // the rows.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY
        || slot->bitmap.pitch < int(slot->bitmap.width)) {
        sized.missing.insert(glyph);
        return nullptr;
    }
    Mask mask;
    const FT_Bitmap &b = slot->bitmap;
    if (b.width > 0 && b.rows > 0) {
        mask.coverage = QImage(int(b.width), int(b.rows), QImage::Format_Alpha8);
        // Row by row, since QImage pads its scan lines to four bytes and FreeType's pitch may
        // differ.
        for (unsigned row = 0; row < b.rows; ++row)
            std::memcpy(mask.coverage.scanLine(int(row)), b.buffer + qptrdiff(row) * b.pitch, b.width);
        mask.offset = QPoint(slot->bitmap_left, -slot->bitmap_top);
    }
    return &*sized.masks.insert(key, std::move(mask));
}
