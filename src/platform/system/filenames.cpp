// File names as bytes: the system's names decoded and encoded without loss.
#include "platform/system/filenames.h"

#include <algorithm>

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr char16_t StandInBase = 0xDC00; // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

bool IsStandIn(char16_t c)
{
    return c >= StandInBase + 0x80 && c <= StandInBase + 0xFF;
}

// The length of the valid UTF-8 sequence at bytes[i], or 0.
int Utf8SequenceAt(const QByteArray &bytes, qsizetype i)
{
    const auto b = [&](qsizetype k) { return quint8(bytes.at(k)); };
    const quint8 lead = b(i);
    int n;
    char32_t min;
    char32_t cp;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        min = 0x80;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        min = 0x800;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        min = 0x10000;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    if (i + n > bytes.size())
        return 0;
    for (int k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values beyond Unicode are no valid UTF-8.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

QString DecodeFileName(const QByteArray &bytes)
{
    // Runs of valid UTF-8 are decoded whole; most names are nothing else.
    QString name;
    qsizetype i = 0;
    qsizetype run = 0; // where the run not yet decoded starts
    while (i < bytes.size()) {
        const int n = Utf8SequenceAt(bytes, i);
        if (n > 0) {
            i += n;
            continue;
        }
        if (name.isEmpty())
            name.reserve(bytes.size());
        name += QString::fromUtf8(bytes.constData() + run, i - run);
        name += QChar(char16_t(StandInBase + quint8(bytes.at(i))));
        run = ++i;
    }
    if (run == 0)
        return QString::fromUtf8(bytes);
    name += QString::fromUtf8(bytes.constData() + run, i - run);
    return name;
}

QByteArray EncodeFileName(const QString &name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype from = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !IsStandIn(name.at(i).unicode()))
            continue;
        bytes += QStringView(name).mid(from, i - from).toUtf8();
        if (i < name.size())
            bytes += char(name.at(i).unicode() - StandInBase);
        from = i + 1;
    }
    return bytes;
}

bool QtCanNameFile(const QString &name)
{
    for (QChar c : name)
        if (IsStandIn(c.unicode()))
            return false;
    return true;
}

QString DisplayFileName(const QString &name)
{
    // The usual name has no stand-in and is shared, not copied.
    const auto standIn = std::find_if(name.cbegin(), name.cend(), [](QChar c) { return IsStandIn(c.unicode()); });
    if (standIn == name.cend())
        return name;
    QString shown = name;
    for (QChar &c : shown)
        if (IsStandIn(c.unicode()))
            c = QChar(QChar::ReplacementCharacter);
    return shown;
}

bool FileOrLinkExists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::lstat(EncodeFileName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsRegularFile(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(EncodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool EntriesIn(const QString &dir, TEntryKind kind, QStringList &names,
               const std::function<bool(const char *name, size_t length)> &wanted)
{
    names.clear();
    const QByteArray path = EncodeFileName(dir.isEmpty() ? QStringLiteral(".") : dir);
    DIR *d = ::opendir(path.constData());
    if (!d)
        return false;
    const unsigned char direct = kind == TEntryKind::Directory ? DT_DIR : DT_REG;
    const mode_t type = kind == TEntryKind::Directory ? S_IFDIR : S_IFREG;
    while (const dirent *e = ::readdir(d)) {
        const size_t length = std::strlen(e->d_name);
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0
            || (wanted && !wanted(e->d_name, length)))
            continue;
        bool match = e->d_type == direct;
        // The entry's own type says nothing of a link's target, and some file
        // systems give none at all.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st;
            match = ::stat((path + '/' + e->d_name).constData(), &st) == 0 && (st.st_mode & S_IFMT) == type;
        }
        if (match)
            names.append(DecodeFileName(QByteArray(e->d_name, qsizetype(length))));
    }
    ::closedir(d);
    return true;
}
