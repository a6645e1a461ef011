// Queries over the faces in memory; has: through HarfBuzz on each face's file.
#include "library/librarysearch.h"

#include "library/facerecord.h"
#include "library/query.h"
#include "textengine/textface.h"

#include <QCollator>

#include <hb.h>

#include <algorithm>

namespace {

// Whether the character map holds every character of text (a necessary
// condition for showing it, and a cheap one).
bool mapsAll(const TFaceRecord &face, const QString &text)
{
    // Taken as whole code points, not UTF-16 units: U+1F600 is looked up as itself, not as its two
    // surrogates. Empty text passes.
    for (char32_t c : text.toUcs4())
        if (!RangesContain(face.characters, c))
            return false;
    return true;
}

} // namespace

// The record rules out most hopeless faces before the font file is opened. A mapped character can
// still end as a missing glyph once shaped, so the shaped glyphs decide. A broken or missing face
// shows nothing.
bool FaceShowsText(const TFaceRecord &face, const QString &text, const QString &language)
{
    if (face.broken || face.missing || !mapsAll(face, text))
        return false;
    const auto textFace = TTextFace::FromFile(face.path, face.faceIndex);
    if (!textFace->Valid())
        return false;
    hb_font_t *font = hb_font_create(textFace->HbFace());
    hb_buffer_t *buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()), 0, int(text.size()));
    // Set before the guess below, which fills in just the properties still unset, here script and
    // direction from the text.
    if (!language.isEmpty())
        hb_buffer_set_language(buffer, hb_language_from_string(language.toLatin1().constData(), -1));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t *glyphs = hb_buffer_get_glyph_infos(buffer, &count);
    // After shaping, codepoint holds a glyph index, and 0 is the missing glyph. No glyphs at all
    // counts as not shown.
    bool shows = count > 0;
    for (unsigned i = 0; i < count && shows; ++i)
        shows = glyphs[i].codepoint != 0;
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    return shows;
}

QList<int> SearchFaces(const QList<TFaceRecord> &faces, const TQuery &query, const std::atomic<bool> *cancel)
{
    QList<int> out;
    // The terms that need only the record first; has: last, for the faces
    // that are left.
    QList<const TQueryTerm *> cheap, shaping;
    for (const TQueryTerm &t : query.terms)
        (t.kind == TQueryTerm::Kind::Has ? shaping : cheap).append(&t);
    const QStringList languages = query.Languages();
    // When the query names several languages, the text is shaped in the first.
    const QString language = languages.isEmpty() ? QString() : languages.first();
    for (qsizetype i = 0; i < faces.size(); ++i) {
        const TFaceRecord &face = faces[i];
        bool ok = true;
        for (const TQueryTerm *t : std::as_const(cheap))
            if (!RecordMatches(*t, face)) {
                ok = false;
                break;
            }
        for (const TQueryTerm *t : std::as_const(shaping)) {
            if (!ok)
                break;
            // Cancel is looked at just before shaping, the slow step; a query without has: runs to
            // its end. The face in hand is left out, as it is not decided yet.
            if (cancel && cancel->load(std::memory_order_relaxed))
                return out;
            // For a negated term the face must not show the text, so a broken or missing face
            // satisfies it.
            ok = FaceShowsText(face, t->value, language) != t->negated;
        }
        if (ok)
            out.append(int(i));
    }
    return out;
}

void SortFaces(QList<int> &results, const QList<TFaceRecord> &faces, TFaceOrder order)
{
    if (order == TFaceOrder::Added) {
        // Stable, so faces added in the same second keep the order they came in.
        std::stable_sort(results.begin(), results.end(), [&](int a, int b) { return faces[a].added > faces[b].added; });
        return;
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers: "Sans 9" comes before "Sans 10".
    collator.setNumericMode(true);
    // Sort keys made once per result, not per comparison.
    struct Keyed
    {
        int index;
        QCollatorSortKey first, second;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(results.size()));
    for (int i : std::as_const(results)) {
        const TFaceRecord &f = faces[i];
        const bool byFamily = order == TFaceOrder::Family;
        keyed.push_back({i, collator.sortKey(byFamily ? f.family : f.style), collator.sortKey(byFamily ? f.style : f.family)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        if (int c = a.first.compare(b.first))
            return c < 0;
        if (int c = a.second.compare(b.second))
            return c < 0;
        // Names that collate as equal, such as two copies of one font, fall back to path and face
        // index, so the order does not depend on the input.
        const TFaceRecord &x = faces[a.index], &y = faces[b.index];
        if (x.path != y.path)
            return x.path < y.path;
        return x.faceIndex < y.faceIndex;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        results[qsizetype(i)] = keyed[i].index;
}
