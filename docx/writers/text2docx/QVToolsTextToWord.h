#pragma once
// The text-to-DOCX tool's entry: a plain-text file in UTF-8 or any character set the detector
// names becomes a DOCX file, one paragraph per line, in one font and size, on the page size
// and margins given, in 1 to 10 columns. One synchronous call on the caller's thread.
//
// A file in another character set is first copied to UTF-8 inside a private temporary folder
// (mode 0700 under $TMPDIR), which is removed as soon as the text has been read: nothing is
// ever written beside the input, and the input is never changed.
//
// Result: 1 when the output file exists, 0 otherwise, with a message in the buffer (1,024
// bytes, may be null) and no output or work folder left behind. Failures:
//   "error, no input file"                       the input path is empty or names no file;
//   "error, no output file"                      the output path is null or empty;
//   "Error, unknow file encoding(INPUT)."        no character set detected (empty file ...);
//   "Warring, file is not UTF-8 encoding(NAME), it need convert to utf8"
//                                                the UTF-8 copy could not be made;
//   the document's first failure                 a work folder, part or zip that failed.
#include <cstddef>

class QVToolsTextToWord {
public:
    // Size of the message buffer the caller provides.
    static constexpr size_t kMessageSize = 1024;

    QVToolsTextToWord() = default;
    ~QVToolsTextToWord();

    // paperSizeAuto and reserved are not used. Lengths in points; pageMargins of 0 or less
    // gives margins of 0. fontName null or empty keeps "Times New Roman"; a longer name than
    // the run's 127 bytes is cut at a character boundary.
    static int ConvertTextToWord(const char* inputPath, const char* outputPath, bool paperSizeAuto,
                                 double pageWidth, double pageHeight, double pageMargins,
                                 bool orientationLandscape, const char* fontName, float fontSize,
                                 int columnCount, long* reserved, char* message);
};
