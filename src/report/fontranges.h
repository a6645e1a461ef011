#pragma once

// The OS/2 Unicode ranges a font may declare.

#include <span>

// One part of an OS/2 Unicode range: bit Bit of ulUnicodeRange1..4 (0..122)
// declares the code points First..Last.
struct TOs2RangePart
{
    int Bit;
    char32_t First;
    char32_t Last;
    const char *Name;
};

// Every part of every OS/2 Unicode range, by bit.
std::span<const TOs2RangePart> Os2UnicodeRangeParts();
