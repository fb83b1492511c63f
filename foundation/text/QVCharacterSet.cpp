/*
 * Keeps a set of characters as plain UTF-8 text in a fixed, NUL-terminated buffer, so a lookup is
 * a linear scan for one encoded character. Edits walk that text by lead byte and compare bytes,
 * while range edits translate between code points and bytes with _encodeUTF8 and codePointOf. The
 * predefined sets assemble their text and pass it through initFromChars, which cuts it to the
 * buffer. Sets from the factories are autoreleased, except the shared capitalized-letter sets,
 * which live as long as the process.
 */
#include "foundation/text/QVCharacterSet.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"

namespace {

// The last byte of the buffer is reserved for the NUL. Every write to the member text must respect
// this limit, since lookups find the end with strlen.
constexpr size_t kMaxMembers = QVCharacterSet::kMembersSize - 1;
constexpr unsigned kReplacementCharacter = 0xFFFD;
// Exclusive end, one past U+10FFFF.
constexpr int64_t kCodePointEnd = 0x110000;

// Length of the character at text[pos] by its lead byte; one byte when it would run past end.
size_t charLengthAt(const char* text, size_t pos, size_t end)
{
    const size_t n = static_cast<size_t>(
        QVCharacterSet::_getUtf8CharLength(static_cast<unsigned char>(text[pos])));
    // Falling back to one byte keeps reads inside the text and still moves the walk forward. For
    // E2 82 with end 2, 0 + 3 exceeds 2, so each byte is taken as a character of its own.
    return pos + n > end ? 1 : n;
}

// The code point whose UTF-8 form is exactly these bytes, or -1 when they are no such form.
int64_t codePointOf(const char* bytes, size_t length)
{
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    unsigned cp = 0;
    switch (length) {
    case 1:
        cp = b[0];
        break;
    case 2:
        cp = ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
        break;
    case 3:
        cp = ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
        break;
    case 4:
        cp = ((b[0] & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) |
             (b[3] & 0x3Fu);
        break;
    default:
        return -1;
    }
    char form[4];
    // Encoding the value again exposes forms the bit masks let through. C1 81 decodes to 0x41,
    // which encodes as one byte, not two, so the result is -1. Wrong continuation bytes fail the
    // comparison in the same way.
    const int n = QVCharacterSet::_encodeUTF8(cp, form);
    if (static_cast<size_t>(n) != length || std::memcmp(form, bytes, length) != 0) {
        return -1;
    }
    return cp;
}

// The end of a code-point range, saturated instead of overflowing.
int64_t rangeEnd(const _QVRange& range)
{
    if (range.length > INT64_MAX - range.location) {
        return INT64_MAX;
    }
    return range.location + range.length;
}

void appendCodePoint(std::string& text, unsigned cp)
{
    char form[4];
    text.append(form, static_cast<size_t>(QVCharacterSet::_encodeUTF8(cp, form)));
}

void appendRun(std::string& text, unsigned first, unsigned last)
{
    // last is included, unlike the end of a _QVRange.
    for (unsigned cp = first; cp <= last; ++cp) {
        appendCodePoint(text, cp);
    }
}

// A run of consecutive code points with one blank after every member but the last.
void appendSpacedRun(std::string& text, unsigned first, unsigned last)
{
    for (unsigned cp = first; cp <= last; ++cp) {
        appendCodePoint(text, cp);
        // Ten members get nine blanks. Two runs appended in a row have no blank between them.
        if (cp != last) {
            text += ' ';
        }
    }
}

void appendList(std::string& text, std::initializer_list<unsigned> cps)
{
    for (unsigned cp : cps) {
        appendCodePoint(text, cp);
    }
}

// A new set owned by the caller.
QVCharacterSet* newSetWithText(const std::string& text)
{
    // Not autoreleased, as the shared sets must outlive any pool; setWithText is the autoreleased
    // counterpart.
    QVCharacterSet* set = new QVCharacterSet();
    set->initFromChars(text.c_str());
    return set;
}

QVCharacterSet* setWithText(const std::string& text)
{
    return QVCharacterSet::characterSetWithChars(text.c_str());
}

} // namespace

QVCharacterSet::QVCharacterSet() = default;

QVCharacterSet::QVCharacterSet(const QVCharacterSet* other)
{
    // description_ is deliberately not copied: each set frees its own in the destructor, so a
    // shared pointer would be freed twice. A null other leaves the set with its default state.
    if (other) {
        inverted_ = other->inverted_;
        std::memcpy(members_, other->members_, sizeof members_);
    }
}

QVCharacterSet::~QVCharacterSet()
{
    std::free(description_);
}

QVCharacterSet* QVCharacterSet::copy()
{
    // The caller owns the copy, which isn't autoreleased, in contrast to the one from invertedSet.
    return new QVCharacterSet(this);
}

QVCharacterSet* QVCharacterSet::retain()
{
    // Overridden just to return the narrower type, so calls can be chained without a cast.
    QVObject::retain();
    return this;
}

const char* QVCharacterSet::idClassName()
{
    // typeid is applied to the pointer type, and its spelling depends on the compiler. className
    // gives the plain, stable name.
    return typeid(QVCharacterSet*).name();
}

const char* QVCharacterSet::className()
{
    return "QVCharacterSet";
}

// The result belongs to the set or is a static text, so callers must not free it. A formatted
// description stays valid until the next call that formats one, or until the set is destroyed.
// With logging disabled nothing is formatted and the type name comes back.
const char* QVCharacterSet::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    char* indent = _newTabSpace(level);
    const char* ind = indent ? indent : "";
    const char* format = "%s<%s 0x%p>[separatorChars=%s]";
    std::string buffer(1024, '\0');
    int n = std::snprintf(buffer.data(), buffer.size(), format, ind, idClassName(),
                          static_cast<void*>(this), members_);
    if (n < 0) {
        std::free(indent);
        return "Error: Formatting error.";
    }
    // snprintf returns the length without the NUL, so n equal to the buffer size is already too
    // long: 1024 characters need 1025 bytes and take the second pass.
    if (static_cast<size_t>(n) >= buffer.size()) {
        buffer.assign(static_cast<size_t>(n) + 1, '\0');
        n = std::snprintf(buffer.data(), buffer.size(), format, ind, idClassName(),
                          static_cast<void*>(this), members_);
        if (n < 0 || static_cast<size_t>(n) >= buffer.size()) {
            std::free(indent);
            return "Error: Formatting error after retry.";
        }
    }
    std::free(indent);
    std::free(description_);
    // The old text is freed first and the pointer is overwritten even when malloc fails, so the
    // destructor then frees null and not a stale block.
    description_ = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!description_) {
        return "Error: Memory allocation failed.";
    }
    std::memcpy(description_, buffer.data(), static_cast<size_t>(n) + 1);
    return description_;
}

