#pragma once

// Starting the file browser and opening links, never through a shell.

#include <QString>
#include <functional>

// Starts the system file browser on a directory (xdg-open, as an argument
// vector, never through a shell). Returns false when it could not be started.
bool StartFileBrowser(const QString &dir);

// Opens a URL (web or mail link) with the desktop's handler. Returns true on success.
bool ShellOpenURL(const QString &url);

// Tests replace the launchers so that no real window opens. An empty
// function restores the real one.
using TLauncher = std::function<bool(const QString &)>;
void SetFileBrowserLauncher(TLauncher launcher);
void SetURLOpener(TLauncher opener);
