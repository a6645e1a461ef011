#pragma once

// The desktop's file associations, as the hyperlink label needs them.

#include <QString>
#include <QStringList>
#include <functional>

// The desktop's file associations and starting a program, as the hyperlink
// label needs them (the Linux side of the Windows file-association lookup).

// The command line of the default application for files of an extension
// (".htm"): the XDG default application for the extension's MIME type
// (xdg-mime), read from its desktop entry's Exec key. Empty when there is none.
QString AssociatedOpenCommand(const QString &extension);

// The full path of the program file named by `file` (a path, or a bare name
// searched on PATH). Empty when no such executable file exists.
QString FindExecutableFile(const QString &file);

// Starts a program detached with an argument vector, never through a shell.
bool StartProgram(const QString &program, const QStringList &arguments);

// Tests replace the lookups and the program start. An empty function
// restores the real one.
using TTextLookup = std::function<QString(const QString &)>;
using TProgramStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
void SetAssociationLookup(TTextLookup lookup);
void SetExecutableFinder(TTextLookup finder);
void SetProgramStarter(TProgramStarter starter);
