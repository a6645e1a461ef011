/*
 * Reads one face of a font from bytes held in memory and answers questions about its layout
 * features, axes, names, characters and measures through HarfBuzz. Both ways of making a face end
 * in Open, which builds the HarfBuzz objects over bytes_ and decides whether the face is usable; a
 * refused face has a glyph count of 0 and a problem text. The queries mostly ask HarfBuzz twice,
 * once for a count, which is capped, and once for the entries. The character list, the Qt fonts
 * and the glyph masks are made on first use and kept in mutable members without a lock, so calls
 * on one face must not overlap between threads.
 */
#include "textengine/textface.h"

#include "platform/fonts/fontfacade.h"
#include "platform/fonts/glyphmasks.h"

#include <QFile>
#include <QFileInfo>

#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <set>

namespace {

// Owns a HarfBuzz set for the length of a scope. Copying is deleted because two owners would both
// destroy the same set.
struct HbSet
{
    HbSet() = default;
    HbSet(const HbSet &) = delete;
    HbSet &operator=(const HbSet &) = delete;
    hb_set_t *set = hb_set_create();
    ~HbSet() { hb_set_destroy(set); }
};

// Font files store numbers high byte first. The quint8 casts matter where char is signed: 0xFF
// would otherwise widen to -1 and fill the high bits. The caller makes sure that at + 1 lies
// inside the bytes.
quint16 ReadU16(const QByteArray &b, int at)
{
    return quint16((quint8(b[at]) << 8) | quint8(b[at + 1]));
}

// The features HarfBuzz applies unless told otherwise, for any script.
constexpr std::array DefaultFeatures{
    "abvf", "abvm", "abvs", "akhn", "blwf", "blwm", "blws", "calt", "ccmp", "cfar", "cjct", "clig", "curs",
    "dist", "fin2", "fin3", "fina", "half", "haln", "init", "isol", "kern", "liga", "ljmo", "locl", "mark",
    "med2", "medi", "mkmk", "nukt", "pref", "pres", "pstf", "psts", "rclt", "rkrf", "rlig", "rphf", "rvrn",
    "stch", "tjmo", "vatu", "vjmo",
};

struct RegisteredName
{
    const char *tag;
    const char *name;
};
// Searched from front to back by RegisteredFeatureName. The numbered ss and cv tags are missing
// here because that function forms their names from the digits.
constexpr RegisteredName RegisteredNames[] = {
    {"aalt", "Access All Alternates"}, {"abvf", "Above-base Forms"}, {"abvm", "Above-base Mark Positioning"},
    {"abvs", "Above-base Substitutions"}, {"afrc", "Alternative Fractions"}, {"akhn", "Akhand"},
    {"blwf", "Below-base Forms"}, {"blwm", "Below-base Mark Positioning"}, {"blws", "Below-base Substitutions"},
    {"c2pc", "Petite Capitals From Capitals"}, {"c2sc", "Small Capitals From Capitals"},
    {"calt", "Contextual Alternates"}, {"case", "Case-Sensitive Forms"}, {"ccmp", "Glyph Composition / Decomposition"},
    {"cjct", "Conjunct Forms"}, {"clig", "Contextual Ligatures"}, {"cpsp", "Capital Spacing"},
    {"cswh", "Contextual Swash"}, {"curs", "Cursive Positioning"}, {"dlig", "Discretionary Ligatures"},
    {"dnom", "Denominators"}, {"dist", "Distances"}, {"expt", "Expert Forms"}, {"fina", "Terminal Forms"},
    {"frac", "Fractions"}, {"fwid", "Full Widths"}, {"half", "Half Forms"}, {"haln", "Halant Forms"},
    {"halt", "Alternate Half Widths"}, {"hist", "Historical Forms"}, {"hlig", "Historical Ligatures"},
    {"hwid", "Half Widths"}, {"init", "Initial Forms"}, {"isol", "Isolated Forms"}, {"ital", "Italics"},
    {"jalt", "Justification Alternates"}, {"kern", "Kerning"}, {"liga", "Standard Ligatures"},
    {"lnum", "Lining Figures"}, {"locl", "Localized Forms"}, {"mark", "Mark Positioning"},
    {"medi", "Medial Forms"}, {"mgrk", "Mathematical Greek"}, {"mkmk", "Mark to Mark Positioning"},
    {"nalt", "Alternate Annotation Forms"}, {"numr", "Numerators"}, {"nukt", "Nukta Forms"},
    {"onum", "Oldstyle Figures"}, {"opbd", "Optical Bounds"}, {"ordn", "Ordinals"}, {"ornm", "Ornaments"},
    {"palt", "Proportional Alternate Widths"}, {"pcap", "Petite Capitals"}, {"pnum", "Proportional Figures"},
    {"pref", "Pre-base Forms"}, {"pres", "Pre-base Substitutions"}, {"pstf", "Post-base Forms"},
    {"psts", "Post-base Substitutions"}, {"pwid", "Proportional Widths"}, {"rclt", "Required Contextual Alternates"},
    {"rkrf", "Rakar Forms"}, {"rlig", "Required Ligatures"}, {"rphf", "Reph Form"}, {"rvrn", "Required Variation Alternates"},
    {"salt", "Stylistic Alternates"}, {"sinf", "Scientific Inferiors"}, {"size", "Optical size"},
    {"smcp", "Small Capitals"}, {"smpl", "Simplified Forms"}, {"subs", "Subscript"}, {"sups", "Superscript"},
    {"swsh", "Swash"}, {"titl", "Titling"}, {"tnum", "Tabular Figures"}, {"trad", "Traditional Forms"},
    {"twid", "Third Widths"}, {"unic", "Unicase"}, {"valt", "Alternate Vertical Metrics"},
    {"vatu", "Vattu Variants"}, {"vert", "Vertical Alternates"}, {"vkrn", "Vertical Kerning"},
    {"vrt2", "Vertical Alternates and Rotation"}, {"zero", "Slashed Zero"},
};

// GSUB comes first, so LanguageSystems lists its systems ahead of those found only in GPOS.
hb_tag_t LayoutTables[] = {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS};

// Each byte is widened to quint32 before the shift, since a byte of 0x80 or more shifted by 24 as
// an int would run into the sign bit. The caller checks that four bytes are there.
quint32 ReadU32(const QByteArray &b, qint64 at)
{
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8)
           | quint32(quint8(b[at + 3]));
}

