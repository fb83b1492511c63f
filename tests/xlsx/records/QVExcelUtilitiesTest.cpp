#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "xlsx/records/QVExcelUtilities.h"

namespace {

std::string text(QVString* s)
{
    return s ? std::string(static_cast<const char*>(*s), static_cast<size_t>(s->byteLength()))
             : std::string("<null>");
}

struct LetterCase {
    int column;
    const char* letters;
};

void PrintTo(const LetterCase& c, std::ostream* os)
{
    *os << "column " << c.column;
}

class ColumnLetters : public ::testing::TestWithParam<LetterCase> { };

TEST_P(ColumnLetters, NumberBecomesLetters)
{
    QVAutoReleasePoolScope pool;
    EXPECT_EQ(text(QVExcel_ConvertColmun2Letter(GetParam().column)), GetParam().letters);
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnLetters,
                         ::testing::Values(LetterCase{1, "A"}, LetterCase{26, "Z"},
                                           LetterCase{27, "AA"}, LetterCase{52, "AZ"},
                                           LetterCase{53, "BA"}, LetterCase{702, "ZZ"},
                                           LetterCase{703, "AAA"}, LetterCase{16384, "XFD"},
                                           LetterCase{INT_MAX, "FXSHRXW"}, LetterCase{0, ""},
                                           LetterCase{-3, ""}),
                         [](const ::testing::TestParamInfo<LetterCase>& info) {
                             const int c = info.param.column;
                             return c < 0 ? "minus" + std::to_string(-c) : std::to_string(c);
                         });

TEST(ExcelUtilities, CellNameTakesRowFirst)
{
    QVAutoReleasePoolScope pool;
    EXPECT_EQ(text(QVExcelUtilities::getColumnRowName(12, 3)), "C12");
    EXPECT_EQ(text(QVExcelUtilities::getColumnRowName(1, 1)), "A1");
    EXPECT_EQ(text(QVExcelUtilities::getColumnRowName(1048576, 16384)), "XFD1048576");
}

TEST(ExcelUtilities, Defaults)
{
    QVAutoReleasePoolScope pool;
    EXPECT_EQ(QVExcelUtilities::defaultFontSize(), 10.0);
    EXPECT_EQ(text(QVExcelUtilities::defaultFontName()), "Arial");
    const QVExcel_Font font = QVExcelUtilities::defaultExcelFont();
    EXPECT_EQ(font.size, 12.0);
    EXPECT_STREQ(font.name, "Arial");
    EXPECT_EQ(font.bold, 0);
    EXPECT_EQ(font.italic, 0);
    // The rest of the name field is zero, so records compare and hash the same.
    for (size_t i = std::strlen("Arial"); i < sizeof(font.name); ++i) {
        ASSERT_EQ(font.name[i], '\0') << i;
    }
    EXPECT_STREQ(QVExcel_Xf_Alignment_HorizontalName(QVExcel_Xf_Alignment_Horizontal_Right),
                 "right");
    EXPECT_STREQ(QVExcel_Xf_Alignment_HorizontalName(7), "left");
}

struct FontCase {
    const char* name;
    double sizeA;
    const char* fontA;
    double sizeB;
    const char* fontB;
    bool equal;
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

class FontEquality : public ::testing::TestWithParam<FontCase> { };

TEST_P(FontEquality, SizesWithinATenthAndSameName)
{
    const FontCase& c = GetParam();
    const QVExcel_Font a = QVExcelUtilities::makeExcelFont(c.sizeA, c.fontA, false, false);
    const QVExcel_Font b = QVExcelUtilities::makeExcelFont(c.sizeB, c.fontB, false, false);
    EXPECT_EQ(QVExcel_IsEqualFont(a, b), c.equal);
    EXPECT_EQ(QVExcel_IsEqualFont(b, a), c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, FontEquality,
    ::testing::Values(FontCase{"Close", 11.95, "Arial", 12.0, "Arial", true},
                      FontCase{"TooFar", 11.8, "Arial", 12.0, "Arial", false},
                      FontCase{"ExactlyATenth", 1.0, "Arial", 1.1, "Arial", true},
                      FontCase{"OtherName", 12.0, "Arial", 12.0, "Arial Bold", false},
                      FontCase{"CaseMatters", 12.0, "arial", 12.0, "Arial", false}),
    [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

TEST(ExcelUtilities, LongFontNameIsCutAndTerminated)
{
    const std::string longName(400, 'x');
    const QVExcel_Font font = QVExcelUtilities::makeExcelFont(10, longName.c_str(), true, true);
    EXPECT_EQ(std::strlen(font.name), 255u);
    EXPECT_EQ(font.bold, 1);
    EXPECT_EQ(font.italic, 1);
    const QVExcel_Font none = QVExcelUtilities::makeExcelFont(10, nullptr, false, false);
    EXPECT_STREQ(none.name, "");
    // 254 bytes, then a two-byte character that does not fit whole: it is left out.
    const std::string cut = std::string(254, 'x') + "\xC3\xA9" + "y";
    EXPECT_EQ(std::string(QVExcelUtilities::makeExcelFont(10, cut.c_str(), false, false).name),
              std::string(254, 'x'));
}

TEST(ExcelUtilities, AlignmentRecordHoldsCopiesCutToTheirFields)
{
    const std::string longName(100, 'h');
    const QVExcel_Xf_Alignment a = QVExcel_CreateExcelXFAlignment(longName.c_str(), "top", true);
    EXPECT_EQ(std::strlen(a.horizontal), 63u);
    EXPECT_STREQ(a.vertical, "top");
    EXPECT_EQ(a.wrapText, 1);
    EXPECT_EQ(a.indent, 0);
    const QVExcel_Xf_Alignment none = QVExcel_CreateExcelXFAlignment(nullptr, nullptr, false);
    EXPECT_STREQ(none.horizontal, "");
    EXPECT_STREQ(none.vertical, "");
}

struct AlignmentCase {
    const char* name;
    const char* h1;
    const char* v1;
    bool w1;
    const char* h2;
    const char* v2;
    bool w2;
    bool equal;
};

void PrintTo(const AlignmentCase& c, std::ostream* os)
{
    *os << c.name;
}

class AlignmentEquality : public ::testing::TestWithParam<AlignmentCase> { };

TEST_P(AlignmentEquality, AllThreeMustMatch)
{
    const AlignmentCase& c = GetParam();
    EXPECT_EQ(QVExcel_IsEqualAlignment(QVExcel_CreateExcelXFAlignment(c.h1, c.v1, c.w1),
                                       QVExcel_CreateExcelXFAlignment(c.h2, c.v2, c.w2)),
              c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    Alignments, AlignmentEquality,
    ::testing::Values(AlignmentCase{"Same", "left", "top", true, "left", "top", true, true},
                      AlignmentCase{"Horizontal", "left", "top", true, "right", "top", true, false},
                      AlignmentCase{"Vertical", "left", "top", true, "left", "center", true, false},
                      AlignmentCase{"Wrap", "left", "top", true, "left", "top", false, false}),
    [](const ::testing::TestParamInfo<AlignmentCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
