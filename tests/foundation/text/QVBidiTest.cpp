#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/QVBidi.h"

namespace {

// A line as a page draws it (its runs' texts, left to right) and what a reader reads.
struct LineCase {
    const char* name;
    std::vector<std::string_view> visual;
    const char* logical;
    bool rightToLeft;
};

class QVBidiLineTest : public ::testing::TestWithParam<LineCase> { };

TEST_P(QVBidiLineTest, ReadsTheLineInLogicalOrder)
{
    const LineCase& c = GetParam();
    const QVBidi::Line line = QVBidi::logicalLine(c.visual);
    EXPECT_EQ(line.text(), c.logical);
    EXPECT_EQ(line.rightToLeft, c.rightToLeft);
}

const LineCase kLines[] = {
    {"Latin", {"Hello ", "world"}, "Hello world", false},
    {"ArabicWord", {"ةيبرعلا"}, "العربية", true},
    {"HebrewWord", {"םולש"}, "שלום", true},
    {"ArabicWithNumber", {"2024 ماع"}, "عام 2024", true},
    {"ArabicWithDecimal", {"3.14 يه"}, "هي 3.14", true},
    {"HebrewAroundLatinWord", {"םלוע world םולש"}, "שלום world עולם", true},
    {"HebrewAroundLatinWords", {"םלוע open source םולש"}, "שלום open source עולם", true},
    {"HebrewOverRuns", {"םלוע ", "world", " םולש"}, "שלום world עולם", true},
    {"ArabicWordsOverRuns", {"ةيبرعلا", " ", "ةغللا"}, "اللغة العربية", true},
    {"LatinLineWithHebrewWord", {"Hello םולש friend"}, "Hello שלום friend", false},
    {"LatinLineEndingInHebrew", {"Hello friend םולש"}, "Hello friend שלום", false},
    {"HebrewLineEndingInLatin", {"abc םולש"}, "שלום abc", true},
    {"BrokenBytePassesThrough", {"\xff", "םולש"}, "שלום\xff", true},
    {"Empty", {}, "", false},
};

INSTANTIATE_TEST_SUITE_P(Lines, QVBidiLineTest, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(QVBidiTest, SegmentsNameTheirRunAndDirection)
{
    // The leftmost run is read last; the Latin word keeps its direction.
    const QVBidi::Line line = QVBidi::logicalLine({"םלוע ", "world", " םולש"});
    ASSERT_EQ(line.segments.size(), 3u);
    EXPECT_EQ(line.segments[0].piece, 2u);
    EXPECT_EQ(line.segments[0].text, "שלום ");
    EXPECT_TRUE(line.segments[0].rightToLeft);
    EXPECT_EQ(line.segments[1].piece, 1u);
    EXPECT_EQ(line.segments[1].text, "world");
    EXPECT_FALSE(line.segments[1].rightToLeft);
    EXPECT_EQ(line.segments[2].piece, 0u);
    EXPECT_EQ(line.segments[2].text, " עולם");
    EXPECT_TRUE(line.segments[2].rightToLeft);
}

TEST(QVBidiTest, NumberInsideARightToLeftRunIsALeftToRightSegment)
{
    const QVBidi::Line line = QVBidi::logicalLine({"2024 ماع"});
    ASSERT_EQ(line.segments.size(), 2u);
    EXPECT_EQ(line.segments[0].text, "عام ");
    EXPECT_TRUE(line.segments[0].rightToLeft);
    EXPECT_EQ(line.segments[1].text, "2024");
    EXPECT_FALSE(line.segments[1].rightToLeft);
}

TEST(QVBidiTest, LeftToRightLineComesBackPieceByPiece)
{
    const QVBidi::Line line = QVBidi::logicalLine({"a", "", "b c"});
    ASSERT_EQ(line.segments.size(), 2u);
    EXPECT_EQ(line.segments[0].piece, 0u);
    EXPECT_EQ(line.segments[1].piece, 2u);
    EXPECT_EQ(line.segments[1].text, "b c");
    EXPECT_FALSE(line.segments[1].rightToLeft);
}

TEST(QVBidiTest, AGivenBaseDirectionIsKept)
{
    // A right-to-left paragraph's Latin line still reads as its pieces run, under that base.
    const QVBidi::Line line = QVBidi::logicalLine({"abc ", "def"}, true);
    EXPECT_TRUE(line.rightToLeft);
    EXPECT_EQ(line.text(), "abc def");
}

TEST(QVBidiTest, StrongRightToLeftCharacters)
{
    EXPECT_FALSE(QVBidi::hasRightToLeft("plain ascii 123"));
    EXPECT_FALSE(QVBidi::hasRightToLeft("café ﬁ 中文"));
    // Arabic-Indic digits are numbers, not letters: no direction of their own.
    EXPECT_FALSE(QVBidi::hasRightToLeft("٣٤"));
    EXPECT_TRUE(QVBidi::hasRightToLeft("x ש"));
    EXPECT_TRUE(QVBidi::hasRightToLeft("ﻉ"));
    EXPECT_TRUE(QVBidi::hasRightToLeft(std::vector<std::string_view>{"a", "ب"}));
}

TEST(QVBidiTest, LogicalTextOfOneString)
{
    EXPECT_EQ(QVBidi::logicalText("ةيبرعلا"), "العربية");
    EXPECT_EQ(QVBidi::logicalText("plain"), "plain");
}

} // namespace
