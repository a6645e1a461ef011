// The copy of a file in blocks (in the kernel where it can), holes kept, with progress,
// through a temporary file that takes the target's place only when complete.
#include "platform/system/filecopy.h"

#include "platform/system/filenames.h"
#include "platform/system/progress.h"
#include "platform/system/replacefile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <algorithm>
#include <limits>
#include <memory>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t BlockSize = 32768;

// Closes a descriptor once; reports whether the close succeeded.
struct Fd
{
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool Close()
    {
        const int f = fd;
        fd = -1;
        return f < 0 || ::close(f) == 0;
    }
};

void ShowProgress(TProgressDisplay *progress, std::int64_t copied, std::int32_t total)
{
    if (progress && total != 0)
        progress->ShowFraction(double(copied) / double(total));
}

// Copies one block at a time from one file to another: inside the kernel
// where the file systems allow it, else through a buffer of ours. Holes of
// the source (parts of a sparse file never written) are passed over and
// stay holes: the target is written at the same offsets, and the caller
// gives it the source's length at the end.
class BlockCopier
{
public:
    BlockCopier(int in, int out) : in_(in), out_(out) {}

    // The bytes of the source passed, a hole counted whole; 0 at the end of
    // the source, -1 on failure.
    ssize_t Next()
    {
        if (pos_ >= dataEnd_) {
            const ssize_t skipped = FindData();
            if (skipped != 0)
                return skipped;
        }
        const std::size_t want = std::size_t(std::min<off_t>(off_t(BlockSize), dataEnd_ - pos_));
        for (;;) {
            if (inKernel_) {
                off_t from = pos_, to = pos_;
                const ssize_t n = ::copy_file_range(in_, &from, out_, &to, want, 0);
                if (n >= 0) {
                    started_ = true;
                    pos_ += n;
                    return n;
                }
                if (errno == EINTR)
                    continue;
                if (started_ || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP))
                    return -1;
                inKernel_ = false; // not between these two files
            }
            if (!buffer_)
                buffer_ = std::make_unique<char[]>(BlockSize);
            const ssize_t n = ::pread(in_, buffer_.get(), want, pos_);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || !WriteAllAt(out_, buffer_.get(), std::size_t(n), pos_))
                return -1;
            pos_ += n;
            return n;
        }
    }

    // Where the copy stands in the source: the length the target must have.
    off_t Position() const { return pos_; }

