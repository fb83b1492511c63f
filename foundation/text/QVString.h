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
#include <mutex>

#include "foundation/containers/QVRange.h"
#include "foundation/core/QVLog.h"
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVTransform.h"

// Byte length of a UTF-8 sequence by its lead byte (the walking rule of character-indexed
// operations): 0x00-0xBF 1, 0xC0-0xDF 2, 0xE0-0xEF 3, 0xF0-0xF7 4, 0xF8-0xFB 5, 0xFC-0xFD 6,
// 0xFE-0xFF 1.
extern const uint8_t utf8_look_for_table[256];

// utf8_look_for_table's entry for the first byte of s (1 for a null s).
int QVStringUTF8Char1Length(const char* s);

// --- Declarations for search, editing, splitting, paths, trimming and case ---
class QVArray;
class QVCharacterSet;
// Options of rangeOfCharacterFromSet: bit value 1 compares ASCII letters without case; the
// value 4 alone answers the last hit instead of the first.
typedef unsigned long QVStringCompareOptions;
enum : QVStringCompareOptions { QVCaseInsensitiveSearch = 1, QVBackwardsSearch = 4 };
// In place on a NUL-terminated buffer: ASCII letters changed, multi-byte sequences (lead 0xC0-0xF7)
// stepped over whole. Null does nothing.
void QVStringChar2Upper(char* s);
void QVStringChar2Lower(char* s);
// --- End of those declarations ---

