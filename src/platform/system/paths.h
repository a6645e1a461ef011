#pragma once

// Where the program keeps its files: settings, scratch files, help, the user's
// font directory.

#include <QString>

// Where the program keeps its files on this system.

// An installed program (in /usr/bin, say) keeps its files in the user's
// places; a program run from a build tree or a portable copy keeps them beside
// itself. Such a copy is marked by a file of this name beside the executable
// (the build puts one there; a user makes a copy portable by adding one).
QString PortableMarkerName();
// True when the executable's directory holds the marker and is writable.
bool KeepsFilesBesideProgram();

// The directory of the settings and placement files: the executable's
// directory when the program keeps its files beside itself, else
// $XDG_CONFIG_HOME/zelvar/ (created on demand); without a home folder the
// run's scratch directory. Always with a trailing separator.
QString SettingsDir();

// False when there is no place for settings that outlive the run (no home
// folder, no XDG_CONFIG_HOME, not a portable copy): SettingsDir() is then
// the run's scratch directory.
bool SettingsOutliveTheRun();

// The directory of scratch files (Temp.FOT): a directory private to this
// running instance, made on first use and removed at the end. Trailing separator.
QString ScratchDir();
// Takes a scratch file out of the way at once and deletes it when the
// program is next idle (or with the scratch directory): deleting a file can
// cost the file system many times what making one does, and a font switch
// should not wait for it. The path is free for a new file on return.
void RetireScratchFile(const QString &path);
// Removes this instance's scratch directory now (for an end that skips the
// normal clean-up); a later ScratchDir() makes a new one.
void RemoveScratchDir();
// Removes the scratch directories that instances which ended without their
// clean-up (killed) left in the temporary folder; never one of a running
// instance or of another user. Returns how many it removed.
int RemoveStaleScratchDirs();

// Where the file browser starts without a stored directory: the executable's
// directory when the program keeps its files beside itself, else the user's
// font directory, else home. Trailing separator.
QString DefaultBrowseDir();

// Stands in for the Windows directory: the user's data directory
// ($XDG_DATA_HOME, default ~/.local/share), without a trailing separator,
// or an empty text when there is none. Its FontsSubdir holds the user's fonts.
QString GetWindowsDir();

// The user's cache directory ($XDG_CACHE_HOME, default ~/.cache), without a
// trailing separator, or an empty text when there is none: what can be made
// again lives there.
QString UserCacheDir();

// The name of the font directory inside GetWindowsDir(): "fonts".
QString FontsSubdir();

// The user's font directory (GetWindowsDir()/fonts). Created when missing, as
// the Windows font directory always exists; empty when it cannot be had.
QString UserFontsDir();

// True when the directory exists and a file can be created in it.
bool IsWritableDir(const QString &dir);
