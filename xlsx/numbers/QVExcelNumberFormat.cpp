// Number-format codes and value texts of recognised numbers.
#include <algorithm>
#include <cstring>

#include "foundation/text/QVString.h"
#include "xlsx/numbers/QVExcelNumber.h"
#include "xlsx/numbers/QVNumberTextInternal.h"

using namespace qvnumtext;

namespace {

constexpr int kMaxCodeDigits = 255;

std::string_view viewOf(QVString* s)
{
    if (s == nullptr || QVString::CharsOf(s) == nullptr) {
        return {};
    }
    return std::string_view(QVString::CharsOf(s), static_cast<size_t>(s->byteLength()));
}

QVString* autoreleased(const std::string& s)
{
    return _QVString(static_cast<long>(s.size()), s.c_str());
}

std::string removeCurrencySymbols(std::string_view text)
{
    int count = 0;
    const char* const* symbols = QVString::AllCurrencySymbols(&count);
    std::string out(text);
    for (int i = 0; i < count; ++i) {
        if (out.find(symbols[i]) != std::string::npos) {
            out = removeAll(out, symbols[i]);
        }
    }
    return out;
}

// The text without currency symbols, spaces and '%': what the digit counts look at.
std::string digitsCore(std::string_view text)
{
    return removeAll(removeSpaces(removeCurrencySymbols(text)), "%");
}

} // namespace

int QVExcelNumber::integerLengthOf(std::string_view text, std::string_view decimal,
                                   std::string_view thousands)
{
    const std::string core = digitsCore(text);
    if (!startsWith(core, "0")) {
        return 0;
    }
    std::string_view integer(core);
    if (!decimal.empty()) {
        const size_t at = integer.find(decimal);
        if (at != std::string_view::npos) {
            integer = integer.substr(0, at);
        }
    }
    return static_cast<int>(removeAll(integer, thousands).size());
}

int QVExcelNumber::decimalLengthOf(std::string_view text, std::string_view decimal)
{
    const std::string core = digitsCore(text);
    const std::vector<std::string_view> parts = split(core, decimal);
    return parts.size() == 2 ? static_cast<int>(parts[1].size()) : 0;
}

bool QVExcelNumber::codeWithDecimalLength(int decimalLength, int integerLength, bool grouping,
                                          int negative, int negativePosition,
                                          std::string_view symbol, bool symbolFirst,
                                          bool spaceBetweenSymbol, std::string& code)
{
    if (negative < 0 || negative > 4) {
        return false;
    }
    // A format code holds at most 255 characters; longer digit runs cannot be meant.
    decimalLength = std::clamp(decimalLength, 0, kMaxCodeDigits);
    integerLength = std::clamp(integerLength, 0, kMaxCodeDigits);
    const std::string G = grouping ? "#,##" : "";
    std::string D(static_cast<size_t>(integerLength > 1 ? integerLength : 1), '0');
    if (decimalLength > 0) {
        D += '.';
        D.append(static_cast<size_t>(decimalLength), '0');
    }
    const std::string F = spaceBetweenSymbol ? "* " : "";
    const std::string SYM(symbol);
    const std::string GD = G + D;

    enum Column { kNone, kPercent, kFirst, kLast } column;
    if (symbol.empty()) {
        column = kNone;
    } else if (symbol == "%") {
        column = kPercent;
    } else {
        column = symbolFirst ? kFirst : kLast;
    }
    // Below the first row the percent sign is placed like a trailing symbol.
    if (column == kPercent && negative > 1) {
        column = kLast;
    }
    const bool inBrackets = negativePosition == 2;

    switch (negative) {
    case 0:
    case 1:
        switch (column) {
        case kNone:
            code = GD + "_ ";
            break;
        case kPercent:
            code = GD + F + "%";
            break;
        case kFirst:
            code = SYM + F + GD + ";-" + SYM + F + GD;
            break;
        case kLast:
            code = GD + F + SYM + ";-" + GD + F + SYM;
            break;
        }
        break;
    case 2:
        if (column == kNone) {
            code = GD + "_);(" + GD + ")";
        } else if (column == kFirst) {
            code = inBrackets ? SYM + F + GD + "_);" + SYM + F + "(" + GD + ")"
                              : SYM + F + GD + "_);(" + SYM + F + GD + ")";
        } else {
            code = inBrackets ? GD + F + SYM + "_);(" + GD + ")" + F + SYM
                              : GD + F + SYM + "_);(" + GD + F + SYM + ")";
        }
        break;
    case 3:
        if (column == kNone) {
            code = GD + ";[Red]" + GD;
        } else if (column == kFirst) {
            code = SYM + F + GD + ";[Red]" + SYM + F + GD;
        } else {
            code = GD + F + SYM + ";[Red]" + GD + F + SYM;
        }
        break;
    case 4:
        if (column == kNone) {
            code = GD + "_);[Red](" + GD + ")";
        } else if (column == kFirst) {
            code = inBrackets ? SYM + F + GD + "_);[Red]" + SYM + F + "(" + GD + ")"
                              : SYM + F + GD + "_);[Red](" + SYM + F + GD + ")";
        } else {
            code = inBrackets ? GD + F + SYM + "_);[Red](" + GD + ")" + F + SYM
                              : GD + F + SYM + "_);[Red](" + GD + F + SYM + ")";
        }
        break;
    }
    return true;
}

