// The library's command-line options.
#include "app/librarycommands.h"

#include "app/cmdline.h"
#include "library/library.h"
#include "library/libraryindexer.h"
#include "library/librarysearch.h"
#include "library/query.h"
#include "platform/system/filenames.h"
#include "platform/system/translation.h"

#include <QElapsedTimer>

#include <unistd.h>

namespace {

// Meant for messages, in the locale's encoding. Paths for scripts are written as raw bytes in
// RunLibraryCommands instead.
void print(std::FILE *f, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), f);
}

// Brings the index up to date, its progress on err when err is a terminal.
void update(TLibrary &library, std::FILE *err)
{
    // In a file or pipe the carriage returns and the erase sequence below would only be clutter,
    // so no progress is reported there.
    const bool terminal = ::isatty(::fileno(err)) == 1;
    QElapsedTimer shown;
    shown.start();
    bool anyShown = false;
    TIndexListener listener;
    if (terminal) {
        listener.progress = [&](const TIndexProgress &p) {
            // Redraws at most ten times a second, but lets the last report through so that the
            // line ends on the full count.
            if (shown.elapsed() < 100 && p.done < p.total)
                return;
            shown.restart();
            anyShown = true;
            QString line = QLatin1Char('\r') + Tr(QStringLiteral("Indexing the font library: %1 of %2 files")).arg(p.done).arg(p.total);
            // A negative time is not shown. Adding 0.5 before rounding keeps the figure from
            // reading 0: 0.1 shows as 1 and 3.2 as 4.
            if (p.secondsLeft >= 0 && p.done < p.total)
                line += Tr(QStringLiteral(", about %1 s left")).arg(qRound(p.secondsLeft + 0.5));
            // The carriage return writes over the previous line, and the escape sequence erases
            // what is left of a longer one.
            print(err, line + QStringLiteral("\033[K"));
            std::fflush(err);
        };
    }
    const TIndexOutcome outcome = UpdateLibraryIndex(library.Store(), InstalledLibraryFiles(), listener, nullptr);
    // The progress line has no line break of its own; without this one the first notice would be
    // written onto it.
    if (anyShown)
        print(err, QStringLiteral("\n"));
    for (const QString &n : outcome.notices)
        print(err, QStringLiteral("zelvar: %1\n").arg(n));
    library.Reload();
}

} // namespace

// Returns 0 on success, 1 when a query finds no face, and 2 when the query, a folder or the store
// fails.
int RunLibraryCommands(const TCommandLine &command, std::FILE *out, std::FILE *err)
{
    // A query that cannot be read is said before anything is done.
    TQuery query;
    if (command.findGiven) {
        TQueryError error;
        if (!ParseQuery(command.find, &query, &error)) {
            // The position counts from 0: an error at 4 is reported as character 5, and four
            // spaces put the caret under it. The last three texts go in together, so a "%" in the
            // query is left alone.
            print(err, Tr(QStringLiteral("zelvar: cannot read the query at character %1: %2\n  %3\n  %4^\n"))
                           .arg(error.position + 1)
                           .arg(error.message, command.find, QString(error.position, QLatin1Char(' '))));
            return 2;
        }
    }
    TLibrary library;
    try {
        for (const QString &n : library.Open())
            print(err, QStringLiteral("zelvar: %1\n").arg(n));
        bool changed = false;
        // The first folder refused ends the run, before any indexing, listing or search.
        for (const QString &dir : command.libraryAdd) {
            if (const QString why = library.AddFolder(dir); !why.isEmpty()) {
                print(err, QStringLiteral("zelvar: %1\n").arg(why));
                return 2;
            }
            changed = true;
        }
        for (const QString &dir : command.libraryRemove) {
            if (const QString why = library.RemoveFolder(dir); !why.isEmpty()) {
                print(err, QStringLiteral("zelvar: %1\n").arg(why));
                return 2;
            }
            changed = true;
        }
        // Listing alone needs no scan of the files, while a search is brought up to date first.
        if (changed || command.findGiven)
            update(library, err);
        if (command.libraryList) {
            for (const QString &dir : library.Folders()) {
                const QByteArray bytes = EncodeFileName(dir);
                std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
                std::fputc('\n', out);
            }
        }
        if (!command.findGiven)
            return 0;
        // These are positions in library.Faces(), so the library must not be reloaded between here
        // and the output.
        QList<int> found = library.Search(query);
        SortFaces(found, library.Faces(), TFaceOrder::Family);
        if (command.json) {
            std::fputs("[", out);
            bool first = true;
            for (int i : std::as_const(found)) {
                // The separator goes before each object, so none trails the last. No faces give
                // "[]", and two stand on lines of their own between the brackets.
                std::fputs(first ? "\n" : ",\n", out);
                first = false;
                const QByteArray object = library.Store().FaceJson(library.Faces()[i].faceId).trimmed();
                std::fwrite(object.constData(), 1, size_t(object.size()), out);
            }
            std::fputs(first ? "]\n" : "\n]\n", out);
        } else {
            for (int i : std::as_const(found)) {
                const TFaceRecord &f = library.Faces()[i];
                // The path as the file system's bytes, so that a script can open it.
                const QByteArray path = EncodeFileName(f.path);
                std::fwrite(path.constData(), 1, size_t(path.size()), out);
                // Family and style are written as UTF-8 whatever the locale, and go in with one
                // call so that a "%" in a family name stays as it is.
                const QByteArray rest = QStringLiteral("\t%1\t%2\t%3\n").arg(f.faceIndex).arg(f.family, f.style).toUtf8();
                std::fwrite(rest.constData(), 1, size_t(rest.size()), out);
            }
        }
        return found.isEmpty() ? 1 : 0;
    } catch (const TStoreError &e) {
        print(err, Tr(QStringLiteral("zelvar: the font library cannot be used: %1\n")).arg(e.Message()));
        return 2;
    }
}
