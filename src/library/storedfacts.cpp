// How the index keeps a face's facts, and the JSON made from them.
#include "library/storedfacts.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QJsonArray>
#include <QSet>

#include <cstring>

// The switch has no default label, so a compiler that checks switches can warn when a new kind
// lacks a text. Unknown, or a number outside the named kinds, leaves the switch and gives an empty
// string.
QString OutlineText(TOutlineKind k)
{
    switch (k) {
    case TOutlineKind::TrueType: return QStringLiteral("truetype");
    case TOutlineKind::Cff: return QStringLiteral("cff");
    case TOutlineKind::Cff2: return QStringLiteral("cff2");
    case TOutlineKind::Bitmap: return QStringLiteral("bitmap");
    case TOutlineKind::Unknown: break;
    }
    return QString();
}

// Each run takes eight bytes, first character then last, so three runs make 24 bytes. The numbers
// are copied in the machine's own byte order, and UnpackRanges() must read them in the same order
// and width.
QByteArray PackRanges(const QList<TCharRange> &ranges)
{
    // The buffer may start uninitialized because the loop writes exactly eight bytes for each run
    // and so fills it completely.
    QByteArray out(ranges.size() * 8, Qt::Uninitialized);
    char *p = out.data();
    for (const TCharRange &r : ranges) {
        const quint32 v[2] = {quint32(r.first), quint32(r.last)};
        std::memcpy(p, v, 8);
        p += 8;
    }
    return out;
}

QList<TCharRange> UnpackRanges(const QByteArray &bytes)
{
    QList<TCharRange> out;
    out.reserve(bytes.size() / 8);
    // A tail shorter than eight bytes is ignored: with 20 bytes the loop reads at 0 and 8, then
    // stops because 16 + 8 exceeds 20. Testing the end of the pair before copying keeps memcpy
    // within the array.
    for (qsizetype i = 0; i + 8 <= bytes.size(); i += 8) {
        quint32 v[2];
        std::memcpy(v, bytes.constData() + i, 8);
        out.append({char32_t(v[0]), char32_t(v[1])});
    }
    return out;
}

