// QVString: byte-wise comparison and numeric values.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVCLocale.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

namespace {

int signedDifference(char a, char b)
{
    return static_cast<int>(static_cast<signed char>(a)) -
           static_cast<int>(static_cast<signed char>(b));
}

int clampToInt(int64_t value)
{
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < -INT_MAX) {
        return -INT_MAX;
    }
    return static_cast<int>(value);
}

// Walks text (length bytes) against the NUL-terminated s for at most limit bytes (limit < 0:
// no limit).
int compareWithChars(const char* text, int64_t length, const char* s, int64_t limit)
{
    if (!s) {
        s = "";
    }
    for (int64_t i = 0; limit < 0 || i < limit; ++i) {
        if (i == length) {
            return s[i] ? -1 : 0;
        }
        if (s[i] == '\0') {
            return 1;
        }
        if (text[i] != s[i]) {
            return signedDifference(text[i], s[i]);
        }
    }
    return 0;
}

} // namespace

int QVString::compareString(QVString* other)
{
    const int64_t otherLength = other ? other->byteLength_ : 0;
    const int64_t common = byteLength_ < otherLength ? byteLength_ : otherLength;
    for (int64_t i = 0; i < common; ++i) {
        if (buffer_[i] != other->buffer_[i]) {
            return signedDifference(buffer_[i], other->buffer_[i]);
        }
    }
    return clampToInt(byteLength_ - otherLength);
}

int QVString::compareStringN(QVString* other, long n)
{
    const int64_t otherLength = other ? other->byteLength_ : 0;
    if (n <= 0) {
        return n == 0 ? 0 : clampToInt(byteLength_ - otherLength);
    }
    int64_t common = byteLength_ < otherLength ? byteLength_ : otherLength;
    if (n < common) {
        common = n;
    }
    for (int64_t i = 0; i < common; ++i) {
        if (buffer_[i] != other->buffer_[i]) {
            return signedDifference(buffer_[i], other->buffer_[i]);
        }
    }
    if (common == n) {
        return 0;
    }
    return clampToInt(byteLength_ - otherLength);
}

int QVString::compareChars(const char* s)
{
    return compareWithChars(buffer_ ? buffer_ : "", byteLength_, s, -1);
}

int QVString::compareCharsN(const char* s, long n)
{
    if (n <= 0) {
        return 0;
    }
    return compareWithChars(buffer_ ? buffer_ : "", byteLength_, s, n);
}

bool QVString::isEqualToString(QVString* other)
{
    if (!other || other->byteLength_ != byteLength_) {
        return false;
    }
    return byteLength_ == 0 ||
           std::memcmp(buffer_, other->buffer_, static_cast<size_t>(byteLength_)) == 0;
}

bool QVString::isEqualToString(const char* s)
{
    return compareChars(s) == 0;
}

bool QVString::isEqualToChars(const char* s)
{
    return compareChars(s) == 0;
}

bool QVString::operator==(const char* s)
{
    return compareChars(s) == 0;
}

bool QVString::operator==(QVString& other)
{
    return isEqualToString(&other);
}

bool QVString::boolValue()
{
    if (byteLength_ == 0) {
        return false;
    }
    return !(std::strcmp(buffer_, "0") == 0 || std::strcmp(buffer_, "false") == 0);
}

int QVString::intValue()
{
    const long value = longValue();
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
}

long QVString::longValue()
{
    if (byteLength_ == 0) {
        return 0;
    }
    // strtol saturates where atol's overflow is undefined; the accepted text is the same.
    return std::strtol(buffer_, nullptr, 10);
}

float QVString::floatValue()
{
    return static_cast<float>(doubleValue());
}

double QVString::doubleValue()
{
    if (byteLength_ == 0) {
        return 0.0;
    }
    return strtod_l(buffer_, nullptr, qv_c_locale());
}

long long QVString::longLongValue()
{
    if (byteLength_ == 0) {
        return 0;
    }
    return atoll(buffer_);
}

long long QVString::atoll(const char* s)
{
    if (!s) {
        return 0;
    }
    const bool negative = *s == '-';
    if (negative) {
        ++s;
    }
    const unsigned long long limit =
        negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
    unsigned long long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        const unsigned digit = static_cast<unsigned>(*s - '0');
        if (value > (limit - digit) / 10) {
            value = limit;
            break;
        }
        value = value * 10 + digit;
    }
    if (negative) {
        return value == static_cast<unsigned long long>(LLONG_MAX) + 1
                   ? LLONG_MIN
                   : -static_cast<long long>(value);
    }
    return static_cast<long long>(value);
}
