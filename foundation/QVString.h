#pragma once
// QVString: the engine's text, UTF-8 bytes in a reference-counted object.
//
// Ownership (see QVObject.h): constructors and copy() answer a string the caller owns (+1,
// release it); the _QVString... factories, InitWithFormat... and every stringBy... operation
// answer an autoreleased string owned by the calling thread's current pool. In-place operations change
// the receiver. Borrowed pointers into the buffer are valid until the next change.
//
// Units: length() and the character-indexed operations count characters (UTF-8 sequences);
// byteLength(), the comparisons and the byte-indexed operations count bytes.
//
// Storage: the buffer is null until the string first receives content; afterwards it holds the
// text and a NUL in a block of BlockSizeForLength(byte length) bytes. Every change of the text
// allocates a new block. Operations whose argument is, or points into, the receiver's own
// text work: the old block is freed only after the new text is in place.
//
// Formatting runs in the "C" locale whatever the process locale is.
//
// Members are spread over sources by topic: QVString.cpp (storage, construction, appending),
// QVStringFormat.cpp (formatting, wide text), QVStringCompare.cpp (comparison, numbers).
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "foundation/QVLog.h"
#include "foundation/QVObject.h"
#include "foundation/QVRange.h"

// Byte length of a UTF-8 sequence by its lead byte (the walking rule of character-indexed
// operations): 0x00-0xBF 1, 0xC0-0xDF 2, 0xE0-0xEF 3, 0xF0-0xF7 4, 0xF8-0xFB 5, 0xFC-0xFD 6,
// 0xFE-0xFF 1.
extern const uint8_t utf8_look_for_table[256];

// utf8_look_for_table's entry for the first byte of s (1 for a null s).
int QVStringUTF8Char1Length(const char* s);

class QVString : public QVObject {
public:
    // Empty, without buffer.
    QVString();
    // printf formatting of the arguments; empty for a null or empty format.
    explicit QVString(const char* fmt, ...) QV_PRINTF_FORMAT(2, 3);
    // At most n bytes of s (n < 0: all of s; n = 0 or null s: empty).
    QVString(long n, const char* s);
    // A copy of s's bytes; null or empty s gives an empty string.
    explicit QVString(QVString* s);
    QVString(const QVString& s);
    // n bytes of s from byte pos, kept within s; null or empty s gives an empty string.
    QVString(QVString* s, int pos, long n);
    // a's bytes followed by b's bytes (a null one counts as empty).
    QVString(QVString* a, QVString* b);
    // Wide (UTF-32) formatting converted to UTF-8; empty when formatting fails.
    explicit QVString(const wchar_t* fmt, ...);
    // At most n units of s (n < 0: up to its 0 unit) converted to UTF-8.
    QVString(long n, const wchar_t* s);
    ~QVString() override;

    // A new string with the same bytes, owned by the caller.
    QVString* copy() override;
    QVString* retain() override;
    // "P8QVString".
    const char* idClassName() override;
    const char* className() override;
    // Debug text owned by the string, valid until the next call or the string's end.
    const char* descriptionN(int level) override;

    // Formatted strings, autoreleased like the _QVString factories (despite the Init name);
    // empty for a null or empty format.
    static QVString* InitWithFormat(const char* fmt, ...) QV_PRINTF_FORMAT(1, 2);
    static QVString* InitWithFormatExtendV(const char* fmt, va_list args) QV_PRINTF_FORMAT(1, 0);

    // --- Appending and assignment (in place) ---
    // s up to its NUL; null or empty does nothing.
    void appendChars(const char* s);
    // min(n, strlen(s)) bytes of s; n < 0 means all; n = 0, null or empty s does nothing.
    void appendChars(const char* s, long n);
    // One byte, any value.
    void appendChar(char c);
    // s's bytes (by byte length); null or empty does nothing.
    void appendString(QVString* s);
    void appendFormat(const char* fmt, ...) QV_PRINTF_FORMAT(2, 3);
    void Format(const char* fmt, ...) QV_PRINTF_FORMAT(2, 3);
    // Appends the formatted text (the whole of it, however long); a null or empty format or a
    // formatting error appends nothing.
    void appendFormatV(const char* fmt, va_list args) QV_PRINTF_FORMAT(2, 0);
    // Append the other's text up to its NUL.
    QVString& operator+=(const QVString& s);
    QVString& operator+=(const char* s);
    // Replace the text by the other's text up to its NUL.
    QVString& operator=(const QVString& s);
    QVString& operator=(const char* s);
    // Byte length 0 in a fresh zero-filled 8-byte block (not null).
    void clearString();

