// A paragraph's layout: write lines from text lines (gaps as spacing, blanks or tabs, merged
// overprints), spacing from the room, blank paragraphs, anchored drawings and typed leaders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunTab.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using docxtest::newLine;
using docxtest::newRawLine;
using docxtest::takeLines;

namespace {

const QVRect kColumn = {{72, 0}, {468, 700}};

std::string paragraphTextOf(QVDocxParagraph* paragraph)
{
    const char* chars = QVString::CharsOf(paragraph->paragraphText);
    return chars != nullptr ? chars : "";
}

QVArray* writeLine(QVDocxParagraph* paragraph, int64_t i)
{
    return paragraph->writeRunGroupArray->objectAtIndexAs<QVArray>(i);
}

int64_t tabsIn(QVArray* line)
{
    int64_t tabs = 0;
    for (int64_t i = 0; i < line->count(); ++i) {
        tabs += QVDocxParagraph::IsRunTab(line->objectAtIndex(static_cast<long>(i))) ? 1 : 0;
    }
    return tabs;
}

// A paragraph (owned by the caller) of the lines, given the room.
QVDocxParagraph* paragraphOf(QVArray* lines, float before, float height, float after)
{
    return new QVDocxParagraph(lines, before, height, after, kColumn, QVDocx_PPr_JC_Left,
                               QVDocxUtilities::defaultSectPropertyHidden());
}

} // namespace

class QVDocxParagraphLayout : public ::testing::Test {
protected:
    runtest::FixedFonts fonts{};
};

// Two runs of a line (space width 6) a gap apart, alone or above a second line.
struct GapCase {
    const char* name;
    float gap;
    bool twoLines;
    const char* text;
    int64_t tabs;
};

class QVDocxParagraphGaps : public QVDocxParagraphLayout,
                            public ::testing::WithParamInterface<GapCase> { };

