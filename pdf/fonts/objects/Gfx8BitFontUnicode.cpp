// The Unicode text of each code of a simple font: glyph names through the configuration's
// glyph list and the predefined set's table, numeric glyph names, then the font's ToUnicode
// stream and the configuration's Unicode-to-Unicode map.
#include <cstring>

#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/encodings/PredefinedCharSets.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isHexLetter(char c)
{
    return (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int hexValue(char c)
{
    return isDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
}

// Anything above this is no 16-bit value; reading stops growing there, so long digit runs
// cannot overflow.
constexpr long kNumberCeiling = 0x10000;

long decimalFrom(const char* s)
{
    long v = 0;
    for (; isDigit(*s); ++s) {
        v = v * 10 + (*s - '0');
        if (v >= kNumberCeiling) {
            return kNumberCeiling;
        }
    }
    return v;
}

long hexFrom(const char* s)
{
    long v = 0;
    for (; isHexDigit(*s); ++s) {
        v = v * 16 + hexValue(*s);
        if (v >= kNumberCeiling) {
            return kNumberCeiling;
        }
    }
    return v;
}

// Glyph names like "Gab" or "3f" that a font maker wrote as a code in hexadecimal.
bool looksLikeHexName(const char* n, size_t len)
{
    if (len == 3) {
        return isLetter(n[0]) && isHexDigit(n[1]) && isHexDigit(n[2]) &&
               (isHexLetter(n[1]) || isHexLetter(n[2]));
    }
    if (len == 2) {
        return isHexDigit(n[0]) && isHexDigit(n[1]) && (isHexLetter(n[0]) || isHexLetter(n[1]));
    }
    return false;
}

// The number a numeric glyph name stands for; -1 when no rule applies.
long numberOfName(const char* n, bool hexNames)
{
    size_t len = std::strlen(n);
    if (hexNames && len == 3 && isLetter(n[0]) && isHexDigit(n[1]) && isHexDigit(n[2])) {
        return hexFrom(n + 1);
    }
    if (hexNames && len == 2 && isHexDigit(n[0]) && isHexDigit(n[1])) {
        return hexFrom(n);
    }
    if (!hexNames && len >= 2 && len <= 4 && isDigit(n[0]) && isDigit(n[1])) {
        return decimalFrom(n);
    }
    if (len >= 3 && len <= 5 && isDigit(n[1]) && isDigit(n[2])) {
        return decimalFrom(n + 1);
    }
    if (len >= 4 && len <= 6 && isDigit(n[2]) && isDigit(n[3])) {
        return decimalFrom(n + 2);
    }
    if (len >= 7 && n[0] == 'u' && n[1] == 'n' && n[2] == 'i' && isHexDigit(n[3]) &&
        isHexDigit(n[4]) && isHexDigit(n[5]) && isHexDigit(n[6])) {
        return hexFrom(n + 3);
    }
    return -1;
}

} // namespace

void Gfx8BitFont::buildToUnicode(Dict* fontDict)
{
    Unicode toUnicode[256];
    const unsigned short* predefined = PDF_UnicodesForPredefinedCharSet(predefinedCharSet);
    bool missing = false;
    bool hexNames = false;
    for (int c = 0; c < 256; ++c) {
        toUnicode[c] = 0;
        const char* n = enc[c];
        if (!n) {
            continue;
        }
        Unicode u = globalParams ? globalParams->mapNameToUnicode(n) : 0;
        if (u != 0 || !std::strcmp(n, ".notdef")) {
            toUnicode[c] = u;
            continue;
        }
        if (predefined && predefined[c] != 0) {
            toUnicode[c] = predefined[c];
            continue;
        }
        missing = true;
        if (looksLikeHexName(n, std::strlen(n))) {
            hexNames = true;
        }
    }

    if (missing && globalParams) {
        if (globalParams->getMapNumericCharNames()) {
            for (int c = 0; c < 256; ++c) {
                const char* n = enc[c];
                if (n && toUnicode[c] == 0 && std::strcmp(n, ".notdef")) {
                    long v = numberOfName(n, hexNames);
                    if (v >= 0 && v <= 0xFFFF) {
                        toUnicode[c] = static_cast<Unicode>(v);
                    }
                }
            }
        } else if (globalParams->getMapUnknownCharNames()) {
            for (int c = 0; c < 256; ++c) {
                if (toUnicode[c] == 0) {
                    toUnicode[c] = static_cast<Unicode>(c);
                }
            }
        }
    }

    ctu = CharCodeToUnicode::make8BitToUnicode(toUnicode);
    readToUnicodeCMap(fontDict, 8, ctu);

    if (name && globalParams) {
        CharCodeToUnicode* utu = globalParams->getUnicodeToUnicode(name);
        if (utu) {
            CharCodeToUnicode* remapped = new CharCodeToUnicode(static_cast<GString*>(nullptr));
            for (CharCode c = 0; c < 256; ++c) {
                Unicode u[8];
                if (ctu->mapToUnicode(c, u, 8) < 1) {
                    continue;
                }
                Unicode u2[8];
                int n = utu->mapToUnicode(u[0], u2, 8);
                if (n > 0) {
                    remapped->setMapping(c, u2, n);
                }
            }
            utu->decRefCnt();
            ctu->decRefCnt();
            ctu = remapped;
        }
    }
}
