/*
 * Runs an index update on a std::thread and reports back through calls queued to this object's
 * thread. Start() launches Run(), whose last act is to queue Ended(), which joins the thread and
 * emits Finished. Because queued calls keep their order, the progress and stored files of a run
 * are told before its end. Only the atomics are shared by both threads; running_ and again_ belong
 * to the object's thread, so Start(), Cancel() and Stop() must be called there.
 */
#include "librarywindow/libraryupdater.h"

#include "library/libraryindexer.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QMetaObject>

namespace {

// The library folders and the folders inside them, up to a limit.
QStringList FoldersToWatch(const QStringList &folders, const std::atomic<bool> &cancel)
{
    // The limit covers all library folders together, taken in order, so a large first folder can
    // leave none for the rest. Links are not followed.
    QStringList out;
    for (const QString &folder : folders) {
        if (!QFileInfo(folder).isDir())
            continue;
        out.append(folder);
        QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (it.hasNext() && out.size() < TLibraryUpdater::MaxWatchedFolders && !cancel.load())
            out.append(it.next());
        if (out.size() >= TLibraryUpdater::MaxWatchedFolders)
            break;
    }
    return out;
}

} // namespace

TLibraryUpdater::TLibraryUpdater(const TLibraryPaths &paths, QObject *parent) : QObject(parent), paths_(paths)
{
}

TLibraryUpdater::~TLibraryUpdater()
{
    // The thread uses this object's members, so it has to end before they are destroyed.
    Stop();
}

void TLibraryUpdater::Start()
{
    if (running_) {
        // Several calls during one run lead to a single further update.
        again_ = true;
        return;
    }
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    again_ = false;
    cancel_ = false;
    thread_ = std::thread([this] { Run(); });
}

void TLibraryUpdater::Cancel()
{
    again_ = false;
    cancel_ = true;
}

void TLibraryUpdater::Stop()
{
    // running_ stays true until the queued Ended() arrives, so a Start() right after Stop() is
    // noted in again_ and carried out there.
    Cancel();
    if (thread_.joinable())
        thread_.join();
}

void TLibraryUpdater::Run()
{
    // Everything here runs on the updating thread; what the window should
    // hear goes to it as queued calls.
    QStringList notices, watch;
    bool cancelled = false;
    // An exception leaving a thread's function would end the program, so errors become notices and
    // Ended() is still queued.
    try {
        TLibraryStore store(paths_);
        notices += store.Open();
        // The source is called on this thread without a lock, so it must be set before Start().
        const QStringList installed = installed_ ? installed_() : InstalledLibraryFiles();
        TIndexListener listener;
        listener.progress = [this](const TIndexProgress &p) {
            // Told at most ten times a second, and at the end.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            if (p.done < p.total && now - lastProgress_.load() < 100)
                return;
            lastProgress_ = now;
            // Copies are taken because the queued call runs after p may be gone.
            const int done = p.done, total = p.total;
            const double left = p.secondsLeft;
            QMetaObject::invokeMethod(
                this, [this, done, total, left] { emit Progress(done, total, left); }, Qt::QueuedConnection);
        };
        listener.stored = [this](const QList<qint64> &changed, const QList<qint64> &removed) {
            QMetaObject::invokeMethod(
                this, [this, changed, removed] { emit Stored(changed, removed); }, Qt::QueuedConnection);
        };
        if (!cancel_.load()) {
            const TIndexOutcome outcome = UpdateLibraryIndex(store, installed, listener, &cancel_);
            cancelled = outcome.cancelled;
            notices += outcome.notices;
        }
        cancelled = cancelled || cancel_.load();
        if (!cancelled)
            watch = FoldersToWatch(store.Folders(), cancel_);
    } catch (const TStoreError &e) {
        notices.append(e.Message());
    } catch (const std::exception &e) {
        notices.append(QString::fromLocal8Bit(e.what()));
    }
    QMetaObject::invokeMethod(
        this, [this, cancelled, notices, watch] { Ended(cancelled, notices, watch); }, Qt::QueuedConnection);
}

void TLibraryUpdater::Ended(bool cancelled, const QStringList &notices, const QStringList &watchFolders)
{
    // The join must precede Start(), as assigning to a thread that is still joinable ends the
    // program.
    if (thread_.joinable())
        thread_.join();
    running_ = false;
    // One asked for meanwhile starts before this one is told ended, so that
    // the window keeps showing an update under way.
    if (again_)
        Start();
    emit Finished(cancelled, notices, watchFolders);
}
