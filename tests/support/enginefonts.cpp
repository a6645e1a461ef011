/*
 * Gives paths to the generated test fonts, and an empty path when they couldn't be made.
 */
#include "support/enginefonts.h"

#include "support/fonttestdata.h"

QString EngineFontsDir()
{
    return FontsMadeByScript(QStringLiteral("make_engine_fonts.py"));
}

QString EngineFont(const QString &name)
{
    const QString dir = EngineFontsDir();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + name;
}
