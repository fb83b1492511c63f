// The placeholder language of GString::format and appendf, and the number texts it writes.
// Everything here is locale-free: digits and the '.' come from our own code, never from printf.
#include "pdf/document/base/GString.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

enum class ArgType {
    Int,
    UInt,
    Long,
    ULong,
    LongLong,
    ULongLong,
    Double,
    Char,
    String,
    GStr,
    Width
};

union ArgValue {
    int i;
    unsigned int ui;
    long l;
    unsigned long ul;
    long long ll;
    unsigned long long ull;
    double f;
    int c;
    const char* s;
    GString* gs;
};

struct Arg {
    ArgType type;
    ArgValue value;
};

enum class Style { Decimal, Hex, Octal, Binary, Fixed, General, Char, String, GStr, Spaces };

struct Key {
    const char* text;
    ArgType type;
    Style style;
};

// Tried in this order; the first key that prefixes the rest of the placeholder is taken.
const Key kKeys[] = {
    {"d", ArgType::Int, Style::Decimal},
    {"x", ArgType::Int, Style::Hex},
    {"o", ArgType::Int, Style::Octal},
    {"b", ArgType::Int, Style::Binary},
    {"ud", ArgType::UInt, Style::Decimal},
    {"ux", ArgType::UInt, Style::Hex},
    {"uo", ArgType::UInt, Style::Octal},
    {"ub", ArgType::UInt, Style::Binary},
    {"ld", ArgType::Long, Style::Decimal},
    {"lx", ArgType::Long, Style::Hex},
    {"lo", ArgType::Long, Style::Octal},
    {"lb", ArgType::Long, Style::Binary},
    {"uld", ArgType::ULong, Style::Decimal},
    {"ulx", ArgType::ULong, Style::Hex},
    {"ulo", ArgType::ULong, Style::Octal},
    {"ulb", ArgType::ULong, Style::Binary},
    {"lld", ArgType::LongLong, Style::Decimal},
    {"llx", ArgType::LongLong, Style::Hex},
    {"llo", ArgType::LongLong, Style::Octal},
    {"llb", ArgType::LongLong, Style::Binary},
    {"ulld", ArgType::ULongLong, Style::Decimal},
    {"ullx", ArgType::ULongLong, Style::Hex},
    {"ullo", ArgType::ULongLong, Style::Octal},
    {"ullb", ArgType::ULongLong, Style::Binary},
    {"f", ArgType::Double, Style::Fixed},
    {"g", ArgType::Double, Style::General},
    {"c", ArgType::Char, Style::Char},
    {"s", ArgType::String, Style::String},
    {"t", ArgType::GStr, Style::GStr},
    {"w", ArgType::Width, Style::Spaces},
};

const char kDigits[] = "0123456789abcdef";

int radixOf(Style style)
{
    switch (style) {
    case Style::Hex:
        return 16;
    case Style::Octal:
        return 8;
    case Style::Binary:
        return 2;
    default:
        return 10;
    }
}

// Reads a run of decimal digits; values past a million are held at that bound so that an absurd
// width or index cannot overflow (such an index is past every argument anyway).
int readNumber(const char*& p)
{
    int x = 0;
    while (*p >= '0' && *p <= '9') {
        if (x < 1000000) {
            x = x * 10 + (*p - '0');
        }
        ++p;
    }
    return x;
}

void readArg(Arg& arg, ArgType type, va_list& args)
{
    arg.type = type;
    switch (type) {
    case ArgType::Int:
    case ArgType::Width:
        arg.value.i = va_arg(args, int);
        break;
    case ArgType::UInt:
        arg.value.ui = va_arg(args, unsigned int);
        break;
    case ArgType::Long:
        arg.value.l = va_arg(args, long);
        break;
    case ArgType::ULong:
        arg.value.ul = va_arg(args, unsigned long);
        break;
    case ArgType::LongLong:
        arg.value.ll = va_arg(args, long long);
        break;
    case ArgType::ULongLong:
        arg.value.ull = va_arg(args, unsigned long long);
        break;
    case ArgType::Double:
        arg.value.f = va_arg(args, double);
        break;
    case ArgType::Char:
        arg.value.c = va_arg(args, int);
        break;
    case ArgType::String:
        arg.value.s = va_arg(args, const char*);
        break;
    case ArgType::GStr:
        arg.value.gs = va_arg(args, GString*);
        break;
    }
}