TEST_P(QVDocxParagraphGaps, BecomeSpacingBlanksOrTabs)
{
    const GapCase& c = GetParam();
    QVArray* lines = takeLines({newLine(
        {{"ab", 72, 100, 20, 12, 0, 0, 0, 6}, {"cd", 92 + c.gap, 100, 20, 12, 5, 0, 10, 6}})});
    if (c.twoLines) {
        QVDocxRunTextLine* second = newLine({{"ef", 72, 114, 20, 12, 9, 0, 20, 6}});
        lines->addObject(second);
        second->release();
    }
    QVDocxParagraph* paragraph = paragraphOf(lines, 0, c.twoLines ? 28 : 14, 0);
    EXPECT_EQ(paragraphTextOf(paragraph), c.text);
    EXPECT_EQ(tabsIn(writeLine(paragraph, 0)), c.tabs);
    auto* left = writeLine(paragraph, 0)->objectAtIndexAs<QVDocxRunText>(0);
    // Whatever the gap becomes, the left run and what is written after it still reach the
    // right run: text width plus spacing covers the gap.
    if (c.tabs == 0 && c.gap < 18) {
        EXPECT_NEAR(left->textWidth + left->outsideSpacing, 20 + (c.gap < 2 ? c.gap / 2 : c.gap),
                    0.01)
            << c.name;
    }
    paragraph->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(Table, QVDocxParagraphGaps,
                         ::testing::Values(GapCase{"HalfPoint", 0.5f, false, "abcd", 0},
                                           GapCase{"FivePoints", 5, false, "ab cd", 0},
                                           GapCase{"SixtyPointsOneLine", 60, false, "ab\tcd", 1},
                                           GapCase{"SixtyPointsTwoLines", 60, true, "ab cdef", 0},
                                           GapCase{"HalfPointTwoLines", 0.5f, true, "abcdef", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run's inside spacing is the room of all its letters: a justified run of several words
// carries a large total while its letters sit at their widths, and the word after it still
// needs its blank; a run whose every letter is spaced wider than the gap runs on without one.
struct SpacedCase {
    const char* name;
    const char* leftText;
    float insideSpacing;
    float gap;
    const char* text;
};

class QVDocxParagraphSpacedRuns : public QVDocxParagraphLayout,
                                  public ::testing::WithParamInterface<SpacedCase> { };

TEST_P(QVDocxParagraphSpacedRuns, GapAgainstOneLettersShare)
{
    const SpacedCase& c = GetParam();
    QVArray* lines = takeLines({newRawLine({{c.leftText, 72, 100, 80, 10, 0, 0, 0, 5},
                                            {"garden", 152 + c.gap, 100, 30, 10, 1, 0, 1, 5}})});
    auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(0);
    line->runTextArray->objectAtIndexAs<QVDocxRunText>(0)->insideSpacing = c.insideSpacing;
    QVDocxParagraph* paragraph = paragraphOf(lines, 0, 14, 0);
    EXPECT_EQ(paragraphTextOf(paragraph), c.text);
    paragraph->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxParagraphSpacedRuns,
    ::testing::Values(SpacedCase{"JustifiedWords", "harbor lemon tunnel", 6.9f, 3.5f,
                                 "harbor lemon tunnel garden"},
                      SpacedCase{"LetterSpaced", "tunnel", 12.5f, 2.0f, "tunnelgarden"},
                      SpacedCase{"PlainLetters", "tunnel", 0.0f, 3.5f, "tunnel garden"}),
    [](const auto& info) { return std::string(info.param.name); });

// Overprinted runs of one property that overlap by more than three quarters of a run width
// become one run.
TEST_F(QVDocxParagraphLayout, OverprintedRunsMerge)
{
    QVArray* lines = takeLines({newRawLine(
        {{"abc", 72, 100, 30, 12, 0, 0, 0, 6}, {"abc", 74, 100, 30, 12, 1, 0, 10, 6}})});
    QVDocxParagraph* paragraph = paragraphOf(lines, 0, 14, 0);
    EXPECT_EQ(writeLine(paragraph, 0)->count(), 1);
    EXPECT_EQ(paragraph->firstRunTextLine()->runTextArray->count(), 1);
    paragraph->release();
    lines->release();
}

// An overlap next to runs without characters stays a finite spacing on the merged run.
TEST_F(QVDocxParagraphLayout, OverlapBesideEmptyRunsStaysFinite)
{
    QVArray* lines = takeLines({newRawLine({{"", 40, 100, 5, 12, 0, 0, 0, 6},
                                            {"", 72, 100, 30, 12, 1, 0, 10, 6},
                                            {"", 74, 100, 30, 12, 2, 0, 20, 6}})});
    QVDocxParagraph* paragraph = paragraphOf(lines, 0, 14, 0);
    QVArray* runs = paragraph->collectAllRunTextArray();
    ASSERT_EQ(runs->count(), 2);
    for (int64_t i = 0; i < runs->count(); ++i) {
        EXPECT_TRUE(std::isfinite(runs->objectAtIndexAs<QVDocxRunText>(i)->outsideSpacing));
    }
    EXPECT_FLOAT_EQ(runs->objectAtIndexAs<QVDocxRunText>(1)->outsideSpacing, -28);
    runs->release();
    paragraph->release();
    lines->release();
}

// Exact spacing from the room: a 14-point line given 3/12/4 or 3/12/1, a 14-point line given a
// height of 12 alone, and three lines 14 points apart given 42.
struct RoomCase {
    const char* name;
    int lines;
    float lineHeight;
    float before, height, after;
    float wantBefore, wantLine, wantAfter;
};

class QVDocxParagraphRoom : public QVDocxParagraphLayout,
                            public ::testing::WithParamInterface<RoomCase> { };

TEST_P(QVDocxParagraphRoom, ResolvesExactSpacing)
{
    const RoomCase& c = GetParam();
    auto* lines = new QVArray();
    for (int i = 0; i < c.lines; ++i) {
        QVDocxRunTextLine* line = newLine(
            {{"text", 72, 100.0f + 14.0f * static_cast<float>(i), 40, c.lineHeight, i, 0, 10 * i}});
        lines->addObject(line);
        line->release();
    }
    QVDocxParagraph* paragraph = paragraphOf(lines, c.before, c.height, c.after);
    EXPECT_FLOAT_EQ(paragraph->pProperty.spaceBefore, c.wantBefore);
    EXPECT_FLOAT_EQ(paragraph->pProperty.lineSpacing, c.wantLine);
    EXPECT_FLOAT_EQ(paragraph->pProperty.spaceAfter, c.wantAfter);
    EXPECT_STREQ(paragraph->pProperty.lineRule, "exact");
    paragraph->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(Table, QVDocxParagraphRoom,
                         ::testing::Values(RoomCase{"AfterGivesUp", 1, 14, 3, 12, 4, 3, 14, 2},
                                           RoomCase{"BeforeGivesUp", 1, 14, 3, 12, 1, 2, 14, 0},
                                           RoomCase{"TallerThanRoom", 1, 14, 0, 12, 0, 0, 12, 0},
                                           RoomCase{"ThreeLines", 3, 12, 0, 42, 0, 0, 14, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Blank space of 30 points with 12-point text: two paragraphs of 3 + 12; 15 points: one of 15.
TEST_F(QVDocxParagraphLayout, BlankParagraphsFillTheHeight)
{
    struct Case {
        float height;
        std::vector<std::pair<float, float>> beforeAndLine;
    };
    QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
    rPr.fontSize = 12;
    for (const Case& c : {Case{30, {{3, 12}, {3, 12}}}, Case{15, {{0, 15}}}}) {
        QVArray* blanks = QVDocxParagraph::BlankParagraphs(
            c.height, 12, 10, 0, QVDocx_PPr_JC_Left, rPr,
            QVDocxUtilities::defaultSectPropertyHidden(), 100, kColumn);
        ASSERT_EQ(blanks->count(), static_cast<int64_t>(c.beforeAndLine.size()));
        float filled = 0;
        for (int64_t k = 0; k < blanks->count(); ++k) {
            auto* blank = blanks->objectAtIndexAs<QVDocxParagraph>(k);
            EXPECT_FLOAT_EQ(blank->pProperty.spaceBefore, c.beforeAndLine[k].first);
            EXPECT_FLOAT_EQ(blank->pProperty.lineSpacing, c.beforeAndLine[k].second);
            EXPECT_FLOAT_EQ(blank->contentFrame.origin.x, 82);
            EXPECT_FLOAT_EQ(blank->contentFrame.origin.y, 100 + filled + c.beforeAndLine[k].first);
            filled += blank->pProperty.spaceBefore + blank->pProperty.lineSpacing;
        }
        EXPECT_FLOAT_EQ(filled, c.height);
        blanks->release();
    }
}

// Floating drawings go to the front of the first write line, the later one first, anchored
// here with their offset from the content frame.
TEST_F(QVDocxParagraphLayout, LaterFloatingObjectsComeFirst)
{
    QVArray* lines = takeLines({newLine({{"text", 100, 100, 40, 12, 0, 0, 0}})});
    QVDocxParagraph* paragraph = paragraphOf(lines, 0, 14, 0);
    std::vector<QVDocxRunTextBox*> boxes;
    for (float x : {150.0f, 300.0f}) {
        auto* info = new QVDocxTextBoxInfo();
        info->displayX = x;
        info->displayY = 50;
        auto* box = new QVDocxRunTextBox();
        box->setPictInfo(info);
        info->release();
        paragraph->insertFloatRunPict(box);
        boxes.push_back(box);
    }
    QVArray* first = writeLine(paragraph, 0);
    ASSERT_EQ(first->count(), 3);
    EXPECT_EQ(first->objectAtIndex(0), boxes[1]);
    EXPECT_EQ(first->objectAtIndex(1), boxes[0]);
    EXPECT_EQ(boxes[0]->anchorParagraph, paragraph);
    EXPECT_FLOAT_EQ(boxes[0]->anchorOffset.x, 150 - paragraph->contentFrame.origin.x);
    EXPECT_FLOAT_EQ(boxes[1]->anchorOffset.y, 50 - paragraph->contentFrame.origin.y);
    for (QVDocxRunTextBox* box : boxes) {
        box->release();
    }
    paragraph->release();
    lines->release();
}

// Underscores drawn over a typed value become a blank and the value is underlined instead.
TEST_F(QVDocxParagraphLayout, TypedLeaderBecomesAnUnderline)
{
    auto* paragraph = new QVDocxParagraph();
    QVDocxRunText* value = docxtest::newRun("42", 100, 90, 12, 12);
    QVDocxRunText* leader = docxtest::newRun("______", 95, 90, 30, 12);
    docxtest::addLine(paragraph, {value, leader});
    paragraph->fixOutsideSpacingError();
    EXPECT_EQ(runtest::textOf(leader), " ");
    EXPECT_EQ(value->rProperty.underline, QVDocx_RPr_Underline_Single);
    EXPECT_FLOAT_EQ(value->outsideSpacing, 0);
    value->release();
    leader->release();
    paragraph->release();
}

// The first word's width is that of the word in its run's font and size when the paragraph
// was laid out, with the run's inside spacing per character, though it is measured only when
// asked: a later change of the run does not move it.
TEST(QVDocxParagraphFirstWord, WidthIsThatOfTheLayout)
{
    runtest::FixedFonts fonts({"Arial"});
    QVArray* lines = takeLines({newLine({{"Hello world", 72, 100, 110, 10}})});
    auto* run =
        lines->objectAtIndexAs<QVDocxRunTextLine>(0)->runTextArray->objectAtIndexAs<QVDocxRunText>(
            0);
    qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, "Arial");
    QVDocxParagraph* paragraph = paragraphOf(lines, 0, 12, 0);
    ASSERT_NE(paragraph->firstWord, nullptr);
    // Five characters of half an em at 10 points, and the run's inside spacing per character
    // of its eleven.
    const float expected = 25.0f + 5.0f * (run->insideSpacing / 11.0f);
    run->rProperty.fontSize = 20;
    qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, "Courier");
    EXPECT_FLOAT_EQ(paragraph->firstWordWidth(), expected);
    QVDocxParagraph* copied = paragraph->copy();
    EXPECT_FLOAT_EQ(copied->firstWordWidth(), expected);
    copied->release();
    paragraph->release();
    lines->release();

    // Without lines, 0.
    auto* none = new QVDocxParagraph();
    EXPECT_FLOAT_EQ(none->firstWordWidth(), 0);
    none->release();
}
