// The program's version text, as the About window and --version show it.
#include "about/version.h"

QString ProgramVersion;

QString BuildVersion()
{
    return QStringLiteral(ZELVAR_VERSION);
}
