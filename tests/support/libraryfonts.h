#pragma once

#include <QString>

// The directory of the small fonts make_library_fonts.py makes with fontTools
// for the font library's tests (names.ttf, hungarian.ttf, variable.ttf,
// layout.ttf, collection.ttc, truncated.ttf and the others its docstring
// lists), made once per test program in a temporary directory; empty when
// they cannot be made.
QString LibraryFontsDir();
// LibraryFontsDir() + "/" + name; empty when the fonts cannot be made.
QString LibraryFont(const QString &name);
