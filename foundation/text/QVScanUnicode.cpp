#include "foundation/text/QVScanUnicode.h"

#include <cassert>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"

namespace {

const unsigned kHyphenMap[3] = {0x002D, 0x00AD, 0x2010};
const unsigned kSpaceMap[4] = {0x0009, 0x000D, 0x0020, 0x00A0};

bool sameUnits(const unsigned* units, int count, const unsigned* expected, int expectedCount)
{
    if (units == nullptr || count != expectedCount) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        if (units[i] != expected[i]) {
            return false;
        }
    }
    return true;
}

// Radicals and compatibility forms that some fonts add beside the real ideograph.
bool isDroppedCJKForm(unsigned unit)
{
    unsigned u = unit & 0xFFFF;
    return (u >= 0x2E80 && u <= 0x2EFF) || (u >= 0x2F00 && u <= 0x2FDF) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F);
}

// The long (up to 6 bytes) UTF-8 form of cp into out[6]; 0 above 0x7FFFFFFF.
int encodeLong(unsigned long long cp, unsigned char out[6])
{
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    int n;
    unsigned char lead;
    if (cp < 0x800) {
        n = 2;
        lead = 0xC0;
    } else if (cp < 0x10000) {
        n = 3;
        lead = 0xE0;
    } else if (cp < 0x200000) {
        n = 4;
        lead = 0xF0;
    } else if (cp < 0x4000000) {
        n = 5;
        lead = 0xF8;
    } else if (cp <= 0x7FFFFFFF) {
        n = 6;
        lead = 0xFC;
    } else {
        return 0;
    }
    for (int i = n - 1; i > 0; i--) {
        out[i] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    out[0] = static_cast<unsigned char>(lead | cp);
    return n;
}

// Writes cp (limited to maxCp) into out, '%' doubled when asked.
int writeCodePoint(unsigned long long cp, char* out, int outSize, unsigned long long maxCp,
                   bool doublePercent)
{
    if (out == nullptr || outSize <= 0 || cp > maxCp) {
        return 0;
    }
    if (doublePercent && cp == '%') {
        if (outSize < 2) {
            return 0;
        }
        out[0] = '%';
        out[1] = '%';
        return 2;
    }
    unsigned char bytes[6];
    int n = encodeLong(cp, bytes);
    if (n == 0 || n > outSize) {
        return 0;
    }
    memcpy(out, bytes, static_cast<size_t>(n));
    return n;
}

} // namespace

void FixUnusualUnicodeMap(unsigned* units, int* count)
{
    if (units == nullptr || count == nullptr) {
        return;
    }
    QV_LOG("FixUnusualUnicodeMap: %d", *count);
    if (sameUnits(units, *count, kHyphenMap, 3)) {
        units[0] = 0x2010;
        *count = 1;
    } else if (sameUnits(units, *count, kSpaceMap, 4)) {
        units[0] = 0x0020;
        *count = 1;
    }
}

bool IsUnusualUnicodeMap(unsigned* units, int count)
{
    return sameUnits(units, count, kHyphenMap, 3) || sameUnits(units, count, kSpaceMap, 4);
}

int XPDFUTF162UTF8(unsigned* units, int count, char* out, int outSize)
{
    if (units == nullptr || out == nullptr || count <= 0 || outSize <= 0) {
        return 0;
    }
    int written = 0;
    int i = 0;
    if (units[0] == 0xFEFF) {
        i = 1;
    }
    for (; i < count; i++) {
        unsigned u = units[i];
        if (count != 1 && isDroppedCJKForm(u)) {
            continue;
        }
        unsigned long long cp = u;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= count || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                return 0;
            }
            cp = (((u & 0x3FFULL) << 10) | (units[i + 1] & 0x3FFULL)) + 0x10000;
            i++;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return 0;
        }
        if (cp > 0x10FFFF) {
            return 0;
        }
        if (cp >= 0xFFF0 && cp <= 0xFFFF) {
            continue;
        }
        unsigned char bytes[6];
        int n = encodeLong(cp, bytes);
        if (n > outSize - written) {
            return 0;
        }
        memcpy(out + written, bytes, static_cast<size_t>(n));
        written += n;
    }
    return written;
}