QVCharacterSet* QVCharacterSet::invertedSet()
{
    // Works on a copy, so this set keeps its own flag and text.
    QVCharacterSet* set = new QVCharacterSet(this);
    set->invert();
    set->autorelease();
    return set;
}

void QVCharacterSet::invert()
{
    // Flips the flag and leaves the member text alone. containsChars and the editing methods work
    // on the text and don't consult the flag.
    inverted_ = !inverted_;
}

// Replaces the whole member text but keeps the inverted flag. Null gives an empty set.
void QVCharacterSet::initFromChars(const char* chars)
{
    // Clearing first matters for long input: strncpy adds no NUL when it copies kMaxMembers bytes,
    // so the last byte must already be 0.
    std::memset(members_, 0, sizeof members_);
    if (!chars) {
        return;
    }
    // Plain bytes, as the member text always was; a cut inside a character leaves a stray
    // lead byte that only ever matches itself.
    std::strncpy(members_, chars, kMaxMembers);
}

QVCharacterSet* QVCharacterSet::characterSetWithChars(const char* chars)
{
    QVCharacterSet* set = new QVCharacterSet();
    set->initFromChars(chars);
    set->autorelease();
    return set;
}

QVCharacterSet* QVCharacterSet::characterSetWithCharactersInChars(const char* chars)
{
    return characterSetWithChars(chars);
}

QVCharacterSet* QVCharacterSet::characterSetWithCharactersInString(QVString* string)
{
    // A null string gives an empty set, through the null check in initFromChars.
    return characterSetWithChars(string ? static_cast<const char*>(*string) : nullptr);
}

