// Settings files of sections and keys, read and written with the private-
// profile rules.
#include "platform/system/profile.h"

#include "platform/system/filenames.h"
#include "platform/system/profiledocument.h"
#include "platform/system/replacefile.h"

#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringBuilder>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using profile_document::Document;
using profile_document::Fold;
using profile_document::MaxFileSize;
using profile_document::SectionState;

// What identifies one state of a file on disk.
struct FileStamp
{
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};

    bool operator==(const FileStamp &o) const
    {
        if (exists != o.exists)
            return false;
        if (!exists)
            return true;
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
            && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

FileStamp StampOf(const struct stat &st)
{
    FileStamp s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    return s;
}

FileStamp StampOfPath(const QByteArray &path)
{
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return StampOf(st);
}

struct PendingWrite
{
    QString section, key, value;
};

// The cache entry of one file.
struct Entry
{
    bool loaded = false;
    bool unreadable = false;            // the file is there but cannot be read: it is never replaced
    bool swept = false;                 // leftovers beside it were looked for
    FileStamp stamp;                    // the file as it was when doc was made from it
    Document doc;                       // the file's content with the pending writes applied
    int holds = 0;                      // live batches
    bool checkedInBatch = false;        // the file was compared with the disk since the batch began
    // What the batch found at its first write, so that the others ask the
    // disk nothing: the file can be replaced, or writes to it are dropped.
    enum class Batch { Unknown, Writable, Dropping } batch = Batch::Unknown;
    std::vector<PendingWrite> pending;  // writes not yet in the file
};

std::unordered_map<QString, std::unique_ptr<Entry>> &Cache()
{
    static std::unordered_map<QString, std::unique_ptr<Entry>> cache;
    return cache;
}

// The path a file name stands for: absolute, its directory with links resolved.
// A name without a directory part lies in the Windows directory's stand-in.
QString NormalPath(const QString &fileName)
{
    // Resolved once per name: every call of a batch passes the same name.
    static QHash<QString, QString> known;
    static QString lastName, lastNormal;
    if (!lastName.isEmpty() && fileName == lastName)
        return lastNormal;
    if (auto it = known.constFind(fileName); it != known.constEnd()) {
        lastName = fileName;
        lastNormal = it.value();
        return lastNormal;
    }
    QString path = fileName;
    if (!path.contains(QLatin1Char('/'))) {
        const QString win = GetWindowsDir();
        path = (win.isEmpty() ? QDir::currentPath() : win) + QLatin1Char('/') + path;
    }
    const QFileInfo fi(path);
    const QString dir = fi.absolutePath();
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath();
    const QString normal = (canonicalDir.isEmpty() ? QDir::cleanPath(dir) : canonicalDir) + QLatin1Char('/') + fi.fileName();
    // A relative name depends on the working directory; a missing directory may appear.
    if (!canonicalDir.isEmpty() && fileName.startsWith(QLatin1Char('/')))
        known.insert(fileName, normal);
    return normal;
}

Entry &EntryFor(const QString &path)
{
    // Entries live as long as the program, so the last one found can be kept.
    static QString lastPath;
    static Entry *last = nullptr;
    if (last && path == lastPath)
        return *last;
    auto &slot = Cache()[path];
    if (!slot)
        slot = std::make_unique<Entry>();
    lastPath = path;
    last = slot.get();
    return *slot;
}

// ---- where a write goes ---------------------------------------------------------

// What a write to a path replaces, its links followed.
struct Target
{
    enum Kind {
        File,    // a regular file, or nothing yet: replaced (or made) atomically
        Discard, // a device node, FIFO or socket: left alone, writes dropped
        Refuse,  // a directory, a loop of links, a path that cannot be looked at
    };
    Kind kind = Refuse;
    QByteArray path;  // the file itself, links resolved
    QByteArray dir;   // its directory
    QByteArray name;  // its name in dir
};

Target TargetOf(const QString &path)
{
    Target t;
    QByteArray p = EncodeFileName(path);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(p.constData(), &st) != 0) {
            if (errno == ENOENT)
                t.kind = Target::File;
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            QByteArray to(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, Qt::Uninitialized);
            const ssize_t n = ::readlink(p.constData(), to.data(), size_t(to.size()));
            if (n <= 0 || n >= to.size())
                break;
            to.truncate(n);
            if (!to.startsWith('/'))
                to = p.left(p.lastIndexOf('/') + 1) + to;
            p = to;
            continue;
        }
        if (S_ISREG(st.st_mode))
            t.kind = Target::File;
        else if (!S_ISDIR(st.st_mode))
            t.kind = Target::Discard;
        break;
    }
    const qsizetype slash = p.lastIndexOf('/');
    t.path = p;
    t.dir = slash <= 0 ? QByteArray("/") : p.left(slash);
    t.name = p.mid(slash + 1);
    if (t.kind == Target::File && t.name.isEmpty())
        t.kind = Target::Refuse;
    return t;
}

