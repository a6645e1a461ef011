#pragma once

// What tells one version of a file from another without reading it.

#include <cstdint>

class QString;
struct stat;

// A regular file's device and inode, size and modification time.
struct TFileIdentity
{
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = -1;  // bytes; -1: no regular file
    std::int64_t LastWrite = 0; // nanoseconds since the epoch
    bool Valid() const { return Size >= 0; }
    bool operator==(const TFileIdentity &) const = default;
};

// The identity of the regular file at path (after symbolic links); not
// Valid() when there is none.
TFileIdentity FileIdentityOf(const QString &path);

// The identity a stat() gave; not Valid() for anything but a regular file.
TFileIdentity IdentityOfStat(const struct stat &st);
