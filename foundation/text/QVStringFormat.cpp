// QVString: printf-style formatting, narrow and wide, always in the "C" locale.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "foundation/core/QVCLocale.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

namespace {

constexpr size_t kStackFormatBytes = 1024;
constexpr size_t kFirstWideCapacity = 256;
constexpr size_t kMaxWideCapacity = 65536;

} // namespace

void QVString::appendFormatV(const char* fmt, va_list args)
{
    if (!fmt || !*fmt) {
        return;
    }
    QVCLocaleScope cLocale;
    char stackBuffer[kStackFormatBytes];
    va_list pass;
    va_copy(pass, args);
    const int needed = std::vsnprintf(stackBuffer, sizeof stackBuffer, fmt, pass);
    va_end(pass);
    if (needed < 0) {
        QV_LOG("%s", "QVString::appendFormatV: 格式化失败");
        return;
    }
    if (static_cast<size_t>(needed) < sizeof stackBuffer) {
        _appendBytes(stackBuffer, needed);
        return;
    }
    char* whole = static_cast<char*>(std::malloc(static_cast<size_t>(needed) + 1));
    if (!whole) {
        QV_LOG("%s", "QVString::appendFormatV: malloc 失败，使用截断内容");
        _appendBytes(stackBuffer, sizeof stackBuffer - 1);
        return;
    }
    va_copy(pass, args);
    const int written = std::vsnprintf(whole, static_cast<size_t>(needed) + 1, fmt, pass);
    va_end(pass);
    if (written >= 0) {
        _appendBytes(whole, written < needed ? written : needed);
    }
    std::free(whole);
}

void QVString::appendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    appendFormatV(fmt, args);
    va_end(args);
}

void QVString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    appendFormatV(fmt, args);
    va_end(args);
}

QVString* QVString::InitWithFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    QVString* result = InitWithFormatExtendV(fmt, args);
    va_end(args);
    return result;
}

QVString* QVString::InitWithFormatExtendV(const char* fmt, va_list args)
{
    QVString* result = new QVString();
    result->appendFormatV(fmt, args);
    result->autorelease();
    return result;
}

QVString* QVString::stringByAppendingFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    QVString* result = stringByAppendingFormatV(fmt, args);
    va_end(args);
    return result;
}

QVString* QVString::stringByAppendingFormatV(const char* fmt, va_list args)
{
    QVString* result = new QVString(this);
    result->appendFormatV(fmt, args);
    result->autorelease();
    return result;
}

void QVString::_appendWideFormatV(const wchar_t* fmt, va_list args)
{
    if (!fmt || !*fmt) {
        return;
    }
    QVCLocaleScope cLocale;
    size_t capacity = kFirstWideCapacity;
    wchar_t* text = nullptr;
    int written = -1;
    while (capacity <= kMaxWideCapacity) {
        wchar_t* bigger = static_cast<wchar_t*>(std::realloc(text, capacity * sizeof(wchar_t)));
        if (!bigger) {
            break;
        }
        text = bigger;
        va_list pass;
        va_copy(pass, args);
        written = std::vswprintf(text, capacity, fmt, pass);
        va_end(pass);
        if (written >= 0 && static_cast<size_t>(written) < capacity) {
            break;
        }
        written = -1;
        capacity *= 2;
    }
    if (written > 0) {
        char* utf8 = qv_utf8_from_wchar_ICONV(text, static_cast<unsigned long>(written));
        if (utf8) {
            _appendBytes(utf8, static_cast<int64_t>(std::strlen(utf8)));
            std::free(utf8);
        }
    } else if (written < 0 && QVLogIsEnabled()) {
        QVLog("_QVString(wchar_t fmt) Error: cannot format wide string: %.100ls", fmt);
    }
    std::free(text);
}

QVString::QVString(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    _appendWideFormatV(fmt, args);
    va_end(args);
}

QVString* _QVString(const wchar_t* fmt, ...)
{
    if (fmt && QVLogIsEnabled()) {
        QVLog("Formatting wide string: %.100ls", fmt);
    }
    QVString* result = new QVString();
    va_list args;
    va_start(args, fmt);
    result->_appendWideFormatV(fmt, args);
    va_end(args);
    result->autorelease();
    return result;
}

QVString* _QVString(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    QVString* result = QVString::InitWithFormatExtendV(fmt, args);
    va_end(args);
    return result;
}

QVString* _QVString(int value)
{
    return _QVString("%d", value);
}

QVString* _QVString(double value)
{
    return _QVString("%lf", value);
}

void QVString::_formatInt(long value, char* buf, int bufSize, bool zeroPad, int width, int base,
                          char** outStart, long* outLength)
{
    if (outStart) {
        *outStart = buf;
    }
    if (outLength) {
        *outLength = 0;
    }
    if (!buf || bufSize <= 0 || base < 2 || base > 16) {
        return;
    }
    static const char digits[] = "0123456789abcdef";
    const bool negative = value < 0;
    // The magnitude in unsigned arithmetic, so that the most negative value has one too.
    unsigned long magnitude =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    char* end = buf + bufSize;
    char* p = end;
    do {
        *--p = digits[magnitude % static_cast<unsigned long>(base)];
        magnitude /= static_cast<unsigned long>(base);
    } while (magnitude != 0 && p > buf);
    if (zeroPad) {
        const long room = negative ? width - 1 : width;
        while (end - p < room && p > buf) {
            *--p = '0';
        }
    }
    if (negative && p > buf) {
        *--p = '-';
    }
    if (outStart) {
        *outStart = p;
    }
    if (outLength) {
        *outLength = end - p;
    }
}
