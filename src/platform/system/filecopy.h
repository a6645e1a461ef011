#pragma once

// The copy of a file in blocks, with progress, into the target's place only
// when complete; and the leftovers of copies that a killed run left behind.

#include "platform/system/fileidentity.h"
#include <QString>
#include <cstdint>
#include <functional>

class TProgressDisplay;

// How the last step of CopyFileProgress treats an existing target.
enum class TCopyMode { cmReplace, cmNoReplace };

// Which file a path names, and in which state: a file replaced, rewritten,
// cut or grown since no longer has the same identity.
// What a checked copy demands besides the plain copy: the source must be the
// file of the identity Source when it is opened and still be at the end, the
// copy must hold all of its bytes, and Accept (when given) must accept the
// finished copy, under its temporary name, before it takes the target's name.
struct TCopyChecks
{
    TFileIdentity Source;
    std::function<bool(const QString &copy)> Accept;
};

// Copies Source to Target in blocks of 32768 bytes, keeping the source's
// last-write time, and shows the progress on Progress (a gauge or a
// progress bar of a window) when there is one; Progress->GoOn() false after
// a block stops the copy, which then fails. Holes of a sparse source are
// passed over and stay holes in the copy, so that it takes no more disk
// than the source. The data go to a temporary file beside Target (named by
// the pattern of IsPartialCopyName, whatever Target's name) that takes its
// place only when the copy is complete (and on disk, when it replaces an
// existing Target); after any failure Target is as it was and no temporary
// file is left. Source and Target naming the same file (letter case aside,
// or the same device and inode) give false at once, and so does an existing
// Target that this process may not write. An existing Target keeps its
// access mode and owner, and a symbolic link stays a link (the file it names
// is replaced); a Target with more than one name (hard links), or one whose
// owner the process cannot keep, is not replaced: false. With cmNoReplace
// an existing Target gives false, and the last step fails, instead of
// replacing, when Target appeared meanwhile. With checks, the copy also fails
// when they do not hold. False on every failure.
bool CopyFileProgress(const QString &Source, const QString &Target, TProgressDisplay *Progress = nullptr,
                      TCopyMode mode = TCopyMode::cmReplace, const TCopyChecks *checks = nullptr);

// True for the names CopyFileProgress gives its temporary files.
bool IsPartialCopyName(const QString &fileName);

// Removes from dir the temporary files of copies that ended without
// finishing (their process was killed): only files of the pattern of
// IsPartialCopyName that no running copy holds. Returns how many it removed.
int RemoveStalePartialCopies(const QString &dir);
