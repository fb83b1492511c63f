#include "pdf/streams/encoders/ASCII85Encoder.h"

#include <cstdint>

ASCII85Encoder::ASCII85Encoder(Stream* strA)
    : EncoderStream(strA), bufPtr(buf), bufEnd(buf), lineLen(0), eof(false)
{ }

void ASCII85Encoder::reset()
{
    str->reset();
    bufPtr = bufEnd = buf;
    lineLen = 0;
    eof = false;
}

void ASCII85Encoder::put(char c)
{
    *bufEnd++ = c;
    if (++lineLen == 65) {
        *bufEnd++ = '\n';
        lineLen = 0;
    }
}

bool ASCII85Encoder::fillBuf()
{
    if (eof) {
        return false;
    }
    bufPtr = bufEnd = buf;
    unsigned char group[4] = {0, 0, 0, 0};
    int n = 0;
    for (; n < 4; ++n) {
        int c = str->getChar();
        if (c == EOF) {
            break;
        }
        group[n] = static_cast<unsigned char>(c);
    }
    uint32_t t = (static_cast<uint32_t>(group[0]) << 24) | (static_cast<uint32_t>(group[1]) << 16) |
                 (static_cast<uint32_t>(group[2]) << 8) | group[3];
    if (n == 4 && t == 0) {
        put('z');
    } else if (n > 0) {
        char digits[5];
        for (int i = 4; i >= 0; --i) {
            digits[i] = static_cast<char>(t % 85 + 33);
            t /= 85;
        }
        // A short group shows only the digits that carry its bytes.
        int used = n == 4 ? 5 : n + 1;
        for (int i = 0; i < used; ++i) {
            put(digits[i]);
        }
    }
    if (n < 4) {
        *bufEnd++ = '~';
        *bufEnd++ = '>';
        eof = true;
    }
    return bufEnd > bufPtr;
}