size_t QVCharacterSet::membersLength() const
{
    return strnlen(members_, kMaxMembers);
}

bool QVCharacterSet::containsChars(const char* bytes, size_t length) const
{
    // bytes must hold exactly one character. "ab" with length 2 isn't found even when both letters
    // are members, because the scan compares one character at a time.
    return _findUtf8CharInString(members_, bytes, length);
}

// True means the character is a member afterwards, whether it was there before or has just been
// added. False means only that it didn't fit, which the callers take as the signal to stop.
bool QVCharacterSet::appendIfAbsent(const char* bytes, size_t length)
{
    if (containsChars(bytes, length)) {
        return true;
    }
    const size_t used = membersLength();
    // The check covers the whole character, so one is never stored in part: with 2 bytes left, a
    // 3-byte character is refused and the text stays as it was.
    if (used + length > kMaxMembers) {
        return false;
    }
    std::memcpy(members_ + used, bytes, length);
    members_[used + length] = '\0';
    return true;
}

void QVCharacterSet::addCharactersInChars(const char* chars)
{
    if (!chars) {
        return;
    }
    const size_t end = std::strlen(chars);
    for (size_t pos = 0; pos < end;) {
        const size_t n = charLengthAt(chars, pos, end);
        // The first character that doesn't fit ends the loop, even if a shorter one after it would
        // fit. Those added before it stay. Repeats within chars are stored once.
        if (!appendIfAbsent(chars + pos, n)) {
            return;
        }
        pos += n;
    }
}

void QVCharacterSet::addCharactersInString(QVString* string)
{
    if (string) {
        addCharactersInChars(static_cast<const char*>(*string));
    }
}

// Adds the code points from location up to, but not including, location + length. Values outside
// Unicode stand for U+FFFD, which is added at most once.
void QVCharacterSet::addCharactersInRange(_QVRange range)
{
    if (range.length <= 0) {
        return;
    }
    const int64_t end = rangeEnd(range);
    char form[4];
    const int replacementLength = _encodeUTF8(kReplacementCharacter, form);
    // Values below 0 come first in ascending order and stand for U+FFFD.
    if (range.location < 0 && !appendIfAbsent(form, static_cast<size_t>(replacementLength))) {
        return;
    }
    // Clamping skips the negative part handled above. Location -5 with length 10 ends at 5, so
    // U+FFFD is added first and then the values 0 to 4 are walked.
    const int64_t first = range.location < 0 ? 0 : range.location;
    const int64_t last = end < kCodePointEnd ? end : kCodePointEnd;
    // Each step adds a character or meets one already present, and the member text holds at
    // most 2,047 characters, so a long range ends at the first character that does not fit.
    for (int64_t cp = first; cp < last; ++cp) {
        // U+0000 encodes as a single 0 byte, which lands on the terminator and leaves the text
        // unchanged.
        const int n = _encodeUTF8(static_cast<unsigned>(cp), form);
        if (!appendIfAbsent(form, static_cast<size_t>(n))) {
            return;
        }
    }
    // Reached only when all before it fitted. Location 0x10FFFF with length 2 ends at 0x110001, so
    // U+10FFFF is added by the loop and U+FFFD here.
    if (end > kCodePointEnd) {
        const int n = _encodeUTF8(kReplacementCharacter, form);
        appendIfAbsent(form, static_cast<size_t>(n));
    }
}

void QVCharacterSet::removeCharactersInChars(const char* chars)
{
    if (!chars || !*chars) {
        return;
    }
    // The survivors are collected in a zeroed buffer of the same size. They can't outgrow it, they
    // keep their order, and copying the whole buffer back also clears the old tail.
    char kept[kMembersSize] = {};
    size_t used = 0;
    const size_t end = membersLength();
    for (size_t pos = 0; pos < end;) {
        const size_t n = charLengthAt(members_, pos, end);
        // The roles are swapped here: each member is looked up in chars, not the other way round.
        if (!_findUtf8CharInString(chars, members_ + pos, n)) {
            std::memcpy(kept + used, members_ + pos, n);
            used += n;
        }
        pos += n;
    }
    std::memcpy(members_, kept, sizeof members_);
}

