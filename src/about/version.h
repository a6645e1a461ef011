#pragma once

// The program's version text, as the About window and --version show it.

#include <QString>

// The program's version text ("1.1"), set by the main window as the first step
// of its creation and read by the About window, which is created after it.
extern QString ProgramVersion;

// The version of this build, the project's version ("1.1").
QString BuildVersion();
