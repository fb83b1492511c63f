// QVString: path operations, trimming, case and padding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/QVCharacterSet.h"
#include "foundation/text/QVString.h"
#include "foundation/text/QVStringInternal.h"
#include "foundation/text/QVUTF8.h"

namespace {

// The text with every backslash turned into '/': paths from either convention read alike.
std::string slashed(const char* text, int64_t length)
{
    std::string work(text ? text : "", text ? static_cast<size_t>(length) : 0);
    for (char& c : work) {
        if (c == '\\') {
            c = '/';
        }
    }
    return work;
}

// Case change of single bytes, ASCII letters only whatever the process locale; multi-byte
// sequences are stepped over whole. Stops at `length` bytes or, for length < 0, at the NUL.
void changeAsciiCase(char* text, int64_t length, bool upper)
{
    int64_t i = 0;
    while (length < 0 ? text[i] != '\0' : i < length) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int64_t step = 1;
        if (c >= 0xC0 && c <= 0xDF) {
            step = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            step = 3;
        } else if (c >= 0xF0 && c <= 0xF7) {
            step = 4;
        }
        if (step == 1) {
            if (upper && c >= 'a' && c <= 'z') {
                text[i] = static_cast<char>(c - ('a' - 'A'));
            } else if (!upper && c >= 'A' && c <= 'Z') {
                text[i] = static_cast<char>(c + ('a' - 'A'));
            }
            ++i;
            continue;
        }
        // Never step over the end: a sequence cut by the NUL or the length stops there.
        for (int64_t k = 0; k < step; ++k) {
            if (length < 0 ? text[i] == '\0' : i >= length) {
                return;
            }
            ++i;
        }
    }
}

bool isLineBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r';
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

void QVStringChar2Upper(char* s)
{
    if (s) {
        changeAsciiCase(s, -1, true);
    }
}

