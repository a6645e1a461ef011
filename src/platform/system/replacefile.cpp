// A file written under a temporary name and renamed onto its target once complete.
#include "platform/system/replacefile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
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
}

bool TReplacingFile::Create(mode_t mode)
{
    fd_ = ::mkostemps(temp_.data(), int(suffix_.size()), O_CLOEXEC);
    if (fd_ < 0)
        return false;
    created_ = true;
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

mode_t TReplacingFile::NewFileMode()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}
