#include "pdf/document/base/GString.h"

#include <climits>
#include <cstddef>
#include <cstring>
#include <new>

// Size class of a buffer holding n bytes plus the terminator: the step starts at 8 and doubles
// while below min(n, 1 MiB); the size is n + 1 rounded up to a multiple of the step. Small
// strings stay at 8 bytes, long ones grow in amortised steps.
static size_t sizeClass(int n)
{
    size_t len = static_cast<size_t>(n);
    size_t limit = len < 0x100000 ? len : 0x100000;
    size_t step = 8;
    while (step < limit) {
        step <<= 1;
    }
    return (len + step) & ~(step - 1);
}

void GString::resize(int newLength)
{
    if (!s) {
        s = new char[sizeClass(newLength)];
    } else if (sizeClass(newLength) != sizeClass(length)) {
        char* s1 = new char[sizeClass(newLength)];
        if (newLength < length) {
            std::memcpy(s1, s, static_cast<size_t>(newLength));
            s1[newLength] = '\0';
        } else {
            std::memcpy(s1, s, static_cast<size_t>(length) + 1);
        }
        delete[] s;
        s = s1;
    }
}

void GString::grow(int n)
{
    if (n < 0 || length > INT_MAX - 1 - n) {
        throw std::bad_alloc();
    }
    resize(length + n);
}

GString::GString() : length(0), s(nullptr)
{
    resize(0);
    s[0] = '\0';
}

GString::GString(const char* sA) : length(0), s(nullptr)
{
    size_t n = sA ? std::strlen(sA) : 0;
    if (n >= static_cast<size_t>(INT_MAX)) {
        throw std::bad_alloc();
    }
    resize(static_cast<int>(n));
    length = static_cast<int>(n);
    if (n) {
        std::memcpy(s, sA, n);
    }
    s[length] = '\0';
}

GString::GString(const char* sA, int n) : length(0), s(nullptr)
{
    int len = (sA && n > 0) ? n : 0;
    resize(len);
    length = len;
    if (len) {
        std::memcpy(s, sA, static_cast<size_t>(len));
    }
    s[length] = '\0';
}

GString::GString(GString* str, int idx, int n) : length(0), s(nullptr)
{
    int len = 0;
    if (str && idx >= 0 && idx <= str->length) {
        len = n < 1 ? 0 : n;
        if (len > str->length - idx) {
            len = str->length - idx;
        }
    }
    resize(len);
    length = len;
    if (len) {
        std::memcpy(s, str->s + idx, static_cast<size_t>(len));
    }
    s[length] = '\0';
}

GString::GString(GString* str) : length(0), s(nullptr)
{
    int len = str ? str->length : 0;
    resize(len);
    length = len;
    if (len) {
        std::memcpy(s, str->s, static_cast<size_t>(len));
    }
    s[length] = '\0';
}

GString::GString(GString* str1, GString* str2) : length(0), s(nullptr)
{
    int n1 = str1 ? str1->length : 0;
    int n2 = str2 ? str2->length : 0;
    if (n1 > INT_MAX - 1 - n2) {
        throw std::bad_alloc();
    }
    resize(n1 + n2);
    length = n1 + n2;
    if (n1) {
        std::memcpy(s, str1->s, static_cast<size_t>(n1));
    }
    if (n2) {
        std::memcpy(s + n1, str2->s, static_cast<size_t>(n2));
    }
    s[length] = '\0';
}

GString::~GString()
{
    delete[] s;
}

GString* GString::fromInt(int x)
{
    char buf[65];
    const char* p;
    int len;
    formatInt(x, buf, sizeof(buf), false, 0, 10, &p, &len);
    return new GString(p, len);
}

GString* GString::clear()
{
    // The length drops first, so the size check finds the same class and the buffer stays.
    length = 0;
    s[0] = '\0';
    resize(0);
    return this;
}

GString* GString::append(char c)
{
    grow(1);
    s[length++] = c;
    s[length] = '\0';
    return this;
}

GString* GString::append(GString* str)
{
    return append(str->s, str->length);
}

GString* GString::append(const char* str)
{
    size_t n = std::strlen(str);
    if (n >= static_cast<size_t>(INT_MAX)) {
        throw std::bad_alloc();
    }
    return append(str, static_cast<int>(n));
}