void QVCharacterSet::removeCharactersInString(QVString* string)
{
    if (string) {
        removeCharactersInChars(static_cast<const char*>(*string));
    }
}

void QVCharacterSet::removeCharactersInRange(_QVRange range)
{
    if (range.length <= 0) {
        return;
    }
    const int64_t end = rangeEnd(range);
    // Mirrors addCharactersInRange: a range reaching outside Unicode there adds U+FFFD, so here it
    // removes it.
    const bool coversReplacement = range.location < 0 || end > kCodePointEnd;
    // Walking the members instead of the range keeps a huge range cheap.
    char kept[kMembersSize] = {};
    size_t used = 0;
    const size_t length = membersLength();
    for (size_t pos = 0; pos < length;) {
        const size_t n = charLengthAt(members_, pos, length);
        const int64_t cp = codePointOf(members_ + pos, n);
        // Malformed members come back as -1. Without the cp >= 0 test, a range starting below 0
        // would remove them too.
        bool inRange = cp >= 0 && cp >= range.location && cp < end;
        if (cp == kReplacementCharacter && coversReplacement) {
            inRange = true;
        }
        if (!inRange) {
            std::memcpy(kept + used, members_ + pos, n);
            used += n;
        }
        pos += n;
    }
    std::memcpy(members_, kept, sizeof members_);
}

void QVCharacterSet::trimDuplicates()
{
    char kept[kMembersSize] = {};
    size_t used = 0;
    const size_t end = membersLength();
    for (size_t pos = 0; pos < end;) {
        const size_t n = charLengthAt(members_, pos, end);
        // kept is searched while it grows, which works because its zero fill always ends the text.
        // The first occurrence wins, so the order of first appearances is preserved.
        if (!_findUtf8CharInString(kept, members_ + pos, n)) {
            std::memcpy(kept + used, members_ + pos, n);
            used += n;
        }
        pos += n;
    }
    std::memcpy(members_, kept, sizeof members_);
}

void QVCharacterSet::formUnionWithCharacterSet(QVCharacterSet* other)
{
    // A union with itself adds nothing, so it returns before walking the buffer it would be
    // appending to.
    if (!other || other == this) {
        return;
    }
    addCharactersInChars(other->members_);
}

// Keeps the characters found in both texts. The result follows the order of other, including any
// repeats there, and replaces this set's text. A null other counts as empty and clears the
// members, but the inverted flag stays.
void QVCharacterSet::formIntersectionWithCharacterSet(QVCharacterSet* other)
{
    if (!other) {
        std::memset(members_, 0, sizeof members_);
        return;
    }
    char kept[kMembersSize] = {};
    size_t used = 0;
    const size_t end = other->membersLength();
    for (size_t pos = 0; pos < end;) {
        const size_t n = charLengthAt(other->members_, pos, end);
        if (containsChars(other->members_ + pos, n)) {
            std::memcpy(kept + used, other->members_ + pos, n);
            used += n;
        }
        pos += n;
    }
    // Copied back only after the walk, since containsChars still needs the old members until then,
    // and other may be this set.
    std::memcpy(members_, kept, sizeof members_);
}

// Writes 1 to 4 bytes without a NUL and returns their number, so out needs room for four. Values
// past U+10FFFF become U+FFFD, while surrogate values are encoded like other 3-byte ones.
int QVCharacterSet::_encodeUTF8(unsigned codePoint, char* out)
{
    if (codePoint > 0x10FFFF) {
        codePoint = kReplacementCharacter;
    }
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        // For U+20AC the shifts leave 2, 2 and 0x2C, giving E2 82 AC.
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

int QVCharacterSet::_getUtf8CharLength(unsigned char lead)
{
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xC0 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF7) {
        return 4;
    }
    // Continuation bytes and leads from 0xF8 up count as single characters, so every walk advances
    // by at least one byte.
    return 1;
}

bool QVCharacterSet::_findUtf8CharInString(const char* text, const char* bytes, size_t length)
{
    if (!text || !bytes || length == 0) {
        return false;
    }
    const size_t end = std::strlen(text);
    for (size_t pos = 0; pos < end;) {
        const size_t n = charLengthAt(text, pos, end);
        // Comparing only at character starts, and only equal lengths, avoids matches inside a
        // character: the single byte A9 isn't found in C3 A9.
        if (n == length && std::memcmp(text + pos, bytes, length) == 0) {
            return true;
        }
        pos += n;
    }
    return false;
}

