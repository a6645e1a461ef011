/*
 * Makes fonts for tests out of installed ones, in two ways. Name changes are done here on the raw
 * bytes: WithFamilyName builds the records and WithNameRecords puts them into the font. Deeper
 * edits run as Python code through fontTools, which MakeFontVersion uses by generating a script
 * for EditFontWithFontTools. Failures come back as an empty string or byte array, so callers can
 * test for that when a font, Python or fontTools is lacking.
 */
#include "support/fonttestdata.h"

#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <list>
#include <tuple>

namespace {

// These helpers don't check bounds: the caller makes sure that the bytes from at onwards exist.
quint32 be32(const QByteArray &b, qsizetype at) { return qFromBigEndian<quint32>(b.constData() + at); }
quint16 be16(const QByteArray &b, qsizetype at) { return qFromBigEndian<quint16>(b.constData() + at); }
void put32(QByteArray &b, qsizetype at, quint32 v) { qToBigEndian(v, b.data() + at); }

// Sums the table as big-endian 32-bit words, wrapping on overflow, with zeros filling up the last
// word. The five bytes 00 00 00 01 80 give 0x00000001 + 0x80000000 = 0x80000001.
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

} // namespace

TNameRecord WindowsName(quint16 nameId, const QString &text)
{
    return WindowsSfntName(nameId, text);
}

TNameRecord MacRomanName(quint16 nameId, const QByteArray &bytes)
{
    return {1, 0, 0, nameId, bytes};
}

QByteArray WithFamilyName(const QByteArray &ttf, const QString &family)
{
    QString postscript;
    // Keeps printable ASCII without spaces or square brackets for the PostScript name, so "My Font
    // [x]" becomes "MyFontx". It is then cut to 63 characters.
    for (QChar c : family)
        if (c.unicode() > 32 && c.unicode() < 127 && c != QLatin1Char('[') && c != QLatin1Char(']'))
            postscript.append(c);
    return WithNameRecords(ttf, {WindowsName(1, family), WindowsName(2, QStringLiteral("Regular")),
                                 WindowsName(4, family + QStringLiteral(" Regular")),
                                 WindowsName(6, postscript.left(63))});
}

// Appends a new name table and points the existing directory entry at it, so no other table moves;
// the old name data stays in the file unreferenced. Returns empty when the font is shorter than
// its 12-byte header plus 16 bytes per table, or has no name entry to redirect.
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
    const QByteArray table = SfntNameTable(records);
    for (quint16 i = 0; i < tables; ++i) {
        const qsizetype rec = 12 + 16 * qsizetype(i);
        if (ttf.mid(rec, 4) != "name")
            continue;
        put32(out, rec + 4, tableChecksum(table));
        // The offset is the size before appending: a font of 1001 bytes was padded to 1004, so the
        // table starts at 1004. The length stored next leaves out the padding added after the
        // table.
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
    // An empty family copies the font unchanged. A failed rename leaves bytes empty, and then
    // nothing is written.
    if (!family.isEmpty())
        bytes = WithFamilyName(bytes, family);
    if (bytes.isEmpty())
        return {};
    return sandbox.write(relPath, bytes);
}

QString PythonWithFontTools()
{
    // The search runs once per program, and a failure is remembered too. Importing fontTools is
    // the test, so a Python without it is passed over for the next candidate.
    static const QString found = [] {
        for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess p;
            p.start(candidate, {QStringLiteral("-c"), QStringLiteral("import fontTools.ttLib")});
            if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
                return candidate;
        }
        return QString();
    }();
    return found;
}

