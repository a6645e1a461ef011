#pragma once

// The indexer: brings the library's index up to date with its folders and the
// installed fonts, reading only the files whose identity changed, on every
// core, and noticing moved, removed and unplugged files.

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class TLibraryStore;

// How far an update has come.
struct TIndexProgress
{
    int done = 0;            // files read
    int total = 0;           // files to read in all
    double secondsLeft = -1; // an estimate; -1 before there is one
};

// What an update tells as it goes (called on the updating thread).
struct TIndexListener
{
    std::function<void(const TIndexProgress &)> progress;
    // Files whose faces the index now holds anew (read, moved, back from a
    // missing folder, marked missing), and files it no longer holds.
    std::function<void(const QList<qint64> &changedFiles, const QList<qint64> &removedFiles)> stored;
};

struct TIndexOutcome
{
    bool cancelled = false;
    int read = 0;     // files read (new or changed)
    int moved = 0;    // files found again at another path
    int removed = 0;  // files gone from the index
    int missing = 0;  // files whose folder is not there now
    QStringList notices; // for the user, one line each
};

// The endings of the font files a library folder's walk takes.
QList<QByteArray> LibraryFileEndings();

// Brings the index up to date: the library folders' files and the installed
// fonts' files (fontconfig's list, given here as paths so that the caller
// chooses when to ask for it). threads: 0 for one a core. Stops early,
// keeping what it stored, when cancel becomes true.
TIndexOutcome UpdateLibraryIndex(TLibraryStore &store, const QStringList &installedFiles,
                                 const TIndexListener &listener, const std::atomic<bool> *cancel,
                                 int threads = 0);

// The installed fonts' files that the library indexes (fontconfig's list).
QStringList InstalledLibraryFiles();
