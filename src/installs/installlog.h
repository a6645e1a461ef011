#pragma once

// The log of the fonts Zelvar installed: what was copied where, when, and a
// hash of the bytes, so that exactly those files can be taken back.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/system/profile.h"

#include <functional>

// One install: the file copied, the installed file, when (UTC), the SHA-256
// of the bytes (hex), and the face's family and style as shown.
struct TInstallLogEntry
{
    QString source;
    QString target;
    QDateTime time;
    QByteArray sha256;
    QString family, style;
    bool operator==(const TInstallLogEntry &) const = default;
};

// The SHA-256 of a file's bytes, in hex; empty when it cannot be read.
QByteArray FileSha256(const QString &path);

// The log file: a header line, then one line per install, its fields
// separated by tabs and percent-encoded (file names as their bytes, so that a
// name that is no UTF-8 comes back as it was; the other texts as UTF-8). It
// is read whole and written whole through a file that takes the log's place
// only once complete and on disk, so a write that is killed or meets a full
// disk leaves the log as it was. Zelvars take turns at changing it as they do
// at the settings file (each reads and merges under the turn), and it is read
// as that file is: never from a FIFO or device, and only up to MaxSize.
// Lines it cannot read are kept as they are and told in Problems().
class TInstallLog
{
public:
    // A log larger than this is no install log Zelvar wrote.
    static constexpr qint64 MaxSize = qint64(16) << 20;
    // At most this many damaged lines are told one by one; the rest in one line.
    static constexpr int ToldLines = 100;

    // $XDG_DATA_HOME/zelvar/installed.log; empty without a data folder.
    static QString DefaultPath();
    explicit TInstallLog(QString path = DefaultPath());

    const QString &Path() const { return path_; }
    // Reads the log. A missing log is an empty one; a log that cannot be
    // read, or lines that are damaged, are told in Problems(), and what
    // could be read is kept. False when the file could not be read at all.
    bool Read();
    // Entries in the log's order (oldest first).
    const QList<TInstallLogEntry> &Entries() const { return entries_; }
    const QStringList &Problems() const { return problems_; }
    // How many lines could not be read (Problems() tells ToldLines of them).
    int DamagedLines() const { return int(damaged_.size()); }

    // Records an install in one write: the entries of the replaced files go,
    // the new entry is added. The log is read under the turn first, so
    // nothing another writer or a damaged line holds is lost. False, with the
    // reason, when the log could not be written; the log on disk is then as
    // it was.
    bool Record(const TInstallLogEntry &entry, const QStringList &replaced = {}, QString *error = nullptr);
    bool Append(const TInstallLogEntry &entry, QString *error = nullptr) { return Record(entry, {}, error); }
    // Removes the entries of these installed files and writes the log.
    bool RemoveTargets(const QStringList &targets, QString *error = nullptr);

    // The entry of an installed file that still holds the logged bytes:
    // a file Zelvar installed and nobody changed since. Null otherwise.
    const TInstallLogEntry *StillInstalled(const QString &target) const;

    // Asked while a change waits for another Zelvar's turn at the log, as
    // the settings' hook is (see SetProfileWaitHook); without one a change
    // waits up to 5 s. Returns the hook before.
    static std::function<bool(const QString &, TProfileWait)> SetWaitHook(std::function<bool(const QString &, TProfileWait)> hook);

private:
    bool change(const std::function<void(QList<TInstallLogEntry> &)> &edit, QString *error);
    bool write(const QByteArray &target, const QList<QByteArray> &lines, QString *error);

    QString path_;
    QList<TInstallLogEntry> entries_;
    QList<QByteArray> damaged_; // lines kept as they were
    QStringList problems_;
};

// Whether an installed file lies in the font folder itself (the folder of
// its path, links followed, is fontsDir): the only place Zelvar installs to,
// and so the only place it takes anything back from.
bool InFontFolder(const QString &target, const QString &fontsDir);
