#pragma once

// The library's store: the index of faces (rebuildable, in the user's cache
// folder) and what the user made (the folders added; in the user's data
// folder), both SQLite databases with a schema version each.

#include "library/facefacts.h"
#include "library/facerecord.h"
#include "platform/system/filewalk.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

struct sqlite3;

// Where the two databases lie.
struct TLibraryPaths
{
    QString indexFile; // $XDG_CACHE_HOME/zelvar/library-index.sqlite
    QString userFile;  // $XDG_DATA_HOME/zelvar/library.sqlite
    // The user's places; empty texts when there is no home folder.
    static TLibraryPaths ForUser();
};

// A failure of the database, with SQLite's code and a message for the user.
class TStoreError : public std::runtime_error
{
public:
    TStoreError(int code, const QString &message);
    int Code() const { return code_; }
    QString Message() const { return QString::fromUtf8(what()); }
    // The disk is full, or the file or its folder cannot be written.
    bool CannotWrite() const;

private:
    int code_;
};

// Where a file comes from (bits).
enum TFileOrigin { OriginFolder = 1, OriginInstalled = 2 };

// What the index holds of a file.
struct TStoredFile
{
    qint64 id = 0;
    TFileIdentity identity;
    QByteArray hash;
    int origin = 0;
    bool missing = false;
    bool broken = false;
};

// A file read by the indexer, ready to be stored.
struct TIndexedFile
{
    QString path;
    TFileIdentity identity;
    QByteArray hash;     // of the whole content
    int origin = 0;
    QString problem;     // the file cannot be read at all: why
    QList<TFaceFacts> faces;
    // What the store keeps of each face beside its facts, made by Prepare()
    // (on the reading thread, so that the writing one only writes).
    QStringList foldedNames;
    QList<QByteArray> packedFacts;
    void Prepare();
};

// The current schema versions.
constexpr int LibraryIndexSchema = 1;
constexpr int LibraryUserSchema = 1;

// One connection to the library's two databases; one per thread. Two
// connections, in one program or two, share the files safely (write-ahead
// log, waits instead of "database is locked").
class TLibraryStore
{
public:
    explicit TLibraryStore(const TLibraryPaths &paths);
    ~TLibraryStore();
    TLibraryStore(const TLibraryStore &) = delete;
    TLibraryStore &operator=(const TLibraryStore &) = delete;

    // Opens (and makes or migrates) both databases. An index that is damaged
    // is set aside and made anew; one that cannot be written (a full disk, a
    // folder without rights) is kept in memory for this run. What the user
    // should know of that comes back as notices, one line each. Throws
    // TStoreError only when not even that works.
    QStringList Open();
    // Whether the index lives in memory only, for this run.
    bool InMemory() const { return inMemory_; }

    // The library folders the user added, sorted.
    QStringList Folders();
    // Throws TStoreError when the user's data cannot be written.
    void AddFolder(const QString &dir);
    void RemoveFolder(const QString &dir);

    // Every file of the index, by path.
    QHash<QString, TStoredFile> Files();
    // Stores files read (replacing what the index held of the same paths), in
    // one transaction; returns their ids, in order.
    QList<qint64> WriteFiles(const QList<TIndexedFile> &files);
    // A file found again at another path (the same bytes): keeps its faces.
    void MoveFile(qint64 id, const QString &path, const TFileIdentity &identity, int origin);
    void SetOrigin(qint64 id, int origin);
    void SetMissing(const QList<qint64> &ids, bool missing);
    void RemoveFiles(const QList<qint64> &ids);

    // The faces of the index (of the files given; all when none), as the
    // searches and the list see them. The duplicate flag is not set here
    // (it depends on every file; see MarkDuplicates).
    QList<TFaceRecord> LoadFaces(const QList<qint64> &fileIds = {});
    // Everything the index holds of one face, as a JSON object's text.
    QByteArray FaceJson(qint64 faceId);
    // A number that changes whenever any connection changed the index.
    qint64 ChangeCount();

    // Runs a write, giving up the in-file index for one in memory (with what
    // it held) when the disk is full or the file cannot be written; the
    // notice says so once.
    QString TakeNotice();

private:
    void OpenIndex(const QString &file);
    void OpenUser();
    void MakeIndexSchema();
    void SwitchToMemory(const QString &why);
    template <typename F> auto Writing(F &&write);

    TLibraryPaths paths_;
    sqlite3 *db_ = nullptr;
    bool inMemory_ = false;
    bool userAttached_ = false;
    QString notice_;
};

