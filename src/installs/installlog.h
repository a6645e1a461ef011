#pragma once

// The log of the fonts Zelvar installed: what was copied where, when, and a
// hash of the bytes, so that exactly those files can be taken back.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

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
// separated by tabs and percent-encoded. It is read whole and written whole
// through a file that takes the log's place only once complete, so a write
// that is killed or meets a full disk leaves the log as it was. Lines it
// cannot read are kept as they are and told in Problems().
class TInstallLog
{
public:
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

    // Adds an entry and writes the log (read first, so nothing another
    // writer or a damaged line holds is lost). False, with the reason, when
    // the log could not be written; the log on disk is then as it was.
    bool Append(const TInstallLogEntry &entry, QString *error = nullptr);
    // Removes the entries of these installed files and writes the log.
    bool RemoveTargets(const QStringList &targets, QString *error = nullptr);

    // The entry of an installed file that still holds the logged bytes:
    // a file Zelvar installed and nobody changed since. Null otherwise.
    const TInstallLogEntry *StillInstalled(const QString &target) const;

private:
    bool write(const QList<QByteArray> &lines, QString *error);
    QByteArray readRaw(bool *ok);
    // Reads the log before it is changed; false (with the reason) when it
    // exists but cannot be read.
    bool readForChange(QString *error);

    QString path_;
    QList<TInstallLogEntry> entries_;
    QList<QByteArray> damaged_; // lines kept as they were
    QStringList problems_;
};
