#include "pdf/document/base/TextTokens.h"

#include <cstring>

int hexDigitValue(int c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

bool parseHexDigits(const char* s, int n, unsigned* value)
{
    unsigned v = 0;
    for (int i = 0; i < n; ++i) {
        int d = hexDigitValue(s[i]);
        if (d < 0) {
            return false;
        }
        v = (v << 4) | static_cast<unsigned>(d);
    }
    *value = v;
    return true;
}

bool parseHexField(const char* s, int n, unsigned* value)
{
    return n >= 1 && n <= 8 && parseHexDigits(s, n, value);
}

bool parseHexToken(const char* tok, unsigned* value)
{
    size_t n = std::strlen(tok);
    return n >= 1 && n <= 8 && parseHexDigits(tok, static_cast<int>(n), value);
}

char* nextLineToken(char** p)
{
    char* s = *p;
    while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') {
        ++s;
    }
    if (!*s) {
        *p = s;
        return nullptr;
    }
    char* start = s;
    while (*s && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') {
        ++s;
    }
    if (*s) {
        *s++ = '\0';
    }
    *p = s;
    return start;
}
