#include "platform/system/profile.h"

#include "platform/system/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringBuilder>

#include <cerrno>
#include <fcntl.h>
#include <memory>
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

struct Line
{
    QByteArray raw;   // the line as in the file, without its line break
    bool isKey = false;
    bool cr = false;  // its break is "\r\n": each line keeps the break it had
};

struct Section
{
    std::vector<Line> lines;      // the header line first (none for the lines before any section)
    QHash<QString, size_t> keys;  // folded key name -> 1 + index in lines (first occurrence)
};

// One parsed settings file.
struct Document
{
    std::vector<Section> sections;       // sections[0]: the lines before the first header
    QHash<QString, size_t> sectionIndex; // folded name -> first section of that name
    bool crlf = false; // new lines break as the first line does
    // The section found last, by the name as the caller spelled it: a batch
    // of calls names the same section again and again.
    bool hasLast = false;
    QString lastName;
    size_t lastIndex = 0;

    Document() { sections.emplace_back(); }
};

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

// A header line "[name]" (blanks around allowed): its folded name.
bool HeaderName(const QByteArray &raw, QString &name)
{
    const QByteArray t = raw.trimmed();
    if (!t.startsWith('['))
        return false;
    qsizetype end = t.indexOf(']');
    if (end < 0)
        end = t.size();
    name = Fold(QString::fromUtf8(t.mid(1, end - 1)));
    return true;
}

QString KeyOf(const QByteArray &raw)
{
    return Fold(QString::fromUtf8(raw.left(raw.indexOf('='))));
}

void AddLine(Document &doc, QByteArray raw, bool cr)
{
    QString name;
    if (HeaderName(raw, name)) {
        doc.sections.emplace_back();
        doc.sections.back().lines.push_back({std::move(raw), false, cr});
        if (!doc.sectionIndex.contains(name))
            doc.sectionIndex.insert(name, doc.sections.size() - 1);
        return;
    }
    Section &sec = doc.sections.back();
    const bool isKey = raw.contains('=');
    if (isKey) {
        size_t &slot = sec.keys[KeyOf(raw)];
        if (slot == 0)
            slot = sec.lines.size() + 1;
    }
    sec.lines.push_back({std::move(raw), isKey, cr});
}

Document Parse(const QByteArray &bytes)
{
    Document doc;
    qsizetype start = 0;
    bool first = true;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool hasBreak = end >= 0;
        if (!hasBreak)
            end = bytes.size();
        QByteArray raw = bytes.mid(start, end - start);
        const bool cr = raw.endsWith('\r');
        if (cr)
            raw.chop(1);
        if (first)
            doc.crlf = cr;
        first = false;
        AddLine(doc, std::move(raw), cr);
        start = end + 1;
    }
    return doc;
}

QByteArray Serialize(const Document &doc)
{
    qsizetype total = 0;
    for (const Section &s : doc.sections)
        for (const Line &l : s.lines)
            total += l.raw.size() + 2;
    QByteArray out;
    out.reserve(total);
    for (const Section &s : doc.sections)
        for (const Line &l : s.lines) {
            out += l.raw;
            if (l.cr)
                out += '\r';
            out += '\n';
        }
    return out;
}

bool IsBlank(const QByteArray &raw)
{
    for (char c : raw)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v')
            return false;
    return true;
}

constexpr size_t NoSection = size_t(-1);

// The first section of that name, or NoSection.
size_t FindSection(Document &doc, const QString &section)
{
    if (doc.hasLast && section == doc.lastName)
        return doc.lastIndex;
    auto it = doc.sectionIndex.constFind(Fold(section));
    if (it == doc.sectionIndex.constEnd())
        return NoSection;
    doc.hasLast = true;
    doc.lastName = section;
    doc.lastIndex = it.value();
    return doc.lastIndex;
}

void SetValue(Document &doc, const QString &section, const QString &key, const QString &value)
{
    size_t si = FindSection(doc, section);
    if (si == NoSection) {
        doc.sections.emplace_back();
        doc.sections.back().lines.push_back({'[' + section.toUtf8() + ']', false, doc.crlf});
        si = doc.sections.size() - 1;
        doc.sectionIndex.insert(Fold(section), si);
    }
    Section &sec = doc.sections[si];
    size_t &slot = sec.keys[Fold(key)];
    if (slot != 0) {
        // Keep the key as the file spells it; replace the value.
        Line &line = sec.lines[slot - 1];
        line.raw.truncate(line.raw.indexOf('=') + 1);
        line.raw.append(value.toUtf8());
        return;
    }
    // A new key goes after the section's last line that is not blank.
    size_t pos = sec.lines.size();
    while (pos > 1 && IsBlank(sec.lines[pos - 1].raw))
        --pos;
    QByteArray raw = QString(key % QLatin1Char('=') % value).toUtf8();
    sec.lines.insert(sec.lines.begin() + qsizetype(pos), Line{std::move(raw), true, doc.crlf});
    slot = pos + 1; // only blank lines follow, so no other index moves
}

struct PendingWrite
{
    QString section, key, value;
};

