#pragma once
// Reads a plain-text file one paragraph at a time, in UTF-8, whatever its character set, with
// memory bounded by one block and one line:
//   - LF, CRLF and CR each end a line; no carriage return stays in the text;
//   - a form feed ends the line it stands in (when that holds text) and puts a page break
//     before the next paragraph; a line end right after it belongs to it, a form feed at the
//     start of a line breaks the page before that line, and one that nothing follows is
//     dropped (as a printer ejects the last page, it starts no new one);
//   - NUL bytes (U+0000 in any character set) are dropped and counted;
//   - a byte order mark at the start is dropped;
//   - a line longer than kLineBytes bytes is cut there, on a character boundary, into several
//     paragraphs.
// An empty line gives a paragraph with empty text.
//
// Ownership: the reader owns its file, closed when it ends. One thread.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "docx/writers/text2docx/QVText2DocxTextDecoder.h"

class QVText2DocxLineReader {
public:
    // Longest paragraph, in bytes of UTF-8.
    static constexpr size_t kLineBytes = 10023;
    // Bytes read from the file at a time.
    static constexpr size_t kBlockBytes = 64 * 1024;

    struct Line {
        std::string text;
        // A form feed came before this paragraph.
        bool pageBreakBefore = false;
    };

    QVText2DocxLineReader() = default;
    ~QVText2DocxLineReader();
    QVText2DocxLineReader(const QVText2DocxLineReader&) = delete;
    QVText2DocxLineReader& operator=(const QVText2DocxLineReader&) = delete;

    // Opens the file to be read in the given character set (UTF-8 and ASCII are taken as they
    // are). False when the file cannot be opened or iconv does not know the name.
    bool open(const char* path, const std::string& encoding);
    // The next paragraph; false at the end of the text.
    bool next(Line& line);

    uint64_t droppedNULs() const { return droppedNULs_; }
    // Bytes of text read, line ends included and NULs and the byte order mark left out: 0
    // when nothing could be read.
    uint64_t textBytes() const { return textBytes_; }
    size_t replacements() const { return decoder_.replacements(); }
    // A read of the file failed before its end.
    bool readError() const { return readError_; }

private:
    enum class Skip { None, LineFeed, LineEnd };

    // More text into buffer_; false at the end.
    bool fill();

    FILE* file_ = nullptr;
    bool convert_ = false;
    QVText2DocxTextDecoder decoder_;
    std::string buffer_;
    size_t position_ = 0;
    bool atStart_ = true;
    bool ended_ = false;
    bool readError_ = false;
    Skip skip_ = Skip::None;
    bool pendingBreak_ = false;
    // The start of a character that the last cut left for the next paragraph.
    std::string carry_;
    uint64_t droppedNULs_ = 0;
    uint64_t textBytes_ = 0;
};
