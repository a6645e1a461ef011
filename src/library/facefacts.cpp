/*
 * Turns the bytes of a font file into facts about one face: names, weight, outline kind, axes,
 * layout tags, characters and languages. ReadFaceFacts() drives it, and ReadDirectory() first
 * checks the container and the range of each table, so a problem there ends the work before
 * HarfBuzz gets the bytes. HarfBuzz then supplies tables, glyph count, axes and characters, while
 * names and layout lists are parsed here through TBytes. Names must be read before the variations,
 * which look up instance names in them, and characters before the languages judged from them.
 */
#include "library/facefacts.h"

#include "library/languagecoverage.h"
#include "platform/fonts/orthographies.h"

#include <hb-ot.h>
#include <hb.h>

#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Packs four characters with the first in the top byte, as U32() reads them from a file:
// Tag("glyf") is 0x676C7966. The array size makes the compiler refuse a literal of another length,
// so short tags need their space, as in "CFF ". The quint8 casts keep a signed char from spreading
// its sign bit.
constexpr quint32 Tag(const char (&s)[5])
{
    return (quint32(quint8(s[0])) << 24) | (quint32(quint8(s[1])) << 16) | (quint32(quint8(s[2])) << 8)
           | quint32(quint8(s[3]));
}

// A bounds-checked view of bytes: reads past the end give 0 and leave the
// view's `ok` false, so a reader checks once after a run of reads.
class TBytes
{
public:
    TBytes() = default;
    // Holds only a pointer, so the bytes must outlive the view. Null data counts as size 0,
    // whatever size is passed.
    TBytes(const char *data, quint64 size) : m_data(reinterpret_cast<const uchar *>(data)), m_size(data ? size : 0) {}
    explicit TBytes(hb_blob_t *blob)
    {
        unsigned length = 0;
        m_data = reinterpret_cast<const uchar *>(hb_blob_get_data(blob, &length));
        m_size = m_data ? length : 0;
    }
    quint64 Size() const { return m_size; }
    // Compares by subtraction, since offset + length could wrap around. With 100 bytes, offset 96
    // and length 4 fit (4 <= 4), while offset 97 does not (4 <= 3).
    bool Has(quint64 offset, quint64 length) const { return offset <= m_size && length <= m_size - offset; }
    // A 0 from these readers can be a stored zero or a read past the end; callers that must tell
    // them apart ask Has() first.
    quint8 U8(quint64 at) const { return Has(at, 1) ? m_data[at] : 0; }
    quint16 U16(quint64 at) const { return Has(at, 2) ? qFromBigEndian<quint16>(m_data + at) : 0; }
    qint16 S16(quint64 at) const { return qint16(U16(at)); }
    quint32 U32(quint64 at) const { return Has(at, 4) ? qFromBigEndian<quint32>(m_data + at) : 0; }
    const uchar *Data(quint64 at) const { return m_data + at; }

private:
    const uchar *m_data = nullptr;
    quint64 m_size = 0;
};

// A table of the face, held for as long as the reader needs it.
class TTable
{
public:
    // For a table the face lacks, HarfBuzz gives an empty blob, so each read of it yields 0 and no
    // null check is needed.
    TTable(hb_face_t *face, quint32 tag) : m_blob(hb_face_reference_table(face, tag)), m_bytes(m_blob) {}
    ~TTable() { hb_blob_destroy(m_blob); }
    // A copy would destroy the same blob reference a second time.
    TTable(const TTable &) = delete;
    TTable &operator=(const TTable &) = delete;
    const TBytes &Bytes() const { return m_bytes; }

private:
    // Must stay declared before m_bytes, which is initialised from it.
    hb_blob_t *m_blob;
    TBytes m_bytes;
};

bool KnownSfntVersion(quint32 version)
{
    // The collection tag "ttcf" is left out because callers handle it themselves; this also
    // refuses a collection nested as a face of another.
    return version == 0x00010000 || version == Tag("OTTO") || version == Tag("true") || version == Tag("typ1");
}

// The characters of Mac Roman from 0x80 up.
constexpr char16_t MacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

