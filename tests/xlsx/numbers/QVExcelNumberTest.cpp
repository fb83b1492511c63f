// Number recognition of cell texts: one table of (text, separator setting, colour) and what the
// cell gets (number or text, value, format code), plus the separator detector on its own.
#include <gtest/gtest.h>

#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/numbers/QVExcelNumber.h"
#include "xlsx/numbers/QVRegex.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace {

// thousandSeparator option values.
constexpr int kDetect = 0;
constexpr int kComma = 1;
constexpr int kPoint = 2;
constexpr int kBlank = 3;
constexpr int kApostrophe = 4;

// The colour of the run's property.
enum Ink { kBlack, kRed, kNoColour };

struct NumberCase {
    const char* name;
    std::string text;
    int separator;
    Ink ink;
    bool isNumber;
    const char* value;
    const char* code;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

const NumberCase kNumberCases[] = {
    // The worked examples.
    {"GroupedWithDecimals", "1,234.50", kComma, kBlack, true, "1234.50", "#,##0.00_ "},
    {"BracketedGrouped", "(1,234)", kComma, kBlack, true, "-1234", "#,##0_);(#,##0)"},
    {"DollarWithBlank", "$ 12.5", kComma, kBlack, true, "12.5",
     "\"$\"* #,##0.0_);(\"$\"* #,##0.0)"},
    {"LeadingZeros", "007", kComma, kBlack, true, "007", "000_ "},
    {"LeadingZeroDecimal", "07.5", kComma, kBlack, true, "07.5", "00.0_ "},
    {"Percent", "12.5%", kComma, kBlack, true, "0.125", "0.0%"},
    {"RedIsNegative", "45", kComma, kRed, true, "-45", "0;[Red]0"},
    // General texts that still need a code, and the plain ones.
    {"ZeroPointFifty", "0.50", kComma, kBlack, true, "0.50", "0.00_ "},
    {"TrailingFractionZero", "1.50", kComma, kBlack, true, "1.50", "0.00_ "},
    {"Minus", "-5", kComma, kBlack, true, "-5", ""},
    {"Brackets", "(5)", kComma, kBlack, true, "-5", "0_);(0)"},
    {"MinusBrackets", "-(5)", kComma, kBlack, true, "-5", "0_);(0)"},
    {"BracketsMinus", "(-5)", kComma, kBlack, true, "-5", "0_);(0)"},
    {"RedBrackets", "(5)", kComma, kRed, true, "-5", "0_);[Red](0)"},
    {"ElevenDigits", "12345678901", kComma, kBlack, true, "12345678901", ""},
    {"TwelveDigits", "123456789012", kComma, kBlack, true, "123456789012", "0_ "},
    {"OneCharacter", "7", kComma, kBlack, true, "7", ""},
    {"NoColourIsNotRed", "45", kComma, kNoColour, true, "45", ""},
    {"TrimmedBlanks", "  42 \n", kComma, kBlack, true, "42", ""},
    // Separators detected from the text.
    {"DetectDecimalComma", "12,5", kDetect, kBlack, true, "12.5", ""},
    {"DetectAmbiguousGroup", "1,234", kDetect, kBlack, true, "1234", "#,##0_ "},
    {"DetectZeroDecimalComma", "0,234", kDetect, kBlack, true, "0.234", ""},
    {"DetectTwoPointsIsText", "1.234.567,89", kDetect, kBlack, false, nullptr, nullptr},
    {"DefaultTwoPointsIsText", "1.234.567,89", kComma, kBlack, false, nullptr, nullptr},
    {"DetectGermanGrouping", "1.234,56", kDetect, kBlack, true, "1234.56", "#,##0.00_ "},
    // Separators from the options.
    {"PointGroups", "1.234,56", kPoint, kBlack, true, "1234.56", "#,##0.00_ "},
    {"BlankGroupsCommaDecimal", "1 234,5", kBlank, kBlack, true, "1234.5", "#,##0.0_ "},
    {"ApostropheGroups", "1'234.5", kApostrophe, kBlack, true, "1234.5", "#,##0.0_ "},
    {"BadGroupIsText", "1,23", kComma, kBlack, false, nullptr, nullptr},
    // A blank between digits groups thousands only between groups of exactly three digits,
    // whatever the separators; inside a group it leaves the text a text.
    {"BlankInsideAGroupIsText", "86 00", kComma, kBlack, false, nullptr, nullptr},
    {"BlankInsideAGroupIsTextWhenDetected", "14 50", kDetect, kBlack, false, nullptr, nullptr},
    {"BlankInsideAGroupIsTextUnderPointGroups", "64 90", kPoint, kBlack, false, nullptr, nullptr},
    {"BlankInsideAGroupWithCurrencyIsText", "$ 86 00", kComma, kBlack, false, nullptr, nullptr},
    {"BlankInsideAGroupWithPercentIsText", "14 50%", kComma, kBlack, false, nullptr, nullptr},
    {"TwoYearsAreText", "2023 2024", kComma, kBlack, false, nullptr, nullptr},
    {"BlankAfterTheDecimalIsText", "0.123 456", kComma, kBlack, false, nullptr, nullptr},
    {"BlankBetweenGroupsOfThree", "1 234", kComma, kBlack, true, "1234", "0_ "},
    {"BlanksBetweenGroupsOfThree", "12 345 678", kComma, kBlack, true, "12345678", "0_ "},
    {"BlankGroupsWithDecimals", "1 234.50", kComma, kBlack, true, "1234.50", "0.00_ "},
    {"BlankGroupsWithCurrency", "$ 1 234", kComma, kBlack, true, "1234",
     "\"$\"* #,##0_);(\"$\"* #,##0)"},
    // Lengths.
    {"FortyNineCharacters", std::string(49, '1'), kComma, kBlack, false, nullptr, nullptr},
    {"EmptyText", "", kComma, kBlack, false, nullptr, nullptr},
    {"NoDigits", "Total", kComma, kBlack, false, nullptr, nullptr},
    {"EndsWithSeparator", "12.", kComma, kBlack, false, nullptr, nullptr},
    // Percentages.
    {"BracketedPercent", "(12%)", kComma, kBlack, true, "-0.12", "0%_);(0)%"},
    {"GroupedPercent", "1,234.5%", kComma, kBlack, true, "12.345", "#,##0.0%"},
    {"ZeroPercent", "0%", kComma, kBlack, true, "0", "0%"},
    // Currencies.
    {"EuroAfterOneDigit", "5€", kComma, kBlack, true, "5", "\"€\"#,##0_);(\"€\"#,##0)"},
    {"EuroBehindWithBlank", "100 €", kComma, kBlack, true, "100", "#,##0* \"€\"_);(#,##0* \"€\")"},
    {"IsoCodeInFront", "USD 100", kComma, kBlack, true, "100", "\"USD\"* #,##0_);(\"USD\"* #,##0)"},
    {"MinusBeforeDollar", "-$5", kComma, kBlack, true, "-5", "\"$\"#,##0;-\"$\"#,##0"},
    // Sound forms: digits a spreadsheet would round stay text; two signs stay text; a
    // percentage keeps every digit.
    {"SixteenDigitsStayText", "1234567890123456", kComma, kBlack, false, nullptr, nullptr},
    {"FifteenDigitsAreNumber", "123456789012345", kComma, kBlack, true, "123456789012345", "0_ "},
    {"SixteenDigitPercentStaysText", "1234567890123.456%", kComma, kBlack, false, nullptr, nullptr},
    // An id of more than 15 digits is text whatever its closing zeros, like its neighbours.
    {"SixteenDigitIdEndingInZerosStaysText", "1234567890123000", kComma, kBlack, false, nullptr,
     nullptr},
    {"SixteenDigitRoundIdStaysText", "1000000000000000", kComma, kBlack, false, nullptr, nullptr},
    {"FifteenDigitsEndingInZerosAreNumber", "123456789012000", kComma, kBlack, true,
     "123456789012000", "0_ "},
    {"ClosingFractionZerosAreFormat", "12,345,678,901,234.50", kComma, kBlack, true,
     "12345678901234.50", "#,##0.00_ "},
    // A leading plus is a sign, as a spreadsheet reads it from CSV.
    {"PlusSign", "+5", kComma, kBlack, true, "5", ""},
    {"PlusSignGrouped", "+1,234.50", kComma, kBlack, true, "1234.50", "#,##0.00_ "},
    {"PlusSignPercent", "+12.5%", kComma, kBlack, true, "0.125", "0.0%"},
    {"PlusMinusIsText", "+-5", kComma, kBlack, false, nullptr, nullptr},
    {"LonePlusIsText", "+", kComma, kBlack, false, nullptr, nullptr},
    {"DoubleMinusIsText", "--5", kComma, kBlack, false, nullptr, nullptr},
    {"MinusBracketMinusIsText", "-(-5)", kComma, kBlack, false, nullptr, nullptr},
    // A symbol whose bytes a blank splits must not leave its bytes in the value.
    {"SymbolSplitByBlankGivesCleanValue",
     "\xC2 \xA3"
     "1",
     kComma, kBlack, true, "1", "#,##0_);(#,##0)"},
    {"PercentKeepsDigits", "123456.78%", kComma, kBlack, true, "1234.5678", "0.00%"},
    {"TinyPercentKeepsDigits", "0.00001%", kComma, kBlack, true, "0.0000001", "0.00000%"},
};

class NumberRecognition : public ::testing::TestWithParam<NumberCase> { };

const char* charsOf(QVString* s)
{
    return QVString::CharsOf(s) ? QVString::CharsOf(s) : "";
}

} // namespace