// --- Declarations for file input and output ---
// Encodings understood by QVString::writeToFileWithEncoding; any other value writes UTF-8.
typedef uint32_t QVStringEncoding;
enum : QVStringEncoding {
    QVStringEncodingUTF16 = 10, // little-endian, no byte order mark
    QVStringEncodingUTF16LittleEndian = 0x94000100,
    QVStringEncodingUTF16BigEndian = 0x90000100,
};
// --- End of those declarations ---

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
    static void _formatInt(long value, char* buf, int bufSize, bool zeroPad, int width, int base,
                           char** outStart, long* outLength);

    // The block size for n text bytes: the smallest power of two above n (at least 8) below
    // 1 MiB, else the next multiple of 1 MiB above n; 0 for an impossible n.
    static int64_t BlockSizeForLength(int64_t n);

    // --- Search, substrings, editing, splitting, paths, trimming and case ---
    // Declared here, defined in QVStringEditing.cpp; in-place edits go through _replaceBytes,
    // which keeps the block rule, the character-count reset and the self-reference safety.
    // Spread over QVStringSearch.cpp (search, substrings), QVStringEditing.cpp (editing,
    // splitting) and QVStringPaths.cpp (paths, trimming, case).
    // Strings and arrays answered are autoreleased; arrays retain their pieces. In-place
    // operations answer the receiver. Each index is in bytes or in characters as stated.

    // Searching, byte-wise and case-sensitive.
    // First occurrence of s at or after byte start: {offset, strlen(s)}. QVRangeZero when absent,
    // for a null s, a negative start or start > byte length - strlen(s). An empty s is found at
    // start with length 0.
    _QVRange rangeOfChars(const char* s, long start);
    // rangeOfChars with s's text; a null s is not found.
    _QVRange rangeOfString(QVString* s, long start);
    // Byte index of s at or after start; -1 when absent, for an empty s, or a start that is
    // negative or not below the byte length.
    long findString(QVString* s, int start);
    // Index of the first byte equal to c, -1 when none (Find stops at the first NUL).
    long findChar(char c);
    long Find(char c);
    // Index of the last byte equal to c, -1 when none.
    long ReverseFind(char c);
    // False for a null or empty s, a string without buffer, or a shorter text.
    bool hasPrefix(const char* s);
    bool hasPrefix(QVString* s);
    bool hasSuffix(const char* s);
    bool hasSuffix(QVString* s);
    // True when rangeOfChars(s, 0) finds s.
    bool containsChars(const char* s);
    // True when s has no more characters than this string and its text is found.
    bool containsString(QVString* s);
    // CHARACTER indexes. Skips `start` characters, then tests each character against the set's
    // members (ASCII letters without case when options has bit 1; the set's inverted flag
    // applies). Answers {index, 1} of the first hit, or with options exactly QVBackwardsSearch
    // (4) of the last hit at or after start. QVRangeZero for no hit, no buffer, or a start
    // that is negative or not below the character count.
    _QVRange rangeOfCharacterFromSet(QVCharacterSet* set, QVStringCompareOptions options,
                                     long start);

    // Substrings by CHARACTERS (receiver unchanged). Characters r.location to
    // r.location + r.length; a negative length means to the end, the end is clamped, a
    // location at or past the character count gives an empty string (a negative one counts
    // as 0).
    QVString* substringWithRange(_QVRange r);
    // substringWithRange({0, i}): a negative i gives the whole text.
    QVString* substringToIndex(long i);
    // substringWithRange({max(i, 0), -1}).
    QVString* substringFromIndex(long i);
    // The first character; the last one (the whole text when it has fewer than 2 characters).
    QVString* firstChars();
    QVString* lastChars();
    // Substrings by BYTES. A negative location counts as 0, a negative length means to the
    // end, the end is clamped; a location at or past the byte length gives an empty string.
    QVString* substringWithRangeChars(_QVRange r);
    // The same bytes as a new NUL-terminated block the caller releases with free(); null when
    // the location is at or past the byte length.
    char* subcharsWithRangeChars(_QVRange r);
    // n bytes from pos (n < 0: to the end). A pos outside [0, byte length) or n = 0 gives an
    // empty string; a range past the end is cut at the end.
    QVString* subString(int pos, int n);
    // subString(0, n): n = 0 is empty, a negative n or one past the end gives the whole text
    // (an empty text gives an empty string).
    QVString* Left(int n);
    // subString(byte length - n, n): empty when n is 0, negative or above the byte length.
    QVString* Right(int n);
    // From byte max(pos, 0) to the end, or max(n, 0) bytes of it (clamped to the end).
    QVString* Mid(int pos);
    QVString* Mid(int pos, int n);

    // Editing in place (bytes unless said otherwise); each answers the receiver.
    // Inserts min(n, strlen(s)) bytes of s at byte min(at, byte length); a negative at or n, or
    // a null s, does nothing.
    QVString* insertCharsAtIndex(const char* s, int at, long n);
    QVString* insertCharsAtIndex(const char* s, int at);
    QVString* insertCharAtIndex(char c, int at);
    // s's bytes (its byte length, NULs included).
    QVString* insertStringAtIndex(QVString* s, int at);
    // Removes bytes r.location to r.location + r.length (clamped to the end); a length <= 0 or
    // a location outside the text does nothing.
    QVString* deleteCharactersInRange(_QVRange r);
    // CHARACTERS: with location' = max(r.location, 0), when r.length > 0 and location' is below
    // the character count, the text becomes characters [0, location') + with's bytes +
    // characters from location' + r.length on. Otherwise unchanged.
    void replacingCharactersInRange(_QVRange r, QVString* with);
    QVString* stringByReplacingCharactersInRange(_QVRange r, QVString* with);
    // Every occurrence of target, left to right, not overlapping, becomes `with` (null or empty
    // removes). A null or empty target, or a `with` equal to it, changes nothing.
    void replacingOccurrencesOfChars(const char* target, const char* with);
    void replacingOccurrencesOfString(QVString* target, QVString* with);
    QVString* stringByReplacingOccurrencesOfChars(const char* target, const char* with);
    QVString* stringByReplacingOccurrencesOfString(QVString* target, QVString* with);
    // A new string with occurrences of target replaced by `with`: all for maxCount -1,
    // otherwise at most max(maxCount, 1). An empty or null target gives a copy.
    QVString* replace(QVString* target, QVString* with, long maxCount);
    // All occurrences (the count is not used).
    QVString* replace(const char* target, const char* with, long maxCount);

    // Splitting. The pieces between occurrences of sep (the whole separator text), in order,
    // empty pieces kept; a null or empty sep gives an array holding the receiver itself.
    QVArray* componentsSeparatedByString(QVString* sep);
    QVArray* componentsSeparatedByChars(const char* sep);
    // Splits at every character (lead-byte rule) the set's members contain (the inverted flag
    // is not applied); empty pieces dropped. A null set or an empty string gives an empty array.
    QVArray* componentsSeparatedByCharactersInSet(QVCharacterSet* set);

    // Paths. Backslashes count as '/', except in pathExtension.
    // The text after the last '/'; the whole text when there is none; empty after a final '/'.
    QVString* lastPathComponent();
    // The text before the last '/' (empty when it is the first byte); the whole text when none.
    QVString* stringByDeletingLastPathComponent();
    // Appends '/' unless the text is empty or ends with '/', then c's bytes (null adds nothing).
    QVString* stringByAppendingPathComponent(QVString* c);
    // The text after the last '.' anywhere in the text ("a.b/c" gives "b/c"); empty when there
    // is no '.'.
    QVString* pathExtension();
    // The text before the last '.' anywhere in the text; the whole text when there is none.
    QVString* stringByDeletingPathExtension();
    // Appends '.' unless the text is empty or ends with '.', then e's bytes; a null e gives a
    // copy.
    QVString* stringByAppendingPathExtension(QVString* e);

    // Trimming. In place: leading and/or trailing space, LF and CR (tab, VT, FF kept).
    QVString* Trim();
    QVString* lTrim();
    QVString* rTrim();
    // In place: leading and trailing space, tab, LF, VT, FF and CR.
    QVString* trimWhitespace();
    // A copy without the member characters (the set's inverted flag is not applied) at the
    // start (leading) and/or end (trailing). A null set gives a copy.
    QVString* stringByTrimmingCharactersInSet(QVCharacterSet* set, bool leading, bool trailing);

    // Case. Copies with ASCII letters changed; multi-byte sequences are left as they are.
    QVString* uppercaseString();
    QVString* lowercaseString();
    // Unicode title case of the whole text into a block of the text's byte length; null for a
    // string without buffer, a conversion error (an output that would not fit included) or an
    // empty result.
    QVString* capitalizedString();
    // Copies of the text, unchanged: no percent encoding or decoding is performed.
    QVString* stringByAddingPercentEncodingWithAllowedCharacters(QVCharacterSet* set);
    QVString* stringByRemovingPercentEncoding();
    // Exactly `length` bytes: the text cut, or padded with pad's bytes taken cyclically from
    // pad[padIndex mod strlen(pad)]. An empty pad gives the text unchanged; a negative length or
    // a null pad gives an empty string.
    QVString* stringByPaddingToLength(int length, const char* pad, int padIndex);