    // --- New strings from this one (autoreleased; this string unchanged) ---
    QVString* stringByAppendingString(QVString* s);
    QVString* stringByAppendingChars(const char* s);
    QVString* stringByAppendingChars(const char* s, long n);
    QVString* stringByAppendingChar(char c);
    QVString* stringByAppendingFormat(const char* fmt, ...) QV_PRINTF_FORMAT(2, 3);
    QVString* stringByAppendingFormatV(const char* fmt, va_list args) QV_PRINTF_FORMAT(2, 0);

    // --- Access ---
    // Number of characters (UTF8RewindTextLength, capped by the byte length); cached.
    int64_t length();
    // Number of text bytes, without the NUL.
    int64_t byteLength() const { return byteLength_; }
    // The buffer itself (null while the string has none). For a pointer that may be null use
    // CharsOf.
    operator const char*() const { return buffer_; }
    operator char*() { return buffer_; }
    // The buffer of s, null for a null s or a string without buffer.
    static const char* CharsOf(const QVString* s) { return s ? s->buffer_ : nullptr; }
    // A new NUL-terminated copy of the character at character index i, released by the caller
    // with free(); null past the end, for an empty text or for a 5- or 6-byte form.
    char* charsAtIndex(long i);
    // A new UTF-32 copy, released by the caller with free(); null for an empty string.
    wchar_t* wideString();
    // The text as a NUL-terminated UTF-8 string: the string's own buffer (borrowed, valid until
    // the next change of the string); null for an empty string.
    const char* UTF8String();
    // The buffer unchanged: conversion from GBK belongs to the encoding converters.
    const char* gbk2utf8string();

    // --- Comparison (byte-wise) ---
    int compareString(QVString* other);
    int compareStringN(QVString* other, long n);
    int compareChars(const char* s);
    int compareCharsN(const char* s, long n);
    bool isEqualToString(QVString* other);
    bool isEqualToString(const char* s);
    bool isEqualToChars(const char* s);
    bool operator==(const char* s);
    bool operator==(QVString& other);

    // --- Numeric values (0 or false for an empty string; parsed in the "C" locale) ---
    bool boolValue();
    int intValue();
    long longValue();
    float floatValue();
    double doubleValue();
    long long longLongValue();
    // Optional '-', then ASCII digits up to the first non-digit; no blanks, no '+'. Values
    // beyond 64 bits saturate.
    static long long atoll(const char* s);

    // Digits of value in base 2 to 16 right-aligned at the end of buf (no NUL), with '-' for a
    // negative value and, with zeroPad, '0' up to width characters counting the sign.
    // *outStart receives the first written character and *outLength the count.
    static void _formatInt(long value, char* buf, int bufSize, bool zeroPad, int width, int base, char** outStart,
                           long* outLength);

    // The block size for n text bytes: the smallest power of two above n (at least 8) below
    // 1 MiB, else the next multiple of 1 MiB above n; 0 for an impossible n.
    static int64_t BlockSizeForLength(int64_t n);

    // --- Search, substrings, editing, splitting, paths, trimming and case ---
    // (QVStringEditing.cpp; built on _replaceBytes.)

private:
    friend QVString operator+(const QVString& a, const QVString& b);
    friend QVString* _QVString(const wchar_t* fmt, ...);

    // Replaces `removed` bytes at byte `location` by n bytes (which may point into this
    // string's own text) in a new block; the old block is freed last. Answers false, leaving
    // the string unchanged, for a range outside the text or a failed allocation.
    bool _replaceBytes(int64_t location, int64_t removed, const char* bytes, int64_t n);
    // Nothing to append leaves the string as it is (a string without buffer keeps none).
    bool _appendBytes(const char* bytes, int64_t n) { return n == 0 || _replaceBytes(byteLength_, 0, bytes, n); }
    // Replaces the whole text (as clearString then an append would).
    bool _setBytes(const char* bytes, int64_t n) { return _replaceBytes(0, byteLength_, bytes, n); }
    void _appendWideFormatV(const wchar_t* fmt, va_list args);

    int64_t byteLength_ = 0;
    char* buffer_ = nullptr;
    int64_t characterCount_ = -1;
    char* description_ = nullptr;
};

// A new string holding a's bytes followed by b's.
QVString operator+(const QVString& a, const QVString& b);

// --- Factories: autoreleased strings, never null ---
// A copy of s; empty for a null or empty s.
QVString* _QVStringFromChar(const char* s);
QVString* _QVString(const char* fmt, ...) QV_PRINTF_FORMAT(1, 2);
// At most n bytes of s (n < 0: all).
QVString* _QVString(long n, const char* s);
// "%d" / "%lf".
QVString* _QVString(int value);
QVString* _QVString(double value);
// A copy of s (empty for a null s).
QVString* _QVString(const QVString& s);
QVString* _QVString(QVString* s);
// The wide (UTF-32) string converted to UTF-8; empty for a null or empty s or a failed
// conversion.
QVString* _QVStringFromWChar(const wchar_t* s);
QVString* _QVString(const wchar_t* fmt, ...);
