// Recognition of one cell text as a number (format codes and value texts are in
// QVExcelNumberFormat.cpp).
#include "xlsx/numbers/QVExcelNumber.h"

#include <typeinfo>

#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "xlsx/numbers/QVNumberTextInternal.h"
#include "xlsx/numbers/QVRegex.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

using namespace qvnumtext;

namespace {

// Longer cell texts are sentences, not numbers.
constexpr size_t kMaxNumberCharacters = 48;
// A spreadsheet keeps 15 significant digits; a longer number (an account or card number) would
// read back rounded, so it stays text.
constexpr int kMaxSignificantDigits = 15;

std::string_view viewOf(QVString* s)
{
    if (s == nullptr || QVString::CharsOf(s) == nullptr) {
        return {};
    }
    return std::string_view(QVString::CharsOf(s), static_cast<size_t>(s->byteLength()));
}

// Digits from the first non-zero digit on; zeros closing the fraction only carry the format,
// but zeros closing the integer part are digits the spreadsheet must keep (an id of 16 digits
// ending in zeros would read back rounded like any other).
int significantDigits(std::string_view value)
{
    const size_t point = value.find('.');
    const std::string_view integer = value.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : value.substr(point + 1);
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    int count = 0;
    bool started = false;
    for (const std::string_view part : {integer, fraction}) {
        for (char c : part) {
            if (!isDigit(c)) {
                continue;
            }
            started = started || c != '0';
            count += started ? 1 : 0;
        }
    }
    return count;
}

// What a reader accepts as a cell value: an optional '-', digits with at most one '.', at least
// one digit. Anything else reaching the cell would make the sheet unreadable, so such a text
// stays text.
bool isPlainDecimal(std::string_view value)
{
    if (!value.empty() && value.front() == '-') {
        value.remove_prefix(1);
    }
    bool digit = false;
    bool point = false;
    for (char c : value) {
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// The first symbol of the list the text starts with (texts of two bytes or more) or, failing
// that, ends with (texts of five bytes or more).
const char* prefixSymbol(std::string_view text, const char* const* symbols, int count)
{
    if (text.size() <= 1) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        if (startsWith(text, symbols[i])) {
            return symbols[i];
        }
    }
    return nullptr;
}

const char* suffixSymbol(std::string_view text, const char* const* symbols, int count)
{
    if (text.size() <= 4) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        if (endsWith(text, symbols[i])) {
            return symbols[i];
        }
    }
    return nullptr;
}

bool isBracketed(std::string_view s)
{
    return s.size() >= 3 && s.front() == '(' && s.back() == ')';
}

} // namespace

QVExcelNumber::QVExcelNumber(QVExcelRunText* run) : QVExcelNumber(run, QVExcelOptionValues())
{ }

QVExcelNumber::QVExcelNumber(QVExcelRunText* run, const QVExcelOptionValues& options)
    : thousandSeparator_(options.thousandSeparator)
{
    if (run == nullptr) {
        return;
    }
    if (run->runProperty) {
        color = run->runProperty->color;
    }
    valideNumbers(run->text);
}

QVExcelNumber::~QVExcelNumber()
{
    QVReleaseAndClear(formatCode);
    QVReleaseAndClear(realNumber);
}

QVExcelNumber* QVExcelNumber::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelNumber::idClassName()
{
    return typeid(QVExcelNumber*).name();
}

const char* QVExcelNumber::className()
{
    return "QVExcelNumber";
}

void QVExcelNumber::valideNumbers(QVString* text)
{
    if (text == nullptr) {
        QV_LOG("valideNumbers, Error, text length=%d > 48", 0);
        isNumber = false;
        return;
    }
    recognise(viewOf(text), thousandSeparator_);
}

void QVExcelNumber::setResult(const std::string& value, const std::string& code, int formatId)
{
    QVReleaseAndClear(realNumber);
    QVReleaseAndClear(formatCode);
    realNumber = new QVString(static_cast<long>(value.size()), value.c_str());
    formatCode = new QVString(static_cast<long>(code.size()), code.c_str());
    numFmtId = formatId;
    isNumber = true;
}