// Skipping empty parts makes an empty text an empty list rather than a list holding one empty
// string, and lets repeated blanks count as one. An item that itself holds a blank would come back
// as two.
QStringList SplitList(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Axes wght, opsz, wght give "opsz wght". The sort compares character codes, so tags in capitals
// come before those in small letters.
QString JoinAxes(const QList<TFaceAxis> &axes)
{
    QStringList tags;
    for (const TFaceAxis &a : axes)
        tags.append(a.tag);
    tags.sort();
    tags.removeDuplicates();
    return tags.join(QLatin1Char(' '));
}

// The facts the index keeps beside its searchable columns (names, version,
// axes, instances, language systems and the rest), packed in a binary form
// that costs far less to make than text; JSON is made only when asked for.
// The characters, languages, scripts and features have columns of their own.
constexpr quint8 PackedFactsVersion = 1;

// The fields have no labels in the stream, so UnpackFacts() must read them in this very order and
// with the same types. A change to either side needs the other changed too and PackedFactsVersion
// raised, or facts already stored would be read wrongly. Each list is preceded by its length.
QByteArray PackFacts(const TFaceFacts &f)
{
    QByteArray out;
    out.reserve(512);
    QDataStream d(&out, QIODevice::WriteOnly);
    // The stream format is pinned so that a newer Qt still writes and reads strings and numbers
    // the same way; UnpackFacts() sets the same one.
    d.setVersion(QDataStream::Qt_6_0);
    d << PackedFactsVersion << qint32(f.names.size());
    for (const TFaceName &n : f.names)
        d << n.nameId << n.platform << n.language << n.languageTag << n.text;
    d << f.family << f.style << f.fullName << f.postScriptName << f.version << f.revision << qint32(f.weight)
      << qint32(f.width) << qint32(f.slant) << qint32(f.outline) << f.variable << qint32(f.axes.size());
    for (const TFaceAxis &a : f.axes)
        d << a.tag << a.minimum << a.defaultValue << a.maximum;
    d << qint32(f.instances.size());
    for (const TFaceInstance &i : f.instances)
        d << i.name << i.coordinates;
    d << f.languageSystems << f.monospaced << f.colour << qint32(f.fsType) << qint32(f.glyphCount);
    return out;
}

// This mirrors PackFacts(). The scripts, features, languages and characters are not in the
// packing, so they stay empty here and the caller has to fill them from elsewhere.
TFaceFacts UnpackFacts(const QByteArray &bytes)
{
    TFaceFacts f;
    QDataStream d(bytes);
    d.setVersion(QDataStream::Qt_6_0);
    quint8 version = 0;
    qint32 count = 0;
    d >> version >> count;
    // The version is checked before any other field is used, because the layout that follows
    // depends on it. An empty array also ends here, as reading past the end sets the stream's
    // status.
    if (version != PackedFactsVersion || d.status() != QDataStream::Ok)
        return f;
    // The status is tested at each step so that a damaged count cannot keep the loop appending
    // long after the data has run out. The same holds for the axes and the instances below, which
    // reuse count.
    for (qint32 i = 0; i < count && d.status() == QDataStream::Ok; ++i) {
        TFaceName n;
        d >> n.nameId >> n.platform >> n.language >> n.languageTag >> n.text;
        f.names.append(n);
    }
    // These were written as 32-bit numbers, so they are read into variables of that width first
    // and then assigned to the fields.
    qint32 weight = 0, width = 0, slant = 0, outline = 0;
    d >> f.family >> f.style >> f.fullName >> f.postScriptName >> f.version >> f.revision >> weight >> width >> slant
        >> outline >> f.variable >> count;
    f.weight = weight;
    f.width = width;
    f.slant = slant;
    f.outline = TOutlineKind(outline);
    for (qint32 i = 0; i < count && d.status() == QDataStream::Ok; ++i) {
        TFaceAxis a;
        d >> a.tag >> a.minimum >> a.defaultValue >> a.maximum;
        f.axes.append(a);
    }
    d >> count;
    for (qint32 i = 0; i < count && d.status() == QDataStream::Ok; ++i) {
        TFaceInstance instance;
        d >> instance.name >> instance.coordinates;
        f.instances.append(instance);
    }
    qint32 fsType = -1, glyphs = 0;
    d >> f.languageSystems >> f.monospaced >> f.colour >> fsType >> glyphs;
    f.fsType = fsType;
    f.glyphCount = glyphs;
    return f;
}

// Facts that come straight from UnpackFacts() would show empty scripts, features, languages and
// characters, so those lists must be filled in before this is called.
QJsonObject JsonOfFacts(const TFaceFacts &f)
{
    QJsonObject o;
    QJsonArray names;
    for (const TFaceName &n : f.names)
        names.append(QJsonObject{{QStringLiteral("id"), n.nameId},
                                 {QStringLiteral("platform"), n.platform},
                                 {QStringLiteral("languageId"), n.language},
                                 {QStringLiteral("language"), n.languageTag},
                                 {QStringLiteral("text"), n.text}});
    o.insert(QStringLiteral("names"), names);
    o.insert(QStringLiteral("fullName"), f.fullName);
    o.insert(QStringLiteral("postScriptName"), f.postScriptName);
    o.insert(QStringLiteral("version"), f.version);
    o.insert(QStringLiteral("revision"), f.revision);
    o.insert(QStringLiteral("weight"), f.weight);
    o.insert(QStringLiteral("width"), f.width);
    // Slant is kept as a number: 1 is italic, 2 oblique, and anything else is told as upright.
    o.insert(QStringLiteral("slant"), f.slant == 1 ? QStringLiteral("italic")
                                      : f.slant == 2 ? QStringLiteral("oblique")
                                                     : QStringLiteral("upright"));
    o.insert(QStringLiteral("outlines"), OutlineText(f.outline));
    o.insert(QStringLiteral("variable"), f.variable);
    QJsonArray axes;
    for (const TFaceAxis &a : f.axes)
        axes.append(QJsonObject{{QStringLiteral("tag"), a.tag},
                                {QStringLiteral("minimum"), a.minimum},
                                {QStringLiteral("default"), a.defaultValue},
                                {QStringLiteral("maximum"), a.maximum}});
    o.insert(QStringLiteral("axes"), axes);
    QJsonArray instances;
    for (const TFaceInstance &i : f.instances) {
        QJsonArray c;
        for (float v : i.coordinates)
            c.append(v);
        instances.append(QJsonObject{{QStringLiteral("name"), i.name}, {QStringLiteral("coordinates"), c}});
    }
    o.insert(QStringLiteral("instances"), instances);
    o.insert(QStringLiteral("scripts"), QJsonArray::fromStringList(f.scripts));
    o.insert(QStringLiteral("languageSystems"), QJsonArray::fromStringList(f.languageSystems));
    o.insert(QStringLiteral("features"), QJsonArray::fromStringList(f.features));
    QJsonArray ranges;
    // A run of one character is written alone, a longer one as first and last: 0x41 to 0x41 gives
    // "U+0041", 0x41 to 0x5a gives "U+0041-005A". Four digits is the least width, so 0x1f600 keeps
    // its five. The digits are made in small letters, hence toUpper().
    for (const TCharRange &r : f.characters)
        ranges.append(r.first == r.last ? QStringLiteral("U+%1").arg(quint32(r.first), 4, 16, QLatin1Char('0')).toUpper()
                                        : QStringLiteral("U+%1-%2")
                                              .arg(quint32(r.first), 4, 16, QLatin1Char('0'))
                                              .arg(quint32(r.last), 4, 16, QLatin1Char('0'))
                                              .toUpper());
    o.insert(QStringLiteral("characters"), ranges);
    o.insert(QStringLiteral("languages"), QJsonArray::fromStringList(f.languages));
    o.insert(QStringLiteral("nearLanguages"), QJsonArray::fromStringList(f.nearLanguages));
    o.insert(QStringLiteral("monospaced"), f.monospaced);
    o.insert(QStringLiteral("colour"), f.colour);
    o.insert(QStringLiteral("embedding"), f.fsType);
    o.insert(QStringLiteral("glyphs"), f.glyphCount);
    return o;
}

// Repeats are found after folding, so names that differ only in what folding removes, such as
// "Bold" and "BOLD", take one line. The family and style go first, and the name table entries add
// only what is new.
QString FoldedNamesOf(const TFaceFacts &facts)
{
    QStringList lines;
    QSet<QString> seen;
    auto add = [&](const QString &text) {
        if (text.isEmpty())
            return;
        const QString folded = FoldForMatching(text);
        if (!seen.contains(folded)) {
            seen.insert(folded);
            lines.append(folded);
        }
    };
    add(facts.family);
    add(facts.style);
    for (const TFaceName &n : facts.names) {
        // Family, style, full, PostScript and typographic names, in every
        // language; not the licence or the copyright.
        if (n.nameId == 1 || n.nameId == 2 || n.nameId == 4 || n.nameId == 6 || n.nameId == 16 || n.nameId == 17
            || n.nameId == 21 || n.nameId == 22)
            add(n.text);
    }
    // A line break between the names keeps a searched phrase from matching across the end of one
    // name and the start of the next, which a blank would allow.
    return lines.join(QLatin1Char('\n'));
}

// The first pass collects the shared hashes and the second sets the marks, since the first file of
// a pair is known to be a duplicate only once the other is met. Two faces of file 5 with one hash
// are no duplicates of each other; when file 9 has that hash too, all three faces are marked.
void MarkDuplicates(QList<TFaceRecord> &faces)
{
    // Files by content: a hash held by more than one file is a duplicate.
    QHash<QByteArray, qint64> fileOfHash;
    QSet<QByteArray> shared;
    for (const TFaceRecord &f : std::as_const(faces)) {
        // Without this, files that have no hash would all count as copies of one another.
        if (f.hash.isEmpty())
            continue;
        auto it = fileOfHash.constFind(f.hash);
        if (it == fileOfHash.cend())
            fileOfHash.insert(f.hash, f.fileId);
        else if (*it != f.fileId)
            shared.insert(f.hash);
    }
    // The mark is assigned either way, so one left from an earlier call is cleared when the other
    // copy is gone.
    for (TFaceRecord &f : faces)
        f.duplicate = !f.hash.isEmpty() && shared.contains(f.hash);
}
