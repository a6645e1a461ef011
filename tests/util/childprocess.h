#pragma once

#include <QString>
#include <cstdint>
#include <functional>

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