void QVStringChar2Lower(char* s)
{
    if (s) {
        changeAsciiCase(s, -1, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Paths

QVString* QVString::lastPathComponent()
{
    const std::string work = slashed(buffer_, byteLength_);
    const size_t slash = work.rfind('/');
    if (slash == std::string::npos) {
        return _autoreleasedBytes(work.data(), static_cast<int64_t>(work.size()));
    }
    return _autoreleasedBytes(work.data() + slash + 1,
                              static_cast<int64_t>(work.size() - slash - 1));
}

QVString* QVString::stringByDeletingLastPathComponent()
{
    const std::string work = slashed(buffer_, byteLength_);
    const size_t slash = work.rfind('/');
    if (slash == std::string::npos) {
        return _autoreleasedBytes(work.data(), static_cast<int64_t>(work.size()));
    }
    return _autoreleasedBytes(work.data(), static_cast<int64_t>(slash));
}

QVString* QVString::stringByAppendingPathComponent(QVString* c)
{
    std::string work = slashed(buffer_, byteLength_);
    if (!work.empty() && work.back() != '/') {
        work += '/';
    }
    if (c && c->byteLength_ > 0) {
        work.append(c->buffer_, static_cast<size_t>(c->byteLength_));
    }
    return _autoreleasedBytes(work.data(), static_cast<int64_t>(work.size()));
}

QVString* QVString::pathExtension()
{
    if (!buffer_) {
        return _autoreleasedBytes(nullptr, 0);
    }
    const void* dot = memrchr(buffer_, '.', static_cast<size_t>(byteLength_));
    if (!dot) {
        return _autoreleasedBytes(nullptr, 0);
    }
    const int64_t at = static_cast<const char*>(dot) - buffer_;
    return _autoreleasedBytes(buffer_ + at + 1, byteLength_ - at - 1);
}

QVString* QVString::stringByDeletingPathExtension()
{
    const std::string work = slashed(buffer_, byteLength_);
    const size_t dot = work.rfind('.');
    return _autoreleasedBytes(work.data(),
                              static_cast<int64_t>(dot == std::string::npos ? work.size() : dot));
}

QVString* QVString::stringByAppendingPathExtension(QVString* e)
{
    std::string work = slashed(buffer_, byteLength_);
    if (e) {
        if (!work.empty() && work.back() != '.') {
            work += '.';
        }
        if (e->byteLength_ > 0) {
            work.append(e->buffer_, static_cast<size_t>(e->byteLength_));
        }
    }
    return _autoreleasedBytes(work.data(), static_cast<int64_t>(work.size()));
}

// ---------------------------------------------------------------------------------------------
// Trimming

namespace {

// Bounds [*start, *end) of the text without the leading / trailing bytes `blank` accepts.
template <typename Blank>
void trimBounds(const char* text, int64_t length, bool leading, bool trailing, Blank blank,
                int64_t* start, int64_t* end)
{
    int64_t s = 0;
    int64_t e = length;
    if (leading) {
        while (s < e && blank(text[s])) {
            ++s;
        }
    }
    if (trailing) {
        while (e > s && blank(text[e - 1])) {
            --e;
        }
    }
    *start = s;
    *end = e;
}

} // namespace

QVString* QVString::Trim()
{
    int64_t s = 0;
    int64_t e = 0;
    trimBounds(buffer_, byteLength_, true, true, isLineBlank, &s, &e);
    if (buffer_ && (s > 0 || e < byteLength_)) {
        _setBytes(buffer_ + s, e - s);
    }
    return this;
}

QVString* QVString::lTrim()
{
    int64_t s = 0;
    int64_t e = 0;
    trimBounds(buffer_, byteLength_, true, false, isLineBlank, &s, &e);
    if (buffer_ && s > 0) {
        _setBytes(buffer_ + s, e - s);
    }
    return this;
}

QVString* QVString::rTrim()
{
    int64_t s = 0;
    int64_t e = 0;
    trimBounds(buffer_, byteLength_, false, true, isLineBlank, &s, &e);
    if (buffer_ && e < byteLength_) {
        _setBytes(buffer_, e);
    }
    return this;
}

QVString* QVString::trimWhitespace()
{
    int64_t s = 0;
    int64_t e = 0;
    trimBounds(buffer_, byteLength_, true, true, isWhiteSpace, &s, &e);
    if (buffer_ && (s > 0 || e < byteLength_)) {
        _setBytes(buffer_ + s, e - s);
    }
    return this;
}

QVString* QVString::stringByTrimmingCharactersInSet(QVCharacterSet* set, bool leading,
                                                    bool trailing)
{
    if (!buffer_ || byteLength_ == 0 || !set || (!leading && !trailing)) {
        return _autoreleasedBytes(buffer_, byteLength_);
    }
    int64_t start = 0;
    if (leading) {
        while (start < byteLength_) {
            const int64_t n = qvLeadByteLength(buffer_ + start, byteLength_ - start);
            if (!set->containsChars(buffer_ + start, static_cast<size_t>(n))) {
                break;
            }
            start += n;
        }
    }
    int64_t end = byteLength_;
    if (trailing && start < end) {
        // Character starts are only known walking forward, so remember them.
        std::vector<int64_t> starts;
        for (int64_t p = start; p < byteLength_;
             p += qvLeadByteLength(buffer_ + p, byteLength_ - p)) {
            starts.push_back(p);
        }
        size_t k = starts.size();
        while (k > 0) {
            const int64_t p = starts[k - 1];
            if (!set->containsChars(buffer_ + p, static_cast<size_t>(end - p))) {
                break;
            }
            end = p;
            --k;
        }
    }
    return _autoreleasedBytes(buffer_ + start, end - start);
}

// ---------------------------------------------------------------------------------------------
// Case and padding

QVString* QVString::uppercaseString()
{
    QVString* result = _autoreleasedBytes(buffer_, byteLength_);
    if (result->buffer_) {
        changeAsciiCase(result->buffer_, result->byteLength_, true);
    }
    return result;
}

QVString* QVString::lowercaseString()
{
    QVString* result = _autoreleasedBytes(buffer_, byteLength_);
    if (result->buffer_) {
        changeAsciiCase(result->buffer_, result->byteLength_, false);
    }
    return result;
}

QVString* QVString::capitalizedString()
{
    if (!buffer_ || byteLength_ == 0) {
        return nullptr;
    }
    char* target = static_cast<char*>(std::malloc(static_cast<size_t>(byteLength_)));
    if (!target) {
        return nullptr;
    }
    int32_t errors = UTF8_ERR_NONE;
    const size_t written = utf8totitle(buffer_, static_cast<size_t>(byteLength_), target,
                                       static_cast<size_t>(byteLength_), &errors);
    QVString* result = nullptr;
    if (errors == UTF8_ERR_NONE && written > 0) {
        result = _autoreleasedBytes(target, static_cast<int64_t>(written));
    }
    std::free(target);
    return result;
}

QVString* QVString::stringByAddingPercentEncodingWithAllowedCharacters(QVCharacterSet*)
{
    return _autoreleasedBytes(buffer_, byteLength_);
}

QVString* QVString::stringByRemovingPercentEncoding()
{
    return _autoreleasedBytes(buffer_, byteLength_);
}

QVString* QVString::stringByPaddingToLength(int length, const char* pad, int padIndex)
{
    if (length < 0 || !pad) {
        return _autoreleasedBytes(nullptr, 0);
    }
    const int64_t padLength = static_cast<int64_t>(std::strlen(pad));
    if (padLength == 0) {
        return _autoreleasedBytes(buffer_, byteLength_);
    }
    if (byteLength_ >= length) {
        return _autoreleasedBytes(buffer_, length);
    }
    std::string out(buffer_ ? buffer_ : "", static_cast<size_t>(byteLength_));
    int64_t k = padIndex % padLength;
    if (k < 0) {
        k += padLength;
    }
    while (static_cast<int64_t>(out.size()) < length) {
        out += pad[k];
        k = (k + 1) % padLength;
    }
    return _autoreleasedBytes(out.data(), static_cast<int64_t>(out.size()));
}
