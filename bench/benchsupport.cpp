/*
 * Prepares what the benchmarks work on, and reads this process's memory use. Files that are made
 * here go below one temporary directory, which comes into being at the first request for a path.
 * Fonts come about in two ways: by patching the bytes of an existing font in memory, or by running
 * Python's fontTools as a child process and keeping the file it leaves. Failure shows in the
 * returned value, an empty path or array, false or -1, so callers test that before they go on.
 */
#include "benchsupport.h"

#include "platform/system/strings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <malloc.h>

QString ScratchRoot()
{
    // Being static, the directory is shared by all callers and deleted by its destructor at normal
    // exit; a killed process leaves it behind.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/zelvar-bench-XXXXXX"));
    return dir.path();
}

QString ScratchPath(const QString &name)
{
    const QString p = ScratchRoot() + QLatin1Char('/') + name;
    // Only the part before the last slash is created: "startup/bin/" makes the directory bin
    // itself, while "startup/data" makes just startup.
    QDir().mkpath(QFileInfo(p).absolutePath());
    return p;
}

namespace {
const char *const kFontDirs[] = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation",
                                 "/usr/share/fonts/truetype/liberation2"};
}

QString SetupFontFile(const QString &fileName)
{
    for (const char *d : kFontDirs) {
        // The order of the list decides: the first directory that holds the file wins.
        const QString p = QString::fromLatin1(d) + QLatin1Char('/') + fileName;
        if (QFileInfo(p).isFile())
            return p;
    }
    return {};
}

QString LargestSetupFont()
{
    QString best;
    // Starting below zero lets even an empty file count as found; among equal sizes the first one
    // met stays.
    qint64 bestSize = -1;
    for (const char *d : kFontDirs) {
        QDirIterator it(QString::fromLatin1(d), {QStringLiteral("*.ttf")}, QDir::Files);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            if (fi.size() > bestSize) {
                bestSize = fi.size();
                best = fi.absoluteFilePath();
            }
        }
    }
    return best;
}

namespace {
quint32 be32(const QByteArray &b, qsizetype at)
{
    // Unsigned bytes matter here: a signed char of 0x80 or more would spread its sign into the
    // higher bits. Nothing checks the range, so callers compare the offset with the size first.
    const auto *u = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | u[3];
}
quint16 be16(const QByteArray &b, qsizetype at)
{
    const auto *u = reinterpret_cast<const unsigned char *>(b.constData() + at);
    return quint16((u[0] << 8) | u[1]);
}
} // namespace

QByteArray RenamedFont(const QString &path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray b = f.readAll();
    if (b.size() < 12)
        return {};
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Writes n in base 36 after the Z: 0 gives "Z000" and 1297 gives "Z101". Tags repeat after
    // 46,656 values, and n must not be negative, as it indexes digits.
    const char tag[4] = {'Z', digits[(n / 1296) % 36], digits[(n / 36) % 36], digits[n % 36]};
    const int tables = be16(b, 4);
    for (int t = 0; t < tables; ++t) {
        // An sfnt file has a 12-byte header, then 16-byte table records with the table's offset at
        // byte 8.
        const qsizetype rec = 12 + 16 * t;
        if (rec + 16 > b.size())
            return {};
        if (std::memcmp(b.constData() + rec, "name", 4) != 0)
            continue;
        const qsizetype name = be32(b, rec + 8);
        if (name + 6 > b.size())
            return {};
        const int count = be16(b, name + 2);
        // String offsets in the name records count from this storage area, not from the start of
        // the table.
        const qsizetype strings = name + be16(b, name + 4);
        for (int i = 0; i < count; ++i) {
            const qsizetype r = name + 6 + 12 * i;
            if (r + 12 > b.size())
                return {};
            const int platform = be16(b, r), id = be16(b, r + 6);
            const int length = be16(b, r + 8);
            const qsizetype at = strings + be16(b, r + 10);
            // These ids are the family, unique identifier, full, PostScript and typographic family
            // names; other strings stay as they are.
            if (id != 1 && id != 4 && id != 6 && id != 16 && id != 3)
                continue;
            // Platforms 0 and 3 store UTF-16BE, so four characters take 8 bytes there and 4
            // elsewhere. Shorter names are skipped, because the tag overwrites in place: "DejaVu
            // Sans" becomes "Z000Vu Sans" for n = 0, and no length or offset changes.
            const bool wide = platform == 0 || platform == 3;
            if (length < (wide ? 8 : 4) || at + length > b.size())
                continue;
            for (int k = 0; k < 4; ++k) {
                if (wide) {
                    b[at + 2 * k] = 0;
                    b[at + 2 * k + 1] = tag[k];
                } else {
                    b[at + k] = tag[k];
                }
            }
        }
        return b;
    }
    return {};
}

