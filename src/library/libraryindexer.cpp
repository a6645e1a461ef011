// The indexer: walk, compare identities, read what changed on every core,
// store in batches.
#include "library/libraryindexer.h"

#include "library/facefacts.h"
#include "library/librarystore.h"
#include "platform/fonts/fontfacade.h"
#include "platform/system/filenames.h"
#include "platform/system/filewalk.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QThread>

#include <xxhash.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// A file the walk found: where it is and from where it comes.
struct Found
{
    TFileIdentity identity;
    // Bits of OriginFolder and OriginInstalled; 0 marks an entry that the installed list has only
    // just made, whose identity is still to be filled in.
    int origin = 0;
};

// The canonical form has a fixed byte order, so the 16 bytes kept in the index compare equal
// whatever machine computed them.
QByteArray contentHash(const QByteArray &bytes)
{
    const XXH128_hash_t h = XXH3_128bits(bytes.constData(), size_t(bytes.size()));
    QByteArray out(16, Qt::Uninitialized);
    XXH128_canonical_t c;
    XXH128_canonicalFromHash(&c, h);
    std::memcpy(out.data(), c.digest, 16);
    return out;
}

// Reads one file whole: its hash and the facts of each of its faces.
TIndexedFile readFile(const QString &path, const TFileIdentity &seen, int origin)
{
    TIndexedFile f;
    f.path = path;
    f.origin = origin;
    f.identity = seen;
    // One buffer per reading thread, reused from file to file: a fresh one
    // for each file would cost the kernel new pages every time.
    thread_local QByteArray bytes;
    const QString why = ReadWholeFile(path, MaxFontFileBytes, &bytes, &f.identity);
    if (!why.isEmpty()) {
        f.problem = why;
        return f;
    }
    // Hashed before the faces are counted, so that a file that turns out to be no font still has a
    // hash by which a move is noticed. A file that could not be read has returned above without
    // one.
    f.hash = contentHash(bytes);
    const int count = FaceCountOf(bytes);
    if (count <= 0) {
        f.problem = ReadFaceFacts(bytes, 0).problem;
        if (f.problem.isEmpty())
            f.problem = QStringLiteral("not a font file");
        return f;
    }
    f.faces.reserve(count);
    for (int i = 0; i < count; ++i)
        f.faces.append(ReadFaceFacts(bytes, i));
    // Done here, on the reading thread, so that the one thread that writes has less to do inside
    // its transaction.
    f.Prepare();
    return f;
}

bool under(const QString &path, const QString &folder)
{
    return path.size() > folder.size() && path.startsWith(folder)
           && (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/'));
}

} // namespace

QList<QByteArray> LibraryFileEndings()
{
    return {QByteArrayLiteral(".ttf"), QByteArrayLiteral(".otf"), QByteArrayLiteral(".ttc"), QByteArrayLiteral(".otc")};
}

QStringList InstalledLibraryFiles()
{
    const QList<QByteArray> endings = LibraryFileEndings();
    QSet<QString> seen;
    QStringList out;
    for (const TInstalledFace &face : SystemFontFaces()) {
        if (seen.contains(face.file))
            continue;
        seen.insert(face.file);
        const QByteArray name = EncodeFileName(face.file);
        for (const QByteArray &e : endings) {
            if (name.size() > e.size() && name.right(e.size()).compare(e, Qt::CaseInsensitive) == 0) {
                out.append(face.file);
                break;
            }
        }
    }
    return out;
}

