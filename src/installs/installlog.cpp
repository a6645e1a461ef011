// The install log: read whole, written whole through TReplacingFile, changed
// under the turn the settings file's writers take.
#include "installs/installlog.h"

#include "platform/system/filenames.h"
#include "platform/system/paths.h"
#include "platform/system/replacefile.h"
#include "platform/system/translation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// write() puts this line first and Read() skips it there. A log that begins otherwise is still
// read line by line, with the mismatch told as a problem.
const QByteArray Header = "Zelvar install log 1";
// Time, hash, target, source, family, style: lineOf() and entryOf() must agree on this number and
// order, or logs already on disk turn into damaged lines.
constexpr int FieldCount = 6;

// File names go as their bytes: a valid UTF-8 name is written as before.
QByteArray encodeName(const QString &name)
{
    // Slashes and spaces stay readable; tabs, line feeds and percent signs are encoded, so no name
    // can split a field or a line. A name "a", tab, "b" is written as a%09b.
    return EncodeFileName(name).toPercentEncoding("/ ");
}

QString decodeName(const QByteArray &field)
{
    return DecodeFileName(QByteArray::fromPercentEncoding(field));
}

QByteArray encodeText(const QString &text)
{
    return text.toUtf8().toPercentEncoding("/ ");
}

QString decodeText(const QByteArray &field)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(field));
}

QByteArray lineOf(const TInstallLogEntry &e)
{
    // ISODate keeps whole seconds, so a time with milliseconds comes back from disk without them.
    // Converting to UTC first makes the text end in Z, whatever the local zone.
    return e.time.toUTC().toString(Qt::ISODate).toLatin1() + '\t' + e.sha256 + '\t' + encodeName(e.target) + '\t'
           + encodeName(e.source) + '\t' + encodeText(e.family) + '\t' + encodeText(e.style);
}

bool entryOf(const QByteArray &line, TInstallLogEntry &e)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != FieldCount)
        return false;
    e.time = QDateTime::fromString(QString::fromLatin1(fields[0]), Qt::ISODate);
    e.sha256 = fields[1];
    e.target = decodeName(fields[2]);
    e.source = decodeName(fields[3]);
    e.family = decodeText(fields[4]);
    e.style = decodeText(fields[5]);
    // Lower case only: toHex() writes it so, and StillInstalled() compares the two hashes byte for
    // byte.
    static const QByteArray hex = "0123456789abcdef";
    const bool hashOk = e.sha256.size() == 64
                        && std::all_of(e.sha256.cbegin(), e.sha256.cend(), [](char c) { return hex.contains(c); });
    // A relative target would depend on the working folder, so such a line counts as damaged. The
    // source path is not checked, as nothing here opens it.
    return e.time.isValid() && hashOk && e.target.startsWith(QLatin1Char('/'));
}

std::function<bool(const QString &, TProfileWait)> &waitHook()
{
    // Made at the first call and shared by the whole process, so a hook set once serves every
    // TInstallLog.
    static std::function<bool(const QString &, TProfileWait)> hook;
    return hook;
}

// The folder a path lies in, its links followed; empty when it cannot be had.
QByteArray realFolderOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // "/home/u/a.ttf" gives "/home/u", and "/a.ttf" gives "/" rather than an empty path. The last
    // name is cut off before links are followed, so a link that is itself the installed file is
    // not resolved.
    const QByteArray folder = slash <= 0 ? QByteArray("/") : path.left(slash);
    char resolved[PATH_MAX];
    return ::realpath(folder.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

} // namespace

QByteArray FileSha256(const QString &path)
{
    // By its bytes, whatever its name; never waiting on a FIFO.
    const int fd = ::open(EncodeFileName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Asked of the open descriptor, not of the path, so the file checked is the file read. A
    // folder, FIFO or device gives an empty result.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char block[65536];
    while (ok) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero is the end of the file. A read error discards the hash of the part read so far,
            // which would otherwise pass for that of the whole file.
            ok = n == 0;
            break;
        }
        hash.addData(QByteArrayView(block, n));
    }
    ::close(fd);
    return ok ? hash.result().toHex() : QByteArray();
}

bool InFontFolder(const QString &target, const QString &fontsDir)
{
    if (fontsDir.isEmpty() || !target.startsWith(QLatin1Char('/')))
        return false;
    const QByteArray folder = realFolderOf(EncodeFileName(target));
    char resolved[PATH_MAX];
    // Both sides are resolved, so a font folder reached through a link still matches. The match is
    // exact: with fontsDir /data/fonts, /data/fonts/a.ttf is in it and /data/fonts/sub/a.ttf is
    // not.
    return !folder.isEmpty() && ::realpath(EncodeFileName(fontsDir).constData(), resolved) && folder == resolved;
}

QString TInstallLog::DefaultPath()
{
    const QString data = GetWindowsDir();
    return data.isEmpty() ? QString() : data + QStringLiteral("/zelvar/installed.log");
}

std::function<bool(const QString &, TProfileWait)> TInstallLog::SetWaitHook(std::function<bool(const QString &, TProfileWait)> hook)
{
    // The old hook is handed back so that a caller can put it in place again later.
    return std::exchange(waitHook(), std::move(hook));
}

TInstallLog::TInstallLog(QString path) : path_(std::move(path)) {}

