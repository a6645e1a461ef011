#pragma once

// Program start in its fixed order, and the message loop.

#include <QString>

// Program start in its fixed order: regional formats, preview window and
// cursors, then the main window and the About window; runs the message loop
// until the main window closes and returns the exit code. A font file or
// folder given (openPath) is opened once the main window is up.
int RunZelvar(const QString &openPath = QString());
