#pragma once

// Characters of the Windows ANSI code page (Windows-1252).

#include <QString>

// The character of a Windows-1252 (ANSI) code 0..255. The code page's five
// unassigned codes (129, 141, 143, 144, 157) and codes outside the range give
// an empty text.
QString AnsiChar(int code);
