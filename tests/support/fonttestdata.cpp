#include "support/fonttestdata.h"

#include "support/testsupport.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <tuple>

namespace {

quint32 be32(const QByteArray &b, qsizetype at) { return qFromBigEndian<quint32>(b.constData() + at); }
quint16 be16(const QByteArray &b, qsizetype at) { return qFromBigEndian<quint16>(b.constData() + at); }
void put32(QByteArray &b, qsizetype at, quint32 v) { qToBigEndian(v, b.data() + at); }
void append16(QByteArray &b, quint16 v) { char c[2]; qToBigEndian(v, c); b.append(c, 2); }

quint32 tableChecksum(const QByteArray &table)
{
    QByteArray padded = table;
    while (padded.size() % 4)
        padded.append('\0');
    quint32 sum = 0;
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += be32(padded, i);
    return sum;
}

QByteArray nameTable(QList<TNameRecord> records)
{
    // The table lists its records sorted by platform, encoding, language and name id.
    std::sort(records.begin(), records.end(), [](const TNameRecord &a, const TNameRecord &b) {
        return std::tie(a.platform, a.encoding, a.language, a.nameId)
               < std::tie(b.platform, b.encoding, b.language, b.nameId);
    });
    QByteArray strings;
    QByteArray table;
    append16(table, 0);                          // format
    append16(table, quint16(records.size()));
    append16(table, quint16(6 + 12 * records.size()));
    for (const auto &r : records) {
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

} // namespace

TNameRecord WindowsName(quint16 nameId, const QString &text)
{
    QByteArray utf16;
    for (QChar c : text)
        append16(utf16, c.unicode());
    return {3, 1, 0x409, nameId, utf16};
}

TNameRecord MacRomanName(quint16 nameId, const QByteArray &bytes)
{
    return {1, 0, 0, nameId, bytes};
}

QByteArray WithFamilyName(const QByteArray &ttf, const QString &family)
{
    QString postscript;
    for (QChar c : family)
        if (c.unicode() > 32 && c.unicode() < 127 && c != QLatin1Char('[') && c != QLatin1Char(']'))
            postscript.append(c);
    return WithNameRecords(ttf, {WindowsName(1, family), WindowsName(2, QStringLiteral("Regular")),
                                 WindowsName(4, family + QStringLiteral(" Regular")),
                                 WindowsName(6, postscript.left(63))});
}

QByteArray WithNameRecords(const QByteArray &ttf, const QList<TNameRecord> &records)
{
    if (ttf.size() < 12)
        return {};
    const quint16 tables = be16(ttf, 4);
    if (ttf.size() < 12 + 16 * qsizetype(tables))
        return {};
    QByteArray out = ttf;
    while (out.size() % 4)
        out.append('\0');
    const QByteArray table = nameTable(records);
    for (quint16 i = 0; i < tables; ++i) {
        const qsizetype rec = 12 + 16 * qsizetype(i);
        if (ttf.mid(rec, 4) != "name")
            continue;
        put32(out, rec + 4, tableChecksum(table));
        put32(out, rec + 8, quint32(out.size()));
        put32(out, rec + 12, quint32(table.size()));
        out += table;
        while (out.size() % 4)
            out.append('\0');
        return out;
    }
    return {};
}

QString CopyFontInto(const TestSandbox &sandbox, const QString &systemFileName, const QString &relPath,
                     const QString &family)
{
    const QString source = SystemFontFile(systemFileName);
    if (source.isEmpty())
        return {};
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = in.readAll();
    if (!family.isEmpty())
        bytes = WithFamilyName(bytes, family);
    if (bytes.isEmpty())
        return {};
    return sandbox.write(relPath, bytes);
}

QString CopyFontWithNames(const TestSandbox &sandbox, const QString &systemFileName, const QString &relPath,
                          const QList<TNameRecord> &records)
{
    const QString source = SystemFontFile(systemFileName);
    QFile in(source);
    if (source.isEmpty() || !in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = WithNameRecords(in.readAll(), records);
    return bytes.isEmpty() ? QString() : sandbox.write(relPath, bytes);
}
