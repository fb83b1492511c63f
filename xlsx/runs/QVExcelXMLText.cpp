#include "xlsx/runs/QVExcelXMLText.h"

#include <cstdint>

namespace {

const char kReplacement[] = "\xEF\xBF\xBD";

// Characters XML 1.0 accepts; surrogates never get here (they are mended before).
bool isXmlChar(uint32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c == 0xFFFE || c == 0xFFFF)
        return false;
    return c <= 0x10FFFF;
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
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            if (isXmlChar(lead)) {
                if (out)
                    out->push_back(static_cast<char>(lead));
            } else {
                // Control characters are dropped, as the XML writer drops them.
                clean = false;
                if (!out)
                    return false;
            }
            ++i;
            continue;
        }
        int follow;
        uint32_t code;
        uint32_t minimum;
        if (lead >= 0xC0 && lead <= 0xDF) {
            follow = 1;
            code = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            code = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            follow = 3;
            code = lead & 0x07;
            minimum = 0x10000;
        } else {
            // A stray continuation byte or a byte that never starts a sequence.
            clean = false;
            if (!out)
                return false;
            out->append(kReplacement);
            ++i;
            continue;
        }
        int taken = 0;
        while (taken < follow && i + 1 + taken < length && (text[i + 1 + taken] & 0xC0) == 0x80) {
            code = (code << 6) | (text[i + 1 + taken] & 0x3F);
            ++taken;
        }
        const size_t sequenceLength = 1 + static_cast<size_t>(taken);
        const bool valid = taken == follow && code >= minimum &&
                           !(code >= 0xD800 && code <= 0xDFFF) && isXmlChar(code);
        if (valid) {
            if (out)
                out->append(reinterpret_cast<const char*>(text + i), sequenceLength);
        } else {
            clean = false;
            if (!out)
                return false;
            out->append(kReplacement);
        }
        i += sequenceLength;
    }
    return clean;
}

} // namespace

bool QVExcelXMLText::isClean(const char* text, size_t length)
{
    if (!text)
        return true;
    return scan(reinterpret_cast<const unsigned char*>(text), length, nullptr);
}

const char* QVExcelXMLText::safeText(const char* text, size_t length, std::string& storage)
{
    if (!text)
        return "";
    if (isClean(text, length) && text[length] == '\0')
        return text;
    storage.clear();
    appendMended(text, length, storage);
    return storage.c_str();
}

void QVExcelXMLText::appendMended(const char* text, size_t length, std::string& out)
{
    if (!text)
        return;
    scan(reinterpret_cast<const unsigned char*>(text), length, &out);
}
