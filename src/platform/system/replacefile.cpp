// A file written under a temporary name and renamed onto its target once complete.
#include "platform/system/replacefile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int RandomCharacters = 6;

QByteArray directoryOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Moves the finished file onto the target, never over an existing file for NoReplace.
bool moveOnto(const QByteArray &temp, const QByteArray &target, TReplacingFile::Place place)
{
    if (place == TReplacingFile::Place::Replace)
        return ::rename(temp.constData(), target.constData()) == 0;
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return false;
    // A file system without that rename: a new link fails when the name exists.
    if (::link(temp.constData(), target.constData()) != 0)
        return false;
    ::unlink(temp.constData());
    return true;
}

void syncDirectory(const QByteArray &dir)
{
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace

TReplacingFile::TReplacingFile(const QByteArray &target, const QByteArray &tempPrefix, const QByteArray &tempSuffix)
    : target_(target), suffix_(tempSuffix)
{
    temp_ = directoryOf(target) + '/' + tempPrefix + QByteArray(RandomCharacters, 'X') + tempSuffix;
}

TReplacingFile::~TReplacingFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (created_ && !committed_)
        ::unlink(temp_.constData());
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

bool TReplacingFile::Create(mode_t mode)
{
    fd_ = ::mkostemps(temp_.data(), int(suffix_.size()), O_CLOEXEC);
    if (fd_ < 0)
        return false;
    created_ = true;
    // The lock marks the file as being written (see RemoveStale); a second
    // descriptor of the same open file keeps it past an early close until
    // the file has its final name or is gone.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
        lockFd_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    return ::fchmod(fd_, mode) == 0;
}

bool TReplacingFile::CloseFd()
{
    if (fd_ < 0)
        return !closeFailed_;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    closeFailed_ = closeFailed_ || !ok;
    return ok;
}

bool TReplacingFile::Commit(bool flush, Place place)
{
    bool ok = created_;
    if (ok && flush) {
        // A file closed early is opened again for its flush.
        const int fd = fd_ >= 0 ? fd_ : ::open(temp_.constData(), O_RDONLY | O_CLOEXEC);
        ok = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0 && fd != fd_)
            ::close(fd);
    }
    ok = CloseFd() && ok;
    struct stat st;
    const bool replacing = ::stat(target_.constData(), &st) == 0;
    ok = ok && moveOnto(temp_, target_, place);
    if (!ok)
        return false; // the destructor removes the temporary file
    committed_ = true;
    if (replacing)
        syncDirectory(directoryOf(target_));
    return true;
}

bool TReplacingFile::IsTempName(const QByteArray &name, const QByteArray &tempPrefix, const QByteArray &tempSuffix)
{
    if (name.size() != tempPrefix.size() + RandomCharacters + tempSuffix.size() || !name.startsWith(tempPrefix)
        || !name.endsWith(tempSuffix))
        return false;
    for (qsizetype i = tempPrefix.size(); i < tempPrefix.size() + RandomCharacters; ++i) {
        const char c = name.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

int TReplacingFile::RemoveStale(const QByteArray &dir, const QByteArray &tempPrefix, const QByteArray &tempSuffix)
{
    const int dfd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return 0;
    DIR *d = ::fdopendir(dfd);
    if (!d) {
        ::close(dfd);
        return 0;
    }
    int removed = 0;
    while (const dirent *e = ::readdir(d)) {
        if (!IsTempName(QByteArray(e->d_name), tempPrefix, tempSuffix))
            continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat byFd, byName;
        // A file nobody holds locked belongs to no running writer; it must
        // still be the file that was locked under that name.
        if (::fstat(fd, &byFd) == 0 && S_ISREG(byFd.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && ::fstatat(dfd, e->d_name, &byName, AT_SYMLINK_NOFOLLOW) == 0 && byName.st_dev == byFd.st_dev
            && byName.st_ino == byFd.st_ino && ::unlinkat(dfd, e->d_name, 0) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(d);
    return removed;
}

mode_t TReplacingFile::NewFileMode()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAllTo(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
