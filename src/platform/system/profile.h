#pragma once

// Settings files of sections and keys, read and written with the private-
// profile rules.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Settings files of the private-profile kind: "[section]" lines followed by
// "key=value" lines. Section and key names match without regard to letter
// case; values are stored and read back exactly as given (no trimming, no
// quote stripping). Lines the calls do not touch are kept byte for byte, a
// mark of UTF-8 at the start of the file too (it is read past); a value
// written that equals what its line reads as keeps the line's bytes.
//
// Parsed files are cached per path and re-read only when the file on disk
// changes (device, inode, size, modification time), so a batch of calls costs
// one parse. Inside a TProfileBatch the disk is looked at once, at the first
// call, and again when the file is written (changes made elsewhere meanwhile
// are kept then). Every write replaces the file atomically (temporary file in the
// same directory, renamed over the file; flushed to disk first when it
// replaces an existing file), so a failed write or a crash leaves the previous
// file as it was. Processes take turns at reading, merging and replacing one
// file (a lock file beside it while they do), so that each keeps the keys the
// others wrote and the one that writes last wins. A write never goes ahead
// without the lock: it waits for it (see SetProfileWaitHook), and a wait
// given up fails the write, the file left as the other writer left it. Only
// where the file system has no locks at all is the file written without.
// Temporary files that a killed write left behind are removed when the next
// process first looks at the file.
//
// A file that is a link is written through to the regular file it points to,
// the link kept. A device node, FIFO or socket in the file's place (or at the
// end of its links) is never replaced: writes to it are taken and dropped.
// A file that is there but cannot be read, or may not be written, is never
// replaced either: writes to it fail.

// The value of key in section, cut to bufferSize - 1 characters, or def
// (cut the same way) when the file, the section or the key is missing, or the
// file cannot be read. Never creates the file.
QString GetPrivateProfileString(const QString &section, const QString &key, const QString &def,
                                const QString &fileName, int bufferSize = 1024);

// Whether the texts can be stored in a line: no line break in any of them,
// no "=" in the key, no "]" in the section name, a key that does not start
// with "[".
bool ProfileCanHold(const QString &section, const QString &key, const QString &value);

// Stores value under key in section, creating the file, the section and the
// key as needed. False when the file cannot be written (its previous content
// then stays), or when the texts cannot be stored in a line (ProfileCanHold).
// Inside a TProfileBatch on the same file the file is replaced once, when the
// batch is flushed or ends; the write still fails at once when the file could
// not be replaced (cannot be read, may not be written, or its directory does
// not take a new file).
bool WritePrivateProfileString(const QString &section, const QString &key, const QString &value,
                               const QString &fileName);

// Writes what a batch holds back for the file. False when that fails; the
// pending changes are then dropped and the file keeps its previous content.
bool FlushPrivateProfile(const QString &fileName);

// Holds back the writes to one file while it lives, so that a sequence of
// writes replaces the file once instead of once per key. Batches on the same
// file nest; the file is written when the last one ends (a failure at that
// point can only be seen through Flush() before).
class TProfileBatch final
{
public:
    explicit TProfileBatch(const QString &fileName);
    ~TProfileBatch();
    TProfileBatch(const TProfileBatch &) = delete;
    TProfileBatch &operator=(const TProfileBatch &) = delete;

    bool Flush();

private:
    QString key_;
};

// What a write waiting for another process to let go of a file's lock tells
// the program: that it is still waiting, or that the wait is over.
enum class TProfileWait { Waiting, Over };

// Asked, about every 20 ms, by a write that has waited for the lock for half
// a second (Waiting): whether to go on waiting. False gives up: the write
// fails and the file stays as the other process left it. Asked once more
// with Over when a wait it was asked about ends (its answer then counts for
// nothing). Not asked again while it runs: a write made meanwhile waits
// without asking.
using TProfileWaitHook = std::function<bool(const QString &fileName, TProfileWait state)>;

// Installs the hook (an empty one removes it) and returns the one before.
// Without a hook a write waits up to 5 s for the lock, then fails.
TProfileWaitHook SetProfileWaitHook(TProfileWaitHook hook);

// ---- other files shared by processes ------------------------------------------

// How a read of a shared file came out.
enum class TSharedRead {
    Read,       // bytes hold the whole file
    Missing,    // there is no file of that name
    NotRegular, // a FIFO, device, socket or directory in its place (after links)
    TooLarge,   // larger than the cap
    Failed,     // it cannot be opened or read
};

// Reads a file the way the settings file is read: opened without blocking
// (a FIFO never stops the program), taken only when it is a regular file
// after its links, and never more than maxSize bytes (a file that grows
// while it is read is cut off there and reads as TooLarge).
TSharedRead ReadSharedFile(const QString &path, qint64 maxSize, QByteArray &bytes);

// The turn at changing a file that other processes change too, taken as the
// settings file's writers take theirs (the same lock file ".<name>.lock"
// beside the file the links lead to), so that a read, merge and replace by
// one is never lost to another's. A lock another process holds is waited for
// as a settings write waits: hook (when given) is asked as a TProfileWaitHook
// is; without one the wait ends after 5 s.
class TSharedFileTurn final
{
public:
    explicit TSharedFileTurn(const QString &path, const TProfileWaitHook &hook = {});
    ~TSharedFileTurn();
    TSharedFileTurn(const TSharedFileTurn &) = delete;
    TSharedFileTurn &operator=(const TSharedFileTurn &) = delete;

    // Whether the change may go ahead: the turn is held, or the file system
    // knows no locks. False when the wait was given up, and when the file
    // is no regular file (nor missing) after its links.
    bool MayWrite() const;
    // The file a replacement goes to: the path, its links followed.
    const QByteArray &Target() const { return target_; }

private:
    struct Held;
    std::unique_ptr<Held> held_;
    QByteArray target_;
    bool mayWrite_ = false;
};
