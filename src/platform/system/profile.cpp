// Settings files of sections and keys, read and written with the private-
// profile rules.
#include "platform/system/profile.h"

#include "platform/system/filenames.h"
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
#include <vector>

namespace {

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

// ---- the parsed file ------------------------------------------------------------

// Lines are numbered by one id: the lines of the file first (0 .. lines - 1),
// then the lines made by writes (new and changed lines).
using LineId = quint32;

constexpr quint32 NoLine = quint32(-1);

// The biggest file the 32-bit line offsets can hold.
constexpr qint64 MaxFileSize = qint64(0xFFFFFFF0u);

const char Bom[] = "\xEF\xBB\xBF";

struct MadeLine
{
    QByteArray raw; // without its line break
    bool cr = false; // its break is "\r\n"
};

// A section that was looked into: its lines in order, header first, and its keys.
struct SectionState
{
    std::vector<LineId> ids;
    QHash<QString, quint32> keys; // folded key -> position in ids (first occurrence)
    quint32 fileHeader = NoLine;  // its header line in the file; NoLine for a section made by a write
    quint32 fileEnd = 0;          // the file's line after its last
};

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The lookup form of a section or key name: blanks around it dropped, case folded.
QString Fold(const QString &name)
{
    // Most names are ASCII without blanks around them: fold those in one pass.
    const qsizetype n = name.size();
    const QChar *p = name.constData(); // utf16() would copy a literal
    if (n > 0 && p[0] > u' ' && p[n - 1] > u' ') {
        bool ascii = true;
        bool upper = false;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t c = p[i].unicode();
            ascii = c < 0x80;
            upper = upper || (c >= u'A' && c <= u'Z');
        }
        if (ascii) {
            if (!upper)
                return name;
            QString folded(name);
            for (QChar &c : folded)
                if (c >= u'A' && c <= u'Z')
                    c = QChar(c.unicode() + (u'a' - u'A'));
            return folded;
        }
    }
    return name.trimmed().toCaseFolded();
}

bool IsBlank(QByteArrayView raw)
{
    for (char c : raw)
        if (!IsBlankChar(c))
            return false;
    return true;
}

// The name inside a header line "[name]": up to "]", or to the end of a line
// without one.
QByteArrayView HeaderNameOf(QByteArrayView raw)
{
    qsizetype i = 0;
    while (i < raw.size() && IsBlankChar(raw[i]))
        ++i;
    const QByteArrayView rest = raw.sliced(std::min(i + 1, raw.size()));
    const qsizetype end = rest.indexOf(']');
    return end < 0 ? rest : rest.first(end);
}

