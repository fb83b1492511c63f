/*
 * Converts text between UTF-8 and UTF-16, UTF-32 or wide characters, and validates, counts and
 * steps through UTF-8. Decoding runs through codepoint_read, which yields a code point and the
 * bytes it used; encoding runs through codepoint_write, which Utf8Sink wraps to track space and
 * output size. Converter sizes are in bytes, and a null target makes the same code only count, so
 * a caller can measure, allocate and then convert. Ill-formed UTF-8 is decoded as a replacement
 * character and conversion goes on, whereas utf8validlength and utf8isvalid reject it.
 */
#include "foundation/text/QVUTF8.h"

#include <cstring>

#include "foundation/text/QVUTF8Internal.h"

using namespace qvutf8;

// Indexed by the first byte of a sequence, giving the length that byte announces. The 0 and 7
// entries don't stand for usable lengths: codepoint_read turns such a byte into a replacement on
// its own, so code that indexes other arrays with this value must filter them first.
const uint8_t codepoint_decoded_length[256] = {
    // 0x00 - 0x7F
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    1,
    // 0x80 - 0xBF: continuation bytes
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0xC0 - 0xDF
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    2,
    // 0xE0 - 0xEF, 0xF0 - 0xF7, 0xF8 - 0xFB, 0xFC - 0xFD, 0xFE - 0xFF
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    3,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    4,
    5,
    5,
    5,
    5,
    6,
    6,
    7,
    7,
};

namespace {

// Tests for the top bits 10: 0xA9 & 0xC0 is 0x80, so it passes, while the lead byte 0xC3 gives
// 0xC0 and fails.
inline bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// The result selects the branch in codepoint_write, so the limits here and the bit layouts there
// must change together.
size_t encodedLength(unicode_t cp)
{
    if (cp < 0x80) {
        return 1;
    }
    if (cp < 0x800) {
        return 2;
    }
    if (cp < 0x10000) {
        return 3;
    }
    if (cp <= kMaxCodePoint) {
        return 4;
    }
    return 3; // written as U+FFFD
}

// Writes one UTF-16 or UTF-32 unit sequence for cp, or measures it with a null target.
template <typename Unit> bool putUnits(unicode_t cp, Unit*& target, size_t& room, size_t& written)
{
    Unit units[2];
    size_t count = 1;
    // Only 16-bit units need a surrogate pair. For U+1F600 the offset is 0xF600: its upper bits,
    // 0x3D, give 0xD83D and its low ten bits, 0x200, give 0xDE00.
    if (sizeof(Unit) == 2 && cp >= 0x10000) {
        units[0] = static_cast<Unit>(0xD800 + ((cp - 0x10000) >> 10));
        units[1] = static_cast<Unit>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        count = 2;
    } else {
        units[0] = static_cast<Unit>(cp);
    }
    const size_t bytes = count * sizeof(Unit);
    // Room is checked for the whole sequence before copying, so a pair is never half written. With
    // a null target nothing is copied and only written grows.
    if (target) {
        if (room < bytes) {
            return false;
        }
        std::memcpy(target, units, bytes);
        target += count;
        room -= bytes;
    }
    written += bytes;
    return true;
}

// Decodes one character at a time and passes it to putUnits. The return value is the number of
// bytes written, or needed when target is null, not the number of units.
template <typename Unit>
size_t utf8ToUnits(const char* input, size_t inputSize, Unit* target, size_t targetSize,
                   int32_t* errors)
{
    setError(errors, UTF8_ERR_NONE);
    if (!input) {
        setError(errors, UTF8_ERR_INVALID_DATA);
        return 0;
    }
    // An overlapping target could overwrite input that hasn't been read yet.
    if (target && buffersOverlap(input, inputSize, target, targetSize)) {
        setError(errors, UTF8_ERR_OVERLAPPING_PARAMETERS);
        return 0;
    }
    size_t written = 0;
    // Empty input still produces one replacement character along with the invalid-data error, so
    // the returned size isn't 0 unless the target is too small.
    if (inputSize == 0) {
        if (!putUnits<Unit>(kReplacement, target, targetSize, written)) {
            setError(errors, UTF8_ERR_NOT_ENOUGH_SPACE);
            return 0;
        }
        setError(errors, UTF8_ERR_INVALID_DATA);
        return written;
    }
    while (inputSize > 0) {
        unicode_t cp = 0;
        // With input left, codepoint_read uses at least one byte, so the loop always moves on and
        // ends.
        const size_t used = codepoint_read(input, inputSize, &cp);
        // On lack of space the characters already written stay in the target, and their size is
        // returned.
        if (!putUnits<Unit>(cp, target, targetSize, written)) {
            setError(errors, UTF8_ERR_NOT_ENOUGH_SPACE);
            return written;
        }
        input += used;
        inputSize -= used;
    }
    return written;
}

// UTF-16 or UTF-32 units to UTF-8; surrogate pairs are combined in both.
template <typename Unit>
size_t unitsToUtf8(const Unit* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors)
{
    setError(errors, UTF8_ERR_NONE);
    if (!input) {
        setError(errors, UTF8_ERR_INVALID_DATA);
        return 0;
    }
    if (target && buffersOverlap(input, inputSize, target, targetSize)) {
        setError(errors, UTF8_ERR_OVERLAPPING_PARAMETERS);
        return 0;
    }
    Utf8Sink sink(target, targetSize);
    // Invalid data is only remembered here and reported at the end, so the rest still gets
    // converted. Running out of space returns at once and takes precedence over it.
    int32_t result = UTF8_ERR_NONE;
    if (inputSize == 0) {
        if (!sink.putCodePoint(kReplacement)) {
            setError(errors, UTF8_ERR_NOT_ENOUGH_SPACE);
            return 0;
        }
        setError(errors, UTF8_ERR_INVALID_DATA);
        return sink.written;
    }
    const size_t count = inputSize / sizeof(Unit);
    for (size_t i = 0; i < count; ++i) {
        unicode_t cp = input[i];
        // A high surrogate counts only with a low one right after it; i + 1 < count keeps that
        // look-ahead inside the input. 0xD83D with 0xDE00 gives 0x10000 + 0xF400 + 0x200, or
        // U+1F600, and the extra ++i skips the second unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && input[i + 1] >= 0xDC00 &&
            input[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unicode_t>(input[i + 1]) - 0xDC00);
            ++i;
        } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > kMaxCodePoint) {
            // Lone surrogates must be replaced before the sink, since codepoint_write checks only
            // the upper limit and would encode them.
            cp = kReplacement;
            result = UTF8_ERR_INVALID_DATA;
        }
        if (!sink.putCodePoint(cp)) {
            setError(errors, UTF8_ERR_NOT_ENOUGH_SPACE);
            return sink.written;
        }
    }
    // Leftover bytes that don't fill a unit become one replacement: 5 bytes of UTF-16 give two
    // units and one such remainder.
    if (inputSize % sizeof(Unit) != 0) {
        result = UTF8_ERR_INVALID_DATA;
        if (!sink.putCodePoint(kReplacement)) {
            setError(errors, UTF8_ERR_NOT_ENOUGH_SPACE);
            return sink.written;
        }
    }
    setError(errors, result);
    return sink.written;
}

} // namespace