bool TInstallLog::Read()
{
    // Emptied before anything can fail, so a failed read leaves no entries from an earlier one.
    // Pointers got from StillInstalled() do not outlive this.
    entries_.clear();
    damaged_.clear();
    problems_.clear();
    if (path_.isEmpty()) {
        problems_ << Tr(QStringLiteral("There is no data folder for the install log."));
        return false;
    }
    QByteArray bytes;
    switch (ReadSharedFile(path_, MaxSize, bytes)) {
    case TSharedRead::Read:
    case TSharedRead::Missing:
        break;
    case TSharedRead::NotRegular:
        problems_ << Tr(QStringLiteral("The install log %1 is no regular file: Zelvar neither reads nor writes it.")).arg(path_);
        return false;
    case TSharedRead::TooLarge:
        problems_ << Tr(QStringLiteral("The install log %1 is larger than %2 MB, which no install log of Zelvar is: it is not read."))
                         .arg(path_)
                         .arg(MaxSize >> 20);
        return false;
    case TSharedRead::Failed:
        problems_ << Tr(QStringLiteral("The install log %1 could not be read.")).arg(path_);
        return false;
    }
    const QList<QByteArray> lines = bytes.split('\n');
    int number = 0;
    for (const QByteArray &line : lines) {
        // Counted before empty lines are skipped, so the number told is the one a text editor
        // shows.
        ++number;
        if (line.isEmpty())
            continue;
        if (number == 1 && line == Header)
            continue;
        TInstallLogEntry e;
        if (entryOf(line, e)) {
            entries_.append(e);
        } else {
            // The raw bytes are kept for change() to write back, even past the limit on told
            // lines.
            damaged_.append(line);
            if (damaged_.size() <= ToldLines)
                problems_ << Tr(QStringLiteral("Line %1 of the install log %2 could not be read.")).arg(number).arg(path_);
        }
    }
    // With 103 damaged lines, 100 are told singly and this line tells of the other 3.
    if (damaged_.size() > ToldLines)
        problems_ << Tr(QStringLiteral("%1 more lines of the install log could not be read.")).arg(damaged_.size() - ToldLines);
    if (!bytes.isEmpty() && !bytes.startsWith(Header + '\n') && bytes != Header)
        problems_.prepend(Tr(QStringLiteral("The install log %1 does not start as an install log does.")).arg(path_));
    return true;
}

bool TInstallLog::write(const QByteArray &target, const QList<QByteArray> &lines, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QByteArray text = Header + '\n';
    for (const QByteArray &l : lines)
        text += l + '\n';
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    TReplacingFile file(target, '.' + name + '.', ".tmp");
    if (!file.Create(TReplacingFile::NewFileMode()))
        return fail(Tr(QStringLiteral("the folder %1 takes no file: %2"))
                        .arg(QFileInfo(path_).absolutePath(), QString::fromLocal8Bit(std::strerror(errno))));
    if (!WriteAllTo(file.Fd(), text))
        return fail(Tr(QStringLiteral("the log could not be written: %1")).arg(QString::fromLocal8Bit(std::strerror(errno))));
    // On disk before it takes the old log's place: an install is logged only
    // once it would survive a crash.
    if (!file.Commit(true))
        return fail(Tr(QStringLiteral("the log could not take its place")));
    return true;
}

bool TInstallLog::change(const std::function<void(QList<TInstallLogEntry> &)> &edit, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (path_.isEmpty())
        return fail(Tr(QStringLiteral("there is no data folder")));
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QFileInfo(dir).isDir() && !QDir().mkpath(dir))
        return fail(Tr(QStringLiteral("the folder %1 cannot be made")).arg(dir));
    // Read, merged and written under the turn: another Zelvar's change made
    // meanwhile is in what is read, and none is made until this one is written.
    const TSharedFileTurn turn(path_, waitHook());
    // A log that exists but cannot be read is never written over.
    if (!Read())
        return fail(problems_.value(0, Tr(QStringLiteral("the log %1 cannot be read")).arg(path_)));
    if (!turn.MayWrite())
        return fail(Tr(QStringLiteral("another Zelvar did not finish writing the log %1")).arg(path_));
    // The edit works on a copy: if the write fails, entries_ still matches what was read from
    // disk.
    QList<TInstallLogEntry> entries = entries_;
    edit(entries);
    // Unreadable lines go ahead of the entries. The entries keep their order among themselves,
    // which StillInstalled() needs to find the newest.
    QList<QByteArray> lines = damaged_;
    for (const TInstallLogEntry &e : entries)
        lines << lineOf(e);
    if (!write(turn.Target(), lines, error))
        return false;
    entries_ = entries;
    return true;
}

bool TInstallLog::Record(const TInstallLogEntry &entry, const QStringList &replaced, QString *error)
{
    return change(
        [&](QList<TInstallLogEntry> &entries) {
            // Only targets named in replaced lose their entries. The new entry's own target is not
            // dropped by itself, so one file may have several entries, the newest last.
            entries.removeIf([&](const TInstallLogEntry &e) { return replaced.contains(e.target); });
            entries.append(entry);
        },
        error);
}

bool TInstallLog::RemoveTargets(const QStringList &targets, QString *error)
{
    return change([&](QList<TInstallLogEntry> &entries) {
        // Takes out each entry of a target, older duplicates too, so that none of them comes to
        // count as the newest.
        entries.removeIf([&](const TInstallLogEntry &e) { return targets.contains(e.target); });
    }, error);
}

const TInstallLogEntry *TInstallLog::StillInstalled(const QString &target) const
{
    // The newest entry of the file counts.
    for (auto it = entries_.crbegin(); it != entries_.crend(); ++it) {
        if (it->target == target)
            return FileSha256(target) == it->sha256 ? &*it : nullptr;
    }
    return nullptr;
}
