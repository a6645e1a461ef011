#pragma once

// The program's pictures, cursors and icons from its resources.

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's bitmap and cursor resources, compiled in from resources/.

// A bitmap resource by name: "BOLD", "ITALIC", "UNDERLINE", "PELIKRON" and the
// tool button pictures "ABOUT", "HELP", "INSTALL", "UNINSTALL", "EXIT",
// "PRINTER", "PRINT", each but "PRINT" with a "<NAME>_DISABLED" companion.
// A null pixmap when there is no such resource.
QPixmap LoadBitmapResource(const QString &name);

// A one-colour picture (a glyph on a transparent ground) redrawn in another
// colour, its transparency kept: the style pictures follow the palette's text
// colour, so that they stay readable under a dark palette.
QPixmap TintPicture(const QPixmap &picture, const QColor &colour);

// A tool button picture with its disabled image, when it has one.
QIcon LoadToolButtonIcon(const QString &name);

// A cursor resource by name: "HAND" (hot spot 0,0) and "ZOOM". The arrow
// cursor when there is no such resource.
QCursor LoadCursorResource(const QString &name);

// The program's icon in its sizes.
QIcon ProgramIcon();

// A picture file whose format its name's extension tells (".png", ".bmp"),
// read without Qt's search through its image plugins. Null when unreadable.
QPixmap LoadPicture(const QString &path);
