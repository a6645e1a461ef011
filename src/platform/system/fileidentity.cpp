// File identities from stat().
#include "platform/system/fileidentity.h"

#include "platform/system/filenames.h"

#include <QString>

#include <sys/stat.h>

// Turns stat() results into comparable identities; an empty path, a failed stat() or anything but
// a regular file leaves Size at -1, so that Valid() is false.
TFileIdentity IdentityOfStat(const struct stat &st)
{
    TFileIdentity id;
    if (!S_ISREG(st.st_mode))
        return id;
    id.Device = std::uint64_t(st.st_dev);
    id.Inode = std::uint64_t(st.st_ino);
    id.Size = std::int64_t(st.st_size);
    // Nanoseconds are kept, so that two writes within one second can still differ.
    id.LastWrite = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

TFileIdentity FileIdentityOf(const QString &path)
{
    struct stat st;
    if (path.isEmpty() || ::stat(EncodeFileName(path).constData(), &st) != 0)
        return {};
    return IdentityOfStat(st);
}