// Joins the parts into dest, which always ends in a NUL if it has any size. The argument list must
// end with a null const char*, as nothing else stops the loop. Returns false for an unusable dest
// or when the text was cut.
bool QVCharacterSet::initFromSeparatorChars(char* dest, size_t size, ...)
{
    if (!dest || size == 0) {
        return false;
    }
    va_list args;
    va_start(args, size);
    size_t total = 0;
    size_t used = 0;
    for (const char* part = va_arg(args, const char*); part; part = va_arg(args, const char*)) {
        const size_t n = std::strlen(part);
        // total counts full lengths and used only what was copied. With size 4, "ab" and "cd"
        // leave "abc" in dest, while total is 4 and exceeds 3, so the cut is reported.
        total += n;
        // used never passes size - 1, so this can't wrap. Once dest is full, room is 0 and later
        // parts only add to total.
        const size_t room = size - 1 - used;
        const size_t take = n < room ? n : room;
        std::memcpy(dest + used, part, take);
        used += take;
    }
    va_end(args);
    dest[used] = '\0';
    if (total > size - 1) {
        QV_LOG("Warning: Combined string too long (%zu > %zu), will be truncated.", total,
               size - 1);
        return false;
    }
    return true;
}

// Predefined sets. Each member text is the listed code points in the listed order; blanks and
// repeats are part of the lists.

QVCharacterSet* QVCharacterSet::controlCharacterSet()
{
    std::string text;
    // The gap from 0x09 to 0x0D leaves out tab, line feed, vertical tab, form feed and carriage
    // return, which whitespaceCharacterSet covers.
    appendRun(text, 0x01, 0x08);
    appendRun(text, 0x0E, 0x1F);
    appendCodePoint(text, 0x7F);
    return setWithText(text);
}

QVCharacterSet* QVCharacterSet::whitespaceCharacterSet(bool includeNewlines, bool includeUTF8)
{
    std::string text;
    // Only line feed and carriage return depend on this flag in the ASCII part; vertical tab and
    // form feed are in both lists.
    if (includeNewlines) {
        appendList(text, {0x20, 0x09, 0x0A, 0x0D, 0x0B, 0x0C});
    } else {
        appendList(text, {0x20, 0x09, 0x0B, 0x0C});
    }
    if (includeUTF8) {
        appendCodePoint(text, 0xA0);
        // The run goes past the visible spaces and takes in U+200B to U+200D, the zero-width space
        // and the two joiners.
        appendRun(text, 0x2000, 0x200D);
        if (includeNewlines) {
            appendList(text, {0x2028, 0x2029});
        }
        appendList(text, {0x205F, 0x3000});
    }
    return setWithText(text);
}

QVCharacterSet* QVCharacterSet::whitespaceAndNewlineCharacterSet(bool includeUTF8)
{
    return whitespaceCharacterSet(true, includeUTF8);
}

QVCharacterSet* QVCharacterSet::newlineCharacterSet()
{
    return characterSetWithChars("\r\n");
}

QVCharacterSet* QVCharacterSet::decimalDigitCharacterSet()
{
    return characterSetWithChars("0123456789");
}

