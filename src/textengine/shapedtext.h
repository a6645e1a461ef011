#pragma once

// A text shaped with HarfBuzz on one face of a font file, with the features,
// variation coordinates, script and language chosen, and drawn with that same
// face's glyphs: through Qt's glyph runs at the default instance, as outlines
// read from the file at any other. A page recording keeps it as its glyph
// drawing.

#include "platform/printing/glyphdrawing.h"
#include "textengine/textface.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <memory>

class QPainter;
struct hb_font_t;

// One glyph of a shaped text: its id in the face, the index in the text of
// the first character it stands for, and its advance and offset in pixels
// (y down).
struct TShapedGlyph
{
    quint32 glyph = 0;
    int cluster = 0;
    qreal xAdvance = 0, yAdvance = 0;
    qreal xOffset = 0, yOffset = 0;
};

class TShapedText final : public TGlyphDrawing
{
public:
    explicit TShapedText(std::shared_ptr<const TTextFace> face);
    ~TShapedText() override;
    TShapedText(const TShapedText &) = delete;
    TShapedText &operator=(const TShapedText &) = delete;

    const std::shared_ptr<const TTextFace> &Face() const { return face_; }

    void SetText(const QString &text);
    const QString &Text() const override { return text_; }
    // The size in pixels (an em); at least 1.
    void SetPixelSize(qreal size);
    qreal PixelSize() const { return size_; }
    // A feature turned on or off, overriding the shaper's choice; Reset
    // gives the choice back.
    void SetFeature(const QString &tag, bool on);
    void ResetFeature(const QString &tag);
    void ResetFeatures();
    // All features at once (a change only when they differ).
    void SetFeatures(const QMap<QString, bool> &features);
    // The features set on (true) or off (false), by tag.
    const QMap<QString, bool> &Features() const { return features_; }
    // An axis coordinate (design units, clamped by the font); an axis not set
    // stays at its default.
    void SetVariation(const QString &tag, float value);
    void ResetVariations();
    // All coordinates at once (a change only when they differ).
    void SetVariations(const QMap<QString, float> &variations);
    const QMap<QString, float> &Variations() const { return variations_; }
    // Whether every axis is at its default (no axis, or none moved).
    bool AtDefaultInstance() const;
    // The script and language system (OpenType tags; an empty script: the
    // script found from the text and the default language).
    void SetLanguageSystem(const TLanguageSystem &system);
    const TLanguageSystem &LanguageSystem() const { return system_; }

    // The shaped glyphs (shaped when first asked for after a change).
    const QList<TShapedGlyph> &Glyphs() const;
    // The width of the shaped text in pixels.
    qreal Width() const;
    // Ascent and descent of the face at this size in pixels (positive).
    qreal Ascent() const;
    qreal Descent() const;

    // Draws the glyphs with the painter's pen colour, the first glyph's
    // origin on the baseline at `origin`.
    void Draw(QPainter &painter, QPointF origin) const override;
    // The ids of the shaped glyphs, in order.
    QList<quint32> GlyphIds() const override;
    // The outline of one glyph at this size and these coordinates, its
    // origin at (0,0), y down.
    QPainterPath GlyphPath(quint32 glyph) const;
    // Whether the last Draw drew the face's glyphs at the default instance
    // (Qt's glyph run, or on the screen FreeType's masks of the same glyphs)
    // rather than outlines at other coordinates.
    bool DrewGlyphRun() const { return drewRun_; }

private:
    void Invalidate() { shaped_ = false; }
    void ApplyVariations();
    void Shape() const;
    const QPainterPath &UnitPath(quint32 glyph) const;
    // Draws the glyphs from the face's masks on a raster device (false: not
    // here, or a glyph has no outline to render; nothing was drawn).
    bool DrawMasks(QPainter &painter, QPointF origin) const;

    std::shared_ptr<const TTextFace> face_;
    hb_font_t *font_ = nullptr;
    QString text_;
    qreal size_ = 12;
    QMap<QString, bool> features_;
    QMap<QString, float> variations_;
    TLanguageSystem system_;
    mutable bool shaped_ = false;
    mutable QList<TShapedGlyph> glyphs_;
    mutable qreal width_ = 0;
    mutable QHash<quint32, QPainterPath> paths_; // in font units at the coordinates set
    mutable bool drewRun_ = false;
    mutable bool drawnBefore_ = false;
    mutable QRawFont raw_;        // the face at rawSize_ for glyph runs
    mutable qreal rawSize_ = 0;
};