private:
    // An autoreleased new string holding n bytes of `bytes` (NULs included).
    static QVString* _autoreleasedBytes(const char* bytes, int64_t n);

public:
    // --- End of search, substrings, editing, splitting, paths, trimming and case ---

    // --- Recognition, file input and output, geometry values ---
    // Declared here, each topic defined in a source of its own (QVStringRecognition.cpp, ...).

    // Recognition (QVStringRecognition.cpp): currencies, number shapes, list numbers, scripts
    // and first words. White space and digits are those of the "C" locale (bytes from 0x80 up
    // are neither). Strings answered are autoreleased unless said otherwise.
    // The 54 currency signs, ISO codes first (searches answer the first match); *count = 54.
    // A static table: never freed or changed by the caller.
    static const char* const* AllCurrencySymbols(int* count);
    // The shared array of the 54 signs as strings, built once (not retained for the caller).
    static QVArray* AllCurrencySymbolsArray();
    // The first sign the text starts with (byte length >= 2) / ends with (byte length >= 5),
    // an element of the shared array (not retained); else null.
    QVString* hasPrefixCurrencySymbol();
    QVString* hasSuffixCurrencySymbol();
    // The text after the first sign it starts with (byte length >= 2); else a copy.
    QVString* stringByRemovingPrefixCurrency();
    // A copy: the suffix is left in place.
    QVString* stringByRemovingSuffixCurrency();
    // After a leading '-' (byte length >= 2), the rest trimmed of ASCII white space; else a copy.
    QVString* stringByRemovingPrefixNegative();
    // Between '(' and ')' at both ends (byte length >= 3), trimmed of ASCII white space; else a
    // copy.
    QVString* stringByRemovingPrefixBrackets();

    // Shapes (all false for a string without buffer).
    bool isOnlyNumber();
    bool isDigit_ASCII();
    bool isDigit_UTF8();
    bool isAllThisChar(char c);
    bool isOnlyWhitespace();
    bool isStartsWithWhitespace();
    bool isEndsWithWhitespace();
    bool isEndsWithNumber();
    bool isEndsWithNumberOrWhitespace();
    // At least 3 bytes, a digit then white space at the end.
    bool isEndsWithNumberAndWhitespace();
    bool isEndsWithWhitespaceMin(int n);
    // Holds a multi-byte character.
    bool isHaveChar_FullWidth();
    // Characters c below bytes b and b - c > b / 3.
    bool isHaveChar_FullWidthMore();
    // One to three ASCII digits followed directly by '(' or ')'.
    bool isStartsWithListNumber();

    // Scripts: true when one character falls in the script's code points.
    bool isHaveChar_Korean();
    bool isHaveChar_ChineseSimplified();
    bool isHaveChar_ChineseTraditional();
    bool isHaveChar_Japanese();
    bool isHaveChar_French();
    bool isHaveChar_Spanish();
    bool isHaveChar_Italian();

    // The first word: up to a separator, a character of three bytes or more, or a change of
    // character width; such a character alone when it comes first. Null without buffer or for
    // an empty word. Words of any length are answered whole.
    QVString* getFirstWord();

    static QVArray* _gCurrencySymbolsArray;
    static std::once_flag _initFlag_gCurrencySymbolsArray;
    // --- File input and output (QVStringFile.cpp) ---
    // Paths are used byte for byte. Failures answer null or false; nothing is thrown.

    // A new string (+1, the caller releases it) holding the whole file read with the fopen
    // `mode` ("r" when null or empty); an empty file gives an empty string. Null for a null
    // path, a file that cannot be opened, or a read error.
    static QVString* InitWithFile(QVString* path, const char* mode);
    // Calls handler(context, line) for every line of a text file, read in pieces of at most
    // 4,095 bytes (a longer line arrives in several calls), without its LF (a CR stays) and
    // with a UTF-8 byte order mark removed from the first line. A null handler only reads.
    // A file that cannot be opened logs "无法打开文件: <path>".
    static void ReadFileWithLineHandler(const char* path, void* context,
                                        void (*handler)(void*, const char*));
    // Writes the bytes ("w+" with textMode, else "wb+"). True only when the text is not empty
    // and every byte reached the file, the close included. `atomically` has no effect.
    bool writeToFile(QVString* path, bool atomically, bool textMode);
    // Deletes the file first when asked, then writes the text as UTF-16 without byte order
    // mark for the QVStringEncodingUTF16* values (invalid UTF-8 becomes U+FFFD) and as UTF-8
    // for any other value ("w" with textMode, else "wb"). True only when the text is not empty
    // and every byte reached the file; an empty text leaves an empty file.
    bool writeToFileWithEncoding(QVString* path, bool deleteFirst, bool textMode,
                                 QVStringEncoding encoding);
    // --- End of file input and output ---

    // --- Geometry values (QVStringGeometry.cpp) ---
    // The text is not parsed: the zero record, and the identity for the transform.
    QVPoint QVPointValue();
    QVVector QVVectorValue();
    QVSize QVSizeValue();
    QVRect QVRectValue();
    QVEdgeInsets QVEdgeInsetsValue();
    QVTransform QVTransformValue();
    // --- End of geometry values ---

