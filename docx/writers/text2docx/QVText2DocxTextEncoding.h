#pragma once
// Which character set a plain-text file is written in, judged from its first bytes, in this
// order:
//   1. a byte order mark: UTF-8, UTF-16 (LE/BE) or UTF-32 (LE/BE);
//   2. the byte pattern of UTF-16 without a mark: most code units of Latin text have one zero
//      byte, always on the same side;
//   3. text that is valid UTF-8 (plain ASCII included) is UTF-8;
//   4. otherwise the foundation's detector names it; a Shift_JIS guess reads as Windows code
//      page 932 (its superset: backslash and tilde stay themselves, circled digits decode).
//      A single-byte Latin guess gives way to ISO-8859-2 or Windows-1250 when those decode
//      every letter of the sample beyond ASCII as a letter of at most two Central-European
//      alphabets (no symbol or control inside a word) and the guess does not, or when the
//      guess is a Baltic, Romanian, Vietnamese or DOS set (short Central-European texts are
//      often taken for those). A Baltic text whose letters happen to fit such alphabets needs
//      the name given by hand.
//
// Names are iconv's. Nothing here reads or changes the process locale.
#include <cstddef>
#include <cstdio>
#include <string>

class QVText2DocxTextEncoding {
public:
    QVText2DocxTextEncoding() = delete;

    // Bytes from the start of the file that the guess looks at.
    static constexpr size_t kSampleBytes = 64 * 1024;

    // The character set of the file's first bytes (file rewound first), or "" when the file
    // is empty or unreadable, or the detector names nothing.
    static std::string GuessFile(FILE* file);
    // The same for a sample already read; detectorName is what the detector says of it (may
    // be null), asked only when steps 1 to 3 do not decide.
    static std::string GuessSample(const unsigned char* bytes, size_t size,
                                   const char* detectorName);
    // True when iconv converts from this name to UTF-8.
    static bool IsKnown(const char* name);
    // True for the names whose text needs no conversion: UTF-8 and ASCII.
    static bool IsUTF8(const std::string& name);
};
