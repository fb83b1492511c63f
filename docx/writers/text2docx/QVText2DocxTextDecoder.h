#pragma once
// A streaming conversion of text in any character set iconv knows into UTF-8, block by block:
// a character cut by the end of a block is finished with the next one, and a byte sequence
// the character set does not define becomes U+FFFD (counted) instead of ending the text.
// iconv is opened with explicit names only, so nothing depends on the process locale.
//
// Ownership: the decoder owns its iconv descriptor; one thread uses it at a time.
#include <cstddef>
#include <string>

class QVText2DocxTextDecoder {
public:
    QVText2DocxTextDecoder() = default;
    ~QVText2DocxTextDecoder();
    QVText2DocxTextDecoder(const QVText2DocxTextDecoder&) = delete;
    QVText2DocxTextDecoder& operator=(const QVText2DocxTextDecoder&) = delete;

    // False when iconv does not know the name.
    bool open(const char* encoding);
    // Appends the UTF-8 of size bytes to out. Bytes of a character that the block leaves
    // unfinished are kept for the next call; with last set they become U+FFFD.
    void decode(const char* bytes, size_t size, bool last, std::string& out);
    // Byte sequences replaced by U+FFFD so far.
    size_t replacements() const { return replacements_; }

private:
    void convert(std::string& out);

    void* converter_ = nullptr;
    // Bytes that skip an undefined sequence: the width of one code unit.
    size_t unit_ = 1;
    std::string pending_;
    size_t replacements_ = 0;
};