QString Utf16BigEndian(const TBytes &b, quint64 at, quint64 length)
{
    // Left uninitialised, so the loop must fill each unit. Both round an odd length down: 5 bytes
    // make 2 units, and the last byte is dropped.
    QString text(qsizetype(length / 2), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (quint64 i = 0; i + 1 < length; i += 2)
        *out++ = char16_t(b.U16(at + i));
    return text;
}

QString MacRoman(const TBytes &b, quint64 at, quint64 length)
{
    QString text(qsizetype(length), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (quint64 i = 0; i < length; ++i) {
        // Bytes below 0x80 are ASCII and the rest index the table: 0x8E takes entry 14, U+00E9.
        const quint8 c = b.U8(at + i);
        *out++ = c < 0x80 ? char16_t(c) : MacRomanHigh[c - 0x80];
    }
    return text;
}

// Windows language ids (LCIDs) whose tag is more than their primary
// language's code.
struct TLcid
{
    quint16 id;
    const char *tag;
};
// Must stay sorted by id, since WindowsLanguageTag() searches it by halves.
constexpr TLcid RegionalLcids[] = {
    {0x0404, "zh-TW"}, {0x0407, "de"},      {0x0409, "en"},     {0x040A, "es"},      {0x0414, "nb"},
    {0x0416, "pt-BR"}, {0x041A, "hr"},      {0x042E, "hsb"},    {0x0804, "zh-CN"},   {0x0807, "de-CH"},
    {0x0809, "en-GB"}, {0x080A, "es-MX"},   {0x080C, "fr-BE"},  {0x0813, "nl-BE"},   {0x0814, "nn"},
    {0x0816, "pt-PT"}, {0x081A, "sr-Latn"}, {0x082E, "dsb"},    {0x0843, "uz-Cyrl"}, {0x0C04, "zh-HK"},
    {0x0C07, "de-AT"}, {0x0C09, "en-AU"},   {0x0C0A, "es"},     {0x0C0C, "fr-CA"},   {0x0C1A, "sr-Cyrl"},
    {0x1004, "zh-SG"}, {0x1009, "en-CA"},   {0x100C, "fr-CH"},  {0x1404, "zh-MO"},   {0x1409, "en-NZ"},
    {0x141A, "bs"},    {0x1809, "en-IE"},   {0x1C09, "en-ZA"},  {0x2009, "en-JM"},   {0x4009, "en-IN"},
};

// Windows primary language ids (the low ten bits of an LCID) to ISO 639.
constexpr std::array<const char *, 0x8D> PrimaryLanguages = [] {
    // Ids that the list skips stay null, which the lookup checks for. The size is the highest id
    // plus one (0x8C + 1); a larger id added without growing it fails to compile, as this runs at
    // compile time.
    std::array<const char *, 0x8D> a{};
    const TLcid list[] = {
        {0x01, "ar"},  {0x02, "bg"},  {0x03, "ca"},  {0x04, "zh"},  {0x05, "cs"},  {0x06, "da"},  {0x07, "de"},
        {0x08, "el"},  {0x09, "en"},  {0x0A, "es"},  {0x0B, "fi"},  {0x0C, "fr"},  {0x0D, "he"},  {0x0E, "hu"},
        {0x0F, "is"},  {0x10, "it"},  {0x11, "ja"},  {0x12, "ko"},  {0x13, "nl"},  {0x14, "no"},  {0x15, "pl"},
        {0x16, "pt"},  {0x17, "rm"},  {0x18, "ro"},  {0x19, "ru"},  {0x1A, "hr"},  {0x1B, "sk"},  {0x1C, "sq"},
        {0x1D, "sv"},  {0x1E, "th"},  {0x1F, "tr"},  {0x20, "ur"},  {0x21, "id"},  {0x22, "uk"},  {0x23, "be"},
        {0x24, "sl"},  {0x25, "et"},  {0x26, "lv"},  {0x27, "lt"},  {0x28, "tg"},  {0x29, "fa"},  {0x2A, "vi"},
        {0x2B, "hy"},  {0x2C, "az"},  {0x2D, "eu"},  {0x2E, "hsb"}, {0x2F, "mk"},  {0x32, "tn"},  {0x34, "xh"},
        {0x35, "zu"},  {0x36, "af"},  {0x37, "ka"},  {0x38, "fo"},  {0x39, "hi"},  {0x3A, "mt"},  {0x3B, "se"},
        {0x3C, "ga"},  {0x3E, "ms"},  {0x3F, "kk"},  {0x40, "ky"},  {0x41, "sw"},  {0x42, "tk"},  {0x43, "uz"},
        {0x44, "tt"},  {0x45, "bn"},  {0x46, "pa"},  {0x47, "gu"},  {0x48, "or"},  {0x49, "ta"},  {0x4A, "te"},
        {0x4B, "kn"},  {0x4C, "ml"},  {0x4D, "as"},  {0x4E, "mr"},  {0x4F, "sa"},  {0x50, "mn"},  {0x51, "bo"},
        {0x52, "cy"},  {0x53, "km"},  {0x54, "lo"},  {0x56, "gl"},  {0x57, "kok"}, {0x5A, "syr"}, {0x5B, "si"},
        {0x5D, "iu"},  {0x5E, "am"},  {0x61, "ne"},  {0x62, "fy"},  {0x63, "ps"},  {0x64, "fil"}, {0x65, "dv"},
        {0x68, "ha"},  {0x6A, "yo"},  {0x6C, "nso"}, {0x6D, "ba"},  {0x6E, "lb"},  {0x6F, "kl"},  {0x70, "ig"},
        {0x78, "ii"},  {0x7A, "arn"}, {0x7C, "moh"}, {0x7E, "br"},  {0x80, "ug"},  {0x81, "mi"},  {0x82, "oc"},
        {0x83, "co"},  {0x84, "gsw"}, {0x85, "sah"}, {0x87, "rw"},  {0x88, "wo"},  {0x8C, "prs"},
    };
    for (const TLcid &l : list)
        a[l.id] = l.tag;
    return a;
}();

// Macintosh language ids 0 to 47.
constexpr const char *MacLanguages[] = {
    "en", "fr", "de", "it", "nl", "sv", "es", "da", "pt", "nb", "he",      "ja", "ar", "fi", "el", "is",
    "mt", "tr", "hr", "zh-Hant", "ur", "hi", "th", "ko", "lt", "pl", "hu", "et", "lv", "se", "fo", "fa",
    "ru", "zh-Hans", "nl-BE", "ga", "sq", "ro", "cs", "sk", "sl", "yi", "sr", "mk", "bg", "uk", "be", "uz"};

QString WindowsLanguageTag(quint16 lcid)
{
    // The regional list goes first, because the primary language alone would lose the region or
    // script: 0x0C0C gives fr-CA, not fr.
    const auto known = std::lower_bound(std::begin(RegionalLcids), std::end(RegionalLcids), lcid,
                                        [](const TLcid &l, quint16 id) { return l.id < id; });
    if (known != std::end(RegionalLcids) && known->id == lcid)
        return QString::fromLatin1(known->tag);
    // An id not in the regional list falls back to its language: 0x0413 leaves 0x13, which is
    // "nl". A gap in the table, such as 0x30, gives an empty tag.
    const quint16 primary = lcid & 0x3FF;
    if (primary < PrimaryLanguages.size() && PrimaryLanguages[primary])
        return QString::fromLatin1(PrimaryLanguages[primary]);
    return {};
}

// Every name record the face's name table holds in an encoding read here:
// UTF-16 (Unicode platform, Windows symbol, BMP and full repertoire) and Mac
// Roman. HarfBuzz's name list gives neither platform nor language id, and
// keeps one record per name and language, so the table is read here.
QList<TFaceName> ReadNames(const TBytes &name)
{
    QList<TFaceName> names;
    const quint16 format = name.U16(0);
    const quint16 count = name.U16(2);
    const quint64 storage = name.U16(4);
    // The records are 12 bytes each after a 6-byte head. If they do not all fit, none is read.
    if (format > 1 || !name.Has(6, quint64(count) * 12))
        return names;
    // In format 1 a list of language tags follows the records: its count, then a length and an
    // offset for each tag.
    const quint64 tagsAt = 6 + quint64(count) * 12;
    const quint16 tagCount = format == 1 ? name.U16(tagsAt) : 0;
    names.reserve(count);
    for (quint16 i = 0; i < count; ++i) {
        const quint64 at = 6 + quint64(i) * 12;
        TFaceName n;
        n.platform = name.U16(at);
        const quint16 encoding = name.U16(at + 2);
        n.language = name.U16(at + 4);
        n.nameId = name.U16(at + 6);
        const quint64 length = name.U16(at + 8);
        // Summed in 64 bits, so two large 16-bit offsets cannot wrap back into the table.
        const quint64 offset = storage + name.U16(at + 10);
        // One record that points outside the table is left out; the others are still read.
        if (!name.Has(offset, length))
            continue;
        if (n.platform == 0 || (n.platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10)))
            n.text = Utf16BigEndian(name, offset, length);
        else if (n.platform == 1 && encoding == 0)
            n.text = MacRoman(name, offset, length);
        else
            continue;
        // From 0x8000 up, the language is an index into the tag list, not an LCID: 0x8001 means
        // tag 1, whose length lies at tagsAt + 6 and offset at tagsAt + 8. If the tag cannot be
        // had, as in format 0 where tagCount is 0, the name is kept without one.
        if (n.platform == 3 && n.language >= 0x8000) {
            const quint16 tag = n.language - 0x8000;
            if (tag < tagCount && name.Has(tagsAt + 2 + quint64(tag) * 4, 4)) {
                const quint64 tagOffset = storage + name.U16(tagsAt + 4 + quint64(tag) * 4);
                const quint64 tagLength = name.U16(tagsAt + 2 + quint64(tag) * 4);
                if (name.Has(tagOffset, tagLength))
                    n.languageTag = Utf16BigEndian(name, tagOffset, tagLength);
            }
        } else if (n.platform == 3) {
            n.languageTag = WindowsLanguageTag(n.language);
        } else if (n.platform == 1 && n.language < std::size(MacLanguages)) {
            // Ids past the end of the list keep an empty tag, and the name still counts.
            n.languageTag = QString::fromLatin1(MacLanguages[n.language]);
        }
        names.append(std::move(n));
    }
    return names;
}

// The text of name nameId a list shows: US English on Windows, else English
// on the Mac, else the first record; empty when there is none.
QString PreferredName(const QList<TFaceName> &names, quint16 nameId)
{
    // These point into names, which must not change while they are in use.
    const TFaceName *first = nullptr, *mac = nullptr;
    for (const TFaceName &n : names) {
        // Empty texts are passed over, so a blank record cannot hide a usable one further on.
        if (n.nameId != nameId || n.text.isEmpty())
            continue;
        // Nothing ranks higher, so the search ends here; the other two candidates are only settled
        // after the whole list.
        if (n.platform == 3 && n.language == 0x409)
            return n.text;
        if (!mac && n.platform == 1 && n.language == 0)
            mac = &n;
        if (!first)
            first = &n;
    }
    return mac ? mac->text : first ? first->text : QString();
}

QString PreferredName(const QList<TFaceName> &names, quint16 nameId, quint16 fallbackId)
{
    // The fallback id is used only when nameId has no text in any language, so a preferred name in
    // another language still beats an English fallback.
    const QString text = PreferredName(names, nameId);
    return text.isEmpty() ? PreferredName(names, fallbackId) : text;
}

QString TagText(quint32 tag)
{
    const char text[4] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag)};
    qsizetype length = 4;
    // Tags are padded with spaces to four bytes: "CFF " becomes "CFF", and a tag of spaces alone
    // becomes an empty text.
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return QString::fromLatin1(text, length);
}

