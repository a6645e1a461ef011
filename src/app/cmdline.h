#pragma once

// The command line: --help, --version, a font file or folder to open, and
// the library's options.

#include <QString>
#include <QStringList>

// The program's command line: --help, --version, and at most one font file
// or folder to open at start.
struct TCommandLine
{
    enum class Action { Run, Help, Version, Error, Library };
    Action action = Action::Run;
    // Run: the absolute, clean path given (empty when none); it may not exist.
    QString path;
    // Help, Version: the text to print on standard output; Error: the
    // message for standard error.
    QString output;
    // Library: what to do, in this order (no window is opened): folders
    // added and removed (absolute, clean paths), the folders listed, a query
    // run (an empty one finds every face), its results as JSON.
    QStringList libraryAdd, libraryRemove;
    bool libraryList = false;
    bool findGiven = false;
    QString find;
    bool json = false;
};

// Reads the arguments (the program name first). Relative paths are taken
// from currentDir. Qt's own options (-platform, -style, ...) are passed over,
// as QApplication reads them itself.
TCommandLine ParseCommandLine(const QStringList &arguments, const QString &currentDir);

// The arguments of main() as texts, in the file name encoding.
QStringList CommandLineArguments(int argc, char **argv);

// Whether Qt can expect a graphical display: a platform chosen by
// QT_QPA_PLATFORM or -platform, else an X display or a Wayland display named
// in the environment. The environment is passed in as name=value lines.
bool HasGraphicalDisplay(const QStringList &arguments, const QStringList &environment);

// An absolute path as the kernel resolves it: symbolic links to folders on
// the way are followed before a ".." after them, as far as the folders
// exist; the last name is kept as given.
QString ResolvedAsTheKernelDoes(const QString &absolute);
