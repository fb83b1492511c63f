#pragma once
// Text made safe for the XML parts of every office file: valid UTF-8 of characters that XML 1.0
// allows. Texts reach the parts from PDF fonts and OCR, so they may hold stray bytes, cut
// sequences, overlong forms and surrogates encoded as three bytes. Each such sequence, and
// U+FFFE / U+FFFF, becomes one U+FFFD; control characters other than tab, line feed and
// carriage return are dropped. This is the one rule: the XML writer (and through it the HTML
// writer) mends every text and attribute value it escapes with it.
#include <cstddef>
#include <string>

class QVXMLSafeText {
public:
    QVXMLSafeText() = delete;

    // True when `text` (length bytes) needs no change.
    static bool isClean(const char* text, size_t length);
    // The text to write: `text` itself when it is clean and ends at `length` (no copy), else
    // the mended text kept in `storage` (storage.c_str()). `text` must be readable at
    // text[length], as a C string or a QVString buffer is. Null gives "". The answer lives as
    // long as `text` and `storage`.
    static const char* safeText(const char* text, size_t length, std::string& storage);
    // Appends the mended form of `text` to `out`.
    static void appendMended(const char* text, size_t length, std::string& out);
};
