#pragma once

// The user's trash (the freedesktop trash of the data directory): a file
// put there can be brought back by any file manager, with its old place.

#include <QDateTime>
#include <QString>

// The home trash: $XDG_DATA_HOME/Trash (default ~/.local/share/Trash), with
// its folders files/ and info/. Empty when there is no data directory.
QString HomeTrashDir();

// Moves the file at path into the home trash: the file goes to
// Trash/files/<name> and Trash/info/<name>.trashinfo records where it came
// from and when (a name already taken in the trash gets a number: "a.2.ttf").
// The info file is made first, so a file is never in the trash without it;
// when the move fails the info file goes again and the file stays where it
// was. A file on another file system is copied into the trash, then removed.
// trashedAs: the file's path in the trash. False with a reason in error.
bool MoveToTrash(const QString &path, QString *trashedAs = nullptr, QString *error = nullptr,
                 const QDateTime &when = QDateTime::currentDateTime());

// Puts a file moved to the trash back at `original` (where nothing may be
// now) and removes its info file: undoes a MoveToTrash whose purpose failed.
bool RestoreFromTrash(const QString &trashedAs, const QString &original);