void QVExcelNumber::recognise(std::string_view text, std::string_view thousandsSetting)
{
    isNumber = false;
    negative = 0;
    negativePosition = 0;
    spaceBetweenSymbol = false;
    const size_t characters = characterCount(text);
    if (characters < 1 || characters > kMaxNumberCharacters) {
        QV_LOG("valideNumbers, Error, text length=%d > 48", static_cast<int>(characters));
        return;
    }
    if (!hasDigit(text)) {
        return;
    }
    std::string_view trimmed = trim(text);
    // A leading plus is a sign, as a spreadsheet reads it from a CSV file.
    if (trimmed.size() > 1 && trimmed.front() == '+' && trimmed[1] != '+' && trimmed[1] != '-') {
        trimmed = trim(trimmed.substr(1));
    }

    int symbolCount = 0;
    const char* const* symbols = QVString::AllCurrencySymbols(&symbolCount);

    std::string thousands;
    std::string decimal;
    if (!thousandsSetting.empty()) {
        thousands = thousandsSetting;
        // One-character assigns: g++ 12 warns wrongly about string literals assigned here.
        if (thousandsSetting == ".") {
            decimal.assign(1, ',');
        } else if (thousandsSetting == " ") {
            decimal.assign(1, contains(trimmed, ".") ? '.' : ',');
        } else {
            decimal.assign(1, '.');
        }
    } else {
        const std::string bytes(trimmed);
        const uint64_t detected =
            QVRegex::QVDetectNumberFormat(bytes.c_str(), symbols, symbolCount);
        if (QVDetectedKind(detected) == 2) {
            if (const char t = QVDetectedThousandSeparator(detected)) {
                thousands.assign(1, t);
            }
            if (const char d = QVDetectedDecimalSeparator(detected)) {
                decimal.assign(1, d);
            }
        } else {
            thousands.assign(1, ',');
            decimal.assign(1, '.');
        }
    }

    std::string numberText;
    if (characterCount(trimmed) == 1) {
        numberText = trimmed;
    } else {
        std::string_view rest = trimmed;
        const char* prefix = prefixSymbol(rest, symbols, symbolCount);
        const char* suffix = prefix ? nullptr : suffixSymbol(rest, symbols, symbolCount);
        if (prefix) {
            rest.remove_prefix(std::string_view(prefix).size());
        }
        if (suffix) {
            rest.remove_suffix(std::string_view(suffix).size());
        }
        const size_t before = rest.size();
        rest = trim(rest);
        spaceBetweenSymbol = rest.size() < before;

        const bool red = color != nullptr && color->isRedColor();
        bool minus = false;
        bool bracketed = false;
        if (rest.size() > 1 && rest.front() == '-') {
            rest = trim(rest.substr(1));
            minus = true;
            if (isBracketed(rest)) {
                rest = trim(rest.substr(1, rest.size() - 2));
                bracketed = true;
            }
        } else if (isBracketed(rest)) {
            rest = trim(rest.substr(1, rest.size() - 2));
            bracketed = true;
            if (rest.size() >= 2 && rest.front() == '-') {
                rest = trim(rest.substr(1));
            }
        }
        const bool isNegative = minus || bracketed || red;
        if (isNegative) {
            rest = trim(rest);
            negative = 1 + (red ? 2 : 0) + (bracketed ? 1 : 0);
            negativePosition = bracketed ? 2 : 1;
        }
        if (prefix) {
            numberText.append(prefix);
        }
        numberText.append(rest);
        if (suffix) {
            numberText.append(suffix);
        }
    }

    std::string value;
    std::string code;
    int formatId = -1;
    const QVExcelNumberCategory category = categoryOf(numberText, decimal, thousands);
    switch (category) {
    case QVExcelNumberCategory_General:
        if (negative <= 1 && (!contains(numberText, decimal) || !endsWith(numberText, "0"))) {
            value = realNumberOf(numberText, QVExcelNumberCategory_General, decimal, thousands);
            formatId = 0;
            break;
        }
        [[fallthrough]];
    case QVExcelNumberCategory_Number:
        value = realNumberOf(numberText, QVExcelNumberCategory_Number, decimal, thousands);
        code = formatCodeOf(numberText, QVExcelNumberCategory_Number, decimal, thousands, negative,
                            negativePosition, spaceBetweenSymbol);
        break;
    case QVExcelNumberCategory_Currency:
        value = realNumberOf(numberText, QVExcelNumberCategory_Currency, decimal, thousands);
        code = formatCodeOf(numberText, QVExcelNumberCategory_Currency, decimal, thousands,
                            negative, negativePosition, spaceBetweenSymbol);
        break;
    case QVExcelNumberCategory_Percentage:
        value = realNumberFromPercentOf(numberText, decimal, thousands);
        code = formatCodeOf(numberText, QVExcelNumberCategory_Percentage, decimal, thousands,
                            negative, negativePosition, spaceBetweenSymbol);
        break;
    default:
        return;
    }
    if (negative > 0) {
        value.insert(value.begin(), '-');
    }
    if (!isPlainDecimal(value) || significantDigits(value) > kMaxSignificantDigits) {
        return;
    }
    setResult(value, code, formatId);
}

QVExcelNumberCategory QVExcelNumber::categoryOf(std::string_view text, std::string_view decimal,
                                                std::string_view thousands)
{
    if (QVRegex::isGeneral(text, decimal)) {
        return QVExcelNumberCategory_General;
    }
    if (QVRegex::isNumber(text, decimal, thousands)) {
        return QVExcelNumberCategory_Number;
    }
    if (QVRegex::isPercentage(text, decimal, thousands) > 0) {
        return QVExcelNumberCategory_Percentage;
    }
    int count = 0;
    const char* const* symbols = QVString::AllCurrencySymbols(&count);
    if (QVRegex::isCurrency(text, decimal, thousands, symbols, count) > 0) {
        return QVExcelNumberCategory_Currency;
    }
    return QVExcelNumberCategory_Text;
}

QVExcelNumberCategory QVExcelNumber::NumberCategoryForString(QVString* text,
                                                             QVString* decimalSeparator,
                                                             QVString* thousandSeparator)
{
    return categoryOf(viewOf(text), viewOf(decimalSeparator), viewOf(thousandSeparator));
}