QVCharacterSet* QVCharacterSet::letterCharacterSet()
{
    return characterSetWithChars("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

QVCharacterSet* QVCharacterSet::lowercaseLetterCharacterSet()
{
    return characterSetWithChars("abcdefghijklmnopqrstuvwxyz");
}

QVCharacterSet* QVCharacterSet::uppercaseLetterCharacterSet()
{
    return characterSetWithChars("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

QVCharacterSet* QVCharacterSet::alphanumericCharacterSet()
{
    return characterSetWithChars("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

QVCharacterSet* QVCharacterSet::nonBaseCharacterSet()
{
    std::string text;
    // Just the five combining marks U+0300 to U+0304, not the whole combining block.
    appendRun(text, 0x300, 0x304);
    return setWithText(text);
}

QVCharacterSet* QVCharacterSet::decomposableCharacterSet()
{
    std::string text;
    appendList(text, {0xE1, 0xE9, 0xED, 0xF3, 0xFA,  0xE0, 0xE8, 0xEC, 0xF2, 0xF9,
                      0xE2, 0xEA, 0xEE, 0xF4, 0xFB,  0xE4, 0xEB, 0xEF, 0xF6, 0xFC,
                      0xE3, 0xF5, 0xE7, 0xDF, 0x153, 0xE6, 0xE5, 0xF8});
    return setWithText(text);
}

QVCharacterSet* QVCharacterSet::illegalCharacterSet()
{
    // After unescaping, nine characters: backslash, slash, colon, asterisk, question mark, double
    // quote, less-than, greater-than and bar.
    return characterSetWithChars("\\/:*?\"<>|");
}

QVCharacterSet* QVCharacterSet::symbolCharacterSet()
{
    std::string text;
    appendList(text, {0x20, 0x2022, 0x2022, 0x20,   0x25E6, 0x2606, 0x20,  0x2605,
                      0x20, 0x2731, 0x20,   0x2732, 0x20,   0x2733, 0x20,  0x2734,
                      0x20, 0x2749, 0x20,   0x203B, 0x20,   0xA7,   0x20,  0xB6,
                      0x20, 0x2020, 0x20,   0x2021, 0xF0D8, 0x25A1, 0x27A2});
    return setWithText(text);
}

QVCharacterSet* QVCharacterSet::listCharacterSet()
{
    // Assembled once per process (thread-safe static) and copied into every new set.
    static const std::string text = [] {
        std::string t;
        appendList(t,
                   {0x23,   0x7C,   0x2192, 0x2190, 0x3C,   0x3D,   0x3E,   0x20,   0x2022, 0x2022,
                    0x20,   0x25E6, 0x2606, 0x20,   0x2605, 0x20,   0x2731, 0x20,   0x2732, 0x20,
                    0x2733, 0x20,   0x2734, 0x20,   0x2749, 0x20,   0x203B, 0x20,   0xA7,   0x20,
                    0xB6,   0x20,   0x2020, 0x20,   0x2021, 0x2E,   0x25CB, 0xF06C, 0xF076, 0xFF20,
                    0x27BD, 0xF0D8, 0x27A2, 0xF097, 0xB7,   0x2022, 0x30FB, 0x2605, 0x2606, 0x2666,
                    0xF06E, 0x25C6, 0x25CF, 0x25CA, 0x25C7, 0x2023, 0x21D2, 0x27A2, 0xF076, 0x203A,
                    0x2713, 0xD7,   0x2717, 0x221A, 0xF075, 0x25A1, 0xF052});
        // The spaced runs hold numbering signs: circled, full-stop and double-circled numbers 1 to
        // 10, parenthesized ideographs, circled capitals and Roman numerals up to twelve. U+246A
        // is the circled eleven.
        appendSpacedRun(t, 0x2460, 0x2469);
        appendSpacedRun(t, 0x2488, 0x2491);
        appendSpacedRun(t, 0x24F5, 0x24FE);
        appendCodePoint(t, 0x246A);
        appendSpacedRun(t, 0x3220, 0x3229);
        appendSpacedRun(t, 0x24B6, 0x24CF);
        appendSpacedRun(t, 0x2160, 0x216B);
        return t;
    }();
    return setWithText(text);
}

QVCharacterSet* QVCharacterSet::punctuationCharacterSet()
{
    static const std::string text = [] {
        std::string t;
        // The four ASCII runs together skip the digits and letters between them.
        appendRun(t, 0x21, 0x2A);
        appendCodePoint(t, 0x2217);
        appendRun(t, 0x2B, 0x2F);
        appendRun(t, 0x3A, 0x40);
        appendRun(t, 0x5B, 0x60);
        appendRun(t, 0x7B, 0x7E);
        appendList(t, {0x27A2, 0x221E, 0x2713, 0xD7, 0x2717});
        // The blanks in these runs make the space a member of this set, although none of the code
        // points listed here is 0x20.
        appendSpacedRun(t, 0x2460, 0x2469);
        appendSpacedRun(t, 0x2488, 0x2491);
        appendSpacedRun(t, 0x24F5, 0x24FE);
        appendSpacedRun(t, 0x3220, 0x3229);
        appendSpacedRun(t, 0x24B6, 0x24CF);
        appendSpacedRun(t, 0x2160, 0x216B);
        appendList(t, {0xFF0C, 0x3002, 0xFF01, 0xFF1F, 0xFF1B, 0xFF1A, 0x201C, 0x201D, 0x2018,
                       0x2019, 0x3010, 0x3011, 0xFF08, 0xFF09});
        appendRun(t, 0x300C, 0x300F);
        appendList(t, {0x3014, 0x3015, 0xFF3B, 0xFF3D, 0xFF5B, 0xFF5D, 0x300A, 0x300B, 0x3008,
                       0x3009, 0xFF1C, 0xFF1E});
        appendRun(t, 0x3016, 0x301B);
        appendList(t, {0x2192, 0x2191, 0x2193, 0x2190, 0x2194, 0x2195, 0x2026, 0x2014, 0xF076,
                       0xF06E, 0x25C6, 0x30FB, 0xF0D8, 0x25CF, 0x203A, 0xF075});
        return t;
    }();
    return setWithText(text);
}

static std::string capitalizedLetterText(bool asciiOnly)
{
    std::string text;
    appendRun(text, 0x41, 0x5A);
    if (!asciiOnly) {
        appendList(text, {0xC4, 0xD6, 0xDC, 0xC2, 0xC9, 0xC8, 0xD4});
        // Split in two because U+03A2 is unassigned, between capital rho and capital sigma.
        appendRun(text, 0x391, 0x3A1);
        appendRun(text, 0x3A3, 0x3A9);
        appendRun(text, 0x410, 0x42F);
    }
    return text;
}

QVCharacterSet* QVCharacterSet::capitalizedLetterCharacterSet(bool asciiOnly)
{
    // A new set on each call, which the caller may edit without touching the shared ones.
    return setWithText(capitalizedLetterText(asciiOnly));
}

QVCharacterSet* QVCharacterSet::capitalizedLetterCharacterSetSharedUTF8()
{
    return capitalizedLetterCharacterSetShared(false);
}

// Both sets are built on the first call, whichever flag it passes. An edit to a borrowed set is
// seen by all its other users, so callers that need changes should work on a copy.
QVCharacterSet* QVCharacterSet::capitalizedLetterCharacterSetShared(bool asciiOnly)
{
    // Built once per flag value and never released: callers borrow them for the whole process.
    static QVCharacterSet* const shared[2] = {newSetWithText(capitalizedLetterText(false)),
                                              newSetWithText(capitalizedLetterText(true))};
    // The index must match the order above: 0 is the extended set and 1 the ASCII one.
    return shared[asciiOnly ? 1 : 0];
}

QVCharacterSet* QVCharacterSet::URLFragmentAllowedCharacterSet()
{
    // The members are the delimiters and special characters themselves. Letters and digits aren't
    // among them, so containsChars gives false for "a". The other URL sets below follow the same
    // pattern.
    return characterSetWithChars("#%<>[\\]^`{|}");
}

QVCharacterSet* QVCharacterSet::URLHostAllowedCharacterSet()
{
    // Compared with the fragment set, this one adds slash, question mark and at sign, and lacks
    // the square brackets.
    return characterSetWithChars("#%/<>?@\\^`{|}");
}

QVCharacterSet* QVCharacterSet::URLPasswordAllowedCharacterSet()
{
    return characterSetWithChars("#%/:<>?@[\\]^`{|}");
}

QVCharacterSet* QVCharacterSet::URLPathAllowedCharacterSet()
{
    // The fragment characters plus semicolon and question mark.
    return characterSetWithChars("#%;<>?[\\]^`{|}");
}

QVCharacterSet* QVCharacterSet::URLQueryAllowedCharacterSet()
{
    // The same characters as in the fragment set.
    return characterSetWithChars("#%<>[\\]^`{|}");
}

QVCharacterSet* QVCharacterSet::URLUserAllowedCharacterSet()
{
    // The password characters without the braces and the bar.
    return characterSetWithChars("#%/:<>?@[\\]^`");
}
