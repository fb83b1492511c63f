#include "docx/writers/properties/QVDocxPropertyRecords.h"

#include <cstring>

namespace {

bool copyBytes(char* field, size_t size, const char* text, size_t length)
{
    if (!field || size == 0) {
        return false;
    }
    if (!text) {
        field[0] = '\0';
        return true;
    }
    if (length < size) {
        std::memcpy(field, text, length);
        field[length] = '\0';
        return true;
    }
    // Cut before the character that would straddle the end: step back over continuation bytes
    // to the lead byte of that character.
    size_t cut = size - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    std::memcpy(field, text, cut);
    field[cut] = '\0';
    return false;
}

} // namespace

bool QVDocxCopyText(char* field, size_t size, const char* text)
{
    return copyBytes(field, size, text, text ? std::strlen(text) : 0);
}

bool QVDocxCopyField(char* field, size_t size, const char* source, size_t sourceSize)
{
    return copyBytes(field, size, source, source ? strnlen(source, sourceSize) : 0);
}
