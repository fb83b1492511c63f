/*
 * Decodes Base64 text by gathering four six-bit values into a 24-bit group and writing it out as
 * three bytes, high byte first.
 */
#include "app/utilities/QVBase64Decoding.h"

#include "foundation/files/QVBase64.h"

std::vector<uint8_t> base64DataFromString_QVLib(std::string_view text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t group = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') {
            break;
        }
        const int value = base64_decode_value(c);
        if (value < 0) {
            continue;
        }
        group = (group << 6) | uint32_t(value);
        if (++count == 4) {
            out.push_back(uint8_t(group >> 16));
            out.push_back(uint8_t(group >> 8));
            out.push_back(uint8_t(group));
            group = 0;
            count = 0;
        }
    }
    // The loop breaks only at "=", so finding one anywhere means that it ended there.
    const bool endedByPad = text.find('=') != std::string_view::npos;
    // A group cut short by "=": two characters hold one byte, three hold two.
    if (endedByPad && count >= 2) {
        // Moves the short group to where a full one would stand: "TQ==" gives 19 and 16, so 1232,
        // shifted by 12 to 5046272, whose top byte is 77, "M".
        group <<= 6 * (4 - count);
        out.push_back(uint8_t(group >> 16));
        if (count == 3) {
            out.push_back(uint8_t(group >> 8));
        }
    }
    return out;
}
