// The operations over arrays of lines: even spacing, drop capitals, overlapping runs, script
// lines, overlapping lines and merging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using docxtest::newLine;
using docxtest::takeLines;
using runtest::RunSpec;

namespace {

// A one-run line whose frame top is at top (runs put their baseline at 0.8 of the height).
QVDocxRunTextLine* lineAtTop(float top, float height = 10, float x = 72, float width = 100,
                             int64_t scan = 0)
{
    return newLine({{"text", x, top + 0.8f * height, width, height, scan, 0, scan * 10}});
}

} // namespace

class QVDocxRunTextLineArrays : public ::testing::Test {
protected:
    runtest::FixedFonts fonts{};
};

struct DistanceCase {
    const char* name;
    std::vector<float> tops;
    bool same;
};

class QVDocxLineDistance : public QVDocxRunTextLineArrays,
                           public ::testing::WithParamInterface<DistanceCase> { };

TEST_P(QVDocxLineDistance, StepsWithinOneAndAHalfOfTheFirst)
{
    auto* lines = new QVArray();
    int64_t scan = 0;
    for (float top : GetParam().tops) {
        QVDocxRunTextLine* line = lineAtTop(top, 10, 72, 100, scan++);
        lines->addObject(line);
        line->release();
    }
    EXPECT_EQ(QVDocxRunTextLine::IsRunTextLineSameDistanceY(lines), GetParam().same);
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(Table, QVDocxLineDistance,
                         ::testing::Values(DistanceCase{"Within", {100, 112, 124.5f, 136}, true},
                                           DistanceCase{"Wider", {100, 112, 130}, false},
                                           DistanceCase{"One", {100}, true},
                                           DistanceCase{"None", {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 40-point initial beside lines of 10-point text (200 points of it); with a 30-point run in
// the text beside it, it is no drop capital.
TEST_F(QVDocxRunTextLineArrays, DropCapitalOnlyBesideClearlySmallerText)
{
    for (bool bigRunBeside : {false, true}) {
        QVArray* lines = takeLines({
            newLine({{"T", 72, 130, 30, 40, 0, 0, 0}}),
            newLine({{"he first line", 110, 100, 100, 10, 1, 0, 10}}),
            newLine({{"of the text", 110, 112, 100, 10, 2, 0, 20}}),
            newLine({{bigRunBeside ? "X" : "and", 110, 124, 20, bigRunBeside ? 30.0f : 10.0f, 3, 0,
                      30}}),
        });
        QVArray* initial = QVDocxRunTextLine::FindFirstBigFontRunTextLine(lines);
        if (bigRunBeside) {
            EXPECT_EQ(initial, nullptr);
        } else {
            ASSERT_NE(initial, nullptr);
            EXPECT_EQ(runtest::textsOf(initial), std::vector<std::string>{"T"});
            initial->release();
        }
        lines->release();
    }
}

// Runs with glyph boxes 10 wide: the second starting 12 points before the first ends overlaps
// by more than a glyph; 8 points does not.
TEST_F(QVDocxRunTextLineArrays, OverlapBeyondAGlyphBoxWidth)
{
    for (auto [start, overlap] : {std::pair{38.0f, true}, {42.0f, false}, {55.0f, false}}) {
        runtest::Runs runs{{"abcde", 0, 100, 50, 10, 0}, {"fghij", start, 100, 50, 10, 1}};
        EXPECT_EQ(QVDocxRunTextLine::HaveXOverlapRunTextArray(runs.array()), overlap) << start;
    }
}

// A 12-point line with a 7-point (or 5-point) line whose baseline lies 4 points higher: a
// superscript that takes the main line's baseline and the size of its first run, or a size
// from its own height when it is less than half as high. Lines of equal height are no script
// group.
struct ScriptCase {
    const char* name;
    float scriptHeight;
    float scriptBaseShift;
    bool isScript;
    QVDocx_RPr_Script script;
    float size;
};

class QVDocxScriptLines : public QVDocxRunTextLineArrays,
                          public ::testing::WithParamInterface<ScriptCase> { };

TEST_P(QVDocxScriptLines, RecognisedAndSetUp)
{
    const ScriptCase& c = GetParam();
    QVArray* lines = takeLines({
        newLine({{"x", 72, 100, 50, 12, 0, 0, 0}}),
        newLine({{"2", 122, 100 + c.scriptBaseShift, 5, c.scriptHeight, 1, 0, 10}}),
    });
    auto* main = lines->objectAtIndexAs<QVDocxRunTextLine>(0);
    main->runTextArray->objectAtIndexAs<QVDocxRunText>(0)->rProperty.fontSize = 24;
    EXPECT_EQ(QVDocxRunTextLine::IsScriptRunTextLineArray(lines), c.isScript);
    QVDocxRunTextLine::SetupScriptRunTextLineArray(lines);
    auto* script =
        lines->objectAtIndexAs<QVDocxRunTextLine>(1)->runTextArray->objectAtIndexAs<QVDocxRunText>(
            0);
    EXPECT_EQ(script->rProperty.script, c.script);
    EXPECT_FLOAT_EQ(script->rProperty.fontSize, c.size);
    if (c.script != QVDocx_RPr_Script_Baseline) {
        EXPECT_FLOAT_EQ(script->ctmInfo.yBase, 100);
    }
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxScriptLines,
    ::testing::Values(ScriptCase{"SevenAbove", 7, -4, true, QVDocx_RPr_Script_Superscript, 24},
                      ScriptCase{"FiveAbove", 5, -4, true, QVDocx_RPr_Script_Superscript, 10},
                      ScriptCase{"SevenBelow", 7, 3, true, QVDocx_RPr_Script_Subscript, 24},
                      ScriptCase{"EqualHeightsAbove", 12, -12, false, QVDocx_RPr_Script_Baseline,
                                 12}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines that only touch do not overlap; lines reaching more than a point into the one above do.
TEST_F(QVDocxRunTextLineArrays, OverlappingLinesFromTheTop)
{
    for (auto [secondTop, count] : {std::pair{112.0f, 0}, {111.5f, 0}, {109.0f, 2}}) {
        QVArray* lines =
            takeLines({lineAtTop(100, 12, 72, 100, 0), lineAtTop(secondTop, 12, 72, 100, 1),
                       lineAtTop(200, 12, 72, 100, 2)});
        QVArray* overlap = QVDocxRunTextLine::FindOverlapRunTextLineY(lines);
        EXPECT_EQ(overlap->count(), count) << secondTop;
        overlap->release();
        lines->release();
    }
}

// One line merges into itself (a new reference the caller releases); several become one new
// line holding all their runs, left to right.
TEST_F(QVDocxRunTextLineArrays, MergingLines)
{
    QVArray* one = takeLines({lineAtTop(100)});
    QVDocxRunTextLine* same = QVDocxRunTextLine::MergeRunTextLineArray(one);
    EXPECT_EQ(same, one->objectAtIndex(0));
    one->release();
    EXPECT_EQ(same->runTextArray->count(), 1);
    same->release();

    QVArray* two = takeLines({newLine({{"right", 200, 100, 50, 10, 1, 0, 10}}),
                              newLine({{"left", 72, 101, 50, 10, 0, 0, 0}})});
    QVDocxRunTextLine* merged = QVDocxRunTextLine::MergeRunTextLineArray(two);
    EXPECT_EQ(runtest::textsOf(merged->runTextArray), (std::vector<std::string>{"left", "right"}));
    merged->release();
    two->release();
    EXPECT_EQ(QVDocxRunTextLine::MergeRunTextLineArray(nullptr), nullptr);
}

// Sorters keep equal keys in their order; finders answer the earlier line on ties.
TEST_F(QVDocxRunTextLineArrays, SortersAndFindersKeepTheEarlierOnTies)
{
    QVArray* lines = takeLines({lineAtTop(120, 10, 72, 100, 0), lineAtTop(100, 10, 72, 50, 1),
                                lineAtTop(100, 10, 72, 50, 2)});
    QVArray* byTop = QVDocxRunTextLine::SortRunTextLineArrayByTopY(lines);
    EXPECT_EQ(byTop->objectAtIndex(0), lines->objectAtIndex(1));
    EXPECT_EQ(byTop->objectAtIndex(1), lines->objectAtIndex(2));
    EXPECT_EQ(byTop->objectAtIndex(2), lines->objectAtIndex(0));
    EXPECT_EQ(QVDocxRunTextLine::FindMinWidthRunTextLine(lines), lines->objectAtIndex(1));
    EXPECT_EQ(QVDocxRunTextLine::FindBottomRunTextLine(lines), lines->objectAtIndex(0));
    const QVRect frame = QVDocxRunTextLine::FrameOfLineArray(lines);
    EXPECT_FLOAT_EQ(frame.origin.y, 100);
    EXPECT_FLOAT_EQ(frame.size.height, 30);
    EXPECT_FLOAT_EQ(QVDocxRunTextLine::WidthOfLineArray(lines), 200);
    byTop->release();
    lines->release();
}

// Pieces of one baseline that share height and stand side by side are one line; lines one
// above the other are not.
TEST_F(QVDocxRunTextLineArrays, LinesWrittenAsOneLine)
{
    QVArray* lines = takeLines({newLine({{"Name", 72, 100, 40, 10, 0, 0, 0}}),
                                newLine({{"value", 200, 100.5f, 40, 10, 5, 0, 50}}),
                                newLine({{"next row", 72, 130, 60, 10, 9, 0, 90}})});
    QVArray* one = QVDocxRunTextLine::FindRunTextLineArrayAs1Line(lines, false);
    EXPECT_EQ(docxtest::lineRunTexts(one), (std::vector<std::string>{"Name", "value"}));
    one->release();
    lines->release();
}

// A line whose runs break the text order splits into lines that each follow it; lines that
// overlap vertically from the top are found together, a line clear below them is not.
TEST_F(QVDocxRunTextLineArrays, SplittingByTextOrderAndFindingOverlaps)
{
    QVDocxRunTextLine* line = newLine({{"one", 72, 100, 30, 10, 0, 0, 0},
                                       {"other", 150, 100, 40, 10, 1, 0, 50},
                                       {"two", 250, 100, 30, 10, 2, 0, 1}});
    ASSERT_EQ(line->runTextArray->count(), 3);
    QVArray* pieces = QVDocxRunTextLine::SplitRunTextLineForContinuous(line);
    ASSERT_EQ(pieces->count(), 2);
    std::vector<std::vector<std::string>> texts;
    for (int64_t i = 0; i < pieces->count(); ++i) {
        texts.push_back(
            runtest::textsOf(pieces->objectAtIndexAs<QVDocxRunTextLine>(i)->runTextArray));
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::vector<std::string>>{{"one", "two"}, {"other"}}));
    pieces->release();
    line->release();

    QVArray* lines = takeLines({lineAtTop(104, 8, 72, 100, 1), lineAtTop(100, 14, 200, 100, 0),
                                lineAtTop(130, 10, 72, 100, 2)});
    QVArray* together = QVDocxRunTextLine::FindIntersectRunTextLineArrayY(lines);
    EXPECT_EQ(together->count(), 2);
    EXPECT_FALSE(together->containsObject(lines->objectAtIndex(2), false));
    together->release();
    lines->release();
}

// The bands of a page sorted once are the bands that taking the top band out again and again
// gives, in the same order with the same lines; also when a top is NaN, a line is there twice
// or an object is no line (those take the band by band way).
struct BandSplitCase {
    const char* name;
    // Line tops (10 high unless heights says otherwise), in the array's order.
    std::vector<float> tops;
    std::vector<float> heights;
    bool twice;
    bool notALine;
    size_t bands;
};

void PrintTo(const BandSplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVDocxLineBandSplit : public QVDocxRunTextLineArrays,
                            public ::testing::WithParamInterface<BandSplitCase> { };

TEST_P(QVDocxLineBandSplit, EqualsTakingTheTopBandAgainAndAgain)
{
    const BandSplitCase& c = GetParam();
    auto* lines = new QVArray();
    for (size_t i = 0; i < c.tops.size(); ++i) {
        const float height = i < c.heights.size() ? c.heights[i] : 10.0f;
        QVDocxRunTextLine* line = lineAtTop(0, height, 72.0f + 150.0f * static_cast<float>(i % 3),
                                            100, static_cast<int64_t>(i));
        line->lineFrame.origin.y = c.tops[i];
        lines->addObject(line);
        line->release();
    }
    if (c.twice) {
        lines->addObject(lines->objectAtIndex(1));
    }
    if (c.notALine) {
        auto* other = new QVArray();
        lines->insertObjectAtIndex(1, other);
        other->release();
    }
    // The way of taking bands out one by one.
    std::vector<std::vector<QVObject*>> expected;
    auto* left = new QVArray(lines);
    while (left->count() > 0) {
        QVArray* band = QVDocxRunTextLine::FindIntersectRunTextLineArrayY(left);
        const int64_t before = left->count();
        left->removeObjectsInArray(band);
        if (left->count() == before) {
            left->removeObjectAtIndex(0, false);
        }
        expected.emplace_back();
        for (int64_t i = 0; i < band->count(); ++i) {
            expected.back().push_back(band->objectAtIndex(i));
        }
        band->release();
    }
    left->release();

    QVArray* bands = QVDocxRunTextLine::SplitRunTextLineArrayIntersectY(lines);
    std::vector<std::vector<QVObject*>> got;
    for (int64_t b = 0; b < bands->count(); ++b) {
        auto* band = bands->objectAtIndexAs<QVArray>(b);
        got.emplace_back();
        for (int64_t i = 0; i < band->count(); ++i) {
            got.back().push_back(band->objectAtIndex(i));
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.size(), c.bands);
    bands->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxLineBandSplit,
    ::testing::Values(
        BandSplitCase{"Stacked", {100, 114, 128}, {}, false, false, 3},
        BandSplitCase{"SideBySideOutOfOrder", {128, 100, 114, 101, 127}, {}, false, false, 3},
        // A tall line gathers the lines beside it; equal tops keep their order.
        BandSplitCase{"TallLineAndEqualTops", {100, 100, 104, 140}, {30, 10, 10}, false, false, 2},
        BandSplitCase{"NaNTop", {100, NAN, 114}, {}, false, false, 3},
        BandSplitCase{"LineTwice", {100, 114, 128}, {}, true, false, 3},
        BandSplitCase{"NotALine", {100, 114}, {}, false, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });
