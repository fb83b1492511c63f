#include "pdf/fonts/fofi/UTF16.h"

namespace {

bool isHigh(unsigned u)
{
    return u >= 0xd800 && u <= 0xdbff;
}

bool isLow(unsigned u)
{
    return u >= 0xdc00 && u <= 0xdfff;
}

int encodeUTF8(unsigned cp, char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xc0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3f));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xe0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out[2] = static_cast<char>(0x80 | (cp & 0x3f));
        return 3;
    }
    out[0] = static_cast<char>(0xf0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out[3] = static_cast<char>(0x80 | (cp & 0x3f));
    return 4;
}

} // namespace

int UTF16::toUCS4(const unsigned short* units, unsigned short* out)
{
    unsigned u = units[0];
    if (!isHigh(u) && !isLow(u)) {
        out[0] = static_cast<unsigned short>(u);
        out[1] = 0;
        return 1;
    }
    if (!isHigh(u) || !isLow(units[1])) {
        return -1;
    }
    unsigned cp = 0x10000 + ((u - 0xd800) << 10) + (units[1] - 0xdc00u);
    out[0] = static_cast<unsigned short>(cp & 0xffff);
    out[1] = static_cast<unsigned short>(cp >> 16);
    return 2;
}

int UTF16::toUTF8(const unsigned short* units, char* out)
{
    unsigned short cp[2];
    if (toUCS4(units, cp) < 0) {
        return -1;
    }
    return encodeUTF8(cp[0] | (static_cast<unsigned>(cp[1]) << 16), out);
}

int UTF16::toUTF8(const unsigned short* units, int count, char* out)
{
    int n = 0;
    int i = 0;
    while (i < count) {
        unsigned u = units[i];
        int used;
        unsigned cp;
        if (!isHigh(u) && !isLow(u)) {
            cp = u;
            used = 1;
        } else if (isHigh(u) && i + 1 < count && isLow(units[i + 1])) {
            cp = 0x10000 + ((u - 0xd800) << 10) + (units[i + 1] - 0xdc00u);
            used = 2;
        } else {
            break;
        }
        n += encodeUTF8(cp, out + n);
        i += used;
    }
    out[n] = '\0';
    return n;
}