private:
    // Moves to the next part of the source that holds data. Returns the
    // length of the hole passed over (0 when there was none), -1 on failure.
    // Where the file system cannot tell holes, all of the file is data.
    ssize_t FindData()
    {
        const off_t data = ::lseek(in_, pos_, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) {
                // No data from here on: a hole up to the end, or the end.
                const off_t end = ::lseek(in_, 0, SEEK_END);
                if (end < 0)
                    return -1;
                const off_t from = pos_;
                pos_ = dataEnd_ = std::max(end, pos_);
                return ssize_t(pos_ - from);
            }
            if (errno != EINVAL && errno != EOPNOTSUPP)
                return -1;
            dataEnd_ = std::numeric_limits<off_t>::max();
            return 0;
        }
        const off_t hole = ::lseek(in_, data, SEEK_HOLE);
        dataEnd_ = hole > data ? hole : std::numeric_limits<off_t>::max();
        const off_t from = pos_;
        pos_ = data;
        return ssize_t(data - from);
    }

    static bool WriteAllAt(int fd, const char *data, std::size_t n, off_t at)
    {
        std::size_t written = 0;
        while (written < n) {
            const ssize_t w = ::pwrite(fd, data + written, n - written, at + off_t(written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += std::size_t(w);
        }
        return true;
    }

    int in_;
    int out_;
    off_t pos_ = 0;
    off_t dataEnd_ = 0; // where the part of data being copied ends
    bool inKernel_ = true;
    bool started_ = false;
    std::unique_ptr<char[]> buffer_;
};

// Temporary files of copies: a fixed prefix and six characters of mkostemp,
// so that the name's length never depends on the target's.
constexpr char PartialPrefix[] = ".zelvar-copy-";

bool SameFile(const QByteArray &a, const QByteArray &b)
{
    struct stat sa, sb;
    if (::stat(a.constData(), &sa) != 0 || ::stat(b.constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

bool IsPartialCopyName(const QString &fileName)
{
    return TReplacingFile::IsTempName(EncodeFileName(fileName), PartialPrefix);
}

int RemoveStalePartialCopies(const QString &dir)
{
    return TReplacingFile::RemoveStale(EncodeFileName(dir), PartialPrefix);
}

bool CopyFileProgress(const QString &Source, const QString &Target, TProgressDisplay *Progress, TCopyMode mode,
                      const TCopyChecks *checks)
{
    if (Source.toUpper() == Target.toUpper())
        return false;
    const QByteArray source = EncodeFileName(Source);
    const QByteArray target = EncodeFileName(Target);
    if (source.isEmpty() || target.isEmpty() || SameFile(source, target))
        return false;

    Fd in;
    in.fd = ::open(source.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // never wait on a pipe
    if (in.fd < 0)
        return false;
    struct stat st;
    if (::fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const timespec lastWrite = st.st_mtim;
    const TFileIdentity opened = IdentityOfStat(st);
    // The size as the file utilities report it: its low 32 bits.
    const std::int32_t total = std::int32_t(std::uint32_t(std::uint64_t(st.st_size) & 0xFFFFFFFFu));
    if (checks && !(opened == checks->Source))
        return false; // not the file the caller knows (replaced, changed or gone)

    // An existing target must be one this process may write, as rewriting it
    // in place would need. A symbolic link stays: the file it names is the
    // one replaced. That file keeps its mode and owner, and a file of several
    // names is refused, since a new file would part it from its other names.
    QByteArray finalTarget = target;
    struct stat tst;
    const bool replacing = ::lstat(target.constData(), &tst) == 0;
    if (replacing) {
        if (mode == TCopyMode::cmNoReplace)
            return false;
        const int probe = ::open(target.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0)
            return false;
        ::close(probe);
        if (S_ISLNK(tst.st_mode)) {
            char *resolved = ::realpath(target.constData(), nullptr);
            if (!resolved)
                return false;
            finalTarget = QByteArray(resolved);
            ::free(resolved);
            if (::lstat(finalTarget.constData(), &tst) != 0)
                return false;
        }
        if (!S_ISREG(tst.st_mode) || tst.st_nlink > 1)
            return false;
    }

    TReplacingFile out(finalTarget, PartialPrefix);
    if (!out.Create(0600))
        return false;

    bool result = true;
    std::int64_t copied = 0;
    {
        BlockCopier copier(in.fd, out.Fd());
        for (;;) {
            const ssize_t n = copier.Next();
            if (n < 0) {
                result = false;
                break;
            }
            copied += n;
            ShowProgress(Progress, copied, total);
            if (Progress && !Progress->GoOn()) {
                result = false; // stopped: the temporary file goes
                break;
            }
            if (n == 0)
                break;
        }
        // A hole at the source's end is the target's too.
        if (result && ::ftruncate(out.Fd(), copier.Position()) != 0)
            result = false;
    }
    if (result && checks) {
        // The source as it is now must still be the file that was opened, whole.
        struct stat now;
        if (copied != opened.Size || ::fstat(in.fd, &now) != 0 || !(IdentityOfStat(now) == opened)
            || !(FileIdentityOf(Source) == opened))
            result = false;
    }

    if (!in.Close())
        result = false;
    if (result) {
        const timespec times[2] = {{0, UTIME_NOW}, lastWrite};
        ::futimens(out.Fd(), times); // a date that cannot be set is no failure
        // A replaced file keeps its owner (or is not replaced) and its
        // access, without the set-id bits; a new file gets the usual mode.
        if (replacing) {
            if ((tst.st_uid != ::geteuid() || tst.st_gid != ::getegid())
                && ::fchown(out.Fd(), tst.st_uid, tst.st_gid) != 0)
                result = false;
            else if (::fchmod(out.Fd(), tst.st_mode & 0777) != 0)
                result = false;
        } else if (::fchmod(out.Fd(), TReplacingFile::NewFileMode()) != 0) {
            result = false;
        }
        // Data that replace an existing file go to disk before the rename, or
        // a crash could leave neither; a new file has nothing to lose.
        if (result && replacing && ::fsync(out.Fd()) != 0)
            result = false;
    }
    if (result && checks) {
        struct stat written;
        if (::fstat(out.Fd(), &written) != 0 || std::int64_t(written.st_size) != opened.Size)
            result = false;
    }
    if (!out.CloseFd())
        result = false;
    if (result && checks && checks->Accept && !checks->Accept(DecodeFileName(out.TempPath())))
        result = false;
    // Flushed above where a file is replaced; the rename is made durable then.
    if (!result || !out.Commit(false, mode == TCopyMode::cmReplace ? TReplacingFile::Place::Replace
                                                                   : TReplacingFile::Place::NoReplace))
        return false;
    return true;
}
