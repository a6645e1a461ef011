#pragma once

// Folders walked for font files, files' identities, and a file read whole
// with the identity of what was read: what the font library asks of the file
// system.

#include "platform/system/fileidentity.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

// What a walk met.
enum class TWalkEntry {
    File,          // a regular file whose name has one of the wanted endings
    Unreadable,    // a folder that cannot be listed (the reason is passed)
};

// Walks the folder root and every folder below it, following symbolic links
// without looping (a folder reached twice is walked once), and calls visit
// for each regular file whose name ends with one of `endings` (letter case
// blind, ".ttf"), with its path (names that are no UTF-8 decoded without
// loss) and identity. FIFOs, devices and sockets are passed over without
// being opened. Stops early when cancel becomes true. False when root
// itself cannot be listed (reason says why).
bool WalkFiles(const QString &root, const QList<QByteArray> &endings,
               const std::function<void(TWalkEntry, const QString &path, const TFileIdentity &, const QString &reason)> &visit,
               const std::atomic<bool> *cancel, QString *reason);

// Reads the whole regular file at path (at most maxBytes) and the identity
// of what was read. A file that changes while it is read is read again (a
// few times; then the last read counts). Opens without blocking (a FIFO
// never waits). Returns "" or why it could not be read ("it is empty", "it
// is no regular file", "permission denied", "it is too large for a font").
QString ReadWholeFile(const QString &path, qint64 maxBytes, QByteArray *bytes, TFileIdentity *identity);
