#pragma once
// Validators that tell whether a cell text is a plain number, a number with thousands
// separators, a percentage or a currency amount, and a byte-level detector of the separators a
// number text uses. No regular-expression engine is involved despite the name.
//
// Every operation trims white space and newlines at both ends of the text first; a null text
// or one that is only white space fails every test. Separators are texts of one byte; an empty
// separator never matches anything. Nothing here keeps state or allocates objects for the
// caller: any thread may call it.
#include <cstdint>
#include <string_view>

class QVString;

class QVRegex {
public:
    QVRegex() = delete;

    // Non-empty and only decimal digits.
    static bool ValidateDecimalPart(QVString* part);
    // Non-empty; one leading '-' dropped, the rest non-empty and only decimal digits.
    static bool ValidateIntegerPart(QVString* part);
    // As above, except that a rest holding the thousands separator must be at least four
    // characters long and split into groups of one to three, then exactly three, digits.
    static bool ValidateIntegerPart(QVString* part, QVString* thousandSeparator);
    // A number without thousands separators: at most 11 integer characters (sign included),
    // no leading zero and no trailing fractional zero unless the integer part is "0".
    static bool IsStringNumberCategory_General(QVString* text, QVString* decimalSeparator);
    // A number with (or without) thousands separators, any length, leading zeros allowed.
    static bool IsStringNumberCategory_Number(QVString* text, QVString* decimalSeparator,
                                              QVString* thousandSeparator);
    // 2 when the text is a general or thousands-separated number followed by '%', else 0.
    static int IsStringNumberCategory_Percentage(QVString* text, QVString* decimalSeparator,
                                                 QVString* thousandSeparator);
    // 1 when a currency symbol of the list stands before a number, 2 when one stands behind
    // it, 0 otherwise. The first symbol (list order) the text starts with, else the first it
    // ends with, decides alone.
    static int IsStringNumberCategory_Currency(QVString* text, QVString* decimalSeparator,
                                               QVString* thousandSeparator,
                                               const char* const* symbols, int count);

    // Looks at the first 99 bytes of chars and answers bits 0-31 the kind (0 not a number
    // this detector understands, 1 no separator decided, 2 separators found), bits 32-39 the
    // thousands separator byte and bits 40-47 the decimal separator byte (0 where none).
    static uint64_t QVDetectNumberFormat(const char* chars, const char* const* symbols, int count);

    // The same validators on byte views, for callers that hold plain text.
    static bool validateDecimalPart(std::string_view part);
    static bool validateIntegerPart(std::string_view part);
    static bool validateIntegerPart(std::string_view part, std::string_view thousands);
    static bool isGeneral(std::string_view text, std::string_view decimal);
    static bool isNumber(std::string_view text, std::string_view decimal,
                         std::string_view thousands);
    static int isPercentage(std::string_view text, std::string_view decimal,
                            std::string_view thousands);
    static int isCurrency(std::string_view text, std::string_view decimal,
                          std::string_view thousands, const char* const* symbols, int count);
};

// Kind, thousands byte and decimal byte of a QVDetectNumberFormat answer.
inline int QVDetectedKind(uint64_t detected)
{
    return static_cast<int>(detected & 0xFFFFFFFFu);
}
inline char QVDetectedThousandSeparator(uint64_t detected)
{
    return static_cast<char>((detected >> 32) & 0xFF);
}
inline char QVDetectedDecimalSeparator(uint64_t detected)
{
    return static_cast<char>((detected >> 40) & 0xFF);
}

// Helpers of the detector, on NUL-terminated buffers.
// Reduces the buffer in place to the numeric core of the text: white space at both ends, a
// leading '-' and '(' and currency symbol, a trailing '%' or ')' or currency symbol go. The
// buffer is left alone without a symbol list.
void trimInvalidChars(char* buffer, const char* const* symbols, int count);
// Only ASCII digits, ' ', '\'', ',' and '.'.
bool isValidChars(const char* chars);
// Only ASCII digits, ' ', '\'', ',', '-' and '.'; a byte from 0x80 up fails at once.
bool isValidNativeNumberChars(const char* chars, size_t length);
// Groups of exactly three digits between separators (the first group too), '.' always the
// decimal point, '-' only first; true when the text ends after a digit.
bool isValidThousandFormat(const char* chars, char separator);
