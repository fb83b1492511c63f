#pragma once
// The page sizes and resolutions every page picture (page images, OCR input, page capture, the
// program's previews) must admit or refuse alike, with the pixel size each comes to.
#include <cstdint>
#include <ostream>
#include <string>

namespace rendertest {

struct LimitCase {
    const char* name;
    const char* mediaBox;
    const char* pageEntries;
    int dpi;
    int64_t width, height;
    bool admitted;

    uint64_t bytes() const { return uint64_t(width) * uint64_t(height) * 4; }
    // The renderer's message for a refused page (page 1).
    std::string refusal() const
    {
        return "Page 1 is too large to render at " + std::to_string(dpi) + " dpi (" +
               std::to_string(width) + " x " + std::to_string(height) + " pixels)";
    }
};

inline void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

// The paper sizes the program offers at its highest resolution (1200 dpi) fit; A3 there, or
// A4 at the command line's 2400 dpi, does not; a side past what the canvas addresses is refused
// however few bytes it takes.
const LimitCase kLimitCases[] = {
    {"LetterAt300", "0 0 612 792", "", 300, 2550, 3300, true},
    {"A4At1200", "0 0 595.276 841.89", "", 1200, 9921, 14031, true},
    {"LetterAt1200", "0 0 612 792", "", 1200, 10200, 13200, true},
    {"LegalAt1200", "0 0 612 1008", "", 1200, 10200, 16800, true},
    {"LegalTurnedAt1200", "0 0 612 1008", "/Rotate 90", 1200, 16800, 10200, true},
    {"A3At1200", "0 0 841.89 1190.55", "", 1200, 14031, 19842, false},
    {"A4At2400", "0 0 595.276 841.89", "", 2400, 19842, 28063, false},
    {"ExactlyTheByteLimit", "0 0 12288 16384", "", 72, 12288, 16384, true},
    {"OneRowPastTheByteLimit", "0 0 12288 16385", "", 72, 12288, 16385, false},
    {"StripAtTheWidestSide", "0 0 100 7680", "", 300, 416, 32000, true},
    {"StripPastTheWidestSide", "0 0 100 7681", "", 300, 416, 32004, false},
};

} // namespace rendertest