void appendSpaces(GString* out, int n)
{
    static const char kSpaces[] = "                                ";
    while (n > 0) {
        int k = n < 32 ? n : 32;
        out->append(kSpaces, k);
        n -= k;
    }
}

void appendAligned(GString* out, const char* text, int len, int width, bool rightAlign)
{
    int pad = width > len ? width - len : 0;
    if (rightAlign) {
        appendSpaces(out, pad);
    }
    out->append(text, len);
    if (!rightAlign) {
        appendSpaces(out, pad);
    }
}

} // namespace

GString* GString::format(const char* fmt, ...)
{
    GString* s = new GString();
    va_list args;
    va_start(args, fmt);
    try {
        s->appendfv(fmt, args);
    } catch (...) {
        va_end(args);
        delete s;
        throw;
    }
    va_end(args);
    return s;
}

GString* GString::formatv(const char* fmt, va_list argList)
{
    GString* s = new GString();
    try {
        s->appendfv(fmt, argList);
    } catch (...) {
        delete s;
        throw;
    }
    return s;
}

GString* GString::appendf(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    try {
        appendfv(fmt, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return this;
}

GString* GString::appendfv(const char* fmt, va_list argList)
{
    if (!fmt) {
        return this;
    }
    va_list args;
    va_copy(args, argList);
    std::vector<Arg> taken;
    taken.reserve(8);
    char buf[65];
    const char* p = fmt;
    try {
        while (*p) {
            if (*p == '{') {
                if (p[1] == '{') {
                    append('{');
                    p += 2;
                    continue;
                }
                if (!(p[1] >= '0' && p[1] <= '9')) {
                    break;
                }
                ++p;
                int idx = readNumber(p);
                if (*p != ':') {
                    break;
                }
                ++p;
                bool reverse = false;
                if (*p == '-') {
                    reverse = true;
                    ++p;
                }
                bool zeroFill = *p == '0';
                int width = readNumber(p);
                int prec = 0;
                if (*p == '.') {
                    ++p;
                    prec = readNumber(p);
                }
                const Key* key = nullptr;
                for (const Key& k : kKeys) {
                    size_t n = std::strlen(k.text);
                    if (!std::strncmp(p, k.text, n)) {
                        key = &k;
                        p += n;
                        break;
                    }
                }
                if (!key || *p != '}') {
                    break;
                }
                ++p;
                if (idx > static_cast<int>(taken.size())) {
                    break;
                }
                if (idx == static_cast<int>(taken.size())) {
                    Arg arg;
                    readArg(arg, key->type, args);
                    taken.push_back(arg);
                } else if (taken[idx].type != key->type) {
                    // Reading a value back under another type would misread it (a number taken
                    // as a text pointer): treat it as a malformed placeholder.
                    break;
                }
                const ArgValue& v = taken[idx].value;
                const char* text = nullptr;
                int len = 0;
                int radix = radixOf(key->style);
                switch (key->type) {
                case ArgType::Int:
                    formatInt(v.i, buf, sizeof(buf), zeroFill, width, radix, &text, &len);
                    break;
                case ArgType::UInt:
                    formatUInt(v.ui, buf, sizeof(buf), zeroFill, width, radix, &text, &len);
                    break;
                case ArgType::Long:
                    formatInt(v.l, buf, sizeof(buf), zeroFill, width, radix, &text, &len);
                    break;
                case ArgType::ULong:
                    formatUInt(v.ul, buf, sizeof(buf), zeroFill, width, radix, &text, &len);
                    break;
                case ArgType::LongLong:
                    formatInt(v.ll, buf, sizeof(buf), zeroFill, width, radix, &text, &len);
                    break;
                case ArgType::ULongLong:
                    formatUInt(v.ull, buf, sizeof(buf), zeroFill, width, radix, &text, &len);
                    break;
                case ArgType::Double:
                    formatDouble(v.f, buf, sizeof(buf), prec, key->style == Style::General, &text,
                                 &len);
                    break;
                case ArgType::Char:
                    buf[0] = static_cast<char>(v.c);
                    text = buf;
                    len = 1;
                    break;
                case ArgType::String:
                    text = v.s;
                    len = static_cast<int>(std::strlen(v.s));
                    break;
                case ArgType::GStr:
                    text = v.gs->getCString();
                    len = v.gs->getLength();
                    break;
                case ArgType::Width:
                    appendSpaces(this, v.i);
                    continue;
                }
                bool isText = key->type == ArgType::Char || key->type == ArgType::String ||
                              key->type == ArgType::GStr;
                // Numbers align right by default, texts left; "-" swaps either.
                appendAligned(this, text, len, width, isText ? reverse : !reverse);
            } else if (*p == '}') {
                append('}');
                p += p[1] == '}' ? 2 : 1;
            } else {
                const char* run = p;
                while (*p && *p != '{' && *p != '}') {
                    ++p;
                }
                append(run, static_cast<int>(p - run));
            }
        }
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return this;
}

void GString::formatInt(long long x, char* buf, int bufSize, bool zeroFill, int width, int base,
                        const char** p, int* len)
{
    bool neg = x < 0;
    unsigned long long ux =
        neg ? 0ULL - static_cast<unsigned long long>(x) : static_cast<unsigned long long>(x);
    int start = neg ? 1 : 0;
    int i = bufSize;
    if (ux == 0) {
        buf[--i] = '0';
    } else {
        while (i > start && ux) {
            buf[--i] = kDigits[ux % static_cast<unsigned>(base)];
            ux /= static_cast<unsigned>(base);
        }
    }
    if (zeroFill) {
        for (int j = bufSize - i; i > start && j < width - start; ++j) {
            buf[--i] = '0';
        }
    }
    if (neg) {
        buf[--i] = '-';
    }
    *p = buf + i;
    *len = bufSize - i;
}

void GString::formatUInt(unsigned long long x, char* buf, int bufSize, bool zeroFill, int width,
                         int base, const char** p, int* len)
{
    int i = bufSize;
    if (x == 0) {
        buf[--i] = '0';
    } else {
        while (i > 0 && x) {
            buf[--i] = kDigits[x % static_cast<unsigned>(base)];
            x /= static_cast<unsigned>(base);
        }
    }
    if (zeroFill) {
        for (int j = bufSize - i; i > 0 && j < width; ++j) {
            buf[--i] = '0';
        }
    }
    *p = buf + i;
    *len = bufSize - i;
}

// One decimal digit peeled off the low end of v (v >= 0, integral); v becomes the rest.
static char takeDigit(double& v)
{
    double q = std::floor((v + 0.5) * 0.1);
    double d = std::floor(v - 10 * q + 0.5);
    v = q;
    // Far beyond 2^53 the subtraction is inexact; keep the digit a digit.
    if (!(d >= 0)) {
        d = 0;
    } else if (d > 9) {
        d = 9;
    }
    return static_cast<char>('0' + static_cast<int>(d));
}

void GString::formatDouble(double x, char* buf, int bufSize, int prec, bool trim, const char** p,
                           int* len)
{
    // Infinities and NaN have no digits to write; they print as zero.
    if (!std::isfinite(x)) {
        x = 0;
    }
    bool neg = x < 0;
    double v = std::floor(std::fabs(x) * std::pow(10.0, prec) + 0.5);
    if (!std::isfinite(v)) {
        v = 0;
    }
    int i = bufSize;
    bool started = !trim;
    for (int j = 0; j < prec && i > 1; ++j) {
        char digit = takeDigit(v);
        if (started || digit != '0') {
            buf[--i] = digit;
            started = true;
        }
    }
    if (i > 1 && started) {
        buf[--i] = '.';
    }
    if (i > 1) {
        do {
            buf[--i] = takeDigit(v);
        } while (i > 1 && v != 0);
    }
    if (neg && i > 0) {
        buf[--i] = '-';
    }
    *p = buf + i;
    *len = bufSize - i;
}
