#pragma once
// Helpers shared by the QVString sources; not part of the string's interface.
#include <cstdint>

// Length of the character at p by its lead byte, as splitting, trimming and path operations
// count it: 0xC0-0xDF 2, 0xE0-0xEF 3, 0xF0-0xF7 4, any other byte 1; cut to the end of the text.
inline int64_t qvLeadByteLength(const char* p, int64_t remaining)
{
    const unsigned char c = static_cast<unsigned char>(*p);
    int64_t n = 1;
    if (c >= 0xC0 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
    } else if (c >= 0xF0 && c <= 0xF7) {
        n = 4;
    }
    return n < remaining ? n : remaining;
}
