#pragma once
// The text-to-DOCX tool's entry: a plain-text file in UTF-8 or any character set iconv knows
// becomes a DOCX file, one paragraph per line (QVText2DocxLineReader says what a line is), in
// one font and size, on the page size and margins given, in 1 to 10 columns. One synchronous
// call on the caller's thread.
//
// The character set is the one named by the caller, or else guessed from the file
// (QVText2DocxTextEncoding). The text is decoded while it is read, paragraph by paragraph,
// straight into the document's page: memory stays bounded whatever the file's size, nothing is
// written beside the input, and the input is never changed. The output replaces an earlier
// file only once it is complete.
//
// Result: 1 when the output file exists, 0 otherwise, with a message in the buffer (1,024
// bytes, may be null) and no output or work folder left behind (an earlier output stays as it
// was). Failures:
//   "error, no input file"                       the input path is empty or names no file;
//   "error, no output file"                      the output path is null or empty;
//   "Unknown text encoding: NAME"                the name given is not a character set iconv knows;
//   "Error, unknow file encoding(INPUT)."        no character set detected (empty file ...);
//   "Warring, file is not UTF-8 encoding(NAME), it need convert to utf8"
//                                                the guessed character set cannot be decoded;
//   "No text could be read from INPUT[: it holds only NUL bytes]"
//                                                nothing but NUL bytes or a mark in the file;
//   "The text file could not be read: INPUT"     opening or reading the file failed;
//   the document's first failure                 a work folder, part or zip that failed.
// On success the buffer is left as it was, except when NUL bytes were dropped from the text:
// then it holds "Warning: N NUL bytes were dropped from INPUT".
#include <atomic>
#include <cstddef>

class QVToolsTextToWord {
public:
    // Size of the message buffer the caller provides.
    static constexpr size_t kMessageSize = 1024;

    QVToolsTextToWord() = default;
    ~QVToolsTextToWord();

    // paperSizeAuto is not used. cancel (borrowed, may be null) set while the text is written
    // keeps an earlier output as it was. Lengths in points; pageMargins of 0 or less
    // gives margins of 0. fontName null or empty keeps "Times New Roman"; a longer name than
    // the run's 127 bytes is cut at a character boundary. encoding (iconv's name) null or empty
    // guesses the character set from the file.
    static int ConvertTextToWord(const char* inputPath, const char* outputPath, bool paperSizeAuto,
                                 double pageWidth, double pageHeight, double pageMargins,
                                 bool orientationLandscape, const char* fontName, float fontSize,
                                 int columnCount, std::atomic<bool>* cancel, char* message,
                                 const char* encoding = nullptr);
    // True when encoding names a character set the tool can read.
    static bool IsKnownEncoding(const char* encoding);
};
