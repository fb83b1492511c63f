#pragma once
// The PDF reader's mutable byte string. Owned by exactly one holder (new / delete); copy() makes an
// independent string. Embedded NUL bytes are allowed and counted in the length; the buffer is
// always NUL-terminated. Buffers come from new[], so a failed allocation (or a length past INT_MAX)
// throws std::bad_alloc, not GMemException.
//
// format / appendf use the engine's placeholder language, not printf:
//   "{" index ":" ["-"] [width] ["." precision] key "}", "{{" and "}}" for literal braces.
// Keys: d x o b (int), ud ux uo ub (unsigned), ld.. (long), uld.. (unsigned long), lld..
// (long long), ulld.. (unsigned long long), f g (double), c (char), s (const char*),
// t (GString*), w (int: that many spaces). A malformed placeholder ends the text early.
#include <cstdarg>

class GString {
public:
    GString();
    // Copy of a NUL-terminated text; null gives the empty string.
    GString(const char* sA);
    // Copy of n bytes of sA (NULs included); n <= 0 gives the empty string.
    GString(const char* sA, int n);
    // Substring of str from idx, at most n bytes.
    GString(GString* str, int idx, int n);
    // Copy of str; null gives the empty string.
    GString(GString* str);
    // Concatenation; a null part counts as empty.
    GString(GString* str1, GString* str2);
    ~GString();

    GString(const GString&) = delete;
    GString& operator=(const GString&) = delete;

    // A new string, owned by the caller.
    GString* copy() { return new GString(this); }
    // A new string with the decimal text of x, owned by the caller.
    static GString* fromInt(int x);
    // A new string built from the placeholder language, owned by the caller.
    static GString* format(const char* fmt, ...);
    static GString* formatv(const char* fmt, va_list argList);

    int getLength() { return length; }
    // The NUL-terminated buffer, owned by the string (valid until the string changes).
    char* getCString() { return s; }
    char getChar(int i) { return s[i]; }
    void setChar(int i, char c) { s[i] = c; }

    GString* clear();
    GString* append(char c);
    GString* append(GString* str);
    GString* append(const char* str);
    GString* append(const char* str, int lengthA);
    GString* appendf(const char* fmt, ...);
    GString* appendfv(const char* fmt, va_list argList);

    GString* insert(int i, char c);
    GString* insert(int i, GString* str);
    GString* insert(int i, const char* str);
    GString* insert(int i, const char* str, int lengthA);
    GString* del(int i, int n = 1);

    GString* upperCase();
    GString* lowerCase();

    int cmp(GString* str);
    int cmpN(GString* str, int n);
    int cmp(const char* sA);
    int cmpN(const char* sA, int n);

    // A pointer into this string's buffer (not owned by the caller), or null.
    char* strstr(const char* sA);
    char* strstr(GString* str);

    // Number texts of the placeholder language, written right-aligned into buf (bufSize bytes,
    // 65 is enough for every value); *p and *len receive the start and length of the text.
    static void formatInt(long long x, char* buf, int bufSize, bool zeroFill, int width, int base,
                          const char** p, int* len);
    static void formatUInt(unsigned long long x, char* buf, int bufSize, bool zeroFill, int width,
                           int base, const char** p, int* len);
    static void formatDouble(double x, char* buf, int bufSize, int prec, bool trim, const char** p,
                             int* len);

private:
    // Sets the length to newLength, moving the bytes to a buffer of the matching size class.
    void resize(int newLength);
    // Makes room for n more bytes at the end; throws std::bad_alloc past INT_MAX.
    void grow(int n);

    int length;
    char* s;
};