namespace qvutf8 {

// The full flag is sticky: after one piece fails to fit, a later, shorter one is refused too, so
// the output never has a gap in the middle. A null target skips the space check and only adds to
// written.
bool Utf8Sink::putBytes(const char* bytes, size_t length)
{
    if (full) {
        return false;
    }
    if (target) {
        if (room < length) {
            full = true;
            return false;
        }
        std::memcpy(target, bytes, length);
        target += length;
        room -= length;
    }
    written += length;
    return true;
}

// Encodes into a local buffer that holds the longest form, 4 bytes, then hands it to putBytes in
// one piece, so a character is written whole or not at all.
bool Utf8Sink::putCodePoint(unicode_t cp)
{
    char bytes[4];
    char* out = bytes;
    size_t room4 = sizeof bytes;
    const size_t length = codepoint_write(cp, &out, &room4);
    return putBytes(bytes, length);
}

// Returns true when the call is already settled, with errors and result filled in, and the caller
// should just return. False means there is non-empty input to process and no overlap with the
// target.
bool checkUtf8Arguments(const char* input, size_t inputSize, char* target, size_t targetSize,
                        int32_t* errors, size_t* result)
{
    setError(errors, UTF8_ERR_NONE);
    *result = 0;
    if (!input) {
        setError(errors, UTF8_ERR_INVALID_DATA);
        return true;
    }
    if (target && buffersOverlap(input, inputSize, target, targetSize)) {
        setError(errors, UTF8_ERR_OVERLAPPING_PARAMETERS);
        return true;
    }
    if (inputSize == 0) {
        Utf8Sink sink(target, targetSize);
        if (sink.putCodePoint(kReplacement)) {
            setError(errors, UTF8_ERR_INVALID_DATA);
            *result = sink.written;
        } else {
            setError(errors, UTF8_ERR_NOT_ENOUGH_SPACE);
        }
        return true;
    }
    return false;
}

} // namespace qvutf8

