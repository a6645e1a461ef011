#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

// The names of the regular files in dir (after symbolic links), dot files
// included, in no particular order; empty when dir cannot be listed.
QStringList RegularFilesIn(const QString &dir);
