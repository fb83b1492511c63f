// Text made safe for the spreadsheet's XML parts. Every input must come out as well-formed
// UTF-8 of characters XML 1.0 allows, judged here by a separate strict reading of the bytes;
// mending twice must change nothing, and a text found clean must come back untouched.
#include <cstdlib>
#include <string>

#include "foundation/writers/QVXMLSafeText.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Well-formed UTF-8 by the table of valid byte sequences, without surrogates, without U+FFFE
// and U+FFFF, and without control characters other than tab, line feed and carriage return.
bool isXmlUtf8(const std::string& s)
{
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = b[i];
        if (c < 0x80) {
            if (c < 0x20 && c != 0x09 && c != 0x0A && c != 0x0D) {
                return false;
            }
            ++i;
            continue;
        }
        unsigned char lo = 0x80, hi = 0xBF;
        size_t length = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c == 0xE0) {
            length = 3;
            lo = 0xA0;
        } else if (c == 0xED) {
            length = 3;
            hi = 0x9F;
        } else if (c >= 0xE1 && c <= 0xEF) {
            length = 3;
        } else if (c == 0xF0) {
            length = 4;
            lo = 0x90;
        } else if (c == 0xF4) {
            length = 4;
            hi = 0x8F;
        } else if (c >= 0xF1 && c <= 0xF3) {
            length = 4;
        } else {
            return false;
        }
        if (i + length > n || b[i + 1] < lo || b[i + 1] > hi) {
            return false;
        }
        for (size_t k = 2; k < length; ++k) {
            if (b[i + k] < 0x80 || b[i + k] > 0xBF) {
                return false;
            }
        }
        if (c == 0xEF && b[i + 1] == 0xBF && (b[i + 2] == 0xBE || b[i + 2] == 0xBF)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

VC_FUZZ_TARGET(xlsxtext)(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string storage;
    const char* safe = QVXMLSafeText::safeText(input.c_str(), input.size(), storage);
    const std::string mended(safe);
    if (!isXmlUtf8(mended)) {
        std::abort();
    }
    const bool clean = QVXMLSafeText::isClean(input.c_str(), input.size());
    if (clean != isXmlUtf8(input) || (clean && safe != input.c_str())) {
        std::abort();
    }
    std::string again;
    if (QVXMLSafeText::safeText(mended.c_str(), mended.size(), again) != mended.c_str()) {
        std::abort();
    }
    return 0;
}