TEST_P(NumberRecognition, RecognisesCellText)
{
    const NumberCase& c = GetParam();
    xlsxtest::ExcelOptionsScope scope;
    scope.options.thousandSeparator = c.separator;
    QVAutoReleasePoolScope pool;

    auto* run = new QVExcelRunText();
    auto* text = new QVString(static_cast<long>(c.text.size()), c.text.c_str());
    run->setText(text);
    text->release();
    if (c.ink != kNoColour) {
        auto* color = c.ink == kRed ? new QVColor(255, 0, 0, 255) : new QVColor(0, 0, 0, 255);
        run->runProperty->setColor(color);
        color->release();
    } else {
        run->runProperty->setColor(nullptr);
    }

    auto* number = new QVExcelNumber(run, scope.values());
    EXPECT_EQ(number->isNumber, c.isNumber);
    if (c.isNumber) {
        ASSERT_NE(number->realNumber, nullptr);
        ASSERT_NE(number->formatCode, nullptr);
        EXPECT_STREQ(charsOf(number->realNumber), c.value);
        EXPECT_STREQ(charsOf(number->formatCode), c.code);
        // Plain numbers use the built-in General format; the others wait for the styles part.
        EXPECT_EQ(number->numFmtId, c.code[0] == 0 ? 0 : -1);
    }
    number->release();
    run->release();
}