void XPDFReplaceAndCleanControlChars_UTF8(char* s)
{
    if (s == nullptr) {
        return;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(s);
    size_t r = 0;
    size_t w = 0;
    while (p[r] != 0) {
        unsigned char c = p[r];
        if (c < 0x20) {
            if (c == '\t' || c == '\n' || c == '\r') {
                p[w++] = ' ';
            }
            r++;
            continue;
        }
        int follow = 0;
        if (c >= 0xC0 && c <= 0xDF) {
            follow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
        } else if (c >= 0xF0 && c <= 0xF7) {
            follow = 3;
        }
        if (follow == 0) {
            p[w++] = c;
            r++;
            continue;
        }
        // The NUL is not a continuation byte, so this never reads past the text.
        bool whole = true;
        for (int k = 1; k <= follow; k++) {
            if (p[r + k] < 0x80 || p[r + k] > 0xBF) {
                whole = false;
                break;
            }
        }
        if (!whole) {
            r++;
            continue;
        }
        for (int k = 0; k <= follow; k++) {
            p[w++] = p[r + k];
        }
        r += static_cast<size_t>(follow) + 1;
    }
    p[w] = 0;
}

int convertUTF16UTF8(char* src, int& srcBytes, char* dst, int& dstBytes)
{
    dstBytes = 0;
    if (src == nullptr || dst == nullptr || srcBytes <= 0) {
        srcBytes = 0;
        return 0;
    }
    int consumed = 0;
    unsigned char* out = reinterpret_cast<unsigned char*>(dst);
    for (int index = 0; 2 * index + 1 < srcBytes; index++) {
        uint16_t u;
        memcpy(&u, src + 2 * index, 2);
        if (u < 0x80) {
            out[dstBytes++] = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            out[dstBytes++] = static_cast<unsigned char>(0xC0 | (u >> 6));
            out[dstBytes++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            out[dstBytes++] = static_cast<unsigned char>(0xE0 | (u >> 12));
            out[dstBytes++] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            out[dstBytes++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
        consumed += 2;
    }
    srcBytes = consumed;
    return dstBytes;
}

void EnCode(unsigned long long cp, unsigned& high, unsigned& low)
{
    high = static_cast<unsigned>(0xD800 + (((cp - 0x10000) >> 10) & 0x3FF));
    low = static_cast<unsigned>(0xDC00 + (cp & 0x3FF));
}

void DeCode(unsigned long long& cp, unsigned& high, unsigned& low)
{
    high &= 0x3FF;
    low &= 0x3FF;
    cp = ((static_cast<unsigned long long>(high) << 10) | low) + 0x10000;
}

int XPDFUnicode2UTF8(unsigned long long cp, char* out, int outSize)
{
    return writeCodePoint(cp, out, outSize, 0x10FFFF, true);
}

int XPDFUnicode2UTF8Full(unsigned long long cp, char* out, int outSize)
{
    return writeCodePoint(cp, out, outSize, 0x7FFFFFFF, true);
}

int XPDFUnicode2UTF82(unsigned long long cp, char* out, int outSize)
{
    assert(out != nullptr && outSize >= 6);
    if (out == nullptr || outSize < 6) {
        return 0;
    }
    return writeCodePoint(cp, out, outSize, 0x7FFFFFFF, false);
}

int XPDFUnicode2UCS2(unsigned u, char* out, int outSize)
{
    if (out == nullptr || outSize < 2 || u > 0xFFFF) {
        return 0;
    }
    out[0] = static_cast<char>((u >> 8) & 0xFF);
    out[1] = static_cast<char>(u & 0xFF);
    return 2;
}

bool IsWhiteSpace(unsigned short u)
{
    switch (u) {
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x180E:
    case 0x2009:
    case 0x200A:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return (u >= 0x0009 && u <= 0x000D) || (u >= 0x2000 && u <= 0x2004);
    }
}

bool IsUTF8ValidChars(char const* s)
{
    return QVStringIsUTF8Chars(s);
}
