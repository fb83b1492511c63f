// QVString: insertion, deletion, replacement and splitting.
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVCharacterSet.h"
#include "foundation/text/QVString.h"
#include "foundation/text/QVStringInternal.h"

namespace {

// Byte offset reached after walking `chars` characters (walking rule) from byte `from`.
int64_t walkCharacters(const char* text, int64_t length, int64_t from, int64_t chars)
{
    int64_t p = from;
    for (int64_t i = 0; i < chars && p < length; ++i) {
        const int64_t step = utf8_look_for_table[static_cast<unsigned char>(text[p])];
        p += step < length - p ? step : length - p;
    }
    return p;
}

// The text with every occurrence of target (left to right, not overlapping) replaced, at most
// `limit` times. Answers false when nothing was found.
bool replaceOccurrences(const char* text, int64_t length, const char* target, int64_t targetLength,
                        const char* with, int64_t withLength, int64_t limit, std::string* out)
{
    int64_t p = 0;
    int64_t done = 0;
    while (done < limit && p <= length - targetLength) {
        const void* hit = memmem(text + p, static_cast<size_t>(length - p), target,
                                 static_cast<size_t>(targetLength));
        if (!hit) {
            break;
        }
        const int64_t at = static_cast<const char*>(hit) - text;
        out->append(text + p, static_cast<size_t>(at - p));
        if (withLength > 0) {
            out->append(with, static_cast<size_t>(withLength));
        }
        p = at + targetLength;
        ++done;
    }
    if (done == 0) {
        return false;
    }
    out->append(text + p, static_cast<size_t>(length - p));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Insertion and deletion

QVString* QVString::insertCharsAtIndex(const char* s, int at, long n)
{
    if (!s || at < 0 || n < 0) {
        return this;
    }
    const int64_t count = static_cast<int64_t>(strnlen(s, static_cast<size_t>(n)));
    const int64_t where = at < byteLength_ ? at : byteLength_;
    _replaceBytes(where, 0, s, count);
    return this;
}

QVString* QVString::insertCharsAtIndex(const char* s, int at)
{
    if (!s) {
        return this;
    }
    return insertCharsAtIndex(s, at, static_cast<long>(std::strlen(s)));
}

QVString* QVString::insertCharAtIndex(char c, int at)
{
    if (at < 0) {
        return this;
    }
    const int64_t where = at < byteLength_ ? at : byteLength_;
    _replaceBytes(where, 0, &c, 1);
    return this;
}

QVString* QVString::insertStringAtIndex(QVString* s, int at)
{
    if (!s || s->byteLength_ <= 0 || at < 0) {
        return this;
    }
    const int64_t where = at < byteLength_ ? at : byteLength_;
    _replaceBytes(where, 0, s->buffer_, s->byteLength_);
    return this;
}

QVString* QVString::deleteCharactersInRange(_QVRange r)
{
    if (r.length <= 0 || r.location < 0 || r.location >= byteLength_) {
        return this;
    }
    const int64_t rest = byteLength_ - r.location;
    _replaceBytes(r.location, r.length < rest ? r.length : rest, nullptr, 0);
    return this;
}

// ---------------------------------------------------------------------------------------------
// Replacement

void QVString::replacingCharactersInRange(_QVRange r, QVString* with)
{
    const int64_t location = r.location < 0 ? 0 : r.location;
    if (r.length <= 0 || !buffer_) {
        return;
    }
    const int64_t count = length();
    if (location >= count) {
        return;
    }
    const int64_t start = walkCharacters(buffer_, byteLength_, 0, location);
    const int64_t end = r.length >= count - location
                            ? byteLength_
                            : walkCharacters(buffer_, byteLength_, start, r.length);
    const bool hasText = with && with->byteLength_ > 0;
    _replaceBytes(start, end - start, hasText ? with->buffer_ : nullptr,
                  hasText ? with->byteLength_ : 0);
}

QVString* QVString::stringByReplacingCharactersInRange(_QVRange r, QVString* with)
{
    QVString* result = _autoreleasedBytes(buffer_, byteLength_);
    result->replacingCharactersInRange(r, with);
    return result;
}

void QVString::replacingOccurrencesOfChars(const char* target, const char* with)
{
    if (!target || !*target || !buffer_) {
        return;
    }
    if (with && std::strcmp(with, target) == 0) {
        return;
    }
    std::string out;
    const int64_t targetLength = static_cast<int64_t>(std::strlen(target));
    const int64_t withLength = with ? static_cast<int64_t>(std::strlen(with)) : 0;
    if (replaceOccurrences(buffer_, byteLength_, target, targetLength, with, withLength, INT64_MAX,
                           &out)) {
        _setBytes(out.data(), static_cast<int64_t>(out.size()));
    }
}

void QVString::replacingOccurrencesOfString(QVString* target, QVString* with)
{
    if (!target || target->length() == 0) {
        return;
    }
    replacingOccurrencesOfChars(target->buffer_,
                                with && with->length() > 0 ? with->buffer_ : nullptr);
}

QVString* QVString::stringByReplacingOccurrencesOfChars(const char* target, const char* with)
{
    QVString* result = _autoreleasedBytes(buffer_, byteLength_);
    result->replacingOccurrencesOfChars(target, with);
    return result;
}

QVString* QVString::stringByReplacingOccurrencesOfString(QVString* target, QVString* with)
{
    QVString* result = _autoreleasedBytes(buffer_, byteLength_);
    result->replacingOccurrencesOfString(target, with);
    return result;
}

QVString* QVString::replace(QVString* target, QVString* with, long maxCount)
{
    if (!buffer_ || !target || target->byteLength_ <= 0) {
        return _autoreleasedBytes(buffer_, byteLength_);
    }
    const int64_t limit = maxCount == -1 ? INT64_MAX : (maxCount < 1 ? 1 : maxCount);
    std::string out;
    const bool hasWith = with && with->byteLength_ > 0;
    if (!replaceOccurrences(buffer_, byteLength_, target->buffer_, target->byteLength_,
                            hasWith ? with->buffer_ : nullptr, hasWith ? with->byteLength_ : 0,
                            limit, &out)) {
        return _autoreleasedBytes(buffer_, byteLength_);
    }
    return _autoreleasedBytes(out.data(), static_cast<int64_t>(out.size()));
}

QVString* QVString::replace(const char* target, const char* with, long)
{
    return replace(_QVStringFromChar(target), _QVStringFromChar(with), -1);
}

// ---------------------------------------------------------------------------------------------
// Splitting

QVArray* QVString::componentsSeparatedByChars(const char* sep)
{
    QVArray* pieces = new QVArray();
    pieces->autorelease();
    if (!sep || !*sep) {
        pieces->addObject(this);
        return pieces;
    }
    const int64_t sepLength = static_cast<int64_t>(std::strlen(sep));
    int64_t p = 0;
    while (buffer_ && p <= byteLength_ - sepLength) {
        const void* hit = memmem(buffer_ + p, static_cast<size_t>(byteLength_ - p), sep,
                                 static_cast<size_t>(sepLength));
        if (!hit) {
            break;
        }
        const int64_t at = static_cast<const char*>(hit) - buffer_;
        pieces->addObject(_autoreleasedBytes(buffer_ + p, at - p));
        p = at + sepLength;
    }
    pieces->addObject(_autoreleasedBytes(buffer_ ? buffer_ + p : nullptr, byteLength_ - p));
    return pieces;
}

QVArray* QVString::componentsSeparatedByString(QVString* sep)
{
    return componentsSeparatedByChars(CharsOf(sep));
}

QVArray* QVString::componentsSeparatedByCharactersInSet(QVCharacterSet* set)
{
    QVArray* pieces = new QVArray();
    pieces->autorelease();
    if (!set || !buffer_ || byteLength_ == 0) {
        return pieces;
    }
    int64_t pieceStart = 0;
    int64_t p = 0;
    while (p < byteLength_) {
        const int64_t n = qvLeadByteLength(buffer_ + p, byteLength_ - p);
        if (set->containsChars(buffer_ + p, static_cast<size_t>(n))) {
            if (p > pieceStart) {
                pieces->addObject(_autoreleasedBytes(buffer_ + pieceStart, p - pieceStart));
            }
            pieceStart = p + n;
        }
        p += n;
    }
    if (byteLength_ > pieceStart) {
        pieces->addObject(_autoreleasedBytes(buffer_ + pieceStart, byteLength_ - pieceStart));
    }
    return pieces;
}