INSTANTIATE_TEST_SUITE_P(Texts, NumberRecognition, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct DetectCase {
    const char* name;
    const char* text;
    int kind;
    char thousands;
    char decimal;
};

void PrintTo(const DetectCase& c, std::ostream* os)
{
    *os << c.name;
}

const DetectCase kDetectCases[] = {
    {"NoSeparator", "1234", 1, 0, 0},
    {"DecimalComma", "12,5", 2, 0, ','},
    {"DecimalPoint", "1.5", 2, 0, '.'},
    {"AmbiguousGroupOfThree", "123,456", 1, 0, 0},
    {"ZeroKeepsDecimal", "0,234", 2, 0, ','},
    {"BlankGroups", "123 456", 2, ' ', 0},
    {"ShortFirstBlankGroup", "1 234", 0, 0, 0},
    {"PointGroupsCommaDecimal", "1.234,56", 2, '.', ','},
    {"ApostropheGroupsPointDecimal", "123'456.5", 2, '\'', '.'},
    {"PointTakenAsDecimalTwice", "1.234.567,89", 0, 0, 0},
    {"RightmostTwice", "1.234,567,8", 0, 0, 0},
    {"ThreeSeparators", "1 234.567,8", 0, 0, 0},
    {"SeparatorFirst", ",5", 0, 0, 0},
    {"CurrencyInFront", "€12,5", 2, 0, ','},
    {"Percent", "12,5%", 2, 0, ','},
    {"PercentWithLetter", "1a%", 0, 0, 0},
    {"UnbalancedBracket", "(12,5", 0, 0, 0},
    {"SixteenDigits", "1234567890123456", 0, 0, 0},
    {"TwentyFiveBytes", "1234567890 1234567890 123", 0, 0, 0},
};

class SeparatorDetection : public ::testing::TestWithParam<DetectCase> { };

} // namespace

TEST_P(SeparatorDetection, AnswersKindAndSeparators)
{
    const DetectCase& c = GetParam();
    int count = 0;
    const char* const* symbols = QVString::AllCurrencySymbols(&count);
    const uint64_t detected = QVRegex::QVDetectNumberFormat(c.text, symbols, count);
    EXPECT_EQ(QVDetectedKind(detected), c.kind);
    EXPECT_EQ(QVDetectedThousandSeparator(detected), c.thousands);
    EXPECT_EQ(QVDetectedDecimalSeparator(detected), c.decimal);
}

INSTANTIATE_TEST_SUITE_P(Texts, SeparatorDetection, ::testing::ValuesIn(kDetectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SeparatorDetection, ReadsAtMostItsWindowOfAnUnterminatedBuffer)
{
    // 120 digits without a terminating zero: the detector must stop at its own limit.
    char bytes[120];
    std::fill(std::begin(bytes), std::end(bytes), '1');
    EXPECT_EQ(QVDetectedKind(QVRegex::QVDetectNumberFormat(bytes, nullptr, 0)), 0);
}
