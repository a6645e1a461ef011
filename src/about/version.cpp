#include "about/version.h"

QString ProgramVersion;
