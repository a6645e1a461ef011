// Characters of the Windows ANSI code page (Windows-1252).
#include "platform/system/ansi.h"

QString AnsiChar(int code)
{
    // Codes 128..159 differ from Latin-1; 0 marks the unassigned ones.
    static const char16_t high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (code < 0 || code > 255)
        return {};
    if (code >= 128 && code < 160) {
        const char16_t c = high[code - 128];
        return c ? QString(QChar(c)) : QString();
    }
    return QString(QChar(char16_t(code)));
}
