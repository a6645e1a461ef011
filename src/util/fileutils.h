#pragma once

// File utilities: names, directories, sizes, and the copy of a file with progress.

// The copy of a file itself (CopyFileProgress and what goes with it) is
// file-system work of the platform layer.
#include "platform/system/filecopy.h"

#include <QString>
#include <cstdint>

// The file name part of Path (after its last separator or colon, at most 255
// characters) cut before its first full stop.
QString ExtractBaseName(const QString &path);

// Path without its one trailing separator ("/" alone gives an empty text).
QString StripTrailingBackslash(const QString &path);

// True when Dir names a directory that can be listed. Empty text: false.
bool DirExists(const QString &dir);

// The file's size in bytes (its low 32 bits taken as signed; a directory
// gives 0), or -1 when there is no such entry.
std::int32_t FileSizeOf(const QString &path);
