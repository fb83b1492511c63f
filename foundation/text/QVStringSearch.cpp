// QVString: byte searches, the character-set search, and substrings by characters or bytes.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "foundation/core/QVMemory.h"
#include "foundation/text/QVCharacterSet.h"
#include "foundation/text/QVString.h"

namespace {

// Byte length of the character at p by the walking rule, cut to the `remaining` bytes.
int64_t stepAt(const char* p, int64_t remaining)
{
    // Cutting the step keeps a walk from passing the end when the last character is incomplete: a
    // table step of 3 with 2 bytes left gives 2. At least one byte must remain, since *p is read
    // first.
    const int64_t step = utf8_look_for_table[static_cast<unsigned char>(*p)];
    return step < remaining ? step : remaining;
}

// Byte offset reached after walking `chars` characters from byte `from` (clamped to the end).
int64_t walkCharacters(const char* text, int64_t length, int64_t from, int64_t chars)
{
    int64_t p = from;
    for (int64_t i = 0; i < chars && p < length; ++i) {
        p += stepAt(text + p, length - p);
    }
    return p;
}

// Folds only A to Z, so bytes of 0x80 and above must match exactly: 'K' equals 'k', but an
// accented capital differs from its small form.
bool asciiCaseEqual(const char* a, const char* b, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') {
            x = static_cast<unsigned char>(x + ('a' - 'A'));
        }
        if (y >= 'A' && y <= 'Z') {
            y = static_cast<unsigned char>(y + ('a' - 'A'));
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

// True when the character (clen bytes at c, wholly inside the text) is one of the members.
bool memberMatches(const char* members, int64_t membersLength, const char* c, int64_t clen,
                   bool ignoreCase)
{
    int64_t q = 0;
    while (q < membersLength) {
        // Members are walked as whole characters, so a match can't begin in the middle of one.
        // Lengths must agree before bytes are compared, and a member cut by the end of the list is
        // passed over.
        const int64_t ml = utf8_look_for_table[static_cast<unsigned char>(members[q])];
        if (ml == clen && q + ml <= membersLength) {
            if (ignoreCase ? asciiCaseEqual(members + q, c, ml)
                           : std::memcmp(members + q, c, static_cast<size_t>(ml)) == 0) {
                return true;
            }
        }
        q += ml;
    }
    return false;
}

} // namespace

// Builds the result for the substring methods that return a QVString. With n of 0 or less, bytes
// isn't read, so it may be null and the result is an empty string. The object is autoreleased: a
// caller that keeps it must retain it.
QVString* QVString::_autoreleasedBytes(const char* bytes, int64_t n)
{
    QVString* result = new QVString();
    if (n > 0) {
        result->_appendBytes(bytes, n);
    }
    result->autorelease();
    return result;
}

// ---------------------------------------------------------------------------------------------
// Searching

_QVRange QVString::rangeOfChars(const char* s, long start)
{
    if (!s || start < 0) {
        return QVRangeZero;
    }
    const int64_t n = static_cast<int64_t>(std::strlen(s));
    // This also rejects an s longer than the text: 3 bytes of text and 5 of s give a limit of -2,
    // below any start that got this far. It keeps the size passed to memmem from going negative
    // too.
    if (start > byteLength_ - n) {
        return QVRangeZero;
    }
    // An empty s is found at start itself, even when start equals byteLength_.
    if (n == 0) {
        return {start, 0};
    }
    const void* hit = memmem(buffer_ + start, static_cast<size_t>(byteLength_ - start), s,
                             static_cast<size_t>(n));
    if (!hit) {
        return QVRangeZero;
    }
    // The location counts from the beginning of the text, not from start.
    return {static_cast<const char*>(hit) - buffer_, n};
}

_QVRange QVString::rangeOfString(QVString* s, long start)
{
    return s ? rangeOfChars(s->buffer_, start) : QVRangeZero;
}

// Uses the stored length of s, so a NUL byte inside s takes part in the match, whereas
// rangeOfString measures s with strlen and stops there. The result is a byte offset from the
// beginning of the text, and an empty s gives -1.
long QVString::findString(QVString* s, int start)
{
    if (!s || s->byteLength_ <= 0 || start < 0 || start >= byteLength_) {
        return -1;
    }
    const void* hit = memmem(buffer_ + start, static_cast<size_t>(byteLength_ - start), s->buffer_,
                             static_cast<size_t>(s->byteLength_));
    return hit ? static_cast<const char*>(hit) - buffer_ : -1;
}

long QVString::findChar(char c)
{
    if (!buffer_) {
        return -1;
    }
    const void* hit =
        std::memchr(buffer_, static_cast<unsigned char>(c), static_cast<size_t>(byteLength_));
    return hit ? static_cast<const char*>(hit) - buffer_ : -1;
}

long QVString::Find(char c)
{
    // strchr treats the terminator as part of the string, so a search for '\0' would hit it; that
    // case is turned away first. strchr also stops at the first NUL, while findChar covers
    // byteLength_ bytes.
    if (!buffer_ || c == '\0') {
        return -1;
    }
    const char* hit = std::strchr(buffer_, c);
    return hit ? hit - buffer_ : -1;
}

long QVString::ReverseFind(char c)
{
    if (!buffer_) {
        return -1;
    }
    const void* hit =
        memrchr(buffer_, static_cast<unsigned char>(c), static_cast<size_t>(byteLength_));
    return hit ? static_cast<const char*>(hit) - buffer_ : -1;
}

// An empty prefix is no match, unlike the empty string in rangeOfChars. The length test precedes
// memcmp so that the comparison stays inside the text.
bool QVString::hasPrefix(const char* s)
{
    if (!s || !*s || !buffer_) {
        return false;
    }
    const size_t n = std::strlen(s);
    return static_cast<int64_t>(n) <= byteLength_ && std::memcmp(buffer_, s, n) == 0;
}

bool QVString::hasPrefix(QVString* s)
{
    return hasPrefix(CharsOf(s));
}

bool QVString::hasSuffix(const char* s)
{
    if (!s || !*s || !buffer_) {
        return false;
    }
    const size_t n = std::strlen(s);
    // The tail begins at byteLength_ - n: offset 6 for 10 bytes and a 4-byte suffix. Without the
    // length test first, that offset could fall before the buffer.
    return static_cast<int64_t>(n) <= byteLength_ &&
           std::memcmp(buffer_ + byteLength_ - static_cast<int64_t>(n), s, n) == 0;
}

bool QVString::hasSuffix(QVString* s)
{
    return hasSuffix(CharsOf(s));
}

bool QVString::containsChars(const char* s)
{
    return rangeOfChars(s, 0).location >= 0;
}

bool QVString::containsString(QVString* s)
{
    // A string with more characters than this one can't be inside it, so the byte search is
    // skipped.
    if (!s || s->length() > length()) {
        return false;
    }
    return rangeOfChars(s->buffer_, 0).location >= 0;
}

_QVRange QVString::rangeOfCharacterFromSet(QVCharacterSet* set, QVStringCompareOptions options,
                                           long start)
{
    if (!buffer_ || !set || start < 0 || start >= length()) {
        return QVRangeZero;
    }
    const char* members = set->members();
    const int64_t membersLength = static_cast<int64_t>(std::strlen(members));
    const bool inverted = set->inverted();
    const bool ignoreCase = (options & QVCaseInsensitiveSearch) != 0;
    const bool backwards = options == QVBackwardsSearch;

    // start and the returned location count characters, while the buffer is read by bytes, so p
    // and index must advance together.
    int64_t p = walkCharacters(buffer_, byteLength_, 0, start);
    int64_t index = start;
    _QVRange found = QVRangeZero;
    while (p < byteLength_) {
        const int64_t clen = utf8_look_for_table[static_cast<unsigned char>(buffer_[p])];
        // A character cut by the end of the text matches no member.
        const bool whole = clen <= byteLength_ - p;
        const bool match =
            whole && memberMatches(members, membersLength, buffer_ + p, clen, ignoreCase);
        // An inverted set turns the test around, so a cut character counts as a hit there. A
        // backwards search still scans forward and keeps overwriting found, which leaves the last
        // hit.
        if (match != inverted) {
            found = {index, 1};
            if (!backwards) {
                return found;
            }
        }
        p += whole ? clen : byteLength_ - p;
        ++index;
    }
    return found;
}

// ---------------------------------------------------------------------------------------------
// Substrings by characters

QVString* QVString::substringWithRange(_QVRange r)
{
    const int64_t location = r.location < 0 ? 0 : r.location;
    const int64_t count = length();
    if (!buffer_ || location >= count) {
        return _autoreleasedBytes(nullptr, 0);
    }
    const int64_t start = walkCharacters(buffer_, byteLength_, 0, location);
    int64_t end = byteLength_;
    // A negative length means up to the end. Comparing with count - location avoids a sum that
    // might overflow: with 5 characters, location 3 and length 10, 10 < 2 fails and end stays at
    // byteLength_.
    if (r.length >= 0 && r.length < count - location) {
        end = walkCharacters(buffer_, byteLength_, start, r.length);
    }
    return _autoreleasedBytes(buffer_ + start, end - start);
}

QVString* QVString::substringToIndex(long i)
{
    return substringWithRange({0, i});
}

QVString* QVString::substringFromIndex(long i)
{
    return substringWithRange({i < 0 ? 0 : i, -1});
}

QVString* QVString::firstChars()
{
    return substringWithRange({0, 1});
}

QVString* QVString::lastChars()
{
    const int64_t count = length();
    // With one character or none, the whole text is already the answer.
    if (count < 2) {
        return _autoreleasedBytes(buffer_, byteLength_);
    }
    return substringWithRange({count - 1, 1});
}

// ---------------------------------------------------------------------------------------------
// Substrings by bytes

QVString* QVString::substringWithRangeChars(_QVRange r)
{
    // Location and length are bytes here, so a range can split a multi-byte character.
    const int64_t location = r.location < 0 ? 0 : r.location;
    if (!buffer_ || location >= byteLength_) {
        return _autoreleasedBytes(nullptr, 0);
    }
    const int64_t rest = byteLength_ - location;
    const int64_t n = (r.length < 0 || r.length > rest) ? rest : r.length;
    return _autoreleasedBytes(buffer_ + location, n);
}

// Clamps like substringWithRangeChars but returns a NUL-terminated copy from qvmalloc that the
// caller owns. A location past the text gives null, while a zero length inside it gives an empty
// string.
char* QVString::subcharsWithRangeChars(_QVRange r)
{
    const int64_t location = r.location < 0 ? 0 : r.location;
    if (!buffer_ || location >= byteLength_) {
        return nullptr;
    }
    const int64_t rest = byteLength_ - location;
    const int64_t n = (r.length < 0 || r.length > rest) ? rest : r.length;
    char* out = static_cast<char*>(qvmalloc(n + 1));
    std::memcpy(out, buffer_ + location, static_cast<size_t>(n));
    out[n] = '\0';
    return out;
}

QVString* QVString::subString(int pos, int n)
{
    if (pos < 0 || pos >= byteLength_) {
        // The %d format takes an int, so a larger length is capped for the message.
        QV_LOG("QVString::subString: pos %d 超出范围 [0, %d)", pos,
               byteLength_ > INT_MAX ? INT_MAX : static_cast<int>(byteLength_));
        return _autoreleasedBytes(nullptr, 0);
    }
    if (n == 0) {
        return _autoreleasedBytes(nullptr, 0);
    }
    const int64_t rest = byteLength_ - pos;
    int64_t count = n;
    // A negative n takes the rest without a log entry; only a positive n that is too large is
    // reported as truncated.
    if (n < 0) {
        count = rest;
    } else if (count > rest) {
        QV_LOG("QVString::subString: 请求长度 %d 导致越界，已截断", n);
        count = rest;
    }
    return _autoreleasedBytes(buffer_ + pos, count);
}

QVString* QVString::Left(int n)
{
    return subString(0, n);
}

// For 5 bytes, Right(2) starts at 3. Right(8) gives -3, which goes to subString as -1, so the
// result is empty and logged, not the whole text.
QVString* QVString::Right(int n)
{
    const int64_t pos = byteLength_ - n;
    // Outside the int range the position is out of the text anyway.
    if (pos < 0 || pos > INT_MAX) {
        return subString(-1, n);
    }
    return subString(static_cast<int>(pos), n);
}

QVString* QVString::Mid(int pos)
{
    return subString(pos < 0 ? 0 : pos, -1);
}

QVString* QVString::Mid(int pos, int n)
{
    // A negative n becomes 0 here, because subString would read it as "up to the end".
    return subString(pos < 0 ? 0 : pos, n < 0 ? 0 : n);
}