// The layout tables' tags as read, before they become text: scripts,
// features, and language systems as script << 32 | language (0 for the
// script's default).
struct TLayoutTags
{
    // GSUB and GPOS both add to these lists, so they hold duplicates until SetLayoutFacts() sorts
    // them.
    std::vector<quint32> scripts, features;
    std::vector<quint64> systems;
};

// The scripts, language systems and features of a GSUB or GPOS table. Read
// here from the lists at the table's head: HarfBuzz's first question on
// layout checks the whole table and prepares every lookup, several times the
// time all the other facts take.
void ReadLayout(const TBytes &table, TLayoutTags &tags)
{
    // A missing table reads as 0 here and so adds nothing.
    if (table.U16(0) != 1)
        return;
    const quint64 scriptList = table.U16(4), featureList = table.U16(6);
    // With a list offset of 0 this reads the table's own version as a count, which is why the
    // offset is tested before the count is used.
    const quint16 scriptCount = table.U16(scriptList);
    if (scriptList != 0 && table.Has(scriptList + 2, quint64(scriptCount) * 6)) {
        for (quint16 i = 0; i < scriptCount; ++i) {
            const quint64 record = scriptList + 2 + quint64(i) * 6;
            const quint64 script = table.U32(record);
            // The script is listed even if its own table turns out to lie out of range below.
            tags.scripts.push_back(quint32(script));
            // Counted from the start of the script list, not of the table.
            const quint64 at = scriptList + table.U16(record + 4);
            if (!table.Has(at, 4))
                continue;
            // A non-zero offset means the script has a default language system, stored with 0 in
            // the low half.
            if (table.U16(at) != 0)
                tags.systems.push_back(script << 32);
            const quint16 languages = table.U16(at + 2);
            if (!table.Has(at + 4, quint64(languages) * 6))
                continue;
            for (quint16 j = 0; j < languages; ++j)
                if (const quint32 language = table.U32(at + 4 + quint64(j) * 6))
                    tags.systems.push_back(script << 32 | language);
        }
    }
    const quint16 featureCount = table.U16(featureList);
    // Only the tags are taken; the offsets to the feature tables are not followed.
    if (featureList != 0 && table.Has(featureList + 2, quint64(featureCount) * 6))
        for (quint16 i = 0; i < featureCount; ++i)
            tags.features.push_back(table.U32(featureList + 2 + quint64(i) * 6));
}

