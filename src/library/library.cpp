// The library for one thread: store, faces in memory, folders, searches.
#include "library/library.h"

#include "library/librarysearch.h"
#include "library/storedfacts.h"
#include "library/query.h"
#include "platform/system/filenames.h"
#include "platform/system/translation.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

// Only creates the store; no faces are in memory until Open has run.
TLibrary::TLibrary(const TLibraryPaths &paths) : paths_(paths), store_(std::make_unique<TLibraryStore>(paths))
{
}

TLibrary::~TLibrary() = default;

QStringList TLibrary::Open()
{
    const QStringList notices = store_->Open();
    Reload();
    return notices;
}

QString TLibrary::AddFolder(const QString &dir)
{
    // A failed isDir counts only for names Qt can express; other names go on to the store
    // unchecked.
    if (!QFileInfo(dir).isDir() && QtCanNameFile(dir))
        return Tr(QStringLiteral("%1 is no folder")).arg(DisplayFileName(dir));
    const QString clean = QDir::cleanPath(dir);
    // Adding a folder twice succeeds quietly. Cleaning comes first, so that "/fonts/" is
    // recognised as "/fonts".
    if (Folders().contains(clean))
        return QString();
    try {
        store_->AddFolder(clean);
    } catch (const TStoreError &e) {
        return Tr(QStringLiteral("The folder cannot be added to the library: %1")).arg(e.Message());
    }
    return QString();
}

// Unlike a repeated add, removing an unknown folder is an error. The faces in memory stay as they
// are until the next reload or Apply.
QString TLibrary::RemoveFolder(const QString &dir)
{
    const QString clean = QDir::cleanPath(dir);
    if (!Folders().contains(clean))
        return Tr(QStringLiteral("%1 is not a library folder")).arg(DisplayFileName(clean));
    try {
        store_->RemoveFolder(clean);
    } catch (const TStoreError &e) {
        return Tr(QStringLiteral("The folder cannot be removed from the library: %1")).arg(e.Message());
    }
    return QString();
}

QStringList TLibrary::Folders()
{
    return store_->Folders();
}

// The pointer leads into faces_, so it must not be kept across Reload or Apply. An unknown id
// gives null.
const TFaceRecord *TLibrary::Face(qint64 faceId) const
{
    const auto it = byFaceId_.constFind(faceId);
    return it == byFaceId_.cend() ? nullptr : &faces_[*it];
}

void TLibrary::Reload()
{
    // The count is read before the faces: a change that lands in between leaves it outdated, and
    // ReloadIfChanged then loads again instead of missing the change.
    changeCount_ = store_->ChangeCount();
    faces_ = store_->LoadFaces();
    Reindex();
}

bool TLibrary::ReloadIfChanged()
{
    if (store_->ChangeCount() == changeCount_)
        return false;
    Reload();
    return true;
}

bool TLibrary::Apply(const QList<qint64> &changedFiles, const QList<qint64> &removedFiles)
{
    if (changedFiles.isEmpty() && removedFiles.isEmpty())
        return false;
    const QSet<qint64> touched(changedFiles.cbegin(), changedFiles.cend());
    const QSet<qint64> gone(removedFiles.cbegin(), removedFiles.cend());
    // The old faces of changed files must go before the new ones are appended, or they would be
    // listed twice.
    faces_.removeIf([&](const TFaceRecord &f) { return touched.contains(f.fileId) || gone.contains(f.fileId); });
    if (!changedFiles.isEmpty())
        faces_.append(store_->LoadFaces(changedFiles));
    changeCount_ = store_->ChangeCount();
    Reindex();
    return true;
}

// Must follow every change to faces_, since the map holds positions in the list, which removals
// shift.
void TLibrary::Reindex()
{
    MarkDuplicates(faces_);
    byFaceId_.clear();
    byFaceId_.reserve(faces_.size());
    for (qsizetype i = 0; i < faces_.size(); ++i)
        byFaceId_.insert(faces_[i].faceId, i);
}

// Searches the faces in memory and does not ask the store.
QList<int> TLibrary::Search(const TQuery &query, const std::atomic<bool> *cancel) const
{
    return SearchFaces(faces_, query, cancel);
}
