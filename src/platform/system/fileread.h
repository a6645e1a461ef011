#pragma once

// File reading with the classic I/O error codes of the program's messages.

#include <QByteArray>
#include <QString>

// File reading with the classic I/O error codes the program's messages use
// (see IOErrorText): 2 file not found, 3 path not found, 4 too many open files,
// 5 file access denied, 32 sharing violation, 100 disk read error, 101 disk
// write error, 112 disk full.

// What a failed system call was doing.
enum TIOStage { ioOpen, ioRead, ioWrite };

// The classic code of a failed system call on path (err is its errno).
int IOErrorCodeFromErrno(int err, const QString &path, TIOStage stage);

// Reads up to maxBytes from the start of the file into data (fewer when the
// file is shorter). Returns 0, or the classic code of the failure; data is
// empty then. A directory cannot be opened for reading (5). data has room
// for slack bytes more, to grow without a copy.
int ReadFileHead(const QString &path, qint64 maxBytes, QByteArray &data, qsizetype slack = 0);