template <typename T>
void SortUnique(std::vector<T> &list)
{
    // unique() drops only neighbours that are equal, so the sort must come first.
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// Sorted tags give sorted texts but for bytes below "/", which only damaged
// fonts hold: their texts are sorted again.
void SetSorted(const QStringList &texts, QStringList *out)
{
    *out = texts;
    // Finds a neighbour pair that is out of order or equal, so only strictly rising texts pass
    // untouched. Equal texts can come from different tags: a language tagged "dflt" reads the same
    // as a script's default system.
    if (std::adjacent_find(out->cbegin(), out->cend(), std::greater_equal<QString>()) != out->cend()) {
        std::sort(out->begin(), out->end());
        out->erase(std::unique(out->begin(), out->end()), out->end());
    }
}

void SetLayoutFacts(TLayoutTags &tags, TFaceFacts &facts)
{
    // Sorting and removing duplicates as numbers first saves making texts that would be thrown
    // away.
    SortUnique(tags.scripts);
    SortUnique(tags.features);
    SortUnique(tags.systems);
    QStringList texts;
    texts.reserve(qsizetype(std::max({tags.scripts.size(), tags.features.size(), tags.systems.size()})));
    for (quint32 t : tags.scripts)
        texts.append(TagText(t));
    SetSorted(texts, &facts.scripts);
    texts.clear();
    for (quint32 t : tags.features)
        texts.append(TagText(t));
    SetSorted(texts, &facts.features);
    texts.clear();
    // The upper half is the script and the lower the language: latn with 0 gives "latn/dflt", and
    // latn with "TRK " gives "latn/TRK".
    for (quint64 t : tags.systems)
        texts.append(TagText(quint32(t >> 32)) + QLatin1Char('/')
                     + (quint32(t) == 0 ? QStringLiteral("dflt") : TagText(quint32(t))));
    SetSorted(texts, &facts.languageSystems);
}

void ReadVariations(hb_face_t *face, const QList<TFaceName> &names, TFaceFacts &facts)
{
    const unsigned axisCount = hb_ot_var_get_axis_count(face);
    // A font without axes keeps the defaults, and named instances are not looked for.
    if (axisCount == 0)
        return;
    std::unique_ptr<hb_ot_var_axis_info_t[]> infos(new hb_ot_var_axis_info_t[axisCount]);
    // Goes in as the room in the array and comes back as the number of axes filled in.
    unsigned count = axisCount;
    hb_ot_var_get_axis_infos(face, 0, &count, infos.get());
    facts.variable = count > 0;
    for (unsigned i = 0; i < count; ++i)
        facts.axes.append({TagText(infos[i].tag), infos[i].min_value, infos[i].default_value, infos[i].max_value});
    const unsigned instanceCount = hb_ot_var_get_named_instance_count(face);
    // One buffer serves all instances, as each QList below copies its values out.
    std::unique_ptr<float[]> coords(new float[axisCount]);
    for (unsigned i = 0; i < instanceCount; ++i) {
        TFaceInstance instance;
        // HarfBuzz gives only a name id; an id without a text in the name table leaves the
        // instance unnamed.
        instance.name = PreferredName(names, hb_ot_var_named_instance_get_subfamily_name_id(face, i));
        unsigned n = axisCount;
        // The call returns the total and sets n to what it wrote; the smaller is taken so that no
        // unset float is read.
        n = std::min(hb_ot_var_named_instance_get_design_coords(face, i, &n, coords.get()), n);
        // No more coordinates than axes listed, so each coordinate has the axis of the same index
        // in facts.axes.
        instance.coordinates = QList<float>(coords.get(), coords.get() + std::min(n, count));
        facts.instances.append(std::move(instance));
    }
}

QList<TCharRange> ReadCharacters(hb_face_t *face)
{
    QList<TCharRange> ranges;
    hb_set_t *set = hb_set_create();
    hb_face_collect_unicodes(face, set);
    // The invalid value asks HarfBuzz to start before the first character; each call then goes on
    // from last.
    hb_codepoint_t first = HB_SET_VALUE_INVALID, last = HB_SET_VALUE_INVALID;
    // Runs come out rising and apart, with both ends included, as RangesContain() needs. A font
    // with only A-Z and a-z gives 0x41-0x5A and 0x61-0x7A.
    while (hb_set_next_range(set, &first, &last))
        ranges.append({char32_t(first), char32_t(last)});
    hb_set_destroy(set);
    return ranges;
}

// Whether every glyph but .notdef that advances at all advances alike.
bool EqualAdvances(const TBytes &hhea, const TBytes &hmtx)
{
    // The count that hhea states is capped by the 4-byte records hmtx has room for, so a cut table
    // does not add advances of 0.
    const quint64 metrics = std::min<quint64>(hhea.U16(34), hmtx.Size() / 4);
    int advance = 0;
    for (quint64 i = 1; i < metrics; ++i) {
        const int a = hmtx.U16(i * 4);
        // Glyphs that do not advance, such as combining marks, do not count against it: 600, 0,
        // 600 is alike, 600, 601 is not.
        if (a == 0)
            continue;
        if (advance != 0 && a != advance)
            return false;
        advance = a;
    }
    // Still 0 when no glyph looked at advances, and then nothing shows that the face is
    // monospaced.
    return advance != 0;
}

// Why face faceIndex cannot be read, or else its table tags, sorted.
struct TDirectory
{
    QString problem;
    QList<quint32> tags;
};

TDirectory ReadDirectory(const TBytes &file, int faceIndex)
{
    TDirectory dir;
    const quint32 magic = file.U32(0);
    const bool collection = magic == Tag("ttcf");
    // The kind is judged before the length, so the message fits the file: 8 bytes that start with
    // "OTTO" are "cut short", while 3 bytes give a magic of 0 and are "not a font file".
    if (file.Size() == 0)
        dir.problem = QStringLiteral("the file is empty");
    else if (magic == Tag("wOFF") || magic == Tag("wOF2"))
        dir.problem = QStringLiteral("a web font (WOFF), which the library does not read");
    else if ((magic >> 16) == 0x8001 || (magic == Tag("%!PS") || magic == Tag("%!Fo")))
        dir.problem = QStringLiteral("a PostScript Type 1 font, which the library does not read");
    else if (!collection && !KnownSfntVersion(magic))
        dir.problem = QStringLiteral("not a font file");
    else if (file.Size() < 12)
        dir.problem = QStringLiteral("the file is cut short");
    if (!dir.problem.isEmpty())
        return dir;
    quint64 at = 0;
    if (collection) {
        const quint32 count = file.U32(8);
        // The sign is tested first, since the cast would turn -1 into a huge index.
        if (faceIndex < 0 || quint32(faceIndex) >= count) {
            dir.problem = QStringLiteral("there is no face %1 in the file: it holds %2").arg(faceIndex).arg(count);
            return dir;
        }
        if (!file.Has(12, quint64(count) * 4)) {
            dir.problem = QStringLiteral("the file is cut short");
            return dir;
        }
        // Offsets to the faces start at byte 12, 4 bytes each, so face 2 is found at byte 20. The
        // value counts from the start of the file.
        at = file.U32(12 + quint64(faceIndex) * 4);
        if (!file.Has(at, 12)) {
            dir.problem = QStringLiteral("the file is cut short");
            return dir;
        }
        if (!KnownSfntVersion(file.U32(at))) {
            dir.problem = QStringLiteral("face %1 of the collection is no font").arg(faceIndex);
            return dir;
        }
    } else if (faceIndex != 0) {
        dir.problem = QStringLiteral("there is no face %1 in the file: it holds 1").arg(faceIndex);
        return dir;
    }
    const quint16 tables = file.U16(at + 4);
    // The table records, 16 bytes each, follow a 12-byte head.
    if (!file.Has(at, 12 + quint64(tables) * 16)) {
        dir.problem = QStringLiteral("the file is cut short");
        return dir;
    }
    dir.tags.reserve(tables);
    for (quint16 i = 0; i < tables; ++i) {
        const quint64 record = at + 12 + quint64(i) * 16;
        // Table offsets count from the start of the file even within a collection, so they are not
        // added to at.
        const quint64 offset = file.U32(record + 8), length = file.U32(record + 12);
        // One table reaching past the end refuses the whole face, so a truncated file is told as
        // such and not shown with facts missing.
        if (!file.Has(offset, length)) {
            dir.problem = QStringLiteral("the file is cut short");
            return dir;
        }
        dir.tags.append(file.U32(record));
    }
    // ReadFaceFacts() looks tags up by binary search, which needs them in order.
    std::sort(dir.tags.begin(), dir.tags.end());
    return dir;
}

const TOrthographyPages &Orthographies()
{
    // Made once by the first caller; C++ makes the others wait for it.
    static const TOrthographyPages orthographies(FontconfigOrthographies());
    return orthographies;
}

} // namespace

