#pragma once

// A file written under a temporary name beside its target and put in the
// target's place only once complete: a crash, a full disk or a failure on
// the way never leaves half a file, nor destroys the one there was. The one
// writer of the settings file, the copy of a font and the PDF printer.

#include <QByteArray>

#include <sys/types.h>

class TReplacingFile
{
public:
    // target: the file's path as bytes (the caller resolves links first).
    // The temporary file is named tempPrefix, six random characters and
    // tempSuffix, in the target's directory.
    TReplacingFile(const QByteArray &target, const QByteArray &tempPrefix, const QByteArray &tempSuffix = {});
    // An uncommitted temporary file is removed.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile &) = delete;
    TReplacingFile &operator=(const TReplacingFile &) = delete;

    // Creates the temporary file with the given mode; false when the
    // target's directory does not take it.
    bool Create(mode_t mode);
    // The temporary file, open for writing (-1 once closed).
    int Fd() const { return fd_; }
    const QByteArray &TempPath() const { return temp_; }
    const QByteArray &Target() const { return target_; }
    // Closes the temporary file early, for a writer that writes it by name.
    // False when the close reported an error (the data may be lost).
    bool CloseFd();

    // How the finished file takes the target's place.
    enum class Place { Replace, NoReplace };
    // Flushes the data to disk first when flush is true (needed where an
    // existing file is replaced: a crash could otherwise leave neither),
    // closes the file, and renames it onto the target. NoReplace never
    // overwrites a file that exists, not even one that appeared meanwhile.
    // When a file was replaced, the rename itself is made durable. False,
    // with the temporary file removed and the target untouched, on failure.
    bool Commit(bool flush, Place place = Place::Replace);

    // The mode a new file gets: 0666 less the process's umask.
    static mode_t NewFileMode();

    // Whether a file name is one this class gives its temporary files with
    // tempPrefix and tempSuffix.
    static bool IsTempName(const QByteArray &name, const QByteArray &tempPrefix, const QByteArray &tempSuffix = {});
    // Removes from dir the temporary files of that prefix and suffix whose
    // writer ended without finishing (its process was killed): a temporary
    // file is locked by its writer until it has its final name, so one that
    // can be locked is stale. Returns how many it removed.
    static int RemoveStale(const QByteArray &dir, const QByteArray &tempPrefix, const QByteArray &tempSuffix = {});

private:
    QByteArray target_;
    QByteArray temp_;
    QByteArray suffix_;
    int fd_ = -1;
    int lockFd_ = -1;              // holds the writer's lock past an early close
    bool created_ = false;
    bool committed_ = false;
    bool closeFailed_ = false;
};

// Writes all of bytes to fd at its position: a short write is continued, an
// interrupted one repeated. False on an error.
bool WriteAllTo(int fd, const QByteArray &bytes);
