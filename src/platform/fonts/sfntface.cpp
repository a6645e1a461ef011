// One face of an sfnt font file as a font of its own, under another family
// name, and the name tables that carry it.
#include "platform/fonts/sfntface.h"

#include <QtEndian>

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

constexpr quint16 NameFamily = 1;
constexpr quint16 NameStyle = 2;
constexpr quint16 NameFull = 4;
constexpr quint16 NamePostScript = 6;
constexpr quint16 NameTypographicFamily = 16;
constexpr quint16 NameTypographicStyle = 17;
constexpr quint16 NameMacFull = 18;
constexpr quint16 NameWwsFamily = 21;

bool isFamilyName(quint16 id)
{
    return id == NameFamily || id == NameFull || id == NameTypographicFamily || id == NameMacFull
           || id == NameWwsFamily;
}

// Reads big-endian values within a byte range; every read is checked.
class Bytes
{
public:
    explicit Bytes(const QByteArray &data) : data_(data) {}
    bool has(quint64 offset, quint64 count) const
    {
        return offset <= quint64(data_.size()) && count <= quint64(data_.size()) - offset;
    }
    quint16 u16(quint64 at) const { return qFromBigEndian<quint16>(data_.constData() + at); }
    quint32 u32(quint64 at) const { return qFromBigEndian<quint32>(data_.constData() + at); }
    const char *at(quint64 offset) const { return data_.constData() + offset; }

private:
    const QByteArray &data_;
};

void append16(QByteArray &b, quint16 v)
{
    char c[2];
    qToBigEndian(v, c);
    b.append(c, 2);
}

void append32(QByteArray &b, quint32 v)
{
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}

void padTo4(QByteArray &b)
{
    while (b.size() % 4)
        b.append('\0');
}

quint32 checksum(const char *data, qsizetype size)
{
    quint32 sum = 0;
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4)
        sum += qFromBigEndian<quint32>(data + i);
    if (i < size) {
        char last[4] = {0, 0, 0, 0};
        std::copy(data + i, data + size, last);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

struct TableRecord
{
    quint32 tag;
    quint32 offset;
    quint32 length;
};

// The records of a name table, each with its string; empty when the table
// is cut short (a string outside the table is left out alone).
QList<TSfntName> readNameTable(const QByteArray &table)
{
    QList<TSfntName> out;
    const Bytes b(table);
    if (!b.has(0, 6))
        return out;
    const quint16 count = b.u16(2);
    const quint64 storage = b.u16(4);
    for (quint16 i = 0; i < count; ++i) {
        const quint64 rec = 6 + 12 * quint64(i);
        if (!b.has(rec, 12))
            break;
        const quint64 length = b.u16(rec + 8);
        const quint64 offset = storage + b.u16(rec + 10);
        if (!b.has(offset, length))
            continue;
        out.append({b.u16(rec), b.u16(rec + 2), b.u16(rec + 4), b.u16(rec + 6),
                    QByteArray(b.at(offset), qsizetype(length))});
    }
    return out;
}

// The text of a record in an encoding we read, else empty.
QString decodeName(const TSfntName &n)
{
    if (n.platform == 0 || (n.platform == 3 && (n.encoding == 0 || n.encoding == 1 || n.encoding == 10))) {
        QString out;
        for (qsizetype i = 0; i + 1 < n.bytes.size(); i += 2)
            out.append(QChar(char16_t((quint8(n.bytes.at(i)) << 8) | quint8(n.bytes.at(i + 1)))));
        return out;
    }
    if (n.platform == 1 && n.encoding == 0)
        return QString::fromLatin1(n.bytes);
    return {};
}

// The best text of a name id: English Windows names first.
QString bestName(const QList<TSfntName> &names, quint16 id)
{
    QString found;
    int foundRank = 100;
    for (const TSfntName &n : names) {
        if (n.nameId != id)
            continue;
        const int rank = n.platform == 3 ? (n.language == 0x409 ? 0 : 1) : n.platform == 0 ? 2 : 3;
        const QString text = decodeName(n).trimmed();
        if (rank < foundRank && !text.isEmpty()) {
            found = text;
            foundRank = rank;
        }
    }
    return found;
}

// A PostScript name made of text: printable ASCII without the characters a
// PostScript name may not hold, at most 63 characters.
QString postScriptForm(const QString &text)
{
    QString out;
    for (const QChar c : text)
        if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("[](){}<>/%").contains(c))
            out.append(c);
    return out.left(63);
}

} // namespace

