#pragma once
// Number recognition of one cell text: whether the text is a number, the plain value written
// into the cell, and the number-format code that makes the cell look like the text on the page
// (grouping, decimals, leading zeros, currency symbol, percent sign, and how a negative value
// was shown: minus, brackets, red).
//
// Pure text processing on one text: no lock, no file. The thousands separator comes from the
// spreadsheet options the number is made with; an empty setting detects the separators per
// text.
//
// Ownership: reference-counted. The number owns formatCode and realNumber; color is borrowed
// from the run's property and must not be used after the run is gone. The static operations
// answer autoreleased strings (the calling thread's current pool owns them).
#include <string>
#include <string_view>

#include "foundation/core/QVObject.h"

class QVColor;
class QVExcelRunText;
class QVString;
struct QVExcelOptionValues;

// How a text was classified.
typedef int QVExcelNumberCategory;
enum : QVExcelNumberCategory {
    QVExcelNumberCategory_General = 0,
    QVExcelNumberCategory_Number = 1,
    QVExcelNumberCategory_Currency = 2,
    QVExcelNumberCategory_Percentage = 6,
    QVExcelNumberCategory_Text = 9,
};

// How a negative value was written: 0 not negative, 1 minus, 2 brackets, 3 minus in red,
// 4 brackets in red.
typedef int QVExcelNumberNegative;
// 0 not negative, 1 negative without brackets, 2 negative in brackets.
typedef int QVExcelNumberNegativePosition;

class QVExcelNumber : public QVObject {
public:
    // The colour is taken from the run's property, then the run's text is recognised with the
    // thousands separator of the options. A null run gives a number that is no number.
    QVExcelNumber(QVExcelRunText* run, const QVExcelOptionValues& options);
    // The same under the default options (the separators detected per text).
    explicit QVExcelNumber(QVExcelRunText* run);
    ~QVExcelNumber() override;

    QVExcelNumber* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Recognises the text with the number's thousands separator and sets the fields; a text
    // that is no number leaves isNumber false.
    void valideNumbers(QVString* text);

    // General, number, percentage, currency or text, first match in that order.
    static QVExcelNumberCategory NumberCategoryForString(QVString* text, QVString* decimalSeparator,
                                                         QVString* thousandSeparator);
    // The format code for the text of a category; "" for a category without one.
    static QVString* NumberFormatCodeWith(QVString* text, QVExcelNumberCategory category,
                                          QVString* decimalSeparator, QVString* thousandSeparator,
                                          QVExcelNumberNegative negative,
                                          QVExcelNumberNegativePosition negativePosition,
                                          bool spaceBetweenSymbol);
    // Digits before the decimal separator when the number starts with '0' (so that leading
    // zeros show), else 0.
    static int GetIntegerLength(QVString* text, QVString* decimalSeparator,
                                QVString* thousandSeparator);
    // Digits after the decimal separator, 0 without one.
    static int GetDecimalLength(QVString* text, QVString* decimalSeparator);
    // Null for a negative kind outside 0..4. symbol may be null (no symbol).
    static QVString* NumberCodeWithDecimalLength(int decimalLength, int integerLength,
                                                 bool grouping, QVExcelNumberNegative negative,
                                                 QVExcelNumberNegativePosition negativePosition,
                                                 QVString* symbol, bool symbolFirst,
                                                 bool spaceBetweenSymbol);
    // The value text: spaces, thousands separators (and for currency the symbols) removed,
    // the decimal separator made '.'.
    static QVString* RealNumber(QVString* text, QVExcelNumberCategory category,
                                QVString* decimalSeparator, QVString* thousandSeparator);
    // The value of a percentage text divided by 100, exactly, in decimal notation without
    // trailing fractional zeros ("12.5%" gives "0.125").
    static QVString* RealNumberFromPercent(QVString* text, QVString* decimalSeparator,
                                           QVString* thousandSeparator);

    // The same operations on byte views, used by the recognition itself.
    static QVExcelNumberCategory categoryOf(std::string_view text, std::string_view decimal,
                                            std::string_view thousands);
    static std::string formatCodeOf(std::string_view text, QVExcelNumberCategory category,
                                    std::string_view decimal, std::string_view thousands,
                                    int negative, int negativePosition, bool spaceBetweenSymbol);
    static int integerLengthOf(std::string_view text, std::string_view decimal,
                               std::string_view thousands);
    static int decimalLengthOf(std::string_view text, std::string_view decimal);
    // False (code untouched) for a negative kind outside 0..4.
    static bool codeWithDecimalLength(int decimalLength, int integerLength, bool grouping,
                                      int negative, int negativePosition, std::string_view symbol,
                                      bool symbolFirst, bool spaceBetweenSymbol, std::string& code);
    static std::string realNumberOf(std::string_view text, QVExcelNumberCategory category,
                                    std::string_view decimal, std::string_view thousands);
    static std::string realNumberFromPercentOf(std::string_view text, std::string_view decimal,
                                               std::string_view thousands);

    // Recognition with an explicit thousands setting ("" detects the separators per text);
    // valideNumbers passes the one the number was made with.
    void recognise(std::string_view text, std::string_view thousandsSetting);

    bool isNumber = false;
    // -1 until the styles part registers formatCode; 0 (General) for plain numbers.
    int numFmtId = -1;
    // Null until a number is recognised; "" for a plain number.
    QVString* formatCode = nullptr;
    // Null until a number is recognised: ASCII digits, at most one '.', a leading '-' when
    // negative.
    QVString* realNumber = nullptr;
    // Borrowed from the run's property; null counts as not red.
    QVColor* color = nullptr;
    QVExcelNumberNegative negative = 0;
    QVExcelNumberNegativePosition negativePosition = 0;
    // White space stood between the currency symbol and the number.
    bool spaceBetweenSymbol = false;

private:
    void setResult(const std::string& value, const std::string& code, int formatId);

    // The options' thousands separator; empty: detected per text.
    std::string thousandSeparator_;
};