QString EditFontWithFontTools(const TestSandbox &sandbox, const QString &systemFileName, const QString &relPath,
                              const QString &edit)
{
    const QString source = SystemFontFile(systemFileName);
    const QString python = PythonWithFontTools();
    if (source.isEmpty() || python.isEmpty())
        return {};
    const QString target = sandbox.file(relPath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QString indented;
    // The edit becomes the body of "if True:", so each of its lines moves in by four spaces while
    // font.save stays outside. It needs at least one statement, since Python rejects an empty
    // block.
    for (const QString &line : edit.split(QLatin1Char('\n')))
        indented += QStringLiteral("    ") + line + QLatin1Char('\n');
    const QString script = QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont, newTable\n"
                                          "font = TTFont(sys.argv[1])\n"
                                          "if True:\n")
                           + indented + QStringLiteral("font.save(sys.argv[2])\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, source, target});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning("fontTools edit failed: %s", p.readAllStandardError().constData());
        return {};
    }
    return target;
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

// Builds a font from DejaVuSans.ttf with fresh names, version and revision. In each Unicode cmap
// table the glyph of "A" is looked up before the removals, so added characters can use it even if
// "A" itself is removed. A character in both lists ends up mapped. Codes above 0xFFFF go only into
// format 12 tables.
QString MakeFontVersion(const TestSandbox &sandbox, const QString &relPath, const QString &family,
                        const QString &version, double revision, const QList<char32_t> &removed,
                        const QList<char32_t> &added, int ascender, const QString &extraEdit)
{
    const auto codes = [](const QList<char32_t> &list) {
        QStringList parts;
        for (const char32_t c : list)
            parts << QString::number(uint(c));
        return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
    };
    const auto quoted = [](const QString &text) {
        QString q = text;
        // Backslashes come first; otherwise those put before the quotes would be doubled. The text
        // a"b becomes "a\"b" in the script.
        q.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    };
    // One arg call fills in all the values together, so a "%2" inside the family name is not
    // replaced in turn.
    QString edit = QStringLiteral(
                       "family = %1\n"
                       "name = font['name']\n"
                       "name.names = []\n"
                       "for nid, text in ((1, family), (2, 'Regular'), (4, family + ' Regular'), (5, %2),"
                       " (6, family.replace(' ', '') + '-Regular')):\n"
                       "    name.setName(text, nid, 3, 1, 0x409)\n"
                       "font['head'].fontRevision = %3\n"
                       "for t in font['cmap'].tables:\n"
                       "    if not t.isUnicode():\n"
                       "        continue\n"
                       "    glyphA = t.cmap.get(65)\n"
                       "    for c in %4:\n"
                       "        t.cmap.pop(c, None)\n"
                       "    for c in %5:\n"
                       "        if c <= 0xFFFF or t.format == 12:\n"
                       "            t.cmap[c] = glyphA\n")
                       .arg(quoted(family), quoted(version), QString::number(revision, 'f', 5), codes(removed),
                            codes(added));
    // 0 means that the source font's ascent is kept.
    if (ascender != 0)
        edit += QStringLiteral("font['hhea'].ascent = %1\n").arg(ascender);
    // Runs after the other changes, so it can override them and use their variables, such as name
    // and family.
    if (!extraEdit.isEmpty())
        edit += extraEdit + QLatin1Char('\n');
    return EditFontWithFontTools(sandbox, QStringLiteral("DejaVuSans.ttf"), relPath, edit);
}

QString FontsMadeByScript(const QString &script)
{
    // One folder per script, kept (and its fonts made) until the program ends.
    static QHash<QString, QString> made;
    // A list keeps its elements in place as it grows, so the dir reference below stays valid. The
    // folders are deleted when the list is destroyed at program exit.
    static std::list<QTemporaryDir> dirs;
    if (const auto it = made.constFind(script); it != made.cend())
        return *it;
    QString result;
    const QString python = PythonWithFontTools();
    QTemporaryDir &dir = dirs.emplace_back();
    if (!python.isEmpty() && dir.isValid()) {
        QProcess p;
        p.start(python, {qEnvironmentVariable("ZELVAR_SOURCE_DIR") + QStringLiteral("/tests/support/") + script, dir.path()});
        if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            result = dir.path();
        else
            qWarning("%s failed: %s", qPrintable(script), p.readAllStandardError().constData());
    }
    // An empty result is stored as well, so a failing script is not run again for each test that
    // asks.
    made.insert(script, result);
    return result;
}
