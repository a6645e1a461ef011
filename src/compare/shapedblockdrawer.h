#pragma once

// The compare window's drawer on the text engine: each font shaped with
// HarfBuzz from its file's own bytes (an installed family from the file the
// font system takes for its regular face), with the window's features,
// instance and language, and drawn with that file's glyphs.

#include "compare/comparefonts.h"
#include "compare/compareshaping.h"
#include "textengine/shapedtext.h"

#include <QFont>
#include <QHash>
#include <QHashFunctions>

#include <memory>

class TShapedBlockDrawer final : public TFontBlockDrawer
{
public:
    int BlockHeight(QPainter &painter, const TCompareFont &font, const QString &text, int points) const override;
    void DrawText(QPainter &painter, const TCompareFont &font, const QString &text, int points, int x, int baseline,
                  const QColor &color) const override;
    int Ascent(QPainter &painter, const TCompareFont &font, int points) const override;
    int TextWidth(QPainter &painter, const TCompareFont &font, const QString &text, int points) const override;
    QString Problem(const TCompareFont &font) const override;

    // The choices every font is shaped with (a change reshapes on the next draw).
    void SetShaping(const TCompareShaping &shaping);
    const TCompareShaping &Shaping() const { return shaping_; }

    // The face a font is drawn from, read once and kept; null when the font
    // has no file.
    std::shared_ptr<const TTextFace> Face(const TCompareFont &font) const;
    // The text as drawn for a font at that size on the painter's device.
    const TShapedText &Shaped(QPainter &painter, const TCompareFont &font, const QString &text, int points) const;

private:
    // A face of a file, and what is wrong with it ("" when nothing).
    struct FaceEntry
    {
        std::shared_ptr<const TTextFace> face;
        QString problem;
    };
    struct FaceKey
    {
        QString file;
        int face = 0;
        bool operator==(const FaceKey &) const = default;
    };
    struct ShapedKey
    {
        FaceKey face;
        qreal pixels = 0;
        QString text;
        bool operator==(const ShapedKey &) const = default;
    };
    friend size_t qHash(const FaceKey &key, size_t seed) { return qHashMulti(seed, key.file, key.face); }
    friend size_t qHash(const ShapedKey &key, size_t seed)
    {
        return qHashMulti(seed, key.face.file, key.face.face, key.pixels, key.text);
    }
    const FaceEntry &Entry(const TCompareFont &font) const;

    TCompareShaping shaping_;
    mutable QHash<FaceKey, FaceEntry> faces_;
    // Shaped with shaping_; emptied when it changes.
    mutable QHash<ShapedKey, std::shared_ptr<TShapedText>> shaped_;
    // The label line's height for the last label font and resolution.
    mutable QFont labelFont_;
    mutable int labelDpi_ = 0, labelHeight_ = 0;
};
