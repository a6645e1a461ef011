// The library's store on SQLite: the index in the cache folder, the user's
// folders in the data folder.
#include "library/librarystore.h"

#include "library/storedfacts.h"

#include "platform/system/filenames.h"
#include "platform/system/translation.h"
#include "platform/system/paths.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace {

// A prepared statement, finalized when it goes.
class Statement
{
public:
    // Throws when the SQL does not compile, for instance when a table it names is not there. The
    // destructor does not run then, but SQLite leaves stmt_ null on an error, so nothing leaks.
    Statement(sqlite3 *db, const char *sql) : db_(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
        if (rc != SQLITE_OK)
            throw TStoreError(rc, QString::fromUtf8(sqlite3_errmsg(db)));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &Bind(int i, qint64 v) { check(sqlite3_bind_int64(stmt_, i, v)); return *this; }
    // Without this overload an int argument would be ambiguous between qint64, bool and double.
    Statement &Bind(int i, int v) { check(sqlite3_bind_int64(stmt_, i, v)); return *this; }
    // A string literal would end up here, since a pointer converts to bool in preference to
    // QString: pass text as a QString.
    Statement &Bind(int i, bool v) { check(sqlite3_bind_int64(stmt_, i, v ? 1 : 0)); return *this; }
    Statement &Bind(int i, double v) { check(sqlite3_bind_double(stmt_, i, v)); return *this; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as u ends with this call. A null QString is
    // bound as an empty text, not as NULL; BindNull is for that.
    Statement &Bind(int i, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        check(sqlite3_bind_text(stmt_, i, u.constData(), int(u.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // Paths are bound as blobs, since a file name need not be valid UTF-8. SQLite does not hold a
    // blob equal to a text, so a lookup by path has to bind a blob as well.
    Statement &BindBlob(int i, const QByteArray &v)
    {
        check(sqlite3_bind_blob(stmt_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &BindNull(int i) { check(sqlite3_bind_null(stmt_, i)); return *this; }

    // A row (true) or the end (false).
    bool Step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw TStoreError(rc, QString::fromUtf8(sqlite3_errmsg(db_)));
    }
    // For statements run for their effect. The bindings are cleared afterwards, so each use must
    // bind its parameters anew; one left out would be NULL.
    void Run()
    {
        Step();
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // A SELECT that stopped at a row must be reset before it is bound again: SQLite refuses to
    // bind a statement that is still running.
    void Reset()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    qint64 Int(int c) const { return sqlite3_column_int64(stmt_, c); }
    double Real(int c) const { return sqlite3_column_double(stmt_, c); }
    bool IsNull(int c) const { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
    QString Text(int c) const
    {
        // The text is asked for first, since that call may convert the value; the byte count is
        // then that of the UTF-8 form. NULL gives a null QString.
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, c));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(stmt_, c)) : QString();
    }
    // Copies the bytes, because SQLite's pointer does not outlast the next step or reset. NULL and
    // a zero-length blob both give an empty array.
    QByteArray Blob(int c) const
    {
        const auto *b = static_cast<const char *>(sqlite3_column_blob(stmt_, c));
        return b ? QByteArray(b, sqlite3_column_bytes(stmt_, c)) : QByteArray();
    }

private:
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw TStoreError(rc, QString::fromUtf8(sqlite3_errmsg(db_)));
    }
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

// Runs one or more statements from one string. It stops at the first that fails, and what ran
// before it stays unless a Transaction is open around it.
void exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw TStoreError(rc, text);
    }
}

// A transaction that takes the write lock at once (so that two writers wait
// for each other instead of failing), rolled back unless committed.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db) : db_(db) { exec(db_, "BEGIN IMMEDIATE"); }
    ~Transaction()
    {
        if (!done_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // done_ is set after COMMIT has succeeded: a failed commit throws, and the destructor then
    // rolls back.
    void Commit()
    {
        exec(db_, "COMMIT");
        done_ = true;
    }

private:
    sqlite3 *db_;
    bool done_ = false;
};

// The index in memory, when the file cannot be had: one database that every
// connection of this program shares (SQLite's memdb, named with a "/"), so
// that the indexer's thread and the window see the same index.
constexpr const char *MemoryIndexUri = "file:/zelvar-library-index?vfs=memdb";

// The schema name is put into the text because it cannot be a bound parameter. A newly made
// database has version 0.
int userVersion(sqlite3 *db, const char *schema)
{
    const QByteArray sql = QByteArray("PRAGMA ") + schema + ".user_version";
    Statement s(db, sql.constData());
    return s.Step() ? int(s.Int(0)) : 0;
}

// Deleting a file deletes its faces through the foreign key. SwitchToMemory copies whole rows with
// SELECT *, so a migration must leave the columns in the order given here.
const char *IndexSchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS files(
  id INTEGER PRIMARY KEY,
  path BLOB NOT NULL UNIQUE,
  device INTEGER NOT NULL, inode INTEGER NOT NULL, size INTEGER NOT NULL, modified INTEGER NOT NULL,
  hash BLOB,
  origin INTEGER NOT NULL DEFAULT 0,
  problem TEXT,
  missing INTEGER NOT NULL DEFAULT 0,
  added INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS files_hash ON files(hash);
CREATE TABLE IF NOT EXISTS faces(
  id INTEGER PRIMARY KEY,
  file INTEGER NOT NULL REFERENCES files(id) ON DELETE CASCADE,
  face_index INTEGER NOT NULL,
  family TEXT, style TEXT, outline TEXT,
  weight INTEGER, width INTEGER, slant INTEGER,
  variable INTEGER, mono INTEGER, colour INTEGER,
  problem TEXT,
  scripts TEXT, features TEXT, axes TEXT, languages TEXT, near_languages TEXT,
  characters BLOB,
  folded_names TEXT,
  facts BLOB,
  UNIQUE(file, face_index));
)sql";

const char *UserSchemaSql = R"sql(
CREATE TABLE IF NOT EXISTS user.folders(
  path BLOB PRIMARY KEY,
  added INTEGER NOT NULL);
)sql";

// Steps from one schema version of the index to the next; entry i migrates
// version i+1 to i+2. None yet: version 1 is the first.
const char *const IndexMigrations[] = {nullptr};

// The low byte of an extended SQLite code is its primary code: 267 & 0xff is 11, SQLITE_CORRUPT.
bool isDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

} // namespace

TStoreError::TStoreError(int code, const QString &message) : std::runtime_error(message.toStdString()), code_(code)
{
}

// The errors for which the index goes on in memory. SQLITE_BUSY is not among them: when a lock is
// not had within the busy timeout, the error goes to the caller.
bool TStoreError::CannotWrite() const
{
    const int primary = code_ & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN
           || primary == SQLITE_IOERR || primary == SQLITE_PERM;
}

// A path stays empty when its folder is not known: Open then keeps the index in memory, or goes
// without the user's folders.
TLibraryPaths TLibraryPaths::ForUser()
{
    TLibraryPaths p;
    const QString cache = UserCacheDir();
    if (!cache.isEmpty())
        p.indexFile = cache + QStringLiteral("/zelvar/library-index.sqlite");
    const QString data = GetWindowsDir();
    if (!data.isEmpty())
        p.userFile = data + QStringLiteral("/zelvar/library.sqlite");
    return p;
}

// Opens nothing yet: Open must come before the methods that read or write the store.
TLibraryStore::TLibraryStore(const TLibraryPaths &paths) : paths_(paths)
{
}

TLibraryStore::~TLibraryStore()
{
    sqlite3_close_v2(db_);
}

// Opens a connection to file, or to the shared memory database for an empty name, and brings its
// schema up to date. An earlier connection is closed first and its attached user database goes
// with it, so the callers run OpenUser afterwards.
void TLibraryStore::OpenIndex(const QString &file)
{
    sqlite3_close_v2(db_);
    db_ = nullptr;
    const QByteArray name = file.isEmpty() ? QByteArray(MemoryIndexUri) : EncodeFileName(file);
    const int rc = sqlite3_open_v2(name.constData(), &db_,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX
                                       | (file.isEmpty() ? SQLITE_OPEN_URI : 0),
                                   nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can give back a handle even when opening fails; it holds the message and must
        // still be closed.
        const QString message = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw TStoreError(rc, message);
    }
    // Another Zelvar writing waits its turn instead of failing.
    sqlite3_busy_timeout(db_, 30000);
    inMemory_ = file.isEmpty();
    // With a write-ahead log, one connection can read while another writes.
    if (!inMemory_)
        exec(db_, "PRAGMA journal_mode=WAL");
    // Foreign keys are set per connection and are normally off; without them, deleting a file
    // would leave its faces behind.
    exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON");
    const int version = userVersion(db_, "main");
    // The code is one for which CannotWrite holds: Open then goes on in memory and leaves the
    // newer schema as it is.
    if (version > LibraryIndexSchema)
        throw TStoreError(SQLITE_READONLY, QStringLiteral("the index was made by a newer Zelvar"));
    if (version > 0 && version < LibraryIndexSchema) {
        Transaction t(db_);
        // Entry v - 1 leads from version v to v + 1, so a new schema version needs one more entry.
        // The steps and the new version number commit together, so an interrupted migration starts
        // over from the old version.
        for (int v = version; v < LibraryIndexSchema; ++v) {
            if (const char *step = IndexMigrations[v - 1])
                exec(db_, step);
        }
        exec(db_, QByteArray("PRAGMA user_version=" + QByteArray::number(LibraryIndexSchema)).constData());
        t.Commit();
    }
    MakeIndexSchema();
}

void TLibraryStore::MakeIndexSchema()
{
    // Nothing is left to do after a migration or for an index already made. Two programs may both
    // see version 0; the second waits for the lock, and IF NOT EXISTS makes its run harmless.
    if (userVersion(db_, "main") == LibraryIndexSchema)
        return;
    Transaction t(db_);
    exec(db_, IndexSchemaSql);
    exec(db_, QByteArray("PRAGMA user_version=" + QByteArray::number(LibraryIndexSchema)).constData());
    t.Commit();
}

void TLibraryStore::OpenUser()
{
    userAttached_ = false;
    if (paths_.userFile.isEmpty())
        return;
    QDir().mkpath(QFileInfo(paths_.userFile).absolutePath());
    Statement attach(db_, "ATTACH DATABASE ?1 AS user");
    attach.Bind(1, paths_.userFile);
    attach.Run();
    // Set before the schema is made, so that Open knows to detach the database if that fails.
    userAttached_ = true;
    if (userVersion(db_, "user") < LibraryUserSchema) {
        // The write-ahead-log mode is kept in the file, so setting it once is enough. It cannot be
        // changed inside a transaction, so it comes before one begins.
        exec(db_, "PRAGMA user.journal_mode=WAL");
        Transaction t(db_);
        exec(db_, UserSchemaSql);
        exec(db_, QByteArray("PRAGMA user.user_version=" + QByteArray::number(LibraryUserSchema)).constData());
        t.Commit();
    }
}

// Tries the index file first, then a fresh file if that one is damaged, or memory if it cannot be
// written; other errors of the index are thrown. Trouble with the user's file costs the folders,
// not the index.
QStringList TLibraryStore::Open()
{
    QStringList notices;
    const QString file = paths_.indexFile;
    if (file.isEmpty()) {
        OpenIndex(QString());
        notices.append(Tr(QStringLiteral("The library's index is kept in memory: there is no cache folder.")));
    } else {
        QDir().mkpath(QFileInfo(file).absolutePath());
        try {
            OpenIndex(file);
            // A damaged file often opens; its first read tells.
            Statement probe(db_, "SELECT count(*) FROM files");
            probe.Step();
        } catch (const TStoreError &e) {
            if (isDamage(e.Code())) {
                // Set the damaged index aside (for a look later) and start anew.
                sqlite3_close_v2(db_);
                db_ = nullptr;
                const QString aside = file + QStringLiteral(".damaged");
                // QFile::rename does not overwrite, so an earlier damaged copy has to go first.
                QFile::remove(aside);
                QFile::rename(file, aside);
                // A write-ahead log left by the old file must not be picked up by the new one of
                // the same name.
                QFile::remove(file + QStringLiteral("-wal"));
                QFile::remove(file + QStringLiteral("-shm"));
                OpenIndex(file);
                notices.append(Tr(QStringLiteral("The library's index was damaged: it was set aside as %1 and is made anew."))
                                   .arg(DisplayFileName(aside)));
            } else if (e.CannotWrite()) {
                OpenIndex(QString());
                notices.append(Tr(QStringLiteral("The library's index cannot be written in %1 (%2): it is kept in memory until Zelvar ends."))
                                   .arg(DisplayFileName(QFileInfo(file).absolutePath()), e.Message()));
            } else {
                throw;
            }
        }
    }
    // An error here becomes a notice and does not stop the opening. Without the user database,
    // Folders is empty, and AddFolder and RemoveFolder throw.
    try {
        OpenUser();
    } catch (const TStoreError &e) {
        notices.append(Tr(QStringLiteral("The library's folders cannot be read from %1: %2"))
                           .arg(DisplayFileName(paths_.userFile), e.Message()));
        if (userAttached_)
            sqlite3_exec(db_, "DETACH DATABASE user", nullptr, nullptr, nullptr);
        userAttached_ = false;
    }
    return notices;
}

// Replaces db_, so no statement or transaction of the old connection may be in use: Writing calls
// it after the failed write has unwound.
void TLibraryStore::SwitchToMemory(const QString &why)
{
    // Copy what the index holds into memory and go on there, unless another
    // connection of this program did so first. The rows are copied (a page
    // copy would carry the file's write-ahead-log mode, which memory has not).
    const QString file = paths_.indexFile;
    const bool hadUser = userAttached_;
    sqlite3_close_v2(db_);
    db_ = nullptr;
    userAttached_ = false;
    OpenIndex(QString());
    if (!file.isEmpty()) {
        Transaction t(db_);
        Statement count(db_, "SELECT count(*) FROM files");
        // An index with rows was already filled through another connection; copying again would
        // clash with its ids.
        if (count.Step() && count.Int(0) == 0) {
            Statement attach(db_, "ATTACH DATABASE ?1 AS old");
            // Percent-encoding keeps characters such as ? and # in the path from being read as
            // parts of the URI; mode=ro opens the old index for reading only.
            attach.Bind(1, QStringLiteral("file:%1?mode=ro").arg(QString::fromUtf8(QUrl::toPercentEncoding(file, "/"))));
            try {
                attach.Run();
                // Files go first because faces refer to them. The ids are copied too, so that file
                // ids already handed out still name the same files.
                exec(db_, "INSERT INTO main.files SELECT * FROM old.files; INSERT INTO main.faces SELECT * FROM old.faces");
            } catch (const TStoreError &) {
                // What cannot be read again is read from the fonts again.
            }
        }
        t.Commit();
        sqlite3_exec(db_, "DETACH DATABASE old", nullptr, nullptr, nullptr);
    }
    if (hadUser) {
        try {
            OpenUser();
        } catch (const TStoreError &) {
            userAttached_ = false;
        }
    }
    notice_ = Tr(QStringLiteral("The library's index cannot be saved (%1): it is kept in memory until Zelvar ends.")).arg(why);
}

// Runs write, and once more after a switch to memory if the disk was the trouble; a second failure
// is thrown. The write must start from nothing on each run and make its statements inside, since
// db_ is another connection the second time.
template <typename F> auto TLibraryStore::Writing(F &&write)
{
    try {
        return write();
    } catch (const TStoreError &e) {
        if (inMemory_ || !e.CannotWrite())
            throw;
        SwitchToMemory(e.Message());
        return write();
    }
}

QString TLibraryStore::TakeNotice()
{
    // Handing the notice over also clears it, so the user is told once.
    return std::exchange(notice_, QString());
}

QStringList TLibraryStore::Folders()
{
    QStringList out;
    if (!userAttached_)
        return out;
    Statement s(db_, "SELECT path FROM user.folders");
    while (s.Step())
        out.append(DecodeFileName(s.Blob(0)));
    out.sort();
    return out;
}

void TLibraryStore::AddFolder(const QString &dir)
{
    if (!userAttached_)
        throw TStoreError(SQLITE_CANTOPEN, QStringLiteral("there is no place for the library's folders"));
    // A folder already there is ignored and keeps its first added time.
    Statement s(db_, "INSERT OR IGNORE INTO user.folders(path, added) VALUES(?1, ?2)");
    s.BindBlob(1, EncodeFileName(dir)).Bind(2, QDateTime::currentSecsSinceEpoch());
    s.Run();
}

void TLibraryStore::RemoveFolder(const QString &dir)
{
    if (!userAttached_)
        throw TStoreError(SQLITE_CANTOPEN, QStringLiteral("there is no place for the library's folders"));
    Statement s(db_, "DELETE FROM user.folders WHERE path = ?1");
    s.BindBlob(1, EncodeFileName(dir));
    s.Run();
}

// The whole table, keyed by decoded path, so that the indexer can compare it with what it found.
// Device and inode are unsigned while SQLite's integers are signed; the casts here undo those made
// when writing.
QHash<QString, TStoredFile> TLibraryStore::Files()
{
    QHash<QString, TStoredFile> out;
    Statement s(db_, "SELECT id, path, device, inode, size, modified, hash, origin, missing, problem FROM files");
    while (s.Step()) {
        TStoredFile f;
        f.id = s.Int(0);
        f.identity.Device = quint64(s.Int(2));
        f.identity.Inode = quint64(s.Int(3));
        f.identity.Size = s.Int(4);
        f.identity.LastWrite = s.Int(5);
        f.hash = s.Blob(6);
        f.origin = int(s.Int(7));
        f.missing = s.Int(8) != 0;
        f.broken = !s.IsNull(9);
        out.insert(DecodeFileName(s.Blob(1)), f);
    }
    return out;
}

// Returns one id for each file, in the order of files. The batch is stored in one transaction, so
// either all of it is in the index or none.
QList<qint64> TLibraryStore::WriteFiles(const QList<TIndexedFile> &files)
{
    return Writing([&] {
        QList<qint64> ids;
        // Declared before the statements and so destroyed after them: they are finalized before a
        // rollback.
        Transaction t(db_);
        Statement findFile(db_, "SELECT id, added FROM files WHERE path = ?1");
        Statement updateFile(db_, "UPDATE files SET device=?2, inode=?3, size=?4, modified=?5, hash=?6, origin=?7, "
                                  "problem=?8, missing=0 WHERE id=?1");
        Statement insertFile(db_, "INSERT INTO files(path, device, inode, size, modified, hash, origin, problem, added) "
                                  "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        Statement dropFaces(db_, "DELETE FROM faces WHERE file = ?1");
        Statement insertFace(db_, "INSERT INTO faces(file, face_index, family, style, outline, weight, width, slant, "
                                  "variable, mono, colour, problem, scripts, features, axes, languages, near_languages, "
                                  "characters, folded_names, facts) "
                                  "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20)");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        for (const TIndexedFile &f : files) {
            const QByteArray path = EncodeFileName(f.path);
            findFile.BindBlob(1, path);
            qint64 id = 0;
            if (findFile.Step())
                id = findFile.Int(0);
            findFile.Reset();
            // Both statements take the same seven values in the same order from parameter 2 on, so
            // one lambda serves them.
            auto bindFile = [&](Statement &s, int first) {
                s.Bind(first, qint64(f.identity.Device))
                    .Bind(first + 1, qint64(f.identity.Inode))
                    .Bind(first + 2, qint64(f.identity.Size))
                    .Bind(first + 3, qint64(f.identity.LastWrite))
                    .BindBlob(first + 4, f.hash)
                    .Bind(first + 5, f.origin);
                if (f.problem.isEmpty())
                    s.BindNull(first + 6);
                else
                    s.Bind(first + 6, f.problem);
            };
            // A known path keeps its id and its added time. Its faces are deleted and written
            // anew, so their ids may change.
            if (id) {
                updateFile.Bind(1, id);
                bindFile(updateFile, 2);
                updateFile.Run();
                dropFaces.Bind(1, id);
                dropFaces.Run();
            } else {
                insertFile.BindBlob(1, path);
                bindFile(insertFile, 2);
                insertFile.Bind(9, now);
                insertFile.Run();
                id = sqlite3_last_insert_rowid(db_);
            }
            ids.append(id);
            // A file that cannot be read at all still has one face in the
            // index, named after the file, so that it is listed as broken.
            QList<TFaceFacts> placeholder;
            if (f.faces.isEmpty()) {
                TFaceFacts broken;
                broken.family = DisplayFileName(QFileInfo(f.path).fileName());
                broken.problem = f.problem.isEmpty() ? QStringLiteral("it holds no face") : f.problem;
                placeholder.append(broken);
            }
            const QList<TFaceFacts> &faces = f.faces.isEmpty() ? placeholder : f.faces;
            // The prepared texts are used when there is one for each face; the placeholder has
            // none, so its texts are worked out below.
            const bool prepared = f.foldedNames.size() == faces.size() && f.packedFacts.size() == faces.size();
            for (qsizetype i = 0; i < faces.size(); ++i) {
                const TFaceFacts &face = faces[i];
                insertFace.Bind(1, id).Bind(2, face.faceIndex).Bind(3, face.family).Bind(4, face.style)
                    .Bind(5, OutlineText(face.outline)).Bind(6, face.weight).Bind(7, face.width).Bind(8, face.slant)
                    .Bind(9, face.variable).Bind(10, face.monospaced).Bind(11, face.colour);
                if (face.problem.isEmpty())
                    insertFace.BindNull(12);
                else
                    insertFace.Bind(12, face.problem);
                insertFace.Bind(13, face.scripts.join(QLatin1Char(' ')))
                    .Bind(14, face.features.join(QLatin1Char(' ')))
                    .Bind(15, JoinAxes(face.axes))
                    .Bind(16, face.languages.join(QLatin1Char(' ')))
                    .Bind(17, face.nearLanguages.join(QLatin1Char(' ')))
                    .BindBlob(18, PackRanges(face.characters))
                    .Bind(19, prepared ? f.foldedNames[i] : FoldedNamesOf(face));
                insertFace.BindBlob(20, prepared ? f.packedFacts[i] : PackFacts(face));
                insertFace.Run();
            }
        }
        t.Commit();
        return ids;
    });
}

// Changes the place, identity and origin; id, hash, added time and faces stay, so the faces need
// not be written again. The path must not belong to another row, as the column is unique.
void TLibraryStore::MoveFile(qint64 id, const QString &path, const TFileIdentity &identity, int origin)
{
    Writing([&] {
        Statement s(db_, "UPDATE files SET path=?2, device=?3, inode=?4, size=?5, modified=?6, origin=?7, missing=0 "
                         "WHERE id=?1");
        s.Bind(1, id).BindBlob(2, EncodeFileName(path)).Bind(3, qint64(identity.Device)).Bind(4, qint64(identity.Inode))
            .Bind(5, qint64(identity.Size)).Bind(6, qint64(identity.LastWrite)).Bind(7, origin);
        s.Run();
    });
}

void TLibraryStore::SetOrigin(qint64 id, int origin)
{
    Writing([&] {
        Statement s(db_, "UPDATE files SET origin=?2 WHERE id=?1");
        s.Bind(1, id).Bind(2, origin);
        s.Run();
    });
}

void TLibraryStore::SetMissing(const QList<qint64> &ids, bool missing)
{
    if (ids.isEmpty())
        return;
    Writing([&] {
        Transaction t(db_);
        Statement s(db_, "UPDATE files SET missing=?2 WHERE id=?1");
        for (qint64 id : ids) {
            s.Bind(1, id).Bind(2, missing);
            s.Run();
        }
        t.Commit();
    });
}

// The faces go with their files through ON DELETE CASCADE.
void TLibraryStore::RemoveFiles(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return;
    Writing([&] {
        Transaction t(db_);
        Statement s(db_, "DELETE FROM files WHERE id=?1");
        for (qint64 id : ids) {
            s.Bind(1, id);
            s.Run();
        }
        t.Commit();
    });
}

// An empty list means every face, so a caller with no changed files must not ask with it. An id
// that is not in the index adds nothing.
QList<TFaceRecord> TLibraryStore::LoadFaces(const QList<qint64> &fileIds)
{
    QList<TFaceRecord> out;
    static const char *columns =
        "SELECT faces.id, files.id, files.path, faces.face_index, faces.family, faces.style, faces.outline, "
        "faces.weight, faces.width, faces.slant, faces.variable, faces.mono, faces.colour, files.origin, "
        "files.missing, coalesce(files.problem, faces.problem), files.added, faces.scripts, faces.features, "
        "faces.axes, faces.languages, faces.near_languages, faces.characters, faces.folded_names, files.hash "
        "FROM faces JOIN files ON faces.file = files.id";
    // Faces of one family, and copies of one file, hold the same lists: each
    // list is split once and shared.
    QHash<QString, QStringList> lists;
    // QStringList is implicitly shared: records with the same text get the same list without a
    // copy of its strings.
    auto listOf = [&lists](const QString &text) {
        auto it = lists.constFind(text);
        if (it == lists.cend())
            it = lists.insert(text, SplitList(text));
        return *it;
    };
    auto read = [&](Statement &s) {
        while (s.Step()) {
            TFaceRecord r;
            r.faceId = s.Int(0);
            r.fileId = s.Int(1);
            r.path = DecodeFileName(s.Blob(2));
            r.faceIndex = int(s.Int(3));
            r.family = s.Text(4);
            r.style = s.Text(5);
            r.outline = s.Text(6);
            r.weight = int(s.Int(7));
            r.width = int(s.Int(8));
            r.slant = int(s.Int(9));
            r.variable = s.Int(10) != 0;
            r.monospaced = s.Int(11) != 0;
            r.colour = s.Int(12) != 0;
            const int origin = int(s.Int(13));
            r.inFolder = origin & OriginFolder;
            r.installed = origin & OriginInstalled;
            r.missing = s.Int(14) != 0;
            r.problem = s.Text(15);
            // A problem of the file or of the face makes it broken; coalesce prefers the file's.
            r.broken = !r.problem.isEmpty();
            r.added = s.Int(16);
            r.scripts = listOf(s.Text(17));
            r.features = listOf(s.Text(18));
            r.axes = listOf(s.Text(19));
            r.languages = listOf(s.Text(20));
            r.nearLanguages = listOf(s.Text(21));
            r.characters = UnpackRanges(s.Blob(22));
            r.foldedNames = s.Text(23);
            r.hash = s.Blob(24);
            out.append(std::move(r));
        }
    };
    if (fileIds.isEmpty()) {
        Statement s(db_, columns);
        read(s);
    } else {
        Statement s(db_, (QByteArray(columns) + " WHERE files.id = ?1").constData());
        for (qint64 id : fileIds) {
            s.Bind(1, id);
            read(s);
            s.Reset();
        }
    }
    return out;
}

QByteArray TLibraryStore::FaceJson(qint64 faceId)
{
    Statement s(db_, "SELECT files.path, faces.face_index, faces.family, faces.style, files.device, files.inode, "
                     "files.size, files.modified, hex(files.hash), files.origin, files.missing, "
                     "coalesce(files.problem, faces.problem), files.added, faces.facts "
                     "FROM faces JOIN files ON faces.file = files.id WHERE faces.id = ?1");
    s.Bind(1, faceId);
    if (!s.Step())
        return "{}";
    QJsonObject o;
    o.insert(QStringLiteral("path"), DisplayFileName(DecodeFileName(s.Blob(0))));
    o.insert(QStringLiteral("faceIndex"), s.Int(1));
    o.insert(QStringLiteral("family"), s.Text(2));
    o.insert(QStringLiteral("style"), s.Text(3));
    o.insert(QStringLiteral("device"), s.Int(4));
    o.insert(QStringLiteral("inode"), s.Int(5));
    o.insert(QStringLiteral("size"), s.Int(6));
    // Treated as nanoseconds: 1700000000123456789 / 1000000 gives 1700000000123 ms, so the time
    // shown ends in .123 seconds.
    o.insert(QStringLiteral("modified"),
             QDateTime::fromMSecsSinceEpoch(s.Int(7) / 1000000, Qt::UTC).toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("hash"), s.Text(8).toLower());
    const int origin = int(s.Int(9));
    o.insert(QStringLiteral("installed"), bool(origin & OriginInstalled));
    o.insert(QStringLiteral("inLibraryFolder"), bool(origin & OriginFolder));
    o.insert(QStringLiteral("missing"), s.Int(10) != 0);
    if (!s.IsNull(11))
        o.insert(QStringLiteral("problem"), s.Text(11));
    o.insert(QStringLiteral("added"), QDateTime::fromSecsSinceEpoch(s.Int(12), Qt::UTC).toString(Qt::ISODate));
    TFaceFacts unpacked = UnpackFacts(s.Blob(13));
    // What the index keeps in columns of its own.
    Statement columns(db_, "SELECT characters, languages, near_languages, scripts, features FROM faces WHERE id = ?1");
    columns.Bind(1, faceId);
    if (columns.Step()) {
        unpacked.characters = UnpackRanges(columns.Blob(0));
        unpacked.languages = SplitList(columns.Text(1));
        unpacked.nearLanguages = SplitList(columns.Text(2));
        unpacked.scripts = SplitList(columns.Text(3));
        unpacked.features = SplitList(columns.Text(4));
    }
    // The facts are laid flat beside the file's own values; a key used by both would take the
    // value from the facts.
    const QJsonObject facts = JsonOfFacts(unpacked);
    for (auto it = facts.begin(); it != facts.end(); ++it)
        o.insert(it.key(), it.value());
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// The number changes when another connection commits to the index, not for this connection's own
// writes. It has meaning only when compared with an earlier value from the same connection.
qint64 TLibraryStore::ChangeCount()
{
    Statement s(db_, "PRAGMA data_version");
    return s.Step() ? s.Int(0) : 0;
}

// Fills two lists parallel to faces, so entry i belongs to face i; they are cleared first, so a
// second call does not double them. Call it once faces is complete: WriteFiles compares the sizes,
// not the contents.
void TIndexedFile::Prepare()
{
    foldedNames.clear();
    packedFacts.clear();
    for (const TFaceFacts &face : std::as_const(faces)) {
        foldedNames.append(FoldedNamesOf(face));
        packedFacts.append(PackFacts(face));
    }
}