// Whether every table the face's directory lists lies inside the bytes (a
// file cut short reads as a font with tables missing otherwise).
bool TablesInside(const QByteArray &b, int faceIndex)
{
    // Offsets and lengths are 32-bit values from the file; adding them in 64 bits keeps a sum from
    // wrapping round to a small number that would pass the test.
    const qint64 size = b.size();
    qint64 base = 0;
    // A collection starts with a 12-byte header, the number of faces at byte 8, followed by one
    // 4-byte offset per face. For face 2 the offset is at byte 20, so at least 24 bytes are
    // needed.
    if (size >= 12 && b.startsWith("ttcf")) {
        const quint32 fonts = ReadU32(b, 8);
        if (faceIndex < 0 || quint32(faceIndex) >= fonts || 12 + 4 * qint64(faceIndex) + 4 > size)
            return true; // no such face: told apart elsewhere
        base = ReadU32(b, 12 + 4 * faceIndex);
    }
    if (base + 12 > size)
        return false;
    // The directory has a 12-byte header with the table count at byte 4, then 16 bytes per table:
    // 10 tables at base 0 need 172 bytes. This is checked before any record is read.
    const int tables = ReadU16(b, int(base + 4));
    if (base + 12 + 16 * qint64(tables) > size)
        return false;
    for (int i = 0; i < tables; ++i) {
        const qint64 record = base + 12 + 16 * qint64(i);
        // A record holds the table's offset at byte 8 and its length at byte 12. Offsets count
        // from the start of the file even in a collection, so base is not added. A table ending
        // exactly at the end of the file passes.
        if (qint64(ReadU32(b, record + 8)) + qint64(ReadU32(b, record + 12)) > size)
            return false;
    }
    return true;
}

} // namespace

