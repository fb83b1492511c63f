#pragma once
// Unicode helpers for text found on scanned pages: a font's character-code-to-Unicode map
// gives each glyph zero or more units (one UTF-16 code unit per 32-bit word; a word above
// 0xFFFF is a code point), and these functions turn them into the UTF-8 of a text run.
//
// All output buffers belong to the caller, with their sizes in bytes; nothing here allocates.
// Pure functions: safe on any thread.
#include <cstdint>

// Rewrites the two known odd one-glyph mappings into a single unit: U+002D U+00AD U+2010
// becomes U+2010, U+0009 U+000D U+0020 U+00A0 becomes U+0020 (*count becomes 1). Anything
// else is left alone.
void FixUnusualUnicodeMap(unsigned* units, int* count);
// True exactly for the two sequences FixUnusualUnicodeMap rewrites.
bool IsUnusualUnicodeMap(unsigned* units, int count);

// The units as UTF-8 in out (no NUL added): a leading U+FEFF is skipped, CJK radical and
// compatibility forms are dropped unless the glyph has a single unit, U+FFF0-U+FFFF are
// dropped, surrogate pairs are combined. Answers the bytes written; 0 for bad arguments, a
// buffer too small, an unpaired surrogate or a value above U+10FFFF.
int XPDFUTF162UTF8(unsigned* units, int count, char* out, int outSize);

// Cleans NUL-terminated UTF-8 text in place: tab, LF and CR become a space, other control
// bytes go, a lead byte without its continuation bytes goes; everything else stays.
void XPDFReplaceAndCleanControlChars_UTF8(char* s);

// srcBytes bytes of 16-bit units in machine order to 1-3 UTF-8 bytes each (surrogates are not
// combined). On return srcBytes holds the bytes consumed (an odd last byte is not used) and
// dstBytes the bytes written; answers dstBytes. dst must hold 3 bytes per unit.
int convertUTF16UTF8(char* src, int& srcBytes, char* dst, int& dstBytes);

// The UTF-16 surrogate pair of a supplementary code point.
void EnCode(unsigned long long cp, unsigned& high, unsigned& low);
// The code point of a surrogate pair; high and low are reduced to their low 10 bits in place.
void DeCode(unsigned long long& cp, unsigned& high, unsigned& low);

// UTF-8 (1-4 bytes) of cp with '%' written as "%%". Answers the bytes written; 0 for a null or
// too small out or cp above U+10FFFF.
int XPDFUnicode2UTF8(unsigned long long cp, char* out, int outSize);
// The same in the long form of up to 6 bytes (values up to 0x7FFFFFFF), '%' doubled.
int XPDFUnicode2UTF8Full(unsigned long long cp, char* out, int outSize);
// The long form of up to 6 bytes without the '%' rule; out must not be null and outSize must
// be at least 6. 0 above 0x7FFFFFFF (or for a buffer that breaks the rule).
int XPDFUnicode2UTF82(unsigned long long cp, char* out, int outSize);
// u as 2 bytes, most significant first; 0 when outSize < 2, out is null or u > 0xFFFF.
int XPDFUnicode2UCS2(unsigned u, char* out, int outSize);

// True for the white space of scanned text: U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+180E, U+2000-U+2004, U+2009, U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool IsWhiteSpace(unsigned short u);
// Structural UTF-8 test (QVStringIsUTF8Chars).
bool IsUTF8ValidChars(char const* s);
