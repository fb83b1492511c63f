#include "foundation/files/QVSafeFileName.h"

#include <cstring>

#include "foundation/text/QVUTF8.h"
#include "foundation/text/QVUnicodeTables.h"

namespace {

bool isKeptAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

// The length of the letter or digit beyond ASCII at s, or 0 when the bytes there are not one
// (another character, or no well-formed character at all).
size_t keptCharacterLength(const char* s, size_t size)
{
    const size_t length = utf8validlength(s, size);
    if (length < 2) {
        return 0;
    }
    unicode_t cp = 0;
    codepoint_read(s, length, &cp);
    const uint8_t kept = UnicodeCategoryLetter | UnicodeCategoryMark | UnicodeCategoryNumber;
    return (codepoint_category(cp) & kept) != 0 ? length : 0;
}

} // namespace

size_t QVMakeSafeFileName(const char* name, const char* fallback, char* out, size_t outSize)
{
    if (!out || outSize == 0) {
        return 0;
    }
    if (!name || !name[0]) {
        name = fallback ? fallback : "";
    }
    const size_t room = outSize - 1;
    const size_t size = std::strlen(name);
    size_t in = 0;
    size_t written = 0;
    while (in < size) {
        const unsigned char c = static_cast<unsigned char>(name[in]);
        const size_t kept = c >= 0x80 ? keptCharacterLength(name + in, size - in) : 0;
        if (kept > 0) {
            if (written + kept > room) {
                break;
            }
            std::memcpy(out + written, name + in, kept);
            written += kept;
            in += kept;
            continue;
        }
        if (written + 1 > room) {
            break;
        }
        out[written++] = isKeptAscii(c) ? static_cast<char>(c) : '_';
        ++in;
    }
    out[written] = '\0';
    if (std::strcmp(out, ".") == 0 || std::strcmp(out, "..") == 0) {
        std::memset(out, '_', written);
    }
    return written;
}