// Takes the bytes from the highest down, so 0x6C696761 gives "liga". A tag of four blanks keeps
// one of them, so the result is never empty. A byte shown as "?" is lost: TagOf cannot bring it
// back.
QString TagText(quint32 tag)
{
    QString text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((tag >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? QChar::fromLatin1(c) : QChar(u'?');
    }
    // Short tags are padded with blanks ("TRK "): shown without them.
    while (text.endsWith(QLatin1Char(' ')) && text.size() > 1)
        text.chop(1);
    return text;
}

// Undoes TagText for printable tags: "TRK" gets its blank back and matches the font's four bytes
// again. Characters after the fourth are ignored, and an empty text gives four blanks.
quint32 TagOf(const QString &text)
{
    quint32 tag = 0;
    for (int i = 0; i < 4; ++i) {
        const char16_t c = i < text.size() ? text[i].unicode() : u' ';
        tag = (tag << 8) | (c < 0x80 ? c : '?');
    }
    return tag;
}

// The fixed table is tried first, then the numbered families: "ss01" gives "Stylistic Set 1"
// because toInt drops the leading zero. Both last characters must be digits, so "ss1x" gives an
// empty name.
QString RegisteredFeatureName(const QString &tag)
{
    for (const RegisteredName &r : RegisteredNames)
        if (tag == QLatin1String(r.tag))
            return QString::fromLatin1(r.name);
    if (tag.size() == 4 && tag.startsWith(QLatin1String("ss")) && tag[2].isDigit() && tag[3].isDigit())
        return QStringLiteral("Stylistic Set %1").arg(tag.mid(2).toInt());
    if (tag.size() == 4 && tag.startsWith(QLatin1String("cv")) && tag[2].isDigit() && tag[3].isDigit())
        return QStringLiteral("Character Variant %1").arg(tag.mid(2).toInt());
    return {};
}

// The result is never null. If one of the checks on the file fails, Open does not run: face_ and
// font_ stay null, the glyph count stays 0 and only the path and the problem are set.
std::shared_ptr<const TTextFace> TTextFace::FromFile(const QString &path, int faceIndex)
{
    // The constructor is private, out of reach of std::make_shared, hence the plain new.
    std::shared_ptr<TTextFace> face(new TTextFace);
    face->path_ = path;
    QFile file(path);
    const QFileInfo info(path);
    // The first check that fails names the problem. The size is compared before readAll, so a file
    // over the limit is not loaded into memory.
    if (!info.isFile())
        face->problem_ = QStringLiteral("it is no regular file");
    else if (!file.open(QIODevice::ReadOnly))
        face->problem_ = QStringLiteral("it cannot be read");
    else if (file.size() > MaxFontFileBytes)
        face->problem_ = QStringLiteral("the file is too large");
    else
        face->Open(file.readAll(), faceIndex);
    return face;
}

std::shared_ptr<const TTextFace> TTextFace::FromData(const QByteArray &bytes, int faceIndex)
{
    std::shared_ptr<TTextFace> face(new TTextFace);
    face->Open(bytes, faceIndex);
    return face;
}

void TTextFace::Open(QByteArray bytes, int faceIndex)
{
    faceIndex_ = faceIndex;
    // bytes_ must have its final content before the blob is made, because the blob keeps only a
    // pointer. Changing bytes_ later could move the data away from under HarfBuzz.
    bytes_ = std::move(bytes);
    // HarfBuzz's shared empty objects stand in here, so queries still have something to ask. The
    // return comes before ReadMetrics, leaving metrics_ at its defaults.
    if (bytes_.isEmpty()) {
        problem_ = QStringLiteral("the file is empty");
        face_ = hb_face_get_empty();
        font_ = hb_font_get_empty();
        return;
    }
    // The blob refers to bytes_, which lives as long as this object.
    hb_blob_t *blob = hb_blob_create(bytes_.constData(), unsigned(bytes_.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    const unsigned faces = hb_face_count(blob);
    // A negative index opens face 0, so that HarfBuzz gets a usable number; the test below then
    // refuses the face.
    face_ = hb_face_create(blob, faceIndex < 0 ? 0 : unsigned(faceIndex));
    // The face holds its own reference to the blob, so only the local one is dropped here.
    hb_blob_destroy(blob);
    hb_face_make_immutable(face_);
    // Glyph ids here go up to 65535 at most. GlyphOf and GlyphBox turn away ids at or above this
    // count.
    glyphCount_ = int(std::min(hb_face_get_glyph_count(face_), 65536u));
    upem_ = int(hb_face_get_upem(face_));
    font_ = hb_font_create(face_);
    // With the scale equal to the em, HarfBuzz answers in font units: an advance of 500 in a
    // 1000-unit em comes back as 500. GlyphBox relies on this.
    hb_font_set_scale(font_, upem_, upem_);
    hb_font_make_immutable(font_);
    // The order picks the most exact message: a wrong index, then a cut file, then data without
    // glyphs. Valid() looks only at glyphCount_, so each refusal must leave it at 0.
    if (faceIndex < 0 || (faces > 0 && unsigned(faceIndex) >= faces))
        problem_ = QStringLiteral("the file has no such face"), glyphCount_ = 0;
    else if (glyphCount_ > 0 && !TablesInside(bytes_, faceIndex))
        problem_ = QStringLiteral("it is cut short: a part of it lies beyond the end of the file"), glyphCount_ = 0;
    else if (glyphCount_ == 0)
        problem_ = QStringLiteral("it is no font the engine can read");
    // Comes last because it needs face_ and upem_. It also runs for a face refused just above.
    metrics_ = ReadMetrics();
}

TTextFace::~TTextFace()
{
    masks_.reset(); // before the bytes it reads
    // Members are destroyed after this body, so bytes_ outlives the HarfBuzz objects that point
    // into it. The destroy calls ignore null and the shared empty objects, so no test is needed.
    hb_font_destroy(font_);
    hb_face_destroy(face_);
}

// The bytes are copied because the blob's data may go away once its reference is dropped. A table
// the font lacks gives an empty array.
QByteArray TTextFace::Table(quint32 tag) const
{
    hb_blob_t *blob = hb_face_reference_table(face_, tag);
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    QByteArray copy(data, int(length));
    hb_blob_destroy(blob);
    return copy;
}

QString TTextFace::Name(unsigned nameId) const
{
    if (nameId == HB_OT_NAME_ID_INVALID)
        return {};
    for (hb_language_t language : {hb_language_from_string("en", -1), HB_LANGUAGE_INVALID}) {
        unsigned size = 0;
        // Without a buffer the call only returns the length in UTF-16 units, not counting the
        // closing zero.
        size = hb_ot_name_get_utf16(face_, nameId, language, nullptr, nullptr);
        if (size == 0)
            continue;
        // Caps the buffer when a damaged font claims a huge name; a longer name is cut to 4096
        // units.
        size = std::min(size, 4096u);
        std::vector<uint16_t> text(size + 1);
        // Goes in as the buffer size, with room for the closing zero, and comes back as the units
        // written without it: for "Bold", 5 goes in and 4 comes out.
        unsigned got = size + 1;
        hb_ot_name_get_utf16(face_, nameId, language, &got, text.data());
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.data()), int(got));
    }
    return {};
}

// The axes keep the font's own order, which ties them to the coordinates in NamedInstances. At
// most 64 are read.
QList<TFontAxis> TTextFace::Axes() const
{
    QList<TFontAxis> axes;
    const unsigned count = std::min(hb_ot_var_get_axis_count(face_), 64u);
    std::vector<hb_ot_var_axis_info_t> infos(count);
    unsigned got = count;
    if (count)
        hb_ot_var_get_axis_infos(face_, 0, &got, infos.data());
    for (unsigned i = 0; i < got; ++i) {
        TFontAxis axis;
        axis.tag = TagText(infos[i].tag);
        axis.name = Name(infos[i].name_id);
        if (axis.name.isEmpty())
            axis.name = axis.tag;
        axis.minimum = infos[i].min_value;
        axis.defaultValue = infos[i].default_value;
        axis.maximum = infos[i].max_value;
        axis.hidden = infos[i].flags & HB_OT_VAR_AXIS_FLAG_HIDDEN;
        axes.append(axis);
    }
    return axes;
}

QList<TNamedInstance> TTextFace::NamedInstances() const
{
    QList<TNamedInstance> instances;
    // The same cap as in Axes, so coordinate i belongs to axis i of that list.
    const unsigned axes = std::min(hb_ot_var_get_axis_count(face_), 64u);
    const unsigned count = std::min(hb_ot_var_get_named_instance_count(face_), 1024u);
    for (unsigned i = 0; i < count; ++i) {
        TNamedInstance instance;
        instance.name = Name(hb_ot_var_named_instance_get_subfamily_name_id(face_, i));
        if (instance.name.isEmpty())
            instance.name = QStringLiteral("unknown");
        std::vector<float> coords(axes);
        // Goes in as the room in coords and comes back as the number written; only that many are
        // copied to the instance.
        unsigned got = axes;
        hb_ot_var_named_instance_get_design_coords(face_, i, &got, coords.data());
        for (unsigned a = 0; a < std::min(got, axes); ++a)
            instance.coordinates.append(coords[a]);
        instances.append(instance);
    }
    return instances;
}

// Joins what GSUB and GPOS declare. A script usually stands in both tables, so each pair is added
// only if the list lacks it.
QList<TLanguageSystem> TTextFace::LanguageSystems() const
{
    QList<TLanguageSystem> systems;
    for (hb_tag_t table : LayoutTables) {
        const unsigned scripts = std::min(hb_ot_layout_table_get_script_tags(face_, table, 0, nullptr, nullptr), 256u);
        std::vector<hb_tag_t> scriptTags(scripts);
        unsigned gotScripts = scripts;
        if (scripts)
            hb_ot_layout_table_get_script_tags(face_, table, 0, &gotScripts, scriptTags.data());
        for (unsigned s = 0; s < gotScripts; ++s) {
            // Each script gets a "dflt" entry ahead of its languages. Features knows this word and
            // picks the script's default language for it.
            const TLanguageSystem dflt{TagText(scriptTags[s]), QStringLiteral("dflt")};
            if (!systems.contains(dflt))
                systems.append(dflt);
            // The script index s is a position in this table's list only; the same script can have
            // another index in the other table.
            const unsigned langs =
                std::min(hb_ot_layout_script_get_language_tags(face_, table, s, 0, nullptr, nullptr), 1024u);
            std::vector<hb_tag_t> langTags(langs);
            unsigned gotLangs = langs;
            if (langs)
                hb_ot_layout_script_get_language_tags(face_, table, s, 0, &gotLangs, langTags.data());
            for (unsigned l = 0; l < gotLangs; ++l) {
                const TLanguageSystem system{TagText(scriptTags[s]), TagText(langTags[l])};
                if (!systems.contains(system))
                    systems.append(system);
            }
        }
    }
    return systems;
}

QList<TFontFeature> TTextFace::Features(const TLanguageSystem &system) const
{
    QList<TFontFeature> features;
    // Merges one feature record into the list. A font may hold several records with the same tag,
    // for different languages or in both tables, and they become one entry.
    auto add = [&](hb_tag_t table, unsigned featureIndex) {
        hb_tag_t tag = 0;
        // Goes in as the room for one tag and comes back as the number found, so anything but 1
        // means there is no such index.
        unsigned one = 1;
        hb_ot_layout_table_get_feature_tags(face_, table, featureIndex, &one, &tag);
        if (one != 1)
            return;
        const QString text = TagText(tag);
        auto it = std::find_if(features.begin(), features.end(), [&](const TFontFeature &f) { return f.tag == text; });
        if (it == features.end()) {
            TFontFeature f;
            f.tag = text;
            f.byDefault = std::find_if(DefaultFeatures.begin(), DefaultFeatures.end(), [&](const char *d) {
                              return text == QLatin1String(d);
                          }) != DefaultFeatures.end();
            features.append(f);
            // append may move the list's storage, so the iterator is taken anew.
            it = features.end() - 1;
        }
        if (table == HB_OT_TAG_GSUB) {
            it->substitution = true;
            // Only GSUB records are asked for a name of the font's own. If one gives none, the
            // next record with the same tag is tried.
            hb_ot_name_id_t label = HB_OT_NAME_ID_INVALID;
            if (it->name.isEmpty()
                && hb_ot_layout_feature_get_name_ids(face_, table, featureIndex, &label, nullptr, nullptr, nullptr,
                                                     nullptr))
                it->name = Name(label);
        }
    };
    for (hb_tag_t table : LayoutTables) {
        if (system.script.isEmpty()) {
            const unsigned count = std::min(hb_ot_layout_table_get_feature_tags(face_, table, 0, nullptr, nullptr), 4096u);
            for (unsigned i = 0; i < count; ++i)
                add(table, i);
            continue;
        }
        unsigned script = 0;
        // A script or language may be declared in just one of the two tables, so a miss skips this
        // table and not the whole search.
        if (!hb_ot_layout_table_find_script(face_, table, TagOf(system.script), &script))
            continue;
        // This index stands for the script's default language, so "dflt" needs no lookup; any
        // other language is looked up by its tag.
        unsigned language = HB_OT_LAYOUT_DEFAULT_LANGUAGE_INDEX;
        if (system.language != QLatin1String("dflt")) {
            const hb_tag_t tag = TagOf(system.language);
            if (!hb_ot_layout_script_select_language(face_, table, script, 1, &tag, &language))
                continue;
        }
        const unsigned count =
            std::min(hb_ot_layout_language_get_feature_indexes(face_, table, script, language, 0, nullptr, nullptr), 4096u);
        std::vector<unsigned> indexes(count);
        unsigned got = count;
        if (count)
            hb_ot_layout_language_get_feature_indexes(face_, table, script, language, 0, &got, indexes.data());
        // A required feature is kept apart from the language's feature list. It is added at the
        // end and got is raised with it, or the loop below would stop short of it.
        unsigned required = 0;
        if (hb_ot_layout_language_get_required_feature_index(face_, table, script, language, &required))
            indexes.push_back(required), ++got;
        for (unsigned i = 0; i < std::min<unsigned>(got, unsigned(indexes.size())); ++i)
            add(table, indexes[i]);
    }
    // Registered names are filled in only after both tables were read, so a name from the font
    // itself takes precedence.
    for (TFontFeature &f : features)
        if (f.name.isEmpty())
            f.name = RegisteredFeatureName(f.tag);
    std::sort(features.begin(), features.end(), [](const TFontFeature &a, const TFontFeature &b) { return a.tag < b.tag; });
    return features;
}

// Gathers the glyphs that the feature's lookups act on, then walks the character map for
// characters whose plain glyph is among them. A glyph reached only through another substitution
// therefore does not bring in its character.
QList<char32_t> TTextFace::CharactersChangedBy(const QString &featureTag, int limit) const
{
    HbSet glyphs;
    for (hb_tag_t table : LayoutTables) {
        HbSet lookups;
        // HB_TAG_NONE ends the list. The null script and language lists in the next call mean all
        // of them.
        const hb_tag_t features[] = {TagOf(featureTag), HB_TAG_NONE};
        hb_ot_layout_collect_lookups(face_, table, nullptr, nullptr, features, lookups.set);
        // This value makes hb_set_next start with the first member.
        hb_codepoint_t lookup = HB_SET_VALUE_INVALID;
        int guard = 0;
        // Only the input set is passed. Glyphs that serve merely as context before or after, or as
        // the result of a substitution, are not collected.
        while (hb_set_next(lookups.set, &lookup) && ++guard < 4096)
            hb_ot_layout_lookup_collect_glyphs(face_, table, lookup, nullptr, glyphs.set, nullptr, nullptr);
    }
    QList<char32_t> changed;
    if (hb_set_is_empty(glyphs.set))
        return changed;
    // Characters come sorted, so stopping at the limit keeps the lowest codes.
    for (char32_t code : Characters()) {
        if (changed.size() >= limit)
            break;
        if (hb_set_has(glyphs.set, GlyphOf(code)))
            changed.append(code);
    }
    return changed;
}

QList<char32_t> TTextFace::Characters() const
{
    // Asked for by the glyph grid, the counts and the feature strip alike;
    // the face does not change, so its map is read once.
    if (charactersRead_)
        return characters_;
    HbSet set;
    hb_face_collect_unicodes(face_, set.set);
    QList<char32_t> codes;
    // The cap only bounds the memory reserved ahead; the loop below drops codes beyond the Unicode
    // range.
    codes.reserve(int(std::min(hb_set_get_population(set.set), 0x110000u)));
    hb_codepoint_t code = HB_SET_VALUE_INVALID;
    while (hb_set_next(set.set, &code) && code < 0x110000)
        codes.append(char32_t(code));
    characters_ = codes;
    // A separate flag, since an empty list is a valid answer and should not be read again.
    charactersRead_ = true;
    return codes;
}

// Looks the character up directly, without shaping. Both conditions guard the result: a character
// without a glyph and a glyph id beyond the count each give 0, as does every character of a
// refused face.
quint32 TTextFace::GlyphOf(char32_t code) const
{
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(font_, code, &glyph) && glyph < unsigned(glyphCount_) ? glyph : 0;
}

int TTextFace::UnmappedGlyphCount() const
{
    if (glyphCount_ <= 1)
        return 0;
    std::vector<bool> mapped(size_t(glyphCount_), false);
    // Glyph 0 is marked beforehand, so .notdef is not counted. With 5 glyphs and characters on 1
    // and 2 only, glyphs 3 and 4 remain and the result is 2.
    mapped[0] = true;
    for (char32_t code : Characters()) {
        const quint32 glyph = GlyphOf(code);
        if (glyph < mapped.size())
            mapped[glyph] = true;
    }
    return int(std::count(mapped.begin(), mapped.end(), false));
}

TGlyphBox TTextFace::GlyphBox(quint32 glyph) const
{
    TGlyphBox box;
    if (glyph >= unsigned(glyphCount_))
        return box;
    // The advance is set even if the extents cannot be read; known then stays false and the box
    // stays zero.
    box.advance = hb_font_get_glyph_h_advance(font_, glyph);
    hb_glyph_extents_t extents{};
    if (hb_font_get_glyph_extents(font_, glyph, &extents)) {
        box.known = true;
        box.xMin = extents.x_bearing;
        box.xMax = extents.x_bearing + extents.width;
        box.yMax = extents.y_bearing;
        // With y up, HarfBuzz gives the height as a negative number from the top edge: a bearing
        // of 700 and a height of -710 put yMin at -10.
        box.yMin = extents.y_bearing + extents.height;
    }
    return box;
}

// Tables the font lacks are passed on as empty arrays.
TVerticalMetrics TTextFace::ReadMetrics() const
{
    return ReadVerticalMetrics(upem_, Table(HB_TAG('h', 'h', 'e', 'a')), Table(HB_TAG('O', 'S', '/', '2')),
                               Table(HB_TAG('h', 'e', 'a', 'd')));
}

QRawFont TTextFace::RawFont(qreal pixelSize) const
{
    if (!Valid())
        return {};
    if (!rawTried_) {
        // Set before the attempt, so bytes that Qt cannot read are tried once; later calls go
        // straight to the invalid result.
        rawTried_ = true;
        // Qt reads the first face of the bytes only: a later face of a
        // collection is given as a font of its own, made of its tables.
        QByteArray single = bytes_;
        if (faceIndex_ > 0) {
            hb_face_t *builder = hb_face_builder_create();
            unsigned count = std::min(hb_face_get_table_tags(face_, 0, nullptr, nullptr), 256u);
            std::vector<hb_tag_t> tags(count);
            hb_face_get_table_tags(face_, 0, &count, tags.data());
            for (unsigned i = 0; i < count; ++i) {
                hb_blob_t *table = hb_face_reference_table(face_, tags[i]);
                // The builder takes its own reference to the table, so the local one can be
                // released right after.
                hb_face_builder_add_table(builder, tags[i], table);
                hb_blob_destroy(table);
            }
            hb_blob_t *blob = hb_face_reference_blob(builder);
            unsigned length = 0;
            const char *data = hb_blob_get_data(blob, &length);
            // A deep copy, because the blob is released on the next line.
            single = QByteArray(data, int(length));
            hb_blob_destroy(blob);
            hb_face_destroy(builder);
        }
        // Made at the first size asked for: Qt sets up a font engine for
        // each size, and that costs about what reading the font costs.
        raw_ = QRawFont(single, pixelSize, QFont::PreferNoHinting);
    }
    if (!raw_.isValid())
        return {};
    if (raw_.pixelSize() == pixelSize)
        return raw_;
    // Texts of one size (a sheet's cells) share the copy made last.
    if (!sized_.isValid() || sized_.pixelSize() != pixelSize) {
        // setPixelSize detaches the copy, so raw_ keeps its first size. If 12 is asked for first,
        // then 20, then 30, raw_ stays at 12 while sized_ goes from 20 to 30; asking for 20 again
        // makes a new copy.
        sized_ = raw_;
        sized_.setPixelSize(pixelSize);
    }
    return sized_;
}

// The face keeps ownership, so the pointer must not be used after the face is gone.
TGlyphMasks *TTextFace::Masks() const
{
    if (!masks_ && Valid())
        masks_ = std::make_unique<TGlyphMasks>(bytes_, faceIndex_ < 0 ? 0 : faceIndex_);
    return masks_.get();
}