namespace {

// fontTools builds a TrueType font of that many glyphs (simple boxes), mapped
// from ASCII and the CJK and Hangul blocks: no such font comes with Debian
// as TrueType (the CJK fonts there are CFF).
const char *const kMakeLargeFont = R"(import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
n = int(sys.argv[2])
codes = list(range(0x20, 0x7F))
for a, b in [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xAC00, 0xD7A3), (0x20000, 0x2A6DF)]:
    codes += range(a, b + 1)
codes = codes[: n - 1]
names = ['.notdef'] + ['g%d' % i for i in range(len(codes))]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({c: names[i + 1] for i, c in enumerate(codes)})
glyphs = {}
for i, name in enumerate(names):
    pen = TTGlyphPen(None)
    w = 100 + (i * 37) % 700
    pen.moveTo((50, 0)); pen.lineTo((50, w)); pen.lineTo((50 + w, w)); pen.lineTo((50 + w, 0)); pen.closePath()
    glyphs[name] = pen.glyph()
fb.setupGlyf(glyphs)
fb.setupHorizontalMetrics({name: (1000, 50) for name in names})
fb.setupHorizontalHeader(ascent=880, descent=-120)
fb.setupNameTable({'familyName': sys.argv[3], 'styleName': 'Regular'})
fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
fb.setupPost()
fb.save(sys.argv[1])
)";

} // namespace

QString LargeGlyphFont(const QString &name, int glyphs, const QString &family)
{
    const QString path = ScratchPath(name);
    // Only the path is compared, so a different glyph count or family needs a different name, or
    // the earlier font comes back.
    if (QFileInfo::exists(path))
        return path;
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess p;
        // After -c the script sees these as argv[1] to argv[3]. It maps glyphs - 1 characters, as
        // .notdef takes the first glyph.
        p.start(python, {QStringLiteral("-c"), QString::fromUtf8(kMakeLargeFont), path, QString::number(glyphs), family});
        if (p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            break;
    }
    return QFileInfo::exists(path) ? path : QString();
}

QString SmallSetupFont(QString *error)
{
    static QString made, why;
    static bool tried = false;
    if (!tried) {
        // Set before the work, so a failure is remembered too and Python is not run again on later
        // calls.
        tried = true;
        const QString source = SetupFontFile(QStringLiteral("DejaVuSans.ttf"));
        const QString target = ScratchPath(QStringLiteral("small/DejaVuSansAscii.ttf"));
        if (source.isEmpty()) {
            why = QStringLiteral("DejaVuSans.ttf not installed");
        } else {
            // Debian's fontTools belongs to the system's Python, which another
            // python3 first on the path may not see.
            for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
                QProcess p;
                p.start(python, {QStringLiteral("-m"), QStringLiteral("fontTools.subset"), source,
                                 QStringLiteral("--unicodes=U+0020-007E"), QStringLiteral("--output-file=") + target});
                if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                    && QFileInfo(target).size() > 0) {
                    made = target;
                    break;
                }
            }
            if (made.isEmpty())
                why = QStringLiteral("fontTools (python3-fonttools) cannot subset DejaVuSans.ttf");
        }
    }
    // On success this clears the caller's string, since why is then still empty.
    if (error)
        *error = why;
    return made;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString SampleText()
{
    return QStringList{LoadStr(2012), LoadStr(2013), LoadStr(2014)}.join(QLatin1Char('\n'));
}

long HeapInUseKiB()
{
    const struct mallinfo2 m = ::mallinfo2();
    // Large blocks are mapped separately and counted in hblkhd, not uordblks, so both are needed.
    return long((m.uordblks + m.hblkhd) / 1024);
}

long ResidentKiB()
{
    long kib = -1;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "VmRSS: %ld kB", &kib) == 1)
                break;
        std::fclose(f);
    }
    return kib;
}