bool IsAsciiSpace(uchar c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the name of a header line folds to `folded`. Plain ASCII names
// are compared in place, with an early end at the first difference.
bool HeaderMatches(QByteArrayView line, const QString &folded)
{
    const QByteArrayView name = HeaderNameOf(line);
    auto slow = [&] { return Fold(QString::fromUtf8(name)) == folded; };
    const QChar *f = folded.constData();
    const qsizetype fn = folded.size();
    qsizetype i = 0;
    while (i < name.size() && IsAsciiSpace(uchar(name[i])))
        ++i;
    qsizetype k = 0;
    for (; i < name.size(); ++i) {
        uchar c = uchar(name[i]);
        if (c >= 0x80)
            return slow(); // a character beyond ASCII folds or trims as Unicode says
        if (k < fn) {
            if (c >= 'A' && c <= 'Z')
                c = uchar(c + ('a' - 'A'));
            if (f[k].unicode() != char16_t(c))
                return false;
            ++k;
        } else if (!IsAsciiSpace(c)) {
            return false;
        }
    }
    return k == fn;
}

// One parsed settings file. The file's bytes are kept whole with the start of
// every line, and only the sections that are looked into get an index of
// their keys: a file of a million sections costs little more than its size.
class Document
{
public:
    Document() : starts_{0} {}

    // False when the file is too big to hold.
    bool Parse(QByteArray bytes)
    {
        *this = Document();
        if (bytes.size() > MaxFileSize)
            return false;
        data_ = std::move(bytes);
        const char *p = data_.constData();
        const qsizetype size = data_.size();
        qsizetype pos = 0;
        if (data_.startsWith(Bom)) {
            bom_ = true;
            pos = 3;
        }
        starts_.clear();
        starts_.reserve(size_t(std::count(p + pos, p + size, '\n')) + 2);
        while (pos < size) {
            // Lines are mostly short: one pass over each, without a call per line.
            qsizetype i = pos;
            while (i < size && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\f' || p[i] == '\v'))
                ++i;
            if (i < size && p[i] == '[')
                headers_.push_back(quint32(starts_.size()));
            while (i < size && p[i] != '\n')
                ++i;
            if (starts_.empty())
                crlf_ = i > pos && p[i - 1] == '\r';
            starts_.push_back(quint32(pos));
            pos = i + 1;
        }
        // One more start: the end of the last line's break, or one past the
        // end of a last line without a break.
        starts_.push_back(quint32(std::max(pos, bom_ ? qsizetype(3) : qsizetype(0))));
        return true;
    }

    QByteArray Serialize() const
    {
        qsizetype total = data_.size() + 1;
        for (const MadeLine &m : made_)
            total += m.raw.size() + 2;
        QByteArray out;
        out.reserve(total);
        if (bom_)
            out.append(Bom);
        // The sections looked into, in the order of the file.
        std::vector<const SectionState *> inFile;
        for (const auto &s : sections_)
            if (s->fileHeader != NoLine)
                inFile.push_back(s.get());
        std::sort(inFile.begin(), inFile.end(),
                  [](const SectionState *a, const SectionState *b) { return a->fileHeader < b->fileHeader; });
        quint32 next = 0;
        for (const SectionState *s : inFile) {
            AppendFileLines(out, next, s->fileHeader);
            for (LineId id : s->ids)
                AppendLine(out, id);
            next = s->fileEnd;
        }
        AppendFileLines(out, next, FileLines());
        for (int index : newSections_)
            for (LineId id : sections_[size_t(index)]->ids)
                AppendLine(out, id);
        return out;
    }

    // The section of that name that comes first, or null.
    SectionState *Find(const QString &section)
    {
        if (hasLast_ && section == lastName_)
            return lastSection_;
        const QString folded = Fold(section);
        SectionState *found = nullptr;
        auto it = byName_.constFind(folded);
        if (it != byName_.constEnd()) {
            found = it.value() < 0 ? nullptr : sections_[size_t(it.value())].get();
        } else {
            int index = -1;
            for (size_t h = 0; h < headers_.size(); ++h) {
                const quint32 line = headers_[h];
                if (HeaderMatches(FileLine(line), folded)) {
                    index = Open(line, h + 1 < headers_.size() ? headers_[h + 1] : FileLines());
                    break;
                }
            }
            byName_.insert(folded, index);
            found = index < 0 ? nullptr : sections_[size_t(index)].get();
        }
        hasLast_ = true;
        lastName_ = section;
        lastSection_ = found;
        return found;
    }

    // The value of key in the section, or false when it has none.
    bool Value(const SectionState &sec, const QString &key, QByteArrayView &value) const
    {
        auto it = sec.keys.constFind(Fold(key));
        if (it == sec.keys.constEnd())
            return false;
        const QByteArrayView raw = Line(sec.ids[it.value()]);
        value = raw.sliced(raw.indexOf('=') + 1);
        return true;
    }

    void SetValue(const QString &section, const QString &key, const QString &value)
    {
        SectionState *sec = Find(section);
        if (!sec) {
            auto made = std::make_unique<SectionState>();
            made->ids.push_back(Make('[' + section.toUtf8() + ']', crlf_));
            sections_.push_back(std::move(made));
            const int index = int(sections_.size() - 1);
            newSections_.push_back(index);
            byName_.insert(Fold(section), index);
            hasLast_ = false;
            sec = sections_.back().get();
        }
        const QString folded = Fold(key);
        auto it = sec->keys.constFind(folded);
        if (it != sec->keys.constEnd()) {
            // Keep the key as the file spells it; replace the value. A value
            // equal to what the line reads as keeps the line's own bytes,
            // also those that are not UTF-8.
            LineId &id = sec->ids[it.value()];
            const QByteArrayView raw = Line(id);
            const qsizetype eq = raw.indexOf('=');
            if (QString::fromUtf8(raw.sliced(eq + 1)) == value)
                return;
            QByteArray changed = raw.first(eq + 1).toByteArray() + value.toUtf8();
            if (id >= FileLines())
                made_[id - FileLines()].raw = std::move(changed);
            else
                id = Make(std::move(changed), LineCr(id));
            return;
        }
        // A new key goes after the section's last line that is not blank.
        size_t pos = sec->ids.size();
        while (pos > 1 && IsBlank(Line(sec->ids[pos - 1])))
            --pos;
        sec->ids.insert(sec->ids.begin() + qsizetype(pos), Make(QString(key % QLatin1Char('=') % value).toUtf8(), crlf_));
        sec->keys.insert(folded, quint32(pos)); // only blank lines follow, so no other position moves
    }

private:
    quint32 FileLines() const { return quint32(starts_.size() - 1); }

    // A line of the file without its line break (and without the "\r" before it).
    QByteArrayView FileLine(quint32 line) const
    {
        const qsizetype start = starts_[line];
        qsizetype end = qsizetype(starts_[line + 1]) - 1;
        if (end > data_.size())
            end = data_.size();
        if (end > start && data_[end - 1] == '\r')
            --end;
        return QByteArrayView(data_.constData() + start, end - start);
    }

    bool LineCr(quint32 line) const
    {
        qsizetype end = qsizetype(starts_[line + 1]) - 1;
        if (end > data_.size())
            end = data_.size();
        return end > qsizetype(starts_[line]) && data_[end - 1] == '\r';
    }

    QByteArrayView Line(LineId id) const
    {
        return id < FileLines() ? FileLine(id) : QByteArrayView(made_[id - FileLines()].raw);
    }

    LineId Make(QByteArray raw, bool cr)
    {
        made_.push_back({std::move(raw), cr});
        return FileLines() + LineId(made_.size() - 1);
    }

    // Makes the state of the file's section [header, end): its index in sections_.
    int Open(quint32 header, quint32 end)
    {
        auto sec = std::make_unique<SectionState>();
        sec->fileHeader = header;
        sec->fileEnd = end;
        sec->ids.reserve(end - header);
        for (quint32 line = header; line < end; ++line) {
            sec->ids.push_back(line);
            if (line == header)
                continue;
            const QByteArrayView raw = FileLine(line);
            const qsizetype eq = raw.indexOf('=');
            if (eq < 0)
                continue;
            const QString key = Fold(QString::fromUtf8(raw.first(eq)));
            if (!sec->keys.contains(key))
                sec->keys.insert(key, line - header);
        }
        sections_.push_back(std::move(sec));
        return int(sections_.size() - 1);
    }

    // Lines [from, to) of the file as they are, breaks included; a last line
    // without a break gets one.
    void AppendFileLines(QByteArray &out, quint32 from, quint32 to) const
    {
        if (from >= to)
            return;
        const qsizetype start = starts_[from];
        const qsizetype end = std::min<qsizetype>(starts_[to], data_.size());
        out.append(data_.constData() + start, end - start);
        if (qsizetype(starts_[to]) > data_.size())
            out.append('\n');
    }

    void AppendLine(QByteArray &out, LineId id) const
    {
        if (id < FileLines()) {
            AppendFileLines(out, id, id + 1);
            return;
        }
        const MadeLine &m = made_[id - FileLines()];
        out.append(m.raw);
        out.append(m.cr ? "\r\n" : "\n");
    }

    QByteArray data_;
    bool bom_ = false;
    bool crlf_ = false;             // new lines break as the first line does
    std::vector<quint32> starts_;   // line i is data_[starts_[i], starts_[i + 1] - 1)
    std::vector<quint32> headers_;  // the file's header lines, in order
    std::vector<MadeLine> made_;    // lines made by writes: id FileLines() + index
    std::vector<std::unique_ptr<SectionState>> sections_; // the sections looked into or made
    std::vector<int> newSections_;  // the sections made, in order (after the file's lines)
    QHash<QString, int> byName_;    // folded name -> index in sections_, -1: not in the file
    // The section found last, by the name as the caller spelled it: a batch
    // of calls names the same section again and again.
    bool hasLast_ = false;
    QString lastName_;
    SectionState *lastSection_ = nullptr;
};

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

// Holds the lock file ".<name>.lock" beside the target while it lives: the
// read, merge and replace of one file by different processes take turns. The
// lock file is there only while it is held. A lock that cannot be had in
// time (a file system without locks, a process that hangs holding it) is
// gone without: the replace is atomic all the same.
class FileLock
{
public:
    FileLock(const Target &t, bool wait) : path_(t.dir + "/." + t.name + ".lock")
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            int fd = ::open(path_.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
            if (fd < 0)
                return;
            struct stat st;
            if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Take(fd, wait)) {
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

    bool Held() const { return fd_ >= 0; }

private:
    static bool Take(int fd, bool wait)
    {
        // Another process holds it only for one replace of the file.
        constexpr int Tries = 1000; // 5 s in steps of 5 ms
        for (int i = 0; i < (wait ? Tries : 1); ++i) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                return true;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return false;
            if (wait) {
                const timespec step{0, 5'000'000};
                ::nanosleep(&step, nullptr);
            }
        }
        return false;
    }

    QByteArray path_;
    int fd_ = -1;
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
        lock = std::make_unique<FileLock>(t, false);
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

bool ReadAll(const QByteArray &path, QByteArray &bytes, FileStamp &stamp)
{
    // Never wait on a pipe, never take a terminal.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileSize) {
        ::close(fd);
        return false;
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
        if (n < 0 || (full && bytes.size() + n > MaxFileSize)) {
            ::close(fd);
            return false;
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
    stamp = StampOf(st);
    ::close(fd);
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

bool WriteFully(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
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
    if (!file.Create(replacing ? (st.st_mode & 07777) : (0666 & ~CurrentUmask())))
        return false;
    // The new content must be on disk before it takes the place of the old,
    // or a crash could leave neither. A new file has nothing to lose.
    if (!WriteFully(file.Fd(), e.doc.Serialize()) || !file.Commit(replacing))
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
    // Made and removed again by the writer, as a write would make it.
    TReplacingFile probe(t.path, '.' + t.name + '-', TempSuffix);
    return probe.Create(0600);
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
        FileLock lock(t, true);
        // Someone else may have changed the file since it was read.
        if (!(StampOfPath(EncodeFileName(path)) == e.stamp))
            e.loaded = false;
        Refresh(e, path, lock.Held());
        ok = WriteOut(e, path, t);
    }
    e.pending.clear();
    if (!ok)
        e.loaded = false; // the file kept its old content; read it again
    return ok;
}

} // namespace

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
    FileLock lock(t, true);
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