std::string QVExcelNumber::formatCodeOf(std::string_view text, QVExcelNumberCategory category,
                                        std::string_view decimal, std::string_view thousands,
                                        int negative, int negativePosition, bool spaceBetweenSymbol)
{
    std::string code;
    const int integerLength = integerLengthOf(text, decimal, thousands);
    const int decimalLength = decimalLengthOf(text, decimal);
    switch (category) {
    case QVExcelNumberCategory_Number:
        codeWithDecimalLength(decimalLength, integerLength, contains(text, thousands), negative,
                              negativePosition, {}, false, spaceBetweenSymbol, code);
        break;
    case QVExcelNumberCategory_Currency: {
        int count = 0;
        const char* const* symbols = QVString::AllCurrencySymbols(&count);
        std::string symbol;
        bool first = false;
        for (int i = 0; i < count; ++i) {
            const size_t at = text.find(symbols[i]);
            if (at != std::string_view::npos) {
                symbol = std::string("\"") + symbols[i] + "\"";
                // A symbol right after a one-digit number ("5€") counts as leading too.
                first = at <= 1;
                break;
            }
        }
        codeWithDecimalLength(decimalLength, integerLength, true, negative == 0 ? 2 : negative,
                              negativePosition, symbol, first, spaceBetweenSymbol, code);
        break;
    }
    case QVExcelNumberCategory_Percentage:
        codeWithDecimalLength(decimalLength, integerLength, contains(text, thousands), negative,
                              negativePosition, "%", false, spaceBetweenSymbol, code);
        break;
    default:
        break;
    }
    return code;
}

std::string QVExcelNumber::realNumberOf(std::string_view text, QVExcelNumberCategory category,
                                        std::string_view decimal, std::string_view thousands)
{
    // Spaces go before the symbols: the category test matched the symbol in the text without
    // spaces, so a symbol whose bytes a space splits must go too.
    std::string value = removeSpaces(text);
    if (category == QVExcelNumberCategory_Currency) {
        value = removeCurrencySymbols(value);
    }
    value = removeAll(value, thousands);
    if (!decimal.empty() && decimal != ".") {
        value = replaceAll(value, decimal, ".");
    }
    return value;
}