GString* GString::append(const char* str, int lengthA)
{
    if (lengthA <= 0) {
        return this;
    }
    // The source may lie inside this buffer, which grow() can replace.
    bool inside = str >= s && str <= s + length;
    ptrdiff_t offset = str - s;
    grow(lengthA);
    if (inside) {
        str = s + offset;
    }
    std::memmove(s + length, str, static_cast<size_t>(lengthA));
    length += lengthA;
    s[length] = '\0';
    return this;
}

GString* GString::insert(int i, char c)
{
    return insert(i, &c, 1);
}

GString* GString::insert(int i, GString* str)
{
    return insert(i, str->s, str->length);
}

GString* GString::insert(int i, const char* str)
{
    size_t n = std::strlen(str);
    if (n >= static_cast<size_t>(INT_MAX)) {
        throw std::bad_alloc();
    }
    return insert(i, str, static_cast<int>(n));
}

GString* GString::insert(int i, const char* str, int lengthA)
{
    if (lengthA <= 0) {
        return this;
    }
    if (i < 0) {
        i = 0;
    } else if (i > length) {
        i = length;
    }
    if (str >= s && str <= s + length) {
        GString tmp(str, lengthA);
        return insert(i, tmp.s, tmp.length);
    }
    grow(lengthA);
    std::memmove(s + i + lengthA, s + i, static_cast<size_t>(length - i) + 1);
    std::memcpy(s + i, str, static_cast<size_t>(lengthA));
    length += lengthA;
    return this;
}

GString* GString::del(int i, int n)
{
    if (i >= 0 && n > 0 && i <= length) {
        if (n > length - i) {
            n = length - i;
        }
        std::memmove(s + i, s + i + n, static_cast<size_t>(length - i - n) + 1);
        resize(length - n);
        length -= n;
    }
    return this;
}

// ASCII-only case mapping: the answer must not depend on the process locale.
GString* GString::upperCase()
{
    for (int i = 0; i < length; ++i) {
        if (s[i] >= 'a' && s[i] <= 'z') {
            s[i] = static_cast<char>(s[i] - 'a' + 'A');
        }
    }
    return this;
}

GString* GString::lowerCase()
{
    for (int i = 0; i < length; ++i) {
        if (s[i] >= 'A' && s[i] <= 'Z') {
            s[i] = static_cast<char>(s[i] - 'A' + 'a');
        }
    }
    return this;
}

int GString::cmp(GString* str)
{
    if (!str) {
        return 0;
    }
    return cmp(str->s);
}

int GString::cmpN(GString* str, int n)
{
    if (!str) {
        return 0;
    }
    return cmpN(str->s, n);
}

int GString::cmp(const char* sA)
{
    if (!sA) {
        return 1;
    }
    int i = 0;
    for (; i < length && sA[i]; ++i) {
        int x = static_cast<signed char>(s[i]) - static_cast<signed char>(sA[i]);
        if (x != 0) {
            return x;
        }
    }
    if (i < length) {
        return 1;
    }
    if (sA[i]) {
        return -1;
    }
    return 0;
}

int GString::cmpN(const char* sA, int n)
{
    if (!sA || n <= 0) {
        return 0;
    }
    int limit = n < length ? n : length;
    int i = 0;
    for (; i < limit && sA[i]; ++i) {
        int x = static_cast<signed char>(s[i]) - static_cast<signed char>(sA[i]);
        if (x != 0) {
            return x;
        }
    }
    if (n > length) {
        return -1;
    }
    return sA[i] ? 1 : 0;
}

char* GString::strstr(const char* sA)
{
    if (!sA || !sA[0]) {
        return nullptr;
    }
    size_t n = std::strlen(sA);
    if (n > static_cast<size_t>(length)) {
        return nullptr;
    }
    size_t last = static_cast<size_t>(length) - n;
    for (size_t i = 0; i <= last; ++i) {
        if (std::memcmp(s + i, sA, n) == 0) {
            return s + i;
        }
    }
    return nullptr;
}

char* GString::strstr(GString* str)
{
    if (!str) {
        return nullptr;
    }
    return strstr(str->s);
}
