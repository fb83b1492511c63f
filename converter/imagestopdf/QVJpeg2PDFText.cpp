#include "converter/imagestopdf/QVJpeg2PDFText.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "foundation/core/QVCLocale.h"

namespace {

// The next code point of UTF-8 text at *p (advanced past it); U+FFFD for a broken sequence,
// which then consumes one byte.
uint32_t nextCodePoint(const unsigned char*& p)
{
    const unsigned char lead = *p;
    int extra = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
        ++p;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07;
    } else {
        ++p;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return 0xFFFD;
        }
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++p;
        return 0xFFFD;
    }
    p += extra + 1;
    return cp;
}

void appendHex16(std::string& out, uint32_t unit)
{
    char buf[5];
    snprintf(buf, sizeof buf, "%04X", unsigned(unit & 0xFFFF));
    out += buf;
}

} // namespace

std::string QVJpeg2PDFPdfString(const char* text)
{
    const char* s = text ? text : "";
    bool plain = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        plain = plain && *p >= 0x20 && *p < 0x7F;
    }
    std::string out;
    if (plain) {
        out += '(';
        for (const char* p = s; *p; ++p) {
            if (*p == '\\' || *p == '(' || *p == ')') {
                out += '\\';
            }
            out += *p;
        }
        out += ')';
        return out;
    }
    out = "<FEFF";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        const uint32_t cp = nextCodePoint(p);
        if (cp >= 0x10000) {
            const uint32_t v = cp - 0x10000;
            appendHex16(out, 0xD800 + (v >> 10));
            appendHex16(out, 0xDC00 + (v & 0x3FF));
        } else {
            appendHex16(out, cp);
        }
    }
    out += '>';
    return out;
}

std::string QVJpeg2PDFXmlText(const char* text)
{
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
                out += *p;
            }
        }
    }
    return out;
}

bool QVJpeg2PDFCurrentDate(std::string* isoDate)
{
    QVCLocaleScope cLocale;
    const time_t now = time(nullptr);
    struct tm parts;
    char buf[40] = {};
    size_t n = 0;
    if (localtime_r(&now, &parts)) {
        n = strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S%z", &parts);
    }
    // Without a usable local time the date is written in UTC; the process environment (and so
    // every other thread's idea of the time zone) is left alone.
    if (n == 0 && gmtime_r(&now, &parts)) {
        n = strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S+0000", &parts);
    }
    if (n == 0) {
        return false;
    }
    std::string date(buf, n);
    if (date.size() == 24 && (date[19] == '+' || date[19] == '-')) {
        date.insert(22, 1, ':');
    }
    *isoDate = date;
    return true;
}

std::string QVJpeg2PDFDateForPDF(const std::string& iso)
{
    // YYYY-MM-DDTHH:MM:SS+HH:MM
    auto digitsAt = [&](size_t at, size_t count) {
        for (size_t i = at; i < at + count; ++i) {
            if (i >= iso.size() || !isdigit(static_cast<unsigned char>(iso[i]))) {
                return false;
            }
        }
        return true;
    };
    if (iso.size() == 25 && digitsAt(0, 4) && digitsAt(5, 2) && digitsAt(8, 2) && digitsAt(11, 2) &&
        digitsAt(14, 2) && digitsAt(17, 2) && (iso[19] == '+' || iso[19] == '-') &&
        digitsAt(20, 2) && digitsAt(23, 2)) {
        return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2) + iso.substr(11, 2) +
               iso.substr(14, 2) + iso.substr(17, 2) + iso[19] + iso.substr(20, 2) + "'" +
               iso.substr(23, 2) + "'";
    }
    std::string out;
    for (char c : iso) {
        if (isdigit(static_cast<unsigned char>(c))) {
            out += c;
        }
    }
    return out;
}
