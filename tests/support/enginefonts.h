#pragma once

#include <QString>

// The directory of the small fonts make_engine_fonts.py makes with fontTools
// (features.ttf, variable.ttf, orthography.ttf, broken-*.ttf), made once per
// test program in a temporary directory; empty when they cannot be made.
QString EngineFontsDir();
// EngineFontsDir() + "/" + name
QString EngineFont(const QString &name);