private:
    friend QVString operator+(const QVString& a, const QVString& b);
    friend QVString* _QVString(const wchar_t* fmt, ...);

    // Replaces `removed` bytes at byte `location` by n bytes (which may point into this
    // string's own text) in a new block; the old block is freed last. Answers false, leaving
    // the string unchanged, for a range outside the text or a failed allocation.
    bool _replaceBytes(int64_t location, int64_t removed, const char* bytes, int64_t n);
    // Nothing to append leaves the string as it is (a string without buffer keeps none).
    bool _appendBytes(const char* bytes, int64_t n)
    {
        return n == 0 || _replaceBytes(byteLength_, 0, bytes, n);
    }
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

// --- Recognition: free functions (QVStringRecognition.cpp) ---
// One character at *cursor, advancing it: ASCII as itself; a 2-, 3- or 4-byte lead with its
// following non-NUL bytes decoded; a sequence cut by the NUL, or any other byte, gives 0 and
// advances one byte. At the NUL: 0, the cursor stays.
uint32_t qv_decode_utf8(char const** cursor);
// s starts with one of 一 to 九 or 1 to 9 followed directly by "、" or ")"; false for null.
bool isUTF8StringStartWithPresetChineseNumber(char const* s);
// s starts with prefix (false for a null argument).
bool _qv_starts_with(char const* s, char const* prefix);
// The list prefix of s (opening text + numeral + closing text, first match in table order);
// copies the prefix and the numeral, each cut to size - 1 bytes and NUL-terminated, and
// answers true; false when none matches.
bool _qv_find_ordered_prefix(char const* s, char* prefixOut, int prefixSize, char* numberOut,
                             int numberSize);
// The value of a numeral: leading ASCII digits, a Chinese, Roman, circled, stopped,
// double-circled or parenthesized numeral (1-10), or one ASCII letter (1-26); else -1.
int _qv_convert_number(char const* numeral);
