#pragma once

// The Unicode blocks by name and range.

#include <span>

// A block of Unicode: a named, contiguous range of code points.
struct TUnicodeBlock
{
    char32_t First;
    char32_t Last;
    const char *Name;
};

// Every block, in code order.
std::span<const TUnicodeBlock> UnicodeBlocks();
// The block that holds a code point; null for a code point outside every block.
const TUnicodeBlock *UnicodeBlockOf(char32_t code);