TSfntName WindowsSfntName(quint16 nameId, const QString &text)
{
    TSfntName n;
    n.nameId = nameId;
    for (const QChar c : text)
        append16(n.bytes, c.unicode());
    return n;
}

QByteArray SfntNameTable(QList<TSfntName> records)
{
    // Strings are stored at 16-bit offsets: what does not fit is left out.
    qsizetype storage = 0;
    qsizetype fitting = 0;
    for (; fitting < records.size(); ++fitting) {
        const qsizetype size = records.at(fitting).bytes.size();
        if (storage + size > 0xFFFF)
            break;
        storage += size;
    }
    records.resize(std::min<qsizetype>(fitting, 0xFFFF / 12 - 1));
    std::stable_sort(records.begin(), records.end(), [](const TSfntName &a, const TSfntName &b) {
        return std::tie(a.platform, a.encoding, a.language, a.nameId)
               < std::tie(b.platform, b.encoding, b.language, b.nameId);
    });
    QByteArray strings;
    QByteArray table;
    append16(table, 0); // format
    append16(table, quint16(records.size()));
    append16(table, quint16(6 + 12 * records.size()));
    for (const TSfntName &r : std::as_const(records)) {
        append16(table, r.platform);
        append16(table, r.encoding);
        append16(table, r.language);
        append16(table, r.nameId);
        append16(table, quint16(r.bytes.size()));
        append16(table, quint16(strings.size()));
        strings += r.bytes;
    }
    return table + strings;
}

