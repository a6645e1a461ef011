#pragma once

#include <QString>

// Where the program keeps its files on this system.

// The directory of the settings and placement files: the executable's
// directory when it is writable, else $XDG_CONFIG_HOME/zelvar/ (created on
// demand). Always with a trailing separator.
QString SettingsDir();

// The directory of scratch files (Temp.FOT): a directory private to this
// running instance, made on first use and removed at the end. Trailing separator.
QString ScratchDir();

// Stands in for the Windows directory: the user's data directory
// ($XDG_DATA_HOME, default ~/.local/share), without a trailing separator,
// or an empty text when there is none. Its FontsSubdir holds the user's fonts.
QString GetWindowsDir();

// The name of the font directory inside GetWindowsDir(): "fonts".
QString FontsSubdir();

// The user's font directory (GetWindowsDir()/fonts). Created when missing, as
// the Windows font directory always exists; empty when it cannot be had.
QString UserFontsDir();

// True when the directory exists and a file can be created in it.
bool IsWritableDir(const QString &dir);