// Returns the number of bytes used, which is 0 only for null or empty input. A broken sequence
// gives one replacement and ends before the first byte that doesn't continue it, so that byte is
// read as the start of the next character.
size_t codepoint_read(const char* input, size_t inputSize, unicode_t* cp)
{
    *cp = 0;
    if (!input || inputSize == 0) {
        return 0;
    }
    const unsigned char lead = static_cast<unsigned char>(input[0]);
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    const size_t announced = codepoint_decoded_length[lead];
    if (announced == 0 || announced == 7) {
        *cp = kReplacement;
        return 1;
    }
    static const unsigned char leadMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    // The mask keeps the payload bits of the lead byte, and each continuation byte adds six more.
    // E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
    unicode_t value = lead & leadMask[announced];
    size_t used = 1;
    while (used < announced && used < inputSize &&
           isContinuation(static_cast<unsigned char>(input[used]))) {
        value = (value << 6) | (static_cast<unsigned char>(input[used]) & 0x3F);
        ++used;
    }
    static const unicode_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The order matters: announced > 4 must be tested before minimum is indexed, as that array
    // ends at 4. The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, so both bytes
    // become one replacement.
    if (used < announced || announced > 4 || value < minimum[announced] ||
        (value >= 0xD800 && value <= 0xDFFF) || value > kMaxCodePoint) {
        *cp = kReplacement;
        return used;
    }
    *cp = value;
    return used;
}

// Returns the length of the well-formed character at the start of input, or 0 if there is none.
// Unlike codepoint_read, it gives no count of bytes to skip after a failure.
size_t utf8validlength(const char* input, size_t inputSize)
{
    if (!input || inputSize == 0) {
        return 0;
    }
    const unsigned char* s = reinterpret_cast<const unsigned char*>(input);
    const unsigned char lead = s[0];
    if (lead < 0x80) {
        return 1;
    }
    // Lead bytes C0, C1 and F5-FF never start a well-formed sequence; E0, ED, F0 and F4 narrow
    // the second byte's range to rule out overlong forms, surrogates and values past U+10FFFF.
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    // The size test comes first so that s[1] and the bytes read in the loop exist. ED A0 80, which
    // would be the surrogate U+D800, fails here because A0 is above the limit 9F.
    if (inputSize < length || s[1] < low || s[1] > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!isContinuation(s[i])) {
            return 0;
        }
    }
    return length;
}

// Empty input is valid, but a null pointer isn't, whatever the size.
bool utf8isvalid(const char* input, size_t inputSize)
{
    if (!input) {
        return false;
    }
    while (inputSize > 0) {
        const size_t length = utf8validlength(input, inputSize);
        if (length == 0) {
            return false;
        }
        input += length;
        inputSize -= length;
    }
    return true;
}

uint8_t codepoint_category(unicode_t cp)
{
    return categoryOf(cp);
}

// Writes at *target, then advances the pointer and reduces the remaining size, so calls can be
// chained. If the character doesn't fit, it returns 0 and leaves both as they were.
size_t codepoint_write(unicode_t cp, char** target, size_t* targetSize)
{
    if (cp > kMaxCodePoint) {
        cp = kReplacement;
    }
    const size_t length = encodedLength(cp);
    // Without a target this only measures, and targetSize isn't looked at.
    if (!target || !*target) {
        return length;
    }
    if (!targetSize || *targetSize < length) {
        return 0;
    }
    unsigned char* out = reinterpret_cast<unsigned char*>(*target);
    // The lead byte carries the length marker and the top bits, and the others carry six bits
    // each: U+20AC becomes E2 82 AC.
    switch (length) {
    case 1:
        out[0] = static_cast<unsigned char>(cp);
        break;
    case 2:
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        break;
    case 3:
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        break;
    default:
        out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        break;
    }
    *target += length;
    *targetSize -= length;
    return length;
}

// Both sizes are in bytes, so a buffer of 10 UTF-16 units is passed as 20.
size_t utf8toutf16(const char* input, size_t inputSize, utf16_t* target, size_t targetSize,
                   int32_t* errors)
{
    return utf8ToUnits<utf16_t>(input, inputSize, target, targetSize, errors);
}

size_t utf8toutf32(const char* input, size_t inputSize, utf32_t* target, size_t targetSize,
                   int32_t* errors)
{
    return utf8ToUnits<utf32_t>(input, inputSize, target, targetSize, errors);
}