// Temporary files of a write are named ".<name>-XXXXXX.tmp" beside the file.
constexpr int TempRandom = 6;
const char TempSuffix[] = ".tmp";

bool IsOurTemp(const Target &t, const char *entry)
{
    const QByteArray prefix = '.' + t.name + '-';
    const qsizetype n = qsizetype(std::strlen(entry));
    const qsizetype suffix = qsizetype(sizeof TempSuffix) - 1;
    if (n != prefix.size() + TempRandom + suffix || std::strncmp(entry, prefix.constData(), size_t(prefix.size())) != 0
        || std::strcmp(entry + n - suffix, TempSuffix) != 0)
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + TempRandom; ++i) {
        const char c = entry[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// ---- taking turns ----------------------------------------------------------------

TProfileWaitHook &WaitHook()
{
    static TProfileWaitHook hook;
    return hook;
}

// How a lock came out: had; not to be had on this file system (no locks at
// all, or no lock file can be made beside the file), where the write goes
// ahead as the only writer would; or given up while another process held it.
enum class LockState { Held, NoLocking, GaveUp };

// One wait for a lock, however many attempts it takes: short steps, and
// after a moment the hook is asked whether to go on (without one, the wait
// ends after 5 s).
class LockWait
{
public:
    // hook: the one asked instead of the settings' (null: theirs).
    explicit LockWait(QString fileName, const TProfileWaitHook *hook = nullptr)
        : fileName_(std::move(fileName)), own_(hook)
    {
        ::clock_gettime(CLOCK_MONOTONIC, &start_);
    }
    ~LockWait()
    {
        // The hook asked is told, even when another took its place meanwhile.
        if (asked_) {
            Asking asking;
            asked_(fileName_, TProfileWait::Over);
        }
    }
    LockWait(const LockWait &) = delete;
    LockWait &operator=(const LockWait &) = delete;

    // Waits one step; false when the wait is given up.
    bool Step()
    {
        constexpr qint64 Moment = 500, Unasked = 5000; // ms
        const qint64 waited = Elapsed();
        const timespec step{0, (waited < Moment ? 5 : 20) * 1'000'000L};
        ::nanosleep(&step, nullptr);
        if (waited < Moment)
            return true;
        // A write made while the hook runs (it may run the event loop) waits
        // as if there were none, and never asks twice at once.
        const TProfileWaitHook &hook = own_ ? *own_ : WaitHook();
        if (!hook || Asking::active)
            return Elapsed() < Unasked;
        if (!asked_)
            asked_ = hook;
        Asking asking;
        return hook(fileName_, TProfileWait::Waiting);
    }

private:
    struct Asking
    {
        static inline bool active = false;
        const bool was = std::exchange(active, true);
        ~Asking() { active = was; }
    };

    qint64 Elapsed() const
    {
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return (qint64(now.tv_sec) - qint64(start_.tv_sec)) * 1000 + (now.tv_nsec - start_.tv_nsec) / 1'000'000;
    }

    QString fileName_;
    const TProfileWaitHook *own_ = nullptr;
    timespec start_{};
    TProfileWaitHook asked_; // the hook asked, once one was
};

// Takes the exclusive lock on fd: at once, or (with wait) after waiting for
// it. A file system that knows no locks (ENOLCK, EOPNOTSUPP, ...) gives
// NoLocking: there the write goes ahead without, as it always did.
LockState Lock(int fd, LockWait *wait)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LockState::Held;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return LockState::NoLocking;
        if (!wait || !wait->Step())
            return LockState::GaveUp;
    }
}