// The percentage is divided by 100 by moving the decimal point two places, so that every
// digit of the text reaches the cell (a float product would lose digits past the seventh).
std::string QVExcelNumber::realNumberFromPercentOf(std::string_view text, std::string_view decimal,
                                                   std::string_view thousands)
{
    std::string plain = removeAll(removeSpaces(removeAll(text, "%")), thousands);
    if (!decimal.empty() && decimal != ".") {
        plain = replaceAll(plain, decimal, ".");
    }

    std::string_view digits(plain);
    bool negativeValue = false;
    if (!digits.empty() && digits.front() == '-') {
        negativeValue = true;
        digits.remove_prefix(1);
    }
    // Leading number only, as a numeric read of the text would take it.
    size_t end = 0;
    bool point = false;
    while (end < digits.size() && (isDigit(digits[end]) || (digits[end] == '.' && !point))) {
        point = point || digits[end] == '.';
        ++end;
    }
    digits = digits.substr(0, end);
    const size_t dot = digits.find('.');
    std::string integer(digits.substr(0, dot));
    std::string fraction(dot == std::string_view::npos ? std::string_view()
                                                       : digits.substr(dot + 1));

    if (integer.size() < 2) {
        integer.insert(0, 2 - integer.size(), '0');
    }
    fraction.insert(0, integer.substr(integer.size() - 2));
    integer.resize(integer.size() - 2);

    const size_t firstNonZero = integer.find_first_not_of('0');
    integer = firstNonZero == std::string::npos ? "0" : integer.substr(firstNonZero);
    const size_t lastNonZero = fraction.find_last_not_of('0');
    fraction = lastNonZero == std::string::npos ? "" : fraction.substr(0, lastNonZero + 1);

    std::string value = integer;
    if (!fraction.empty()) {
        value += "." + fraction;
    }
    if (negativeValue && value != "0") {
        value.insert(value.begin(), '-');
    }
    return value;
}

QVString* QVExcelNumber::NumberFormatCodeWith(QVString* text, QVExcelNumberCategory category,
                                              QVString* decimalSeparator,
                                              QVString* thousandSeparator,
                                              QVExcelNumberNegative negative,
                                              QVExcelNumberNegativePosition negativePosition,
                                              bool spaceBetweenSymbol)
{
    return autoreleased(formatCodeOf(viewOf(text), category, viewOf(decimalSeparator),
                                     viewOf(thousandSeparator), negative, negativePosition,
                                     spaceBetweenSymbol));
}

int QVExcelNumber::GetIntegerLength(QVString* text, QVString* decimalSeparator,
                                    QVString* thousandSeparator)
{
    return integerLengthOf(viewOf(text), viewOf(decimalSeparator), viewOf(thousandSeparator));
}

int QVExcelNumber::GetDecimalLength(QVString* text, QVString* decimalSeparator)
{
    return decimalLengthOf(viewOf(text), viewOf(decimalSeparator));
}

QVString* QVExcelNumber::NumberCodeWithDecimalLength(int decimalLength, int integerLength,
                                                     bool grouping, QVExcelNumberNegative negative,
                                                     QVExcelNumberNegativePosition negativePosition,
                                                     QVString* symbol, bool symbolFirst,
                                                     bool spaceBetweenSymbol)
{
    std::string code;
    if (!codeWithDecimalLength(decimalLength, integerLength, grouping, negative, negativePosition,
                               viewOf(symbol), symbolFirst, spaceBetweenSymbol, code)) {
        return nullptr;
    }
    return autoreleased(code);
}

QVString* QVExcelNumber::RealNumber(QVString* text, QVExcelNumberCategory category,
                                    QVString* decimalSeparator, QVString* thousandSeparator)
{
    return autoreleased(
        realNumberOf(viewOf(text), category, viewOf(decimalSeparator), viewOf(thousandSeparator)));
}

QVString* QVExcelNumber::RealNumberFromPercent(QVString* text, QVString* decimalSeparator,
                                               QVString* thousandSeparator)
{
    return autoreleased(
        realNumberFromPercentOf(viewOf(text), viewOf(decimalSeparator), viewOf(thousandSeparator)));
}
