// QVString: storage, construction, appending and access.
#include "foundation/text/QVString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <typeinfo>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVUTF8.h"

const uint8_t utf8_look_for_table[256] = {
    // 0x00 - 0xBF: one byte each (ASCII and stray continuation bytes)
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
    1,
    1,
};

int QVStringUTF8Char1Length(const char* s)
{
    return s ? utf8_look_for_table[static_cast<unsigned char>(*s)] : 1;
}

namespace {

constexpr int64_t kMebibyte = 1048576;
// Far beyond any real text; keeps the block-size arithmetic clear of overflow.
constexpr int64_t kMaxTextBytes = int64_t{1} << 48;

int64_t boundedLength(const char* s, long n)
{
    if (!s || n == 0) {
        return 0;
    }
    if (n < 0) {
        return static_cast<int64_t>(std::strlen(s));
    }
    return static_cast<int64_t>(strnlen(s, static_cast<size_t>(n)));
}

} // namespace

int64_t QVString::BlockSizeForLength(int64_t n)
{
    if (n < 0 || n > kMaxTextBytes) {
        return 0;
    }
    const int64_t limit = n < kMebibyte ? n : kMebibyte;
    int64_t granule = 8;
    while (granule < limit) {
        granule *= 2;
    }
    return (n + granule) / granule * granule;
}

bool QVString::_replaceBytes(int64_t location, int64_t removed, const char* bytes, int64_t n)
{
    if (location < 0 || location > byteLength_ || removed < 0 || removed > byteLength_ - location ||
        n < 0 || n > kMaxTextBytes || (n > 0 && !bytes)) {
        return false;
    }
    const int64_t newLength = byteLength_ - removed + n;
    const int64_t blockSize = BlockSizeForLength(newLength);
    char* block = blockSize > 0 ? static_cast<char*>(std::calloc(static_cast<size_t>(blockSize), 1))
                                : nullptr;
    if (!block) {
        QV_LOG("%s", buffer_ ? "QVString: Memory allocation failed during resize"
                             : "QVString: Memory allocation failed");
        return false;
    }
    if (location > 0) {
        std::memcpy(block, buffer_, static_cast<size_t>(location));
    }
    if (n > 0) {
        std::memcpy(block + location, bytes, static_cast<size_t>(n));
    }
    const int64_t tail = byteLength_ - location - removed;
    if (tail > 0) {
        std::memcpy(block + location + n, buffer_ + location + removed, static_cast<size_t>(tail));
    }
    block[newLength] = '\0';
    // Freed only now: `bytes` may have pointed into it.
    std::free(buffer_);
    buffer_ = block;
    byteLength_ = newLength;
    characterCount_ = -1;
    return true;
}

QVString::QVString() = default;

QVString::QVString(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    appendFormatV(fmt, args);
    va_end(args);
}

QVString::QVString(long n, const char* s)
{
    _appendBytes(s, boundedLength(s, n));
}

QVString::QVString(QVString* s)
{
    if (s && s->byteLength_ > 0) {
        _appendBytes(s->buffer_, s->byteLength_);
    }
}

QVString::QVString(const QVString& s) : QVObject()
{
    if (s.byteLength_ > 0) {
        _appendBytes(s.buffer_, s.byteLength_);
    }
}

QVString::QVString(QVString* s, int pos, long n)
{
    if (!s || s->byteLength_ <= 0 || n <= 0) {
        return;
    }
    // The range is clamped to s: a position or count from outside never reads past it.
    const int64_t start = pos < 0 ? 0 : (pos > s->byteLength_ ? s->byteLength_ : pos);
    const int64_t count = n < s->byteLength_ - start ? n : s->byteLength_ - start;
    _appendBytes(s->buffer_ + start, count);
}

QVString::QVString(QVString* a, QVString* b)
{
    if (a && a->byteLength_ > 0) {
        _appendBytes(a->buffer_, a->byteLength_);
    }
    if (b && b->byteLength_ > 0) {
        _appendBytes(b->buffer_, b->byteLength_);
    }
}

QVString::QVString(long n, const wchar_t* s)
{
    if (!s || n == 0) {
        return;
    }
    const size_t units = n < 0 ? std::wcslen(s) : wcsnlen(s, static_cast<size_t>(n));
    char* text = qv_utf8_from_wchar_ICONV(s, units);
    if (text) {
        _appendBytes(text, static_cast<int64_t>(std::strlen(text)));
        std::free(text);
    }
}

QVString::~QVString()
{
    std::free(buffer_);
    std::free(description_);
}

QVString* QVString::copy()
{
    return new QVString(*this);
}

QVString* QVString::retain()
{
    QVObject::retain();
    return this;
}

const char* QVString::idClassName()
{
    return typeid(QVString*).name();
}

const char* QVString::className()
{
    return "QVString";
}