// Only the calling thread touches the store and the listener; the workers read files and hand over
// results. An exception from the store passes on after the workers are joined, and batches already
// committed stay.
TIndexOutcome UpdateLibraryIndex(TLibraryStore &store, const QStringList &installedFiles,
                                 const TIndexListener &listener, const std::atomic<bool> *cancel, int threads)
{
    TIndexOutcome outcome;
    auto cancelled = [cancel] { return cancel && cancel->load(); };

    // 1. What is there now.
    QHash<QString, Found> found;
    // Files below these folders are marked missing instead of removed, so an unplugged disk keeps
    // its entries.
    QStringList absentFolders;
    const QList<QByteArray> endings = LibraryFileEndings();
    for (const QString &folder : store.Folders()) {
        QString reason;
        const bool listed = WalkFiles(
            folder, endings,
            [&](TWalkEntry entry, const QString &path, const TFileIdentity &identity, const QString &) {
                if (entry == TWalkEntry::File)
                    found[path] = {identity, OriginFolder};
                else
                    absentFolders.append(path); // a folder inside that cannot be listed now
            },
            cancel, &reason);
        if (!listed)
            absentFolders.append(folder);
        // A walk cut short leaves an incomplete list, and the files it did not reach would look as
        // if they had vanished: leave before comparing.
        if (cancelled()) {
            outcome.cancelled = true;
            return outcome;
        }
    }
    for (const QString &file : installedFiles) {
        const TFileIdentity identity = FileIdentityOf(file);
        if (!identity.Valid())
            continue;
        Found &f = found[file];
        if (f.origin == 0)
            f.identity = identity;
        f.origin |= OriginInstalled;
    }

    // 2. Against what the index holds.
    const QHash<QString, TStoredFile> stored = store.Files();
    QList<QPair<QString, Found>> toRead;
    QList<qint64> back, nowMissing;
    // Vanished files by content, to recognize moves. Copies with the same bytes share one entry,
    // so at most one of them is taken as moved.
    QHash<QByteArray, QPair<QString, TStoredFile>> vanishedByHash;
    QList<qint64> vanished;
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        const auto s = stored.constFind(it.key());
        // An equal identity is taken to mean equal contents, so the file is not opened. A changed
        // file goes through WriteFiles, which also sets the origin and clears the missing mark.
        if (s == stored.cend() || !(s->identity == it->identity)) {
            toRead.append({it.key(), *it});
            continue;
        }
        if (s->origin != it->origin)
            store.SetOrigin(s->id, it->origin);
        if (s->missing)
            back.append(s->id);
    }
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (found.contains(it.key()))
            continue;
        // An absent file is kept out of vanished, so it is neither removed nor taken for the
        // source of a move.
        bool absent = false;
        for (const QString &folder : std::as_const(absentFolders))
            absent = absent || under(it.key(), folder);
        if (absent) {
            if (!it->missing)
                nowMissing.append(it->id);
            continue;
        }
        vanished.append(it->id);
        if (!it->hash.isEmpty())
            vanishedByHash.insert(it->hash, {it.key(), *it});
    }
    store.SetMissing(back, false);
    store.SetMissing(nowMissing, true);
    outcome.missing = int(nowMissing.size());
    if ((!back.isEmpty() || !nowMissing.isEmpty()) && listener.stored)
        listener.stored(back + nowMissing, {});

    // 3. Read what is new or changed, on every core; store in batches.
    const int total = int(toRead.size());
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<TIndexedFile> results;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    // No more workers than files: 3 files on 8 cores give 3. With no files this is 1, but the loop
    // below then starts none.
    const int workers = std::max(1, std::min(threads > 0 ? threads : QThread::idealThreadCount(), std::max(1, total)));
    std::vector<std::thread> pool;
    pool.reserve(size_t(workers));
    for (int w = 0; w < workers && total > 0; ++w) {
        pool.emplace_back([&] {
            for (;;) {
                // Checked before an index is taken, so that an index once taken also yields a
                // result, which the cancelled path below can still store.
                if (stop.load() || cancelled())
                    break;
                const int i = next.fetch_add(1);
                if (i >= total)
                    break;
                TIndexedFile f = readFile(toRead[i].first, toRead[i].second.identity, toRead[i].second.origin);
                std::lock_guard lock(mutex);
                results.push_back(std::move(f));
                ready.notify_one();
            }
        });
    }

    QElapsedTimer clock;
    clock.start();
    QElapsedTimer sinceWrite;
    sinceWrite.start();
    QList<TIndexedFile> batch;
    QSet<qint64> movedIds;
    int done = 0;
    // An empty batch returns before the clock restarts, so the first file after a quiet stretch is
    // written at once. The listener hears of the files after their transaction has committed.
    auto flush = [&] {
        if (batch.isEmpty())
            return;
        const QList<qint64> ids = store.WriteFiles(batch);
        batch.clear();
        sinceWrite.restart();
        if (listener.stored)
            listener.stored(ids, {});
    };
    try {
        while (done < total) {
            TIndexedFile f;
            {
                std::unique_lock lock(mutex);
                // The wait ends after 100 ms even without a result, so that a cancel is noticed
                // and a waiting batch is stored while the workers are busy with large files.
                if (!ready.wait_for(lock, std::chrono::milliseconds(100), [&] { return !results.empty(); })) {
                    if (cancelled())
                        break;
                    lock.unlock();
                    if (sinceWrite.elapsed() > 250)
                        flush();
                    continue;
                }
                f = std::move(results.front());
                results.pop_front();
            }
            ++done;
            // A new path with the bytes of a file that went away: the file moved.
            const auto was = stored.constFind(f.path);
            // Only a path new to the index can be the target of a move; a known path with other
            // bytes was changed in place.
            const auto gone = f.hash.isEmpty() || was != stored.cend() ? vanishedByHash.cend()
                                                                         : vanishedByHash.constFind(f.hash);
            if (gone != vanishedByHash.cend() && !movedIds.contains(gone->second.id)) {
                flush();
                store.MoveFile(gone->second.id, f.path, f.identity, f.origin);
                movedIds.insert(gone->second.id);
                // Otherwise step 4 would delete the row that was just given its new path.
                vanished.removeOne(gone->second.id);
                ++outcome.moved;
                if (listener.stored)
                    listener.stored({gone->second.id}, {});
            } else {
                batch.append(std::move(f));
                ++outcome.read;
            }
            // Batches small enough that faces show up soon, large enough that
            // a transaction's cost is spread over many files.
            if (batch.size() >= 256 || sinceWrite.elapsed() > 250)
                flush();
            if (listener.progress) {
                TIndexProgress p;
                p.done = done;
                p.total = total;
                const double elapsed = clock.elapsed() / 1000.0;
                // The mean time per file so far, times the files left: 20 of 100 in 4 s gives 4 /
                // 20 * 80 = 16 s.
                p.secondsLeft = done > 0 ? elapsed / done * (total - done) : -1;
                listener.progress(p);
            }
            if (cancelled())
                break;
        }
        flush();
    } catch (...) {
        // A std::thread destroyed while still joinable ends the program, so the workers are
        // stopped and joined before the exception leaves.
        stop = true;
        for (std::thread &t : pool)
            t.join();
        throw;
    }
    stop = true;
    for (std::thread &t : pool)
        t.join();
    // Happens only after a cancel. One that comes after the last file changes nothing here: done
    // equals total and the update completes.
    if (done < total) {
        outcome.cancelled = true;
        // What was read but not yet taken is stored too: nothing read is lost.
        for (TIndexedFile &f : results)
            batch.append(std::move(f));
        outcome.read += int(batch.size());
        flush();
        if (const QString n = store.TakeNotice(); !n.isEmpty())
            outcome.notices.append(n);
        return outcome;
    }

    // 4. What went away for good.
    store.RemoveFiles(vanished);
    // Removal waits until the last new file was compared, since that one too could have been a
    // vanished file at its new path.
    outcome.removed = int(vanished.size());
    if (!vanished.isEmpty() && listener.stored)
        listener.stored({}, vanished);
    if (const QString n = store.TakeNotice(); !n.isEmpty())
        outcome.notices.append(n);
    return outcome;
}