QByteArray SfntFaceUnderFamily(QByteArray file, int faceIndex, const QString &family)
{
    const Bytes b(file);
    if (faceIndex < 0 || !b.has(0, 12))
        return {};
    // A collection lists the offsets of its fonts' table directories.
    quint64 directory = 0;
    if (b.u32(0) == 0x74746366) { // 'ttcf'
        const quint64 faces = b.u32(8);
        if (quint64(faceIndex) >= faces || !b.has(12 + 4 * quint64(faceIndex), 4))
            return {};
        directory = b.u32(12 + 4 * quint64(faceIndex));
    } else if (faceIndex != 0) {
        return {};
    }
    if (!b.has(directory, 12))
        return {};
    const quint32 version = b.u32(directory);
    const quint16 count = b.u16(directory + 4);
    if (!b.has(directory + 12, 16 * quint64(count)))
        return {};
    std::vector<TableRecord> tables;
    QByteArray oldNames;
    qint64 nameRecord = -1;
    for (quint16 i = 0; i < count; ++i) {
        const quint64 rec = directory + 12 + 16 * quint64(i);
        const TableRecord t{b.u32(rec), b.u32(rec + 8), b.u32(rec + 12)};
        if (!b.has(t.offset, t.length))
            return {};
        if (t.tag == 0x6E616D65) { // 'name'
            oldNames = QByteArray(b.at(t.offset), qsizetype(t.length));
            nameRecord = qint64(rec);
        } else {
            tables.push_back(t);
        }
    }

    // The new name table: the family names are ours, the rest kept.
    const QList<TSfntName> old = readNameTable(oldNames);
    QString firstFamily = bestName(old, NameTypographicFamily);
    if (firstFamily.isEmpty())
        firstFamily = bestName(old, NameFamily);
    QString style = bestName(old, NameTypographicStyle);
    if (style.isEmpty())
        style = bestName(old, NameStyle);
    QList<TSfntName> names{WindowsSfntName(NameFamily, family),
                           WindowsSfntName(NameFull, (family + QLatin1Char(' ') + style).trimmed())};
    bool hasPostScript = false;
    for (const TSfntName &n : old) {
        if (isFamilyName(n.nameId) || n.language >= 0x8000)
            continue;
        hasPostScript = hasPostScript || (n.nameId == NamePostScript && !n.bytes.isEmpty());
        names.append(n);
    }
    if (!hasPostScript) {
        QString ps = postScriptForm(firstFamily);
        const QString psStyle = postScriptForm(style);
        if (!ps.isEmpty() && !psStyle.isEmpty())
            ps = (ps + QLatin1Char('-') + psStyle).left(63);
        if (!ps.isEmpty())
            names.append(WindowsSfntName(NamePostScript, ps));
    }
    const QByteArray nameTable = SfntNameTable(names);

    if (directory == 0 && nameRecord >= 0 && quint64(file.size()) + quint64(nameTable.size()) + 8 <= quint64(0x7FFFFFFF)) {
        // A single font with a name table: every other table stays where it
        // is; the new name table goes at the end, and its entry in the
        // directory points there. The old one stays behind, unused.
        QByteArray out = std::move(file);
        padTo4(out);
        const auto offset = quint32(out.size());
        out.append(nameTable);
        padTo4(out);
        const quint32 fields[] = {checksum(nameTable.constData(), nameTable.size()), offset, quint32(nameTable.size())};
        char *record = out.data() + nameRecord + 4;
        for (const quint32 v : fields) {
            *record++ = char(v >> 24);
            *record++ = char(v >> 16);
            *record++ = char(v >> 8);
            *record++ = char(v);
        }
        return out;
    }

    // The font: the directory (tables sorted by tag, as the format asks),
    // then each table on a four-byte boundary.
    std::sort(tables.begin(), tables.end(), [](const TableRecord &x, const TableRecord &y) { return x.tag < y.tag; });
    const auto nameAt = std::lower_bound(tables.begin(), tables.end(), 0x6E616D65u,
                                         [](const TableRecord &t, quint32 tag) { return t.tag < tag; });
    const qsizetype nameIndex = nameAt - tables.begin();
    tables.insert(nameAt, TableRecord{0x6E616D65, 0, quint32(nameTable.size())});
    const auto n = quint16(tables.size());
    quint16 entrySelector = 0;
    while ((2u << entrySelector) <= n)
        ++entrySelector;
    const quint16 searchRange = quint16(16u << entrySelector);

    quint64 total = 12 + 16 * quint64(n);
    for (const TableRecord &t : tables)
        total += (quint64(t.length) + 3) & ~quint64(3);
    if (total > quint64(0x7FFFFFFF))
        return {};
    QByteArray out;
    out.reserve(qsizetype(total));
    append32(out, version);
    append16(out, n);
    append16(out, searchRange);
    append16(out, entrySelector);
    append16(out, quint16(16 * n - searchRange));
    quint64 offset = 12 + 16 * quint64(n);
    for (qsizetype i = 0; i < qsizetype(tables.size()); ++i) {
        const TableRecord &t = tables[size_t(i)];
        const char *data = i == nameIndex ? nameTable.constData() : b.at(t.offset);
        append32(out, t.tag);
        append32(out, checksum(data, qsizetype(t.length)));
        append32(out, quint32(offset));
        append32(out, t.length);
        offset += (quint64(t.length) + 3) & ~quint64(3);
    }
    for (qsizetype i = 0; i < qsizetype(tables.size()); ++i) {
        const TableRecord &t = tables[size_t(i)];
        out.append(i == nameIndex ? nameTable.constData() : b.at(t.offset), qsizetype(t.length));
        padTo4(out);
    }
    return out;
}
