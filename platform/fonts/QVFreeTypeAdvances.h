#pragma once
// Glyph advances in font units read with FreeType from a font file.
//
// One FreeType library serves the process; opening and closing faces is serialised on it, and
// every open face has a lock of its own, held while a thread reads it, so no FreeType object is
// ever used by two threads at once. The last few faces stay open (least recently used goes
// first) because the same fonts are measured over and over.
#include <cstddef>
#include <cstdint>

class QVFreeTypeAdvances {
public:
    // Sums the advances of the glyphs the face's Unicode character map gives the code points
    // and gives its units per em. False for a file or face that cannot be opened, a face
    // without usable units per em, or a code point without glyph (an empty text sums to 0).
    static bool SumAdvances(const char* path, int faceIndex, const uint32_t* codePoints,
                            size_t count, int64_t* sumUnits, int* unitsPerEm);

    // How many faces stay open at most.
    static constexpr size_t kOpenFaceLimit = 16;
};