// The cache entry of one file.
struct Entry
{
    bool loaded = false;
    FileStamp stamp;                    // the file as it was when doc was made from it
    Document doc;                       // the file's content with the pending writes applied
    int holds = 0;                      // live batches
    bool checkedInBatch = false;        // the file was compared with the disk since the batch began
    std::vector<PendingWrite> pending;  // writes not yet in the file
    int tempFd = -1;                    // the batch's temporary file, made at its first write
    QByteArray tempPath;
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

bool ReadAll(const QByteArray &path, QByteArray &bytes, FileStamp &stamp)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // never wait on a pipe
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bytes.clear();
    bytes.reserve(qsizetype(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        bytes.append(buf, n);
    }
    stamp = StampOf(st);
    ::close(fd);
    return true;
}

// Brings the entry up to date with the file on disk; pending writes of a
// batch are applied again on top of a file that changed meanwhile.
void Refresh(Entry &e, const QString &path)
{
    // A batch looks at the disk once; its own writes keep the document current.
    if (e.holds > 0 && e.loaded && e.checkedInBatch)
        return;
    e.checkedInBatch = e.holds > 0;
    const QByteArray native = QFile::encodeName(path);
    const FileStamp now = StampOfPath(native);
    if (e.loaded && now == e.stamp)
        return;
    QByteArray bytes;
    FileStamp stamp;
    if (now.exists && ReadAll(native, bytes, stamp)) {
        e.doc = Parse(bytes);
        e.stamp = stamp;
    } else {
        e.doc = Document();
        e.stamp = FileStamp();
    }
    for (const PendingWrite &w : e.pending)
        SetValue(e.doc, w.section, w.key, w.value);
    e.loaded = true;
}

void CloseTemp(Entry &e, bool remove)
{
    if (e.tempFd >= 0) {
        ::close(e.tempFd);
        e.tempFd = -1;
    }
    if (remove && !e.tempPath.isEmpty())
        ::unlink(e.tempPath.constData());
    e.tempPath.clear();
}

// The file a write replaces: a settings file that is a link is written
// through to the file it points to.
QString WriteTarget(const QString &path)
{
    const QFileInfo fi(path);
    if (fi.isSymLink()) {
        const QString resolved = fi.canonicalFilePath();
        if (!resolved.isEmpty())
            return resolved;
    }
    return path;
}

// A new temporary file in the target's directory, so that the rename stays
// on one file system.
bool OpenTemp(Entry &e, const QString &target)
{
    const QFileInfo fi(target);
    const QByteArray prefix = QFile::encodeName(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral("."));
    if (e.tempFd >= 0) {
        if (e.tempPath.startsWith(prefix) && e.tempPath.size() == prefix.size() + 6)
            return true;
        CloseTemp(e, true);
    }
    QByteArray templ = prefix + "XXXXXX";
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    e.tempFd = fd;
    e.tempPath = templ;
    return true;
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

// Replaces the file with the entry's document: temporary file (flushed to
// disk when an existing file is replaced), renamed over the file. On failure
// the file stays as it was.
bool WriteOut(Entry &e, const QString &path)
{
    const QByteArray target = QFile::encodeName(WriteTarget(path));
    if (!OpenTemp(e, WriteTarget(path)))
        return false;
    struct stat st;
    const bool replacing = ::stat(target.constData(), &st) == 0;
    const mode_t mode = replacing ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
    bool ok = WriteFully(e.tempFd, Serialize(e.doc));
    ok = ok && ::fchmod(e.tempFd, mode) == 0;
    // The new content must be on disk before it takes the place of the old,
    // or a crash could leave neither. A new file has nothing to lose.
    ok = ok && (!replacing || ::fsync(e.tempFd) == 0);
    ok = ::close(e.tempFd) == 0 && ok;
    e.tempFd = -1;
    ok = ok && ::rename(e.tempPath.constData(), target.constData()) == 0;
    if (!ok) {
        CloseTemp(e, true);
        return false;
    }
    e.tempPath.clear();
    if (replacing) {
        // Make the rename itself durable.
        const QByteArray dir = QFile::encodeName(QFileInfo(QFile::decodeName(target)).absolutePath());
        const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
    }
    e.stamp = StampOfPath(QFile::encodeName(path));
    return true;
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
    if (e.pending.empty()) {
        CloseTemp(e, true);
        return true;
    }
    // Someone else may have changed the file since it was read.
    if (!(StampOfPath(QFile::encodeName(path)) == e.stamp))
        e.loaded = false;
    Refresh(e, path);
    const bool ok = WriteOut(e, path);
    e.pending.clear();
    if (!ok)
        e.loaded = false; // the file kept its old content; read it again
    return ok;
}

} // namespace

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
    const size_t si = FindSection(e.doc, section);
    if (si == NoSection)
        return cut(def);
    const Section &sec = e.doc.sections[si];
    auto kit = sec.keys.constFind(Fold(key));
    if (kit == sec.keys.constEnd())
        return cut(def);
    const QByteArray &raw = sec.lines[kit.value() - 1].raw;
    const qsizetype start = raw.indexOf('=') + 1;
    return cut(QString::fromUtf8(raw.constData() + start, raw.size() - start));
}

bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &fileName)
{
    if (!Storable(section, key, value))
        return false;
    const QString path = NormalPath(fileName);
    Entry &e = EntryFor(path);
    if (e.holds > 0) {
        // Prove now that the directory takes the file; write it at the end.
        if (e.tempFd < 0 && !OpenTemp(e, WriteTarget(path)))
            return false;
        Refresh(e, path);
        SetValue(e.doc, section, key, value);
        e.pending.push_back({section, key, value});
        return true;
    }
    Refresh(e, path);
    SetValue(e.doc, section, key, value);
    if (!WriteOut(e, path)) {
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
