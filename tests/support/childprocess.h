#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include <sys/types.h>

// Runs fn in a forked child and returns its result (0..255), or -1 when the
// child died of a signal. For limits that must not touch the test process.
int RunInChild(const std::function<int()> &fn);

// Inside a child: the limits the tests need.
// Files may grow to at most `bytes`; a write beyond fails (SIGXFSZ ignored).
void LimitFileSize(std::uint64_t bytes);
// Makes file permissions bind a root process too (drops the capabilities
// that override them). False when that cannot be done.
bool ObeyFilePermissions();

// The result a child returns when the machine cannot set up its case.
constexpr int ChildCannotSetUp = 77;

// Makes dir read-only, then checks inside a child (with ObeyFilePermissions)
// that no file can be created there. True when the directory is write-protected
// for the code that runs after ObeyFilePermissions().
bool ReadOnlyDirWorks(const QString &dir);

// Names in dir (dot files included, "." and ".." not).
QStringList EntriesOf(const QString &dir);

// Starts fn in a forked child without waiting; the child exits with fn's
// result (255 when it throws).
pid_t Spawn(const std::function<int()> &fn);
// Waits for a child started by Spawn: its exit status, -1 when it did not exit.
int WaitFor(pid_t pid);

// A settings file of some size ([options], [text] and `lines` keys), so that
// reading and writing it take a while.
QByteArray BigSettingsFile(int lines);

// Another process in the middle of writing a settings file, as another
// Zelvar is: it holds the file's lock (".<name>.lock" beside it) from
// Take() until Release(), and then, when asked, replaces the file with
// `bytes` (made from what it read before) before it lets go.
class TLockHolder
{
public:
    explicit TLockHolder(const QString &file);
    // Lets go if still held, without writing.
    ~TLockHolder();
    TLockHolder(const TLockHolder &) = delete;
    TLockHolder &operator=(const TLockHolder &) = delete;

    // Starts the process; returns once it holds the lock (false: it could not).
    bool Take();
    // Writes bytes over the file (when not null) and lets go; returns once
    // the process ended. True when it did all that.
    bool Release(const QByteArray &bytes = QByteArray());

private:
    QByteArray file_;
    pid_t pid_ = -1;
    int go_ = -1; // the pipe to the process
};