// Holds the lock file ".<name>.lock" beside the target while it lives: the
// read, merge and replace of one file by different processes take turns. The
// lock file is there only while it is held. A lock another process holds is
// waited for (LockWait) and never gone without: a write that went ahead
// could be overwritten by the holder's, made from what it read before.
class FileLock
{
public:
    // wait: null to try once.
    FileLock(const Target &t, LockWait *wait) : path_(t.dir + "/." + t.name + ".lock")
    {
        for (;;) {
            int fd = ::open(path_.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
            // No lock file can be made (a read-only folder, whose file is
            // written in place under a lock on itself): as without locks.
            if (fd < 0) {
                state_ = LockState::NoLocking;
                return;
            }
            struct stat st;
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
                ::close(fd);
                state_ = LockState::NoLocking;
                return;
            }
            state_ = Lock(fd, wait);
            if (state_ != LockState::Held) {
                ::close(fd);
                return;
            }
            // The holder before removed the file as it let go: take the one now there.
            struct stat now;
            if (::stat(path_.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
                fd_ = fd;
                return;
            }
            ::close(fd);
        }
    }
    ~FileLock()
    {
        if (fd_ >= 0) {
            ::unlink(path_.constData());
            ::close(fd_);
        }
    }
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool Held() const { return state_ == LockState::Held; }
    // Whether the write may go ahead: the lock is held, or there are none.
    bool MayWrite() const { return state_ != LockState::GaveUp; }

private:
    QByteArray path_;
    int fd_ = -1;
    LockState state_ = LockState::GaveUp;
};

// When the running process started, on the clock of file times; false when
// it cannot be known.
bool ProcessStart(timespec &start)
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold blanks and parentheses.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 of the line, the start time in clock ticks since boot, is the 20th after the name.
    if (fields.size() < 20)
        return false;
    bool ok = false;
    const qulonglong ticks = fields.at(19).toULongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || perSecond <= 0)
        return false;
    timespec real, boot;
    if (::clock_gettime(CLOCK_REALTIME, &real) != 0 || ::clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return false;
    const qint64 ns = (qint64(real.tv_sec) - qint64(boot.tv_sec)) * 1'000'000'000 + (real.tv_nsec - boot.tv_nsec)
        + qint64(ticks) * 1'000'000'000 / perSecond;
    start.tv_sec = time_t(ns / 1'000'000'000);
    start.tv_nsec = long(ns % 1'000'000'000);
    return true;
}

bool Before(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes temporary files of ours that a write killed on the way left beside
// the file: only names of our pattern, only files older than this process
// (a running instance's temporary file exists only while it holds the lock).
void SweepLeftovers(const Target &t, bool locked)
{
    timespec start{};
    if (t.kind != Target::File || !ProcessStart(start))
        return;
    std::unique_ptr<FileLock> lock;
    if (!locked) {
        lock = std::make_unique<FileLock>(t, nullptr);
        if (!lock->Held())
            return;
    }
    DIR *d = ::opendir(t.dir.constData());
    if (!d)
        return;
    const uid_t me = ::geteuid();
    while (const dirent *e = ::readdir(d)) {
        if (!IsOurTemp(t, e->d_name))
            continue;
        struct stat st;
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
            && st.st_uid == me && Before(st.st_mtim, start))
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

// Reads a whole regular file of at most cap bytes.
TSharedRead ReadCapped(const QByteArray &path, qint64 cap, QByteArray &bytes, struct stat &st)
{
    // Never wait on a pipe, never take a terminal.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? TSharedRead::Missing : TSharedRead::Failed;
    TSharedRead result = TSharedRead::Read;
    if (::fstat(fd, &st) != 0)
        result = TSharedRead::Failed;
    else if (!S_ISREG(st.st_mode))
        result = TSharedRead::NotRegular;
    else if (st.st_size > cap)
        result = TSharedRead::TooLarge;
    if (result != TSharedRead::Read) {
        ::close(fd);
        return result;
    }
    // Read straight into a buffer of the file's size; a file that grew
    // meanwhile is read to its end.
    bytes = QByteArray(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        char more[4096];
        const bool full = got == bytes.size();
        const ssize_t n = full ? ::read(fd, more, sizeof more) : ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (full && bytes.size() + n > cap)) {
            ::close(fd);
            bytes.clear();
            return n < 0 ? TSharedRead::Failed : TSharedRead::TooLarge;
        }
        if (n == 0)
            break;
        if (full)
            bytes.append(more, n);
        else
            got += n;
        got = full ? bytes.size() : got;
    }
    bytes.truncate(got);
    ::close(fd);
    return TSharedRead::Read;
}

bool ReadAll(const QByteArray &path, QByteArray &bytes, FileStamp &stamp)
{
    struct stat st;
    if (ReadCapped(path, MaxFileSize, bytes, st) != TSharedRead::Read)
        return false;
    stamp = StampOf(st);
    return true;
}

// Brings the entry up to date with the file on disk; pending writes of a
// batch are applied again on top of a file that changed meanwhile. `locked`:
// the caller holds the file's lock.
void Refresh(Entry &e, const QString &path, bool locked = false)
{
    // A batch looks at the disk once; its own writes keep the document current.
    if (e.holds > 0 && e.loaded && e.checkedInBatch)
        return;
    e.checkedInBatch = e.holds > 0;
    const QByteArray native = EncodeFileName(path);
    if (!e.swept) {
        // The first look at the file in this process: a killed write of an
        // earlier run may have left its temporary file.
        e.swept = true;
        SweepLeftovers(TargetOf(path), locked);
    }
    const FileStamp now = StampOfPath(native);
    if (e.loaded && !e.unreadable && now == e.stamp)
        return;
    QByteArray bytes;
    FileStamp stamp;
    e.unreadable = false;
    if (now.exists && ReadAll(native, bytes, stamp) && e.doc.Parse(std::move(bytes))) {
        e.stamp = stamp;
    } else {
        // A file that is there but cannot be read reads as empty; it is
        // never replaced by what the writes alone would make of it.
        e.unreadable = now.exists;
        e.doc = Document();
        e.stamp = now;
    }
    for (const PendingWrite &w : e.pending)
        e.doc.SetValue(w.section, w.key, w.value);
    e.loaded = true;
}

mode_t CurrentUmask()
{
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}

// Whether a write may replace the target now: the file can be read (or it
// would be replaced by the writes alone), and it may be written.
bool MayReplace(const Entry &e, const Target &t)
{
    if (t.kind != Target::File || e.unreadable)
        return false;
    // The rename needs only a writable directory; a write-protected file is
    // still never replaced.
    struct stat st;
    if (::stat(t.path.constData(), &st) == 0 && ::faccessat(AT_FDCWD, t.path.constData(), W_OK, AT_EACCESS) != 0)
        return false;
    return true;
}

// Writes data over the file itself: the whole of it, cut to its length,
// flushed; under a lock on the file, which other writers in place take too.
bool WriteInPlace(const Target &t, const QByteArray &data, const QString &path)
{
    const int fd = ::open(t.path.constData(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    LockWait wait(path);
    qint64 done = 0;
    bool ok = Lock(fd, &wait) != LockState::GaveUp;
    while (ok && done < data.size()) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    ok = ok && ::ftruncate(fd, off_t(data.size())) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

// Replaces the file with the entry's document: temporary file (flushed to
// disk when an existing file is replaced), renamed over the file. On failure
// the file stays as it was. Runs under the file's lock.
bool WriteOut(Entry &e, const QString &path, const Target &t)
{
    if (!MayReplace(e, t))
        return false;
    TReplacingFile file(t.path, '.' + t.name + '-', TempSuffix);
    struct stat st;
    const bool replacing = ::stat(t.path.constData(), &st) == 0;
    if (!file.Create(replacing ? (st.st_mode & 07777) : (0666 & ~CurrentUmask()))) {
        // A folder that takes no new file (read-only) holding a settings file
        // that can be written: the file is written in place and flushed, so
        // that the edit is kept.
        const int why = errno;
        if (!replacing || (why != EACCES && why != EPERM && why != EROFS) || !WriteInPlace(t, e.doc.Serialize(), path))
            return false;
        e.stamp = StampOfPath(EncodeFileName(path));
        return true;
    }
    // The new content must be on disk before it takes the place of the old,
    // or a crash could leave neither. A new file has nothing to lose.
    if (!WriteAllTo(file.Fd(), e.doc.Serialize()) || !file.Commit(replacing))
        return false;
    e.stamp = StampOfPath(EncodeFileName(path));
    return true;
}

// Whether a write to the target can be taken now, before the batch writes it:
// the file can be replaced and a temporary file can be made beside it.
bool ProveWritable(const Entry &e, const Target &t)
{
    if (!MayReplace(e, t))
        return false;
    // Made and removed again by the writer, as a write would make it; where
    // none can be made, a file that can be written is written in place.
    TReplacingFile probe(t.path, '.' + t.name + '-', TempSuffix);
    struct stat st;
    return probe.Create(0600) || ::stat(t.path.constData(), &st) == 0;
}

bool Storable(const QString &section, const QString &key, const QString &value)
{
    auto hasBreak = [](const QString &s) {
        for (const QChar c : s)
            if (c == u'\n' || c == u'\r')
                return true;
        return false;
    };
    if (hasBreak(section) || hasBreak(key) || hasBreak(value))
        return false;
    if (key.contains(QLatin1Char('=')) || key.trimmed().startsWith(QLatin1Char('[')))
        return false;
    return !section.contains(QLatin1Char(']'));
}

bool FlushEntry(Entry &e, const QString &path)
{
    e.batch = Entry::Batch::Unknown;
    if (e.pending.empty())
        return true;
    const Target t = TargetOf(path);
    bool ok = true;
    if (t.kind == Target::Discard) {
        e.loaded = false; // what the batch made was never written
    } else if (t.kind == Target::Refuse) {
        ok = false;
    } else {
        LockWait wait(path);
        FileLock lock(t, &wait);
        if (lock.MayWrite()) {
            // Someone else may have changed the file since it was read.
            if (!(StampOfPath(EncodeFileName(path)) == e.stamp))
                e.loaded = false;
            Refresh(e, path, lock.Held());
            ok = WriteOut(e, path, t);
        } else {
            ok = false;
        }
    }
    e.pending.clear();
    if (!ok)
        e.loaded = false; // the file kept its old content; read it again
    return ok;
}

} // namespace

TProfileWaitHook SetProfileWaitHook(TProfileWaitHook hook)
{
    return std::exchange(WaitHook(), std::move(hook));
}

bool ProfileCanHold(const QString &section, const QString &key, const QString &value)
{
    return Storable(section, key, value);
}

QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def,
                                const QString &fileName, int bufferSize)
{
    auto cut = [bufferSize](QString s) {
        const qsizetype max = bufferSize > 0 ? bufferSize - 1 : 0;
        if (s.size() > max) {
            qsizetype n = max;
            if (n > 0 && s.at(n - 1).isHighSurrogate())
                --n; // never half a character
            s.truncate(n);
        }
        return s;
    };
    const QString path = NormalPath(fileName);
    Entry &e = EntryFor(path);
    Refresh(e, path);
    const SectionState *sec = e.doc.Find(section);
    QByteArrayView value;
    if (!sec || !e.doc.Value(*sec, key, value))
        return cut(def);
    return cut(QString::fromUtf8(value));
}

bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &fileName)
{
    if (!Storable(section, key, value))
        return false;
    const QString path = NormalPath(fileName);
    Entry &e = EntryFor(path);
    if (e.holds > 0) {
        // Prove at the first write that the file can be replaced; write it at the end.
        Refresh(e, path);
        if (e.batch == Entry::Batch::Unknown) {
            const Target t = TargetOf(path);
            if (t.kind == Target::Discard)
                e.batch = Entry::Batch::Dropping; // a device or FIFO in the file's place takes nothing
            else if (ProveWritable(e, t))
                e.batch = Entry::Batch::Writable;
            else
                return false;
        }
        if (e.batch == Entry::Batch::Dropping)
            return true;
        e.doc.SetValue(section, key, value);
        e.pending.push_back({section, key, value});
        return true;
    }
    const Target t = TargetOf(path);
    if (t.kind == Target::Discard)
        return true; // a device or FIFO in the file's place takes nothing
    if (t.kind == Target::Refuse)
        return false;
    LockWait wait(path);
    FileLock lock(t, &wait);
    if (!lock.MayWrite())
        return false;
    Refresh(e, path, lock.Held());
    e.doc.SetValue(section, key, value);
    if (!WriteOut(e, path, t)) {
        e.loaded = false;
        return false;
    }
    return true;
}

bool FlushPrivateProfile(const QString &fileName)
{
    const QString path = NormalPath(fileName);
    auto it = Cache().find(path);
    if (it == Cache().end())
        return true;
    return FlushEntry(*it->second, path);
}

TProfileBatch::TProfileBatch(const QString &fileName)
    : key_(NormalPath(fileName))
{
    Entry &e = EntryFor(key_);
    if (e.holds++ == 0)
        e.checkedInBatch = false;
}

TProfileBatch::~TProfileBatch()
{
    Entry &e = EntryFor(key_);
    if (--e.holds == 0) {
        FlushEntry(e, key_);
        e.checkedInBatch = false;
    }
}

bool TProfileBatch::Flush()
{
    return FlushEntry(EntryFor(key_), key_);
}

TSharedRead ReadSharedFile(const QString &path, qint64 maxSize, QByteArray &bytes)
{
    bytes.clear();
    struct stat st;
    return ReadCapped(EncodeFileName(path), maxSize, bytes, st);
}

struct TSharedFileTurn::Held
{
    Held(const QString &path, const ::Target &t, const TProfileWaitHook *hook) : wait(path, hook), lock(t, &wait) {}
    LockWait wait;
    FileLock lock;
};

TSharedFileTurn::TSharedFileTurn(const QString &path, const TProfileWaitHook &hook)
{
    const ::Target t = TargetOf(path);
    target_ = t.path;
    if (t.kind != ::Target::File)
        return;
    held_ = std::make_unique<Held>(path, t, hook ? &hook : nullptr);
    mayWrite_ = held_->lock.MayWrite();
}

TSharedFileTurn::~TSharedFileTurn() = default;

bool TSharedFileTurn::MayWrite() const
{
    return mayWrite_;
}
