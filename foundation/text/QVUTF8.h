#pragma once
// The UTF-8 library: conversion between UTF-8, UTF-16 and UTF-32, seeking by code points,
// full case mapping and the four normalization forms, over the constant tables of
// QVUnicodeTables. No global state; every function is re-entrant and none looks at the
// process locale.
//
// Common contract of the conversion, case and normalization functions
// f(input, inputSize, target, targetSize, errors), all sizes in bytes:
// - the result is the number of bytes written, or with a null target the number of bytes that
//   would be written;
// - a null input gives 0 and error -1; an empty input writes U+FFFD in the target form and
//   reports -1;
// - a target too small for the next character stops with -3 and answers the bytes written so far;
// - overlapping input and target give 0 and -4.
// Invalid UTF-8 is read as U+FFFD (see codepoint_read) without an error.
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

enum : int32_t {
    UTF8_ERR_NONE = 0,
    UTF8_ERR_INVALID_DATA = -1,
    UTF8_ERR_INVALID_FLAG = -2,
    UTF8_ERR_NOT_ENOUGH_SPACE = -3,
    UTF8_ERR_OVERLAPPING_PARAMETERS = -4,
};

enum : size_t {
    UTF8_NORMALIZE_COMPOSE = 1,
    UTF8_NORMALIZE_DECOMPOSE = 2,
    UTF8_NORMALIZE_COMPATIBILITY = 4,
    UTF8_NORMALIZE_NFC = 1,
    UTF8_NORMALIZE_NFD = 2,
    UTF8_NORMALIZE_NFKC = 5,
    UTF8_NORMALIZE_NFKD = 6,
};

enum : uint8_t {
    UTF8_NORMALIZATION_RESULT_YES = 0,
    UTF8_NORMALIZATION_RESULT_MAYBE = 1,
    UTF8_NORMALIZATION_RESULT_NO = 2,
};

using unicode_t = uint32_t;
using utf16_t = uint16_t;
using utf32_t = uint32_t;

// UTF-8 sequence length announced by each lead byte (0 for a continuation byte; 5 to 7 for
// forms that are never valid).
extern const uint8_t codepoint_decoded_length[256];

// Decodes one code point from at most inputSize bytes into *cp and answers the bytes consumed
// (0 only for an empty input). Invalid, cut, overlong, surrogate or out-of-range forms give
// U+FFFD.
size_t codepoint_read(const char* input, size_t inputSize, unicode_t* cp);
// The length (1 to 4) of the well-formed UTF-8 character at input, by the Unicode standard's
// table of well-formed byte sequences (no overlong form, no surrogate, nothing above U+10FFFF),
// reading at most inputSize bytes; 0 when the bytes there are no such character (a stray,
// invalid or cut sequence) or inputSize is 0. The NUL byte is a character of its own.
size_t utf8validlength(const char* input, size_t inputSize);
// True when the inputSize bytes at input are well-formed UTF-8 throughout; the empty text is,
// a null input is not.
bool utf8isvalid(const char* input, size_t inputSize);
// The UnicodeCategory* flags (QVUnicodeTables.h) of cp; 0 above U+10FFFF.
uint8_t codepoint_category(unicode_t cp);
// Encodes cp (above U+10FFFF: U+FFFD) at *target, advancing *target and lowering *targetSize;
// answers the bytes written, 0 when they do not fit. A null target or *target only measures.
size_t codepoint_write(unicode_t cp, char** target, size_t* targetSize);

size_t utf8toutf16(const char* input, size_t inputSize, utf16_t* target, size_t targetSize,
                   int32_t* errors);
size_t utf8toutf32(const char* input, size_t inputSize, utf32_t* target, size_t targetSize,
                   int32_t* errors);
// wchar_t is 32 bits here: the same as utf8toutf32.
size_t utf8towide(const char* input, size_t inputSize, wchar_t* target, size_t targetSize,
                  int32_t* errors);
size_t utf16toutf8(const utf16_t* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors);
size_t utf32toutf8(const utf32_t* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors);
size_t widetoutf8(const wchar_t* input, size_t inputSize, char* target, size_t targetSize,
                  int32_t* errors);

size_t utf8toupper(const char* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors);
size_t utf8tolower(const char* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors);
// The first letter of every run of letters title-cased, the rest of the run lower-cased.
size_t utf8totitle(const char* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors);

// Converts to the form the flags name; flags must hold the compose or the decompose bit
// (else 0 and -2).
size_t utf8normalize(const char* input, size_t inputSize, char* target, size_t targetSize,
                     size_t flags, int32_t* errors);
// Quick check against the form the flags name: 0 yes, 1 maybe, 2 no. *offset (when given)
// receives the byte length of the leading part that is certainly normalized. Invalid flags and
// a null or empty input answer 0 with offset 0.
uint8_t utf8isnormalized(const char* input, size_t inputSize, size_t flags, size_t* offset);

// The position offset code points away. whence 0: forward from textStart; 1: from text,
// forward (offset > 0) or backward (offset < 0); 2: |offset| code points back from the end
// (textStart + textSize). Positions stay within [textStart, end]; a null text or textStart
// answers text. The result points into the caller's text.
const char* utf8seek(const char* text, size_t textSize, const char* textStart, off_t offset,
                     int whence);

// Number of characters of a NUL-terminated text: each lead byte, ASCII byte and stray
// continuation byte counts one; a lead byte covers the continuation bytes it announces.
// 0 for null or empty text.
int64_t UTF8RewindTextLength(const char* s);
