#include "xlsx/runs/QVExcelCellText.h"

namespace {

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Bytes of the well-formed sequence at text[i] (2 to 4), or 1 for an ASCII byte and for a byte
// that starts no whole sequence.
size_t sequenceLength(const unsigned char* text, size_t i, size_t length)
{
    const unsigned char c = text[i];
    size_t n = 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
    }
    if (n > length - i) {
        return 1;
    }
    for (size_t k = 1; k < n; ++k) {
        if (!isContinuation(text[i + k])) {
            return 1;
        }
    }
    return n;
}

} // namespace

size_t QVExcelCellText::fittingPrefix(const char* text, size_t length, long* room)
{
    if (text == nullptr || room == nullptr) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const size_t n = sequenceLength(bytes, i, length);
        // Beyond U+FFFF a character is two UTF-16 units.
        const long units = n == 4 ? 2 : 1;
        if (units > *room) {
            break;
        }
        *room -= units;
        i += n;
    }
    return i;
}
