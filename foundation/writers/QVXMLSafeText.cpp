#include "foundation/writers/QVXMLSafeText.h"

#include <cstdint>

#include "foundation/text/QVUTF8.h"

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

// Characters XML 1.0 accepts; surrogates never get here (they are not well-formed UTF-8).
bool isXmlChar(uint32_t c)
{
    if (c < 0x20) {
        return c == 0x09 || c == 0x0A || c == 0x0D;
    }
    if (c == 0xFFFE || c == 0xFFFF) {
        return false;
    }
    return c <= 0x10FFFF;
}

// The bytes a malformed sequence at text covers: a lead byte with the continuation bytes that
// follow it, up to the count it announces; a byte that starts nothing stands alone.
size_t malformedLength(const unsigned char* text, size_t length)
{
    const unsigned char lead = text[0];
    const size_t follow = lead >= 0xC0 && lead <= 0xDF   ? 1
                          : lead >= 0xE0 && lead <= 0xEF ? 2
                          : lead >= 0xF0 && lead <= 0xF7 ? 3
                                                         : 0;
    size_t taken = 0;
    while (taken < follow && 1 + taken < length && (text[1 + taken] & 0xC0) == 0x80) {
        ++taken;
    }
    return 1 + taken;
}

// Walks the text once. Without `out` it only answers whether the text is clean; with it, the
// mended text is appended. A structurally complete sequence that encodes no valid character
// (overlong form, surrogate, beyond U+10FFFF) becomes one U+FFFD, so a surrogate written as
// three bytes reads as one replaced character; a cut sequence becomes one U+FFFD for the
// bytes it had; a byte that starts nothing becomes one U+FFFD of its own.
bool scan(const unsigned char* text, size_t length, std::string* out)
{
    bool clean = true;
    size_t i = 0;
    while (i < length) {
        // Most text is printable ASCII: a run of it is taken whole, without decoding.
        const size_t runStart = i;
        while (i < length && text[i] >= 0x20 && text[i] < 0x80) {
            ++i;
        }
        if (out && i > runStart) {
            out->append(reinterpret_cast<const char*>(text + runStart), i - runStart);
        }
        if (i == length) {
            break;
        }
        const char* at = reinterpret_cast<const char*>(text + i);
        size_t sequenceLength = utf8validlength(at, length - i);
        bool keep = false;
        if (sequenceLength > 0) {
            unicode_t code = 0;
            codepoint_read(at, sequenceLength, &code);
            keep = isXmlChar(code);
        } else {
            sequenceLength = malformedLength(text + i, length - i);
        }
        if (keep) {
            if (out) {
                out->append(at, sequenceLength);
            }
        } else {
            clean = false;
            if (!out) {
                return false;
            }
            // Control characters are dropped; anything else shows as one replacement character.
            if (text[i] >= 0x80) {
                out->append(kReplacement);
            }
        }
        i += sequenceLength;
    }
    return clean;
}

} // namespace

bool QVXMLSafeText::isClean(const char* text, size_t length)
{
    if (!text) {
        return true;
    }
    return scan(reinterpret_cast<const unsigned char*>(text), length, nullptr);
}

const char* QVXMLSafeText::safeText(const char* text, size_t length, std::string& storage)
{
    if (!text) {
        return "";
    }
    if (isClean(text, length) && text[length] == '\0') {
        return text;
    }
    storage.clear();
    appendMended(text, length, storage);
    return storage.c_str();
}

void QVXMLSafeText::appendMended(const char* text, size_t length, std::string& out)
{
    if (!text) {
        return;
    }
    scan(reinterpret_cast<const unsigned char*>(text), length, &out);
}