const char* QVString::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    const size_t size = byteLength_ + 256 > 512 ? static_cast<size_t>(byteLength_) + 256 : 512;
    char* text = static_cast<char*>(std::malloc(size));
    if (!text) {
        return idClassName();
    }
    char* indent = _newTabSpace(level);
    const char* blanks = indent ? indent : "";
    int written;
    if (!buffer_) {
        written = std::snprintf(text, size, "%s<%s 0x%p> buffer=[%s], bufferSize=%zu", blanks,
                                idClassName(), static_cast<void*>(this), "null",
                                static_cast<size_t>(byteLength_));
    } else if (byteLength_ > 200) {
        written = std::snprintf(text, size, "%s<%s 0x%p> buffer=[%.200s...], bufferSize=%zu",
                                blanks, idClassName(), static_cast<void*>(this), buffer_,
                                static_cast<size_t>(byteLength_));
    } else {
        written = std::snprintf(text, size, "%s<%s 0x%p> buffer=[%s], bufferSize=%zu", blanks,
                                idClassName(), static_cast<void*>(this), buffer_,
                                static_cast<size_t>(byteLength_));
    }
    if (written < 0 || static_cast<size_t>(written) >= size) {
        std::snprintf(text, size, "<%s 0x%p>", idClassName(), static_cast<void*>(this));
    }
    std::free(indent);
    std::free(description_);
    description_ = text;
    return description_;
}

void QVString::appendChars(const char* s)
{
    _appendBytes(s, boundedLength(s, -1));
}

void QVString::appendChars(const char* s, long n)
{
    _appendBytes(s, boundedLength(s, n));
}

void QVString::appendChar(char c)
{
    _appendBytes(&c, 1);
}

void QVString::appendString(QVString* s)
{
    if (s && s->byteLength_ > 0) {
        _appendBytes(s->buffer_, s->byteLength_);
    }
}

QVString& QVString::operator+=(const QVString& s)
{
    _appendBytes(s.buffer_, boundedLength(s.buffer_, -1));
    return *this;
}

QVString& QVString::operator+=(const char* s)
{
    _appendBytes(s, boundedLength(s, -1));
    return *this;
}

QVString& QVString::operator=(const QVString& s)
{
    return *this = s.buffer_;
}

QVString& QVString::operator=(const char* s)
{
    const int64_t n = boundedLength(s, -1);
    if (length() > 0) {
        _setBytes(s, n); // as clearing then appending, but s may lie inside the old text
    } else {
        _appendBytes(s, n);
    }
    return *this;
}

void QVString::clearString()
{
    _setBytes(nullptr, 0);
}

QVString* QVString::stringByAppendingString(QVString* s)
{
    QVString* result = new QVString(this);
    result->appendString(s);
    result->autorelease();
    return result;
}

QVString* QVString::stringByAppendingChars(const char* s)
{
    return stringByAppendingChars(s, -1);
}

QVString* QVString::stringByAppendingChars(const char* s, long n)
{
    QVString* result = new QVString(this);
    result->appendChars(s, n);
    result->autorelease();
    return result;
}

QVString* QVString::stringByAppendingChar(char c)
{
    QVString* result = new QVString(this);
    result->appendChar(c);
    result->autorelease();
    return result;
}

int64_t QVString::length()
{
    if (characterCount_ >= 0) {
        return characterCount_;
    }
    if (!buffer_) {
        return 0;
    }
    const int64_t counted = UTF8RewindTextLength(buffer_);
    characterCount_ = counted < byteLength_ ? counted : byteLength_;
    return characterCount_;
}

char* QVString::charsAtIndex(long i)
{
    if (!buffer_ || byteLength_ == 0 || i < 0) {
        return nullptr;
    }
    int64_t position = 0;
    for (long index = 0; index < i && position < byteLength_; ++index) {
        position += utf8_look_for_table[static_cast<unsigned char>(buffer_[position])];
    }
    if (position >= byteLength_) {
        return nullptr;
    }
    const int64_t step = utf8_look_for_table[static_cast<unsigned char>(buffer_[position])];
    if (step > 4) {
        return nullptr;
    }
    // A sequence cut by the end of the text gives only the bytes that are there.
    const int64_t count = step < byteLength_ - position ? step : byteLength_ - position;
    char* result = static_cast<char*>(std::malloc(static_cast<size_t>(count) + 1));
    if (!result) {
        return nullptr;
    }
    std::memcpy(result, buffer_ + position, static_cast<size_t>(count));
    result[count] = '\0';
    return result;
}

wchar_t* QVString::wideString()
{
    if (!buffer_ || byteLength_ == 0) {
        return nullptr;
    }
    return qv_wchar_from_utf8_ICONV(buffer_);
}

const char* QVString::UTF8String()
{
    return byteLength_ > 0 ? buffer_ : nullptr;
}

const char* QVString::gbk2utf8string()
{
    QV_LOG("%s", "QVString::gbk2utf8string: 非 Windows 平台未实现 GBK→UTF-8 转换");
    return buffer_;
}

QVString operator+(const QVString& a, const QVString& b)
{
    QVString result(a);
    result._appendBytes(b.buffer_, b.byteLength_);
    return result;
}

QVString* _QVStringFromChar(const char* s)
{
    QVString* result = new QVString(-1L, s);
    result->autorelease();
    return result;
}

QVString* _QVString(long n, const char* s)
{
    QVString* result = new QVString(n, s);
    result->autorelease();
    return result;
}

QVString* _QVString(const QVString& s)
{
    QVString* result = new QVString(s);
    result->autorelease();
    return result;
}

QVString* _QVString(QVString* s)
{
    QVString* result = new QVString(s);
    result->autorelease();
    return result;
}

QVString* _QVStringFromWChar(const wchar_t* s)
{
    QVString* result = new QVString(-1L, s);
    result->autorelease();
    return result;
}
