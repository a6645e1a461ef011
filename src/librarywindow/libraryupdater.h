#pragma once

// Brings the library's index up to date on a thread of its own, with its own
// connection to the store, and tells the window (on the window's thread) what
// it stored as it goes, how far it has come, and when it is done, with the
// folders to watch for changes.

#include "library/librarystore.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

class TLibraryUpdater final : public QObject
{
    Q_OBJECT
public:
    explicit TLibraryUpdater(const TLibraryPaths &paths, QObject *parent = nullptr);
    // Stops an update under way (what it stored stays).
    ~TLibraryUpdater() override;

    // Where the installed fonts' files come from (asked on the updating
    // thread); fontconfig's list unless set. Tests give their own.
    void SetInstalledFiles(std::function<QStringList()> source) { installed_ = std::move(source); }
    // Most folders (the library folders and those inside) watched for changes.
    static constexpr int MaxWatchedFolders = 3000;

    // Starts an update; while one runs, another follows it.
    void Start();
    // The update under way stops soon (keeping what it stored); none follows.
    void Cancel();
    // Cancels and waits for the thread to end.
    void Stop();
    bool Running() const { return running_; }

signals:
    void Progress(int done, int total, double secondsLeft);
    // Files whose faces the index holds anew, and files it no longer holds.
    void Stored(const QList<qint64> &changedFiles, const QList<qint64> &removedFiles);
    // The update ended: cancelled or not, what the user should know, and the
    // folders to watch (the library folders and their subfolders).
    void Finished(bool cancelled, const QStringList &notices, const QStringList &watchFolders);

private:
    void Run();
    void Ended(bool cancelled, const QStringList &notices, const QStringList &watchFolders);

    TLibraryPaths paths_;
    std::function<QStringList()> installed_;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    std::atomic<qint64> lastProgress_{0}; // when progress was last told (ms)
    bool running_ = false;
    bool again_ = false;
};
