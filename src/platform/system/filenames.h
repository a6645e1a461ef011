#pragma once

// File names as bytes: the system's names decoded and encoded without loss.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

// File names are bytes; the program's texts are Unicode. A name's valid
// UTF-8 sequences become their characters, and every other byte b becomes
// the character U+DC00 + b, which no valid text holds, so that every name
// comes back to its exact bytes. Paths from the file system go through
// DecodeFileName and back to it through EncodeFileName (never the lossy
// QFile::decodeName, which turns such bytes into U+FFFD for good).
QString DecodeFileName(const QByteArray &bytes);
QByteArray EncodeFileName(const QString &name);

// True when Qt's own file classes reach the file of this name (its bytes
// are valid UTF-8); otherwise only the raw calls of the platform layer do.
bool QtCanNameFile(const QString &name);

// The name as the user sees it: each byte that is not UTF-8 shown as U+FFFD.
QString DisplayFileName(const QString &name);

// Whether there is a directory entry of that path that is no directory (a
// file, a link of any kind, a device).
bool FileOrLinkExists(const QString &path);

// Whether path names a regular file (after symbolic links).
bool IsRegularFile(const QString &path);

// What an entry of a directory is, after symbolic links.
enum class TEntryKind { RegularFile, Directory };

// The names of dir's entries of that kind, dot files included ("." and ".."
// never), in no particular order; false when dir cannot be listed. Names are
// read as bytes, so that names that are no UTF-8 are listed too. wanted, when
// given, picks among the raw names before they are decoded or looked at
// further.
bool EntriesIn(const QString &dir, TEntryKind kind, QStringList &names,
               const std::function<bool(const char *name, size_t length)> &wanted = {});
