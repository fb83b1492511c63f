// The number-category validators (the separator detector is in QVRegexDetect.cpp).
#include "xlsx/numbers/QVRegex.h"

#include "foundation/text/QVString.h"
#include "xlsx/numbers/QVNumberTextInternal.h"

using namespace qvnumtext;

namespace {

std::string_view viewOf(QVString* s)
{
    if (s == nullptr || QVString::CharsOf(s) == nullptr) {
        return {};
    }
    return std::string_view(QVString::CharsOf(s), static_cast<size_t>(s->byteLength()));
}

// The integer part and the optional decimal part of a text split by the decimal separator;
// false for more than two parts. An empty integer part before a decimal part counts as "0".
bool splitNumber(std::string_view text, std::string_view decimal, std::string_view& integer,
                 std::string_view& fraction, bool& hasFraction)
{
    const std::vector<std::string_view> parts = split(text, decimal);
    if (parts.size() > 2) {
        return false;
    }
    integer = parts[0];
    hasFraction = parts.size() == 2;
    fraction = hasFraction ? parts[1] : std::string_view();
    if (integer.empty() && !fraction.empty()) {
        integer = "0";
    }
    return true;
}

bool onlyBytesOf(std::string_view text, std::string_view allowed, std::string_view separator)
{
    for (size_t i = 0; i < text.size();) {
        if (allowed.find(text[i]) != std::string_view::npos) {
            ++i;
        } else if (startsWith(text.substr(i), separator)) {
            i += separator.size();
        } else {
            return false;
        }
    }
    return true;
}

// The text without its blanks, which printed and recognised numbers carry around signs and
// symbols. A blank between two digits, though, is a thousands separator only between groups of
// exactly three digits ("1 234", "12 345 678"); inside a group ("86 00": a price whose point OCR
// lost, or two numbers) or after the decimal separator it makes the text no number: false.
bool withoutBlanks(std::string_view text, std::string_view decimal, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size();) {
        if (!isDigit(text[i])) {
            if (text[i] != ' ') {
                out += text[i];
            }
            ++i;
            continue;
        }
        const bool afterDecimal = !decimal.empty() && endsWith(out, decimal);
        size_t firstGroup = 0;
        bool grouped = false;
        for (size_t group = 0;; ++group) {
            const size_t start = i;
            while (i < text.size() && isDigit(text[i])) {
                out += text[i++];
            }
            if (group == 0) {
                firstGroup = i - start;
            } else if (i - start != 3) {
                return false;
            }
            size_t next = i;
            while (next < text.size() && text[next] == ' ') {
                ++next;
            }
            if (next == i || next == text.size() || !isDigit(text[next])) {
                break;
            }
            grouped = true;
            i = next;
        }
        if (grouped && (firstGroup > 3 || afterDecimal)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool QVRegex::validateDecimalPart(std::string_view part)
{
    return onlyDigits(trim(part));
}

bool QVRegex::validateIntegerPart(std::string_view part)
{
    part = trim(part);
    if (part.empty()) {
        return false;
    }
    if (part[0] == '-') {
        part.remove_prefix(1);
    }
    return onlyDigits(part);
}

bool QVRegex::validateIntegerPart(std::string_view part, std::string_view thousands)
{
    part = trim(part);
    if (part.empty()) {
        return false;
    }
    if (part[0] == '-') {
        part.remove_prefix(1);
    }
    if (part.empty()) {
        return false;
    }
    if (!contains(part, thousands)) {
        return onlyDigits(part);
    }
    if (part.size() < 4) {
        return false;
    }
    const std::vector<std::string_view> groups = split(part, thousands);
    for (size_t i = 0; i < groups.size(); ++i) {
        const size_t n = groups[i].size();
        if (!onlyDigits(groups[i]) || (i == 0 ? n > 3 : n != 3)) {
            return false;
        }
    }
    return true;
}

bool QVRegex::isGeneral(std::string_view text, std::string_view decimal)
{
    text = trim(text);
    if (text.empty() || !onlyBytesOf(text, "0123456789- ", decimal)) {
        return false;
    }
    const size_t minus = text.find('-');
    if (minus != std::string_view::npos &&
        (minus != 0 || text.find('-', 1) != std::string_view::npos)) {
        return false;
    }
    std::string_view integer, fraction;
    bool hasFraction = false;
    if (!splitNumber(text, decimal, integer, fraction, hasFraction)) {
        return false;
    }
    if (integer != "0" && (startsWith(integer, "0") || (hasFraction && endsWith(fraction, "0")))) {
        return false;
    }
    if (integer.size() > 11 || !validateIntegerPart(integer)) {
        return false;
    }
    if (hasFraction && !validateDecimalPart(fraction)) {
        return false;
    }
    return !endsWith(text, decimal);
}

bool QVRegex::isNumber(std::string_view text, std::string_view decimal, std::string_view thousands)
{
    text = trim(text);
    std::string kept(text);
    if (thousands != " " && !withoutBlanks(text, decimal, kept)) {
        return false;
    }
    if (kept.empty() || !onlyBytesOf(kept, "0123456789- ,'.", {})) {
        return false;
    }
    std::string_view integer, fraction;
    bool hasFraction = false;
    if (!splitNumber(kept, decimal, integer, fraction, hasFraction)) {
        return false;
    }
    if (!validateIntegerPart(integer, thousands)) {
        return false;
    }
    if (hasFraction && !validateDecimalPart(fraction)) {
        return false;
    }
    return !endsWith(kept, decimal);
}

int QVRegex::isPercentage(std::string_view text, std::string_view decimal,
                          std::string_view thousands)
{
    text = trim(text);
    std::string kept(text);
    if (thousands != " " && !withoutBlanks(text, decimal, kept)) {
        return 0;
    }
    if (!endsWith(kept, "%")) {
        return 0;
    }
    const std::string_view before = std::string_view(kept).substr(0, kept.size() - 1);
    return isGeneral(before, decimal) || isNumber(before, decimal, thousands) ? 2 : 0;
}

int QVRegex::isCurrency(std::string_view text, std::string_view decimal, std::string_view thousands,
                        const char* const* symbols, int count)
{
    text = trim(text);
    if (text.empty() || symbols == nullptr) {
        return 0;
    }
    std::string kept(text);
    if (thousands != " " && !withoutBlanks(text, decimal, kept)) {
        return 0;
    }
    const std::string_view k(kept);
    for (int i = 0; i < count; ++i) {
        if (symbols[i] != nullptr && startsWith(k, symbols[i])) {
            const std::string_view rest = k.substr(std::string_view(symbols[i]).size());
            return isGeneral(rest, decimal) || isNumber(rest, decimal, thousands) ? 1 : 0;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (symbols[i] != nullptr && endsWith(k, symbols[i])) {
            const std::string_view rest =
                k.substr(0, k.size() - std::string_view(symbols[i]).size());
            return isGeneral(rest, decimal) || isNumber(rest, decimal, thousands) ? 2 : 0;
        }
    }
    return 0;
}

bool QVRegex::ValidateDecimalPart(QVString* part)
{
    return validateDecimalPart(viewOf(part));
}

bool QVRegex::ValidateIntegerPart(QVString* part)
{
    return validateIntegerPart(viewOf(part));
}

bool QVRegex::ValidateIntegerPart(QVString* part, QVString* thousandSeparator)
{
    return validateIntegerPart(viewOf(part), viewOf(thousandSeparator));
}

bool QVRegex::IsStringNumberCategory_General(QVString* text, QVString* decimalSeparator)
{
    return isGeneral(viewOf(text), viewOf(decimalSeparator));
}

bool QVRegex::IsStringNumberCategory_Number(QVString* text, QVString* decimalSeparator,
                                            QVString* thousandSeparator)
{
    return isNumber(viewOf(text), viewOf(decimalSeparator), viewOf(thousandSeparator));
}

int QVRegex::IsStringNumberCategory_Percentage(QVString* text, QVString* decimalSeparator,
                                               QVString* thousandSeparator)
{
    return isPercentage(viewOf(text), viewOf(decimalSeparator), viewOf(thousandSeparator));
}

int QVRegex::IsStringNumberCategory_Currency(QVString* text, QVString* decimalSeparator,
                                             QVString* thousandSeparator,
                                             const char* const* symbols, int count)
{
    return isCurrency(viewOf(text), viewOf(decimalSeparator), viewOf(thousandSeparator), symbols,
                      count);
}
