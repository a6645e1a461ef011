#pragma once

// The help viewer: the help file shown at a topic.

#include <QString>

class QTextBrowser;
class QWidget;

// The program's help viewer: a window showing the help file, an HTML document,
// at the anchor of a context number ("context1", "context15", ...).

// Shows the help file at the topic of the context. A help file that cannot be
// found or read is reported in the viewer window itself, naming the file.
// exeDir (with its trailing separator) is the executable's folder, from
// which the installed data directory is found.
void ShowHelpTopic(const QString &helpFile, int context, const QString &exeDir);

// Where the help file is: the given path when it is a file (beside the
// executable), else the same file name in the installed data directory
// (<prefix>/share/zelvar/ next to <prefix>/bin/, exeDir being
// <prefix>/bin/, then the XDG data directories' zelvar/). Empty when it is
// nowhere.
QString LocateHelpFile(const QString &helpFile, const QString &exeDir);

// The viewer window and its browser, null until the first ShowHelpTopic.
QWidget *HelpViewerWindow();
QTextBrowser *HelpViewerBrowser();
