/*
 * Builds paths into the folder of script-made fonts, keeping a failed build an empty path.
 */
#include "support/libraryfonts.h"

#include "support/fonttestdata.h"

QString LibraryFontsDir()
{
    return FontsMadeByScript(QStringLiteral("make_library_fonts.py"));
}

QString LibraryFont(const QString &name)
{
    const QString dir = LibraryFontsDir();
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + name;
}
