#include "pdf/document/forms/FieldDAString.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/core/QVCLocale.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/fonts/objects/GfxFontDict.h"

FieldDAString::FieldDAString(GString* da) : tfPos(-1), tmPos(-1), joined(false)
{
    if (!da) {
        return;
    }
    const char* s = da->getCString();
    int n = da->getLength();
    int i = 0;
    while (i < n) {
        while (i < n && Lexer::isSpace(s[i] & 0xff)) {
            ++i;
        }
        int start = i;
        while (i < n && !Lexer::isSpace(s[i] & 0xff)) {
            ++i;
        }
        if (i > start) {
            tokens.emplace_back(s + start, static_cast<size_t>(i - start));
        }
    }
    // The last Tf and the last Tm win, as they would when the string is run.
    for (size_t k = 0; k + 2 < tokens.size(); ++k) {
        if (tokens[k + 2] == "Tf") {
            tfPos = static_cast<int>(k);
        } else if (k + 2 >= 6 && tokens[k + 2] == "Tm") {
            tmPos = static_cast<int>(k) - 4;
        }
    }
}

void FieldDAString::forceZapfDingbats()
{
    if (tfPos >= 0) {
        tokens[tfPos] = "/ZaDb";
        joined = false;
    }
}

GfxFont* FieldDAString::findFont(GfxFontDict* fontDict, double* fontSize)
{
    if (tfPos < 0) {
        error(errSyntaxError, -1, "Missing 'Tf' operator in field's DA string");
        *fontSize = 0;
        return nullptr;
    }
    GfxFont* font = nullptr;
    const std::string& name = tokens[tfPos];
    if (name.empty() || name[0] != '/') {
        error(errSyntaxError, -1, "Invalid font name in 'Tf' operator in field's DA string");
    } else if (!fontDict || !(font = fontDict->lookup(name.c_str() + 1))) {
        error(errSyntaxError, -1, "Unknown font in field's DA string");
    }
    *fontSize = parseNumber(tokens[tfPos + 1]);
    return font;
}

void FieldDAString::setFontSize(double size)
{
    if (tfPos >= 0) {
        tokens[tfPos + 1] = formatNumber(size);
        joined = false;
    }
}

void FieldDAString::writeWithOrigin(GString* out, const std::string& xText, double y)
{
    // A list box writes the string once per option: the tokens around the origin are joined
    // once and kept until a token changes.
    if (!joined) {
        before.clear();
        after.clear();
        int n = static_cast<int>(tokens.size());
        for (int i = 0; i < n; ++i) {
            if (tmPos >= 0 && (i == tmPos + 4 || i == tmPos + 5)) {
                continue;
            }
            std::string& part = tmPos >= 0 && i > tmPos + 5 ? after : before;
            part += tokens[i];
            part += ' ';
        }
        joined = true;
    }
    out->append(before.data(), static_cast<int>(before.size()));
    if (tmPos >= 0) {
        tokens[tmPos + 4] = xText;
        tokens[tmPos + 5] = formatNumber(y);
        out->append(xText.data(), static_cast<int>(xText.size()));
        out->append(' ');
        out->appendf("{0:.2f} ", y);
        out->append(after.data(), static_cast<int>(after.size()));
    } else {
        out->append("1 0 0 1 ");
        out->append(xText.data(), static_cast<int>(xText.size()));
        out->appendf(" {0:.2f} Tm\n", y);
    }
}

double FieldDAString::parseNumber(const std::string& s)
{
    // Only the bytes of a PDF number are handed to strtod, so that neither the locale's decimal
    // comma nor strtod's own extras (exponents, hex, "inf", "nan") come into play.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    bool point = false;
    for (; i < s.size(); ++i) {
        if (s[i] == '.' && !point) {
            point = true;
        } else if (s[i] < '0' || s[i] > '9') {
            break;
        }
    }
    std::string prefix = s.substr(0, i);
    locale_t c = qv_c_locale();
    double x = c ? strtod_l(prefix.c_str(), nullptr, c) : 0;
    return std::isfinite(x) ? x : 0;
}

std::string FieldDAString::formatNumber(double x)
{
    std::unique_ptr<GString> str(GString::format("{0:.2f}", x));
    return std::string(str->getCString(), static_cast<size_t>(str->getLength()));
}
