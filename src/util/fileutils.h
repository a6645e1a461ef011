#pragma once

#include <QString>
#include <cstdint>

class QObject;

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

// How the last step of CopyFileProgress treats an existing target.
enum class TCopyMode { cmReplace, cmNoReplace };

// Copies Source to Target in blocks of 32768 bytes, keeping the source's
// last-write time, and shows the progress on Progress when it is a TGauge
// or a TProgressBar. The data go to a temporary file beside Target that
// takes its place only when the copy is complete (and on disk, when it
// replaces an existing Target); after any failure Target is as it was and no
// temporary file is left. Source and Target naming the same file (letter case
// aside, or the same device and inode) give false at once, and so does an
// existing Target that this process may not write. With cmNoReplace an existing Target gives false, and the last
// step fails, instead of replacing, when Target appeared meanwhile. False on
// every failure.
bool CopyFileProgress(const QString &Source, const QString &Target, QObject *Progress = nullptr,
                      TCopyMode mode = TCopyMode::cmReplace);
