#pragma once

// One face of a font file, read from the file's own bytes for the text engine:
// what its layout, variation and metric tables declare. Nothing is registered
// with the system's or Qt's font database; every answer comes from these bytes.
// Damaged tables give what can be read and "unknown" (or empty lists) for the
// rest.

#include "platform/fonts/verticalmetrics.h"

#include <QByteArray>
#include <QList>
#include <QRawFont>
#include <QString>

#include <memory>

struct hb_face_t;
struct hb_font_t;
class TGlyphMasks;

// An OpenType tag as text ("liga"), from its four bytes; control bytes and
// bytes beyond ASCII are shown as "?".
QString TagText(quint32 tag);
// The tag of a text of up to four characters (shorter ones padded with blanks).
quint32 TagOf(const QString &text);

// A feature of the font's layout tables.
struct TFontFeature
{
    QString tag;        // "liga", "ss01"
    QString name;       // the font's own name (stylistic sets, character variants), else the registered one
    bool byDefault = false; // applied by the shaper unless turned off
    bool substitution = false; // in GSUB (else only in GPOS)
};

// A variation axis.
struct TFontAxis
{
    QString tag;        // "wght"
    QString name;       // the font's name for it, else the tag
    float minimum = 0, defaultValue = 0, maximum = 0;
    bool hidden = false;
};

// A named instance: its name and one coordinate per axis, in axis order.
struct TNamedInstance
{
    QString name;
    QList<float> coordinates;
};

// A script and language system the layout tables declare ("latn", "dflt" for
// the script's default language).
struct TLanguageSystem
{
    QString script;
    QString language;
    bool operator==(const TLanguageSystem &) const = default;
};

// A glyph's measures in font units (y up).
struct TGlyphBox
{
    int advance = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool known = false;
};

class TTextFace
{
public:
    // The face faceIndex of a font file or of font bytes. Never fails: check
    // Valid() (and Problem() for why not).
    static std::shared_ptr<const TTextFace> FromFile(const QString &path, int faceIndex = 0);
    static std::shared_ptr<const TTextFace> FromData(const QByteArray &bytes, int faceIndex = 0);
    ~TTextFace();
    TTextFace(const TTextFace &) = delete;
    TTextFace &operator=(const TTextFace &) = delete;

    bool Valid() const { return glyphCount_ > 0; }
    // Why the face cannot be used ("" when it can).
    const QString &Problem() const { return problem_; }
    const QString &Path() const { return path_; }
    int FaceIndex() const { return faceIndex_; }
    int GlyphCount() const { return glyphCount_; }
    int UnitsPerEm() const { return upem_; }

    // A name table entry (English first); "" when there is none.
    QString Name(unsigned nameId) const;

    QList<TFontAxis> Axes() const;
    QList<TNamedInstance> NamedInstances() const;
    QList<TLanguageSystem> LanguageSystems() const;
    // The features of a language system; for an empty script, every feature
    // of the layout tables. Sorted by tag, each tag once.
    QList<TFontFeature> Features(const TLanguageSystem &system = {}) const;
    // The characters whose glyphs a feature replaces or moves (at most
    // `limit`, in code order).
    QList<char32_t> CharactersChangedBy(const QString &featureTag, int limit = 64) const;
    // Every character the character map maps to a glyph, sorted.
    QList<char32_t> Characters() const;
    // The glyph of a character; 0 when the font lacks it.
    quint32 GlyphOf(char32_t code) const;
    // The glyphs other than .notdef that no character maps to.
    int UnmappedGlyphCount() const;
    TGlyphBox GlyphBox(quint32 glyph) const;
    const TVerticalMetrics &Metrics() const { return metrics_; }

    // The face for drawing its default instance through Qt (a copy made at
    // the wanted size); invalid when Qt cannot read it.
    QRawFont RawFont(qreal pixelSize) const;
    // The face's glyph masks for drawing on the screen, made on first use;
    // null for a face that is not valid (one FreeType cannot read gives no
    // masks).
    TGlyphMasks *Masks() const;

    hb_face_t *HbFace() const { return face_; }

private:
    TTextFace() = default;
    void Open(QByteArray bytes, int faceIndex);
    QByteArray Table(quint32 tag) const;
    TVerticalMetrics ReadMetrics() const;

    QString path_, problem_;
    int faceIndex_ = 0;
    QByteArray bytes_;
    hb_face_t *face_ = nullptr;
    hb_font_t *font_ = nullptr; // at the default instance, in font units
    int glyphCount_ = 0;
    int upem_ = 1000;
    TVerticalMetrics metrics_;
    mutable QList<char32_t> characters_; // read from the character map once
    mutable bool charactersRead_ = false;
    mutable QRawFont raw_;
    mutable QRawFont sized_; // the copy at the size asked for last
    mutable bool rawTried_ = false;
    mutable std::unique_ptr<TGlyphMasks> masks_;
};

// The registered name of a feature tag ("Standard Ligatures"); "" when it
// is none the engine knows.
QString RegisteredFeatureName(const QString &tag);