int FaceCountOf(const QByteArray &bytes)
{
    const TBytes b(bytes.constData(), quint64(bytes.size()));
    const quint32 magic = b.U32(0);
    if (magic == Tag("ttcf")) {
        // No more faces than the bytes have room to point at, so that no
        // caller asks for billions.
        const quint64 room = b.Size() >= 12 ? (b.Size() - 12) / 4 : 0;
        // A collection of 20 bytes that claims four billion faces counts as 2: (20 - 12) / 4.
        return int(std::min<quint64>(b.U32(8), room));
    }
    // Anything that is neither a collection nor a known single font holds 0 faces.
    return b.Size() >= 4 && KnownSfntVersion(magic) ? 1 : 0;
}

bool RangesContain(const QList<TCharRange> &ranges, char32_t code)
{
    // Finds the first range that ends at or after code; ranges must be sorted and apart. With
    // 0x41-0x5A and 0x61-0x7A, 0x5F lands on the second, which starts later, so the answer is
    // false.
    const auto run = std::lower_bound(ranges.cbegin(), ranges.cend(), code,
                                      [](const TCharRange &r, char32_t c) { return r.last < c; });
    return run != ranges.cend() && run->first <= code;
}

TFaceFacts ReadFaceFacts(const QByteArray &bytes, int faceIndex)
{
    TFaceFacts facts;
    facts.faceIndex = faceIndex;
    // HarfBuzz takes the length as an unsigned int; without this test a file of exactly 4 GiB
    // would be passed on as length 0.
    if (quint64(bytes.size()) > quint64(UINT_MAX)) {
        facts.problem = QStringLiteral("the file is too large to be a font");
        return facts;
    }
    const TBytes file(bytes.constData(), quint64(bytes.size()));
    const TDirectory dir = ReadDirectory(file, faceIndex);
    if (!dir.problem.isEmpty()) {
        facts.problem = dir.problem;
        return facts;
    }
    const auto has = [&dir](const char (&tag)[5]) { return std::binary_search(dir.tags.begin(), dir.tags.end(), Tag(tag)); };

    // HarfBuzz is given the caller's bytes without a copy, so they must stay alive as long as the
    // face, which ends with this function.
    hb_blob_t *blob = hb_blob_create(bytes.constData(), unsigned(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t *face = hb_face_create(blob, unsigned(faceIndex));
    // The face holds its own reference to the blob, so this one can go at once.
    hb_blob_destroy(blob);
    // Destroys the face on each way out, including the early return below.
    const std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> hold(face, hb_face_destroy);

    facts.glyphCount = int(hb_face_get_glyph_count(face));
    if (facts.glyphCount <= 0) {
        facts.glyphCount = 0;
        // A missing maxp table also gives a count of 0, so the directory is asked which of the two
        // reasons to tell.
        facts.problem = has("maxp") ? QStringLiteral("the font has no glyphs")
                                    : QStringLiteral("the font lacks a table every font has (maxp)");
        return facts;
    }

    {
        const TTable name(face, Tag("name"));
        facts.names = ReadNames(name.Bytes());
    }
    // Ids 16 and 17 hold the typographic family and style; fonts that need no such split often
    // have only 1 and 2.
    facts.family = PreferredName(facts.names, 16, 1);
    facts.style = PreferredName(facts.names, 17, 2);
    facts.fullName = PreferredName(facts.names, 4);
    facts.postScriptName = PreferredName(facts.names, 6);
    facts.version = PreferredName(facts.names, 5);

    const TTable head(face, Tag("head"));
    const TTable os2(face, Tag("OS/2"));
    const TTable post(face, Tag("post"));
    if (head.Bytes().Has(0, 54)) {
        // A 16.16 number such as 2.001, kept to the three decimals it is written with.
        facts.revision = std::round(qint32(head.Bytes().U32(4)) / 65.536) / 1000.0;
    }
    const quint16 macStyle = head.Bytes().U16(44);
    // Signed 16.16 degrees: the cast to qint32 makes 0xFFF40000 come out as -12.
    const double italicAngle = post.Bytes().Has(0, 32) ? qint32(post.Bytes().U32(4)) / 65536.0 : 0.0;
    // 64 bytes reach just past the selection flags at 62, the last field read here, so short early
    // versions of the table are accepted too.
    if (os2.Bytes().Has(0, 64)) {
        const TBytes &o = os2.Bytes();
        const int weight = o.U16(4), width = o.U16(6);
        // Values outside the valid range fall back to regular weight, 400, and below to normal
        // width, 5.
        facts.weight = weight >= 1 && weight <= 1000 ? weight : 400;
        facts.width = width >= 1 && width <= 9 ? width : 5;
        facts.fsType = o.U16(8);
        const quint16 selection = o.U16(62);
        // The oblique bit (0x200) wins over the italic bit (1). A face with neither bit but a
        // slanted post angle gets 2, as an oblique one does.
        facts.slant = (selection & 0x200) ? 2 : (selection & 1) ? 1 : italicAngle != 0 ? 2 : 0;
    } else {
        // Without a usable OS/2 table only the bold and italic bits of head are left, so the
        // weight is either 700 or 400 and the width keeps its default.
        facts.weight = (macStyle & 1) ? 700 : 400;
        facts.slant = (macStyle & 2) ? 1 : italicAngle != 0 ? 2 : 0;
    }

    // Outlines are asked for before bitmaps, so a TrueType font with embedded bitmaps counts as
    // TrueType. A face with none of these tables keeps the default kind.
    if (has("glyf") && has("loca"))
        facts.outline = TOutlineKind::TrueType;
    else if (has("CFF2"))
        facts.outline = TOutlineKind::Cff2;
    else if (has("CFF "))
        facts.outline = TOutlineKind::Cff;
    else if (has("EBDT") || has("CBDT") || has("sbix") || has("bdat"))
        facts.outline = TOutlineKind::Bitmap;

    ReadVariations(face, facts.names, facts);
    {
        TLayoutTags tags;
        const TTable gsub(face, Tag("GSUB")), gpos(face, Tag("GPOS"));
        // Both tables fill the same lists, so a feature found in GSUB and GPOS is listed once.
        ReadLayout(gsub.Bytes(), tags);
        ReadLayout(gpos.Bytes(), tags);
        SetLayoutFacts(tags, facts);
    }
    facts.characters = ReadCharacters(face);

    // The post table's fixed-pitch flag; without the table it reads as 0. The advances are
    // measured only when the flag is not set, since some monospaced fonts leave it out.
    facts.monospaced = post.Bytes().U32(12) != 0;
    if (!facts.monospaced) {
        const TTable hhea(face, Tag("hhea"));
        const TTable hmtx(face, Tag("hmtx"));
        facts.monospaced = EqualAdvances(hhea.Bytes(), hmtx.Bytes());
    }
    // COLR from version 1 on paints glyphs, which this HarfBuzz's layer check does not see.
    const bool colr = has("COLR") && (hb_ot_color_has_layers(face) || TTable(face, Tag("COLR")).Bytes().U16(0) >= 1);
    facts.colour = colr || has("CBDT") || has("sbix") || hb_ot_color_has_svg(face);

    // The orthographies come sorted by their codes, and so do both lists.
    JudgeLanguages(Orthographies(), facts.characters, &facts.languages, &facts.nearLanguages);
    return facts;
}
