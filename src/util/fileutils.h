#pragma once

#include <QString>

// The file name part of Path (after its last separator or colon, at most 255
// characters) cut before its first full stop.
QString ExtractBaseName(const QString &path);