// The casts between wchar_t and utf32_t pointers in utf8towide and widetoutf8 depend on this equal
// size.
static_assert(sizeof(wchar_t) == sizeof(utf32_t), "wide characters are UTF-32 on this platform");

size_t utf8towide(const char* input, size_t inputSize, wchar_t* target, size_t targetSize,
                  int32_t* errors)
{
    return utf8ToUnits<utf32_t>(input, inputSize, reinterpret_cast<utf32_t*>(target), targetSize,
                                errors);
}

size_t utf16toutf8(const utf16_t* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors)
{
    return unitsToUtf8<utf16_t>(input, inputSize, target, targetSize, errors);
}

size_t utf32toutf8(const utf32_t* input, size_t inputSize, char* target, size_t targetSize,
                   int32_t* errors)
{
    return unitsToUtf8<utf32_t>(input, inputSize, target, targetSize, errors);
}

size_t widetoutf8(const wchar_t* input, size_t inputSize, char* target, size_t targetSize,
                  int32_t* errors)
{
    return unitsToUtf8<utf32_t>(reinterpret_cast<const utf32_t*>(input), inputSize, target,
                                targetSize, errors);
}

namespace {

// A step takes the lead byte and at most the continuation bytes it announces, stopping early at
// another kind of byte or at end. A stray continuation byte announces 0 and so is a step by
// itself.
const char* seekForward(const char* position, const char* end, uint64_t steps)
{
    while (steps > 0 && position < end) {
        const size_t announced = codepoint_decoded_length[static_cast<unsigned char>(*position)];
        ++position;
        for (size_t i = 1; i < announced && position < end &&
                           isContinuation(static_cast<unsigned char>(*position));
             ++i) {
            ++position;
        }
        --steps;
    }
    return position;
}

const char* seekBackward(const char* start, const char* position, uint64_t steps)
{
    while (steps > 0 && position > start) {
        --position;
        // A continuation byte belongs to the nearest lead byte before it when that lead
        // announces enough bytes to cover it; otherwise it stands alone.
        const char* lead = position;
        size_t back = 0;
        // Looks back for the lead byte without moving position yet. The limit on back keeps a long
        // run of continuation bytes from being scanned again at each step.
        while (lead > start && back < 6 && isContinuation(static_cast<unsigned char>(*lead))) {
            --lead;
            ++back;
        }
        if (back > 0 && !isContinuation(static_cast<unsigned char>(*lead))) {
            const size_t announced = codepoint_decoded_length[static_cast<unsigned char>(*lead)];
            // In C3 A9 A9 the last byte is 2 away from a lead that announces 2, so it stands
            // alone. The middle byte is 1 away, so position moves to C3.
            if (announced > back && announced != 7) {
                position = lead;
            }
        }
        --steps;
    }
    return position;
}

uint64_t magnitude(off_t offset)
{
    // Negating the smallest off_t would overflow, so the subtraction is done in unsigned
    // arithmetic, where it wraps: -3 gives 3.
    return offset < 0 ? uint64_t{0} - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
}

} // namespace

// textSize counts from textStart, not from text. whence picks the origin: 0 is the start, 1 is
// text and 2 is the end. Offsets count characters, and the result stays between the start and the
// end for these three.
const char* utf8seek(const char* text, size_t textSize, const char* textStart, off_t offset,
                     int whence)
{
    if (!text || !textStart) {
        return text;
    }
    const char* end = textStart + textSize;
    // Clamping first matters for whence 1, since both seek helpers rely on a position within the
    // text.
    const char* position = text < textStart ? textStart : (text > end ? end : text);
    switch (whence) {
    case 0:
        return offset > 0 ? seekForward(textStart, end, magnitude(offset)) : textStart;
    case 1:
        if (offset > 0) {
            return seekForward(position, end, magnitude(offset));
        }
        if (offset < 0) {
            return seekBackward(textStart, position, magnitude(offset));
        }
        return position;
    case 2:
        // Only the size of the offset counts here: 2 and -2 both step back two characters from the
        // end.
        return seekBackward(textStart, end, magnitude(offset));
    default:
        return text;
    }
}

// Counts characters up to the terminating NUL, which s must have. A malformed piece counts as one
// character as well.
int64_t UTF8RewindTextLength(const char* s)
{
    if (!s) {
        return 0;
    }
    int64_t count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        const size_t announced = codepoint_decoded_length[*p];
        ++p;
        // NUL isn't a continuation byte, so a sequence cut short by the terminator ends the inner
        // loop before p can pass it.
        for (size_t i = 1; i < announced && isContinuation(*p); ++i) {
            ++p;
        }
        ++count;
    }
    return count;
}
