#pragma once

// The font library as a whole, for one thread: its store, its faces in
// memory, its folders, and searches over them. The window and the command
// line both use it; the indexer updates the store from a thread of its own
// and tells which files changed.

#include "library/facerecord.h"
#include "library/librarystore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

struct TQuery;

class TLibrary
{
public:
    explicit TLibrary(const TLibraryPaths &paths = TLibraryPaths::ForUser());
    ~TLibrary();
    TLibrary(const TLibrary &) = delete;
    TLibrary &operator=(const TLibrary &) = delete;

    // Opens the store and loads the faces; notices for the user (a damaged
    // index set aside, an index kept in memory). Throws TStoreError only
    // when the library cannot be had at all.
    QStringList Open();
    const TLibraryPaths &Paths() const { return paths_; }
    TLibraryStore &Store() { return *store_; }

    // A library folder added or removed, by its absolute path; "" or why not
    // ("it is no folder", "it is already in the library", the store's error).
    QString AddFolder(const QString &dir);
    QString RemoveFolder(const QString &dir);
    QStringList Folders();

    // Every face the index holds.
    const QList<TFaceRecord> &Faces() const { return faces_; }
    // The face with this id, or null.
    const TFaceRecord *Face(qint64 faceId) const;
    // Loads every face anew from the store (another program changed it).
    void Reload();
    // Takes in what the indexer stored: the faces of these files anew, and
    // files gone. Returns whether anything changed.
    bool Apply(const QList<qint64> &changedFiles, const QList<qint64> &removedFiles);
    // Loads anew when another connection changed the store since the last
    // load (another Zelvar, a --find). Returns whether it did.
    bool ReloadIfChanged();

    // The faces (indexes into Faces()) that satisfy the query.
    QList<int> Search(const TQuery &query, const std::atomic<bool> *cancel = nullptr) const;

private:
    void Reindex();

    TLibraryPaths paths_;
    std::unique_ptr<TLibraryStore> store_;
    QList<TFaceRecord> faces_;
    QHash<qint64, qsizetype> byFaceId_;
    qint64 changeCount_ = -1;
};
