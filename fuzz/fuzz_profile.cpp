// The settings file reader and writer on arbitrary file contents: a value
// written is read back as written (from the cache and from the disk), other
// keys keep their values, and ReadInteger gives back what WriteInteger stored.
#include "fuzzsupport.h"

#include "platform/system/errors.h"
#include "platform/system/formatsettings.h"
#include "platform/system/profile.h"
#include "util/inifile.h"

#include <QFile>

#include <fuzzer/FuzzedDataProvider.h>

#include <vector>

namespace {

constexpr int BigBuffer = 1 << 20;
const QString Missing = QStringLiteral("\x01missing");

QString Text(FuzzedDataProvider &fdp, std::size_t max)
{
    return QString::fromStdString(fdp.ConsumeRandomLengthString(max));
}

bool SameName(const QString &a, const QString &b)
{
    return a.trimmed().toCaseFolded() == b.trimmed().toCaseFolded();
}

// What a line of the file can hold, as WritePrivateProfileString promises.
bool Storable(const QString &section, const QString &key, const QString &value)
{
    for (const QString &s : {section, key, value})
        if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')))
            return false;
    return !key.contains(QLatin1Char('=')) && !key.trimmed().startsWith(QLatin1Char('['))
        && !section.contains(QLatin1Char(']'));
}

// The lines of a file without their line ends.
QList<QByteArray> LinesOf(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (bytes.endsWith('\n'))
        lines.removeLast();
    for (QByteArray &line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// Every line of before but at most one (the value replaced) is in after, in
// order: before without some line k is a subsequence of after.
bool LinesKept(const QList<QByteArray> &before, const QList<QByteArray> &after)
{
    const qsizetype n = before.size();
    const qsizetype none = after.size() + 1;
    // prefix[i]: where in after the greedy match of before[0, i) ends (none: no match).
    std::vector<qsizetype> prefix(std::size_t(n) + 1, none);
    prefix[0] = 0;
    for (qsizetype i = 0; i < n && prefix[std::size_t(i)] != none; ++i) {
        const qsizetype at = after.indexOf(before[i], prefix[std::size_t(i)]);
        prefix[std::size_t(i) + 1] = at < 0 ? none : at + 1;
    }
    // suffix[i]: where in after the greedy match of before[i, n) from the back starts (-1: no match).
    std::vector<qsizetype> suffix(std::size_t(n) + 1, -1);
    suffix[std::size_t(n)] = after.size();
    for (qsizetype i = n - 1; i >= 0 && suffix[std::size_t(i) + 1] > 0; --i)
        suffix[std::size_t(i)] = after.lastIndexOf(before[i], suffix[std::size_t(i) + 1] - 1);
    if (prefix[std::size_t(n)] != none)
        return true;
    for (qsizetype k = 0; k < n; ++k)
        if (prefix[std::size_t(k)] != none && suffix[std::size_t(k) + 1] >= 0
            && prefix[std::size_t(k)] <= suffix[std::size_t(k) + 1])
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    InitFuzzEnvironment(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const QString section = Text(fdp, 24);
    const QString key = Text(fdp, 24);
    const QString value = Text(fdp, 64);
    const QString otherSection = Text(fdp, 24);
    const QString otherKey = Text(fdp, 24);
    const std::int32_t number = fdp.ConsumeIntegral<std::int32_t>();
    // The whole input is also the file as it is before the calls.
    const QString file = WriteSandboxFile(QStringLiteral("Zelvar.ini"), reinterpret_cast<const char *>(data),
                                          size);

    const QString otherBefore = GetPrivateProfileString(otherSection, otherKey, Missing, file, BigBuffer);
    const bool ok = WritePrivateProfileString(section, key, value, file);
    FUZZ_CHECK(ok == Storable(section, key, value));
    if (ok) {
        FUZZ_CHECK(GetPrivateProfileString(section, key, Missing, file, BigBuffer) == value);
        QFile written(file);
        FUZZ_CHECK(written.open(QIODevice::ReadOnly));
        FUZZ_CHECK(LinesKept(LinesOf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))),
                             LinesOf(written.readAll())));
        if (!(SameName(section, otherSection) && SameName(key, otherKey)))
            FUZZ_CHECK(GetPrivateProfileString(otherSection, otherKey, Missing, file, BigBuffer) == otherBefore);
        // A copy is read from the disk afresh.
        const QString copy = SandboxDir() + QStringLiteral("copy.ini");
        FUZZ_CHECK(QFile::copy(file, copy));
        GiveNewTimestamp(copy);
        FUZZ_CHECK(GetPrivateProfileString(section, key, Missing, copy, BigBuffer) == value);
        QFile::remove(copy);
    }

    // ReadInteger reads the file's text with the integer conversion ("0x" as "$").
    TIniFile ini(file);
    {
        QString text = ini.ReadString(otherSection, otherKey, QString());
        if (text.size() > 2 && text.at(0) == QLatin1Char('0') && (text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X')))
            text.replace(0, 2, QStringLiteral("$"));
        std::int32_t expected = 0;
        if (!TryStrToInt(text, expected))
            expected = -7;
        FUZZ_CHECK(ini.ReadInteger(otherSection, otherKey, -7) == expected);
    }
    // The lowest integer is refused by the conversion in its decimal form.
    if (Storable(section, key, QString()) && number != INT32_MIN) {
        try {
            ini.WriteInteger(section, key, number);
        } catch (const Exception &) {
            FuzzFailure("WriteInteger failed in a writable directory");
        }
        FUZZ_CHECK(ini.ReadInteger(section, key, number == 0 ? 1 : 0) == number);
    }
    return 0;
}
