#pragma once
// Conversions of UTF-16 code units (as unsigned 16-bit values) to code points and UTF-8, for
// the names of TrueType fonts.

class UTF16 {
public:
    // One character at units: 1 for a unit outside the surrogate range, 2 for a valid pair, -1
    // for a lone or misplaced surrogate. The code point goes to out as two 16-bit halves, low
    // half first.
    static int toUCS4(const unsigned short* units, unsigned short* out);
    // The UTF-8 bytes (1 to 4, no terminator) of the character at units; -1 for an invalid
    // surrogate. The pair needs two readable units.
    static int toUTF8(const unsigned short* units, char* out);
    // Up to count units, stopping at an invalid surrogate (a high surrogate in the last unit is
    // one); writes a NUL and answers the bytes before it. out holds 3 * count + 1 bytes.
    static int toUTF8(const unsigned short* units, int count, char* out);
};
