// Lines of text runs: merging the runs that continue one another, left-to-right order, the
// line spaces at text-order breaks and lineText, and the static operations over arrays of runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLineSpace.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/analysis/support/RunTextBuilder.h"
#include "tests/support/LogCapture.h"

using namespace runtest;

namespace {

// Copies the line's text out. A null pointer from CharsOf becomes an empty string, since a
// std::string must not be built from null.
std::string lineTextOf(QVDocxRunTextLine* line)
{
    const char* chars = QVString::CharsOf(line->lineText);
    return chars != nullptr ? chars : "";
}

// Index 0 is the space before the first run and the last index the space after the last run. The
// gaps at text-order breaks lie between them, left to right.
QVDocxRunTextLineSpace* spaceAt(QVDocxRunTextLine* line, int64_t i)
{
    return line->lineSpaceArray->objectAtIndexAs<QVDocxRunTextLineSpace>(i);
}

} // namespace

class QVDocxRunTextLineTest : public ::testing::Test {
protected:
    // No installed font: merges standardise sizes only.
    FixedFonts fonts{};
};

TEST_F(QVDocxRunTextLineTest, RunsThatContinueEachOtherMergeIntoOne)
{
    // The runs span 10 to 20, 20 to 30 and 30.5 to 39.5, with scan indexes 4, 5, 6 and text
    // indexes 0, 1, 2. Both joints therefore continue, the second across a gap of 0.5.
    Runs runs{{"ab", 10, 100, 10, 10, 4, 0, 0},
              {"cd", 20, 100, 10, 10, 5, 0, 1},
              {"ef", 30.5f, 100, 9, 10, 6, 0, 2}};
    auto* line = new QVDocxRunTextLine(runs.array());
    ASSERT_EQ(line->runTextArray->count(), 1);
    QVDocxRunText* merged = line->runTextArray->objectAtIndexAs<QVDocxRunText>(0);
    // The merge works in place: the first run's own object takes in the others, so a pointer to it
    // stays valid while its text and extent change.
    EXPECT_EQ(merged, runs[0]);
    EXPECT_EQ(textOf(merged), "abcdef");
    EXPECT_EQ(merged->pdfScanLength, 3);
    EXPECT_EQ(merged->textScanLength, 3);
    // The 0.5 gap has to be accounted for somewhere in the merged run. The sum of both fields is
    // checked, 39.5 - 10 = 29.5, and not how the gap is split between them.
    EXPECT_FLOAT_EQ(merged->textWidth + merged->insideSpacing, 29.5f);
    EXPECT_FLOAT_EQ(merged->ctmInfo.xRight, 39.5f);
    EXPECT_FLOAT_EQ(line->lineFrame.size.width, 29.5f);
    EXPECT_EQ(lineTextOf(line), "abcdef");
    // With a single run left there are no inner gaps, which leaves the spaces at the two ends.
    EXPECT_EQ(line->lineSpaceArray->count(), 2);
    line->release();
}

// Two runs, the second after the first in scan order unless said; whether they merge.
struct MergeCase {
    const char* name;
    // Left edge of the second run. The first run ends at 10 + 10 = 20, so the gap is this value
    // minus 20.
    float secondX;
    float secondBase;
    // The first run has scan index 0 and takes one position, so 1 is the index that continues it.
    int64_t secondScan;
    bool secondBold;
    bool merges;
};

class QVDocxRunTextLineMerge : public ::testing::TestWithParam<MergeCase> {
protected:
    FixedFonts fonts{};
};

TEST_P(QVDocxRunTextLineMerge, OnlyTheNextScanPositionOnTheBaselineWithoutAGapMerges)
{
    const MergeCase& c = GetParam();
    Runs runs{{"ab", 10, 100, 10, 10, 0}, {"cd", c.secondX, c.secondBase, 10, 10, c.secondScan}};
    // Changes the second run's look alone. Its position and scan index still fit, so a refusal to
    // merge comes from the look.
    runs[1]->rProperty.bold = c.secondBold;
    // The result starts with the first run and goes on with the runs that continue it. It
    // therefore holds one run, not zero, when nothing merges, and the caller releases it.
    QVArray* group = QVDocxRunTextLine::FindLeft2RightMergeRunTextArray(runs.array());
    EXPECT_EQ(group->count(), c.merges ? 2 : 1) << c.name;
    group->release();
}

// The limit on the gap is exclusive: 20.9 leaves 0.9 and merges, while 21 leaves exactly 1 and
// does not. A second run at 10 starts on the first run's left edge and is refused although its
// scan index is the next one. With NaN as the left edge every ordered comparison is false, so the
// merge must be refused in that case and not allowed by default.
INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxRunTextLineMerge,
    ::testing::Values(MergeCase{"abutting", 20, 100, 1, false, true},
                      MergeCase{"gap under 1", 20.9f, 100, 1, false, true},
                      MergeCase{"gap of 1", 21, 100, 1, false, false},
                      MergeCase{"scan index missing", 20, 100, 2, false, false},
                      MergeCase{"other baseline", 20, 101, 1, false, false},
                      MergeCase{"other look", 20, 100, 1, true, false},
                      MergeCase{"not right of the first", 10, 100, 1, false, false},
                      MergeCase{"glyph box not finite", std::numeric_limits<float>::quiet_NaN(),
                                100, 1, false, false}));

TEST_F(QVDocxRunTextLineTest, RunsOfOneShowOperationInTextOrderJoinWithABlankOrATab)
{
    // Both runs carry scan index 3, so neither is the next position after the other and they stay
    // two runs, while text indexes 0 and 1 follow on. The width of the gap alone then picks the
    // joint: nothing at 0.5, a blank at 3, a tab at 6. The first entry spells out std::pair
    // because the element type of the list is deduced from it.
    for (auto [gap, text] : {std::pair{0.5f, "ab"}, {3.0f, "a b"}, {6.0f, "a\tb"}}) {
        Runs runs{{"a", 10, 100, 10, 10, 3, 0, 0}, {"b", 20 + gap, 100, 10, 10, 3, 0, 1}};
        auto* line = new QVDocxRunTextLine(runs.array());
        EXPECT_EQ(lineTextOf(line), text);
        // Only the two ends: runs that follow each other in text order make no space.
        EXPECT_EQ(line->lineSpaceArray->count(), 2);
        line->release();
    }
    // Runs of different operations join with a blank however far apart.
    Runs runs{{"a", 10, 100, 10, 10, 3, 0, 0}, {"b", 40, 100, 10, 10, 5, 0, 1}};
    // The gap here is 40 - 20 = 20, far wider than the 6 that gave a tab above, but the scan
    // indexes 3 and 5 differ.
    auto* line = new QVDocxRunTextLine(runs.array());
    EXPECT_EQ(lineTextOf(line), "a b");
    line->release();
}

TEST_F(QVDocxRunTextLineTest, ABreakInTextOrderMakesALineSpace)
{
    // Text index 5 does not follow 0, which is the break. The left run ends at 10 + 20 = 30 and
    // the right one starts at 50, so the gap space is 20 wide.
    Runs runs{{"left", 10, 100, 20, 10, 0, 0, 0}, {"right", 50, 100, 20, 10, 2, 0, 5}};
    auto* line = new QVDocxRunTextLine(runs.array());
    EXPECT_EQ(lineTextOf(line), "left | right");
    ASSERT_EQ(line->lineSpaceArray->count(), 3);
    QVDocxRunTextLineSpace* gap = spaceAt(line, 1);
    EXPECT_EQ(gap->leftRunText, runs[0]);
    EXPECT_EQ(gap->rightRunText, runs[1]);
    EXPECT_FLOAT_EQ(gap->spaceRect.origin.x, 30);
    EXPECT_FLOAT_EQ(gap->spaceRect.size.width, 20);
    // The gap takes its top from the run on its left.
    EXPECT_FLOAT_EQ(gap->spaceRect.origin.y, runs[0]->ctmInfo.yTop);
    line->release();
}

TEST_F(QVDocxRunTextLineTest, OverlappingRunsGiveASliverOnTheRightRunsStart)
{
    // The left run reaches 30 but the right one starts at 25, so the plain difference would be a
    // width of -5. The space becomes a strip of 0.1 to either side of 25 instead, from 24.9 to
    // 25.1, which keeps its width positive.
    Runs runs{{"left", 10, 100, 20, 10, 0, 0, 0}, {"right", 25, 100, 20, 10, 2, 0, 5}};
    auto* line = new QVDocxRunTextLine(runs.array());
    ASSERT_EQ(line->lineSpaceArray->count(), 3);
    const QVRect sliver = spaceAt(line, 1)->spaceRect;
    EXPECT_FLOAT_EQ(sliver.origin.x, 24.9f);
    EXPECT_FLOAT_EQ(sliver.size.width, 0.2f);
    line->release();
}

TEST_F(QVDocxRunTextLineTest, ALineOfOneRunHasASpaceOnEachSide)
{
    Runs runs{{"only", 40, 100, 20, 10}};
    auto* line = new QVDocxRunTextLine(runs.array());
    ASSERT_EQ(line->lineSpaceArray->count(), 2);
    const QVRect before = spaceAt(line, 0)->spaceRect;
    const QVRect after = spaceAt(line, 1)->spaceRect;
    // A missing neighbour marks an end of the line: the first space has no left run and the last
    // has no right run. Code that walks the spaces must expect null on those sides.
    EXPECT_EQ(spaceAt(line, 0)->leftRunText, nullptr);
    EXPECT_FLOAT_EQ(before.origin.x, 0);
    // The space before the line runs from 0 to the run's left edge at 40 and takes the run's
    // height.
    EXPECT_FLOAT_EQ(before.size.width, 40);
    EXPECT_FLOAT_EQ(before.size.height, 10);
    EXPECT_EQ(spaceAt(line, 1)->rightRunText, nullptr);
    EXPECT_FLOAT_EQ(after.origin.x, 60);
    // The space after the line is open to the right. The expected value is the float nearest to
    // 99999.9.
    EXPECT_FLOAT_EQ(after.size.width, 99999.8984375f);
    // A space needs a run on at least one side; with none there is nothing to place it by, and no
    // object is made.
    EXPECT_EQ(QVDocxRunTextLineSpace::NewRunTextLineSpaceWithLeftRunText(nullptr, nullptr),
              nullptr);
    line->release();
}

TEST_F(QVDocxRunTextLineTest, RunsEndLeftToRightAndAppendedRunsWaitForProcessing)
{
    // The runs are handed over out of order, at 60, 10 and 35. They lie too far apart to merge, so
    // the result shows the sorting alone.
    Runs runs{{"c", 60, 100, 10, 10, 0, 0, 2},
              {"a", 10, 100, 10, 10, 2, 0, 0},
              {"b", 35, 100, 10, 10, 4, 0, 1}};
    auto* line = new QVDocxRunTextLine(runs.array());
    EXPECT_EQ(textsOf(line->runTextArray), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(line->pdfScanIndexMin, 0);
    // The maximum is an exclusive end: the highest scan index is 4 and that run takes one
    // position, hence 5.
    EXPECT_EQ(line->pdfScanIndexMax, 5);
    line->release();

    Runs abutting{{"ab", 10, 100, 10, 10, 0}, {"cd", 20, 100, 10, 10, 1}};
    auto* built = new QVDocxRunTextLine();
    // Adding only collects the runs. Although these two abut at 20, they stay separate until
    // processRunTextArray merges them.
    built->addRunTextArray(abutting.array());
    EXPECT_EQ(built->runTextArray->count(), 2);
    built->processRunTextArray();
    EXPECT_EQ(textsOf(built->runTextArray), (std::vector<std::string>{"abcd"}));
    built->release();
}

TEST_F(QVDocxRunTextLineTest, QueriesOverTheLinesRuns)
{
    // The runs span 10 to 20, 30 to 40 and 45 to 55, so the gaps are 10 and 5 and the widths add
    // up to 30.
    Runs runs{{"a", 10, 100, 10, 10, 0, 0, 0},
              {"b", 30, 100, 10, 10, 2, 0, 2},
              {"c", 45, 100, 10, 10, 4, 0, 4}};
    auto* line = new QVDocxRunTextLine(runs.array());
    EXPECT_FLOAT_EQ(line->getMaxSpaceWidth(), 10);
    EXPECT_FLOAT_EQ(line->allRunTextWidth(), 30);
    EXPECT_FLOAT_EQ(line->behindTextSpaceWidth(), 3);
    EXPECT_FALSE(line->isOCR());
    // One recognised run is enough to make the whole line count as recognised.
    runs[2]->isOCR = true;
    EXPECT_TRUE(line->isOCR());
    EXPECT_FLOAT_EQ(line->addBlankSpaceTextBehind(), 3);
    EXPECT_EQ(textOf(runs[2]), "c ");
    // The blank goes into the last run's text and widens the line as well: 55 - 10 = 45, plus 3.
    EXPECT_FLOAT_EQ(line->lineFrame.size.width, 48);
    line->release();

    Runs two{{"a", 10, 100, 10, 10, 0, 0, 0}, {"b", 50, 100, 10, 10, 2, 0, 2}};
    auto* twoRuns = new QVDocxRunTextLine(two.array());
    // A line of two runs answers 0 although its one gap is 50 - 20 = 30, so a 0 here does not mean
    // that the runs touch.
    EXPECT_FLOAT_EQ(twoRuns->getMaxSpaceWidth(), 0);
    twoRuns->release();

    // A line without runs answers 0 where the last run would be asked.
    auto* empty = new QVDocxRunTextLine();
    EXPECT_FLOAT_EQ(empty->behindTextSpaceWidth(), 0);
    EXPECT_FLOAT_EQ(empty->addBlankSpaceTextBehind(), 0);
    EXPECT_FLOAT_EQ(empty->getTextWidth(nullptr), 0);
    empty->release();
}

TEST(QVDocxRunTextLineFonts, TextIsMeasuredInTheFirstRunsFontAndSize)
{
    // This test stands outside the fixture because it needs an installed Arial, while the
    // fixture's font set is empty.
    FixedFonts fonts({"Arial"});
    Runs runs{{"a", 10, 100, 10, 10}};
    qv_utf8_copy(runs[0]->rProperty.fontName, sizeof runs[0]->rProperty.fontName, "Arial");
    runs[0]->rProperty.bold = true;
    auto* line = new QVDocxRunTextLine();
    line->addRunTextArray(runs.array());
    QVString text(4, "abcd");
    // Four characters of half an em at 10 points.
    EXPECT_FLOAT_EQ(line->getTextWidth(&text), 20);
    line->release();
}

TEST_F(QVDocxRunTextLineTest, ScriptLinesAndTheirRemoval)
{
    Runs runs{{"2", 10, 95, 5, 6.4f}, {"3", 16, 95, 5, 6.4f}};
    // The script kind is set on both runs, because a line counts as a script line when its runs
    // are all of one kind.
    for (int64_t i = 0; i < 2; ++i) {
        runs[i]->rProperty.script = QVDocx_RPr_Script_Superscript;
    }
    auto* line = new QVDocxRunTextLine();
    line->addRunTextArray(runs.array());
    EXPECT_TRUE(QVDocxRunTextLine::IsScriptLine(line));
    line->removeScript();
    EXPECT_FALSE(QVDocxRunTextLine::IsScriptLine(line));
    // Removing the script also settles the size, from 6.4 to 6, and moves the baseline to the
    // bottom of the run's box, since the raised baseline no longer applies.
    EXPECT_FLOAT_EQ(runs[0]->rProperty.fontSize, 6.0f);
    EXPECT_FLOAT_EQ(runs[0]->ctmInfo.yBase, runs[0]->ctmInfo.yBottom);
    line->release();

    // The removal above cleared both marks, so they are set anew, this time to different kinds. A
    // mix does not count as all script.
    runs[1]->rProperty.script = QVDocx_RPr_Script_Subscript;
    runs[0]->rProperty.script = QVDocx_RPr_Script_Superscript;
    EXPECT_FALSE(QVDocxRunTextLine::IsAllScriptRunTextArray(runs.array()));
    auto* empty = new QVArray();
    // The two tests answer differently for an empty array: it is not all script, but it is all
    // blank. Callers that treat these cases apart have to check the count first.
    EXPECT_FALSE(QVDocxRunTextLine::IsAllScriptRunTextArray(empty));
    EXPECT_TRUE(QVDocxRunTextLine::IsBlankSpaceRunTextArray(empty));
    empty->release();
}

TEST_F(QVDocxRunTextLineTest, MergingWithBlanksInsertsOneAtEachGap)
{
    // The runs span 10 to 25, 27 to 42 and 42.5 to 67.5. The gap of 2 becomes a blank and the gap
    // of 0.5 does not. The merged frame runs from 10 to 67.5, which is 57.5.
    Runs runs{{"one", 10, 100, 15, 10, 0, 7},
              {"two", 27, 100, 15, 10, 1, 7},
              {"three", 42.5f, 100, 25, 10, 2, 7}};
    QVDocxRunText* merged = QVDocxRunTextLine::MergeLeft2RightRunTextArray(runs.array(), true);
    EXPECT_EQ(textOf(merged), "one twothree");
    EXPECT_FLOAT_EQ(merged->ctmInfo.frame.size.width, 57.5f);
    EXPECT_EQ(QVDocxRunTextLine::MergeLeft2RightRunTextArray(nullptr, true), nullptr);
}

TEST_F(QVDocxRunTextLineTest, ArrayFindersAndOrderTests)
{
    // The runs y and z tie both on the left edge, 10, and on the scan index, 2. In each finder
    // below y is the one that wins.
    Runs runs{{"x", 30, 100, 10, 10, 5, 1, 2},
              {"y", 10, 100, 10, 10, 2, 2, 0},
              {"z", 10, 100, 10, 10, 2, 1, 1},
              {" ", 50, 100, 3, 10, 9, 3, 3}};
    EXPECT_EQ(textOf(QVDocxRunTextLine::FindXLeftRunText(runs.array())), "y");
    EXPECT_EQ(textOf(QVDocxRunTextLine::FindMinIndexRunText(runs.array())), "y");
    QVArray* sorted = QVDocxRunTextLine::SortRunTextArrayByIndex(runs.array());
    EXPECT_EQ(textsOf(sorted), (std::vector<std::string>{"y", "z", "x", " "}));
    sorted->release();
    // The first run sets the show index that is looked for, here 1, and the matches keep the order
    // of the array, so z follows x and y is passed over.
    QVArray* show = QVDocxRunTextLine::FindSameShowTextIndexMergeRunTextArray(runs.array());
    EXPECT_EQ(textsOf(show), (std::vector<std::string>{"x", "z"}));
    show->release();
    QVArray* blanks = QVDocxRunTextLine::FindBlankSpaceRunTextArray(runs.array());
    EXPECT_EQ(textsOf(blanks), (std::vector<std::string>{" "}));
    blanks->release();
    EXPECT_FALSE(QVDocxRunTextLine::IsBlankSpaceRunTextArray(runs.array()));
    runs[0]->outsideSpacing = 1;
    runs[1]->insideSpacing = 2;
    // The plain widths add up to 10 + 10 + 10 + 3 = 33. With true the outside spacing of 1 is
    // added, with false the inside spacing of 2.
    EXPECT_FLOAT_EQ(QVDocxRunTextLine::WordWidthForRunTextArray(runs.array(), true), 34);
    EXPECT_FLOAT_EQ(QVDocxRunTextLine::WordWidthForRunTextArray(runs.array(), false), 35);

    // Sorted in place by scan index: text order y(0) z(1) x(2) blank(3) follows on.
    runs[2]->pdfScanIndex = 3;
    // The scan indexes are now 2, 3, 5 and 9. Their gaps do not matter: they give the order, and
    // the text indexes must follow one another in it.
    EXPECT_TRUE(QVDocxRunTextLine::IsRunTextArrayPDFTextIndexContinuous(runs.array()));
    // The last run now jumps from text index 2 to 7, which breaks the sequence.
    runs[3]->textScanIndex = 7;
    EXPECT_FALSE(QVDocxRunTextLine::IsRunTextArrayPDFTextIndexContinuous(runs.array()));
    EXPECT_FALSE(QVDocxRunTextLine::IsRunTextArrayPDFTextIndexContinuous(nullptr));
}

TEST_F(QVDocxRunTextLineTest, DuplicatesAreTheFirstRunsCopiesOnly)
{
    // The third run shares the first one's place but not its text, the fourth its text but not its
    // place. The second is shifted by just 1 and 0.5, and the last repeats the first exactly.
    Runs runs{{"w", 10, 100}, {"w", 11, 100.5f}, {"v", 10, 100}, {"w", 30, 100}, {"w", 10, 100}};
    QVArray* copies = QVDocxRunTextLine::FindDuplicateRunTexts(runs.array());
    ASSERT_EQ(copies->count(), 3);
    // The result holds the runs themselves, not new objects, in the order of the array.
    EXPECT_EQ(copies->objectAtIndex(2), runs[4]);
    copies->release();
}

TEST_F(QVDocxRunTextLineTest, DescriptionsNameTheTextAndTheSpacesWhileLogging)
{
    Runs runs{{"left", 10, 100, 20, 10, 0, 0, 0}, {"right", 50, 100, 20, 10, 2, 0, 5}};
    auto* line = new QVDocxRunTextLine(runs.array());
    // With logging off the description is just the class name. The full text is built while a
    // capture is active, hence the inner block.
    EXPECT_STREQ(line->descriptionN(0), line->idClassName());
    {
        testsupport::LogCapture logging;
        const std::string lineText = line->descriptionN(0);
        EXPECT_NE(lineText.find("[lineText:left | right]"), std::string::npos) << lineText;
        // Each space prints as its left edge and width: 0-10 lies before the first run, and 30-20
        // is the gap from 30 to 50.
        EXPECT_NE(lineText.find("[lineSpaceArray:(0.000000-10.000000)(30.000000-20.000000)"),
                  std::string::npos)
            << lineText;
        const std::string space = spaceAt(line, 1)->descriptionN(0);
        EXPECT_NE(space.find("[Text=left]"), std::string::npos) << space;
        EXPECT_NE(space.find("[Text=right]"), std::string::npos) << space;
        // The right run has scan index 2 and takes one position, so the range ends at an exclusive
        // 3.
        EXPECT_NE(space.find("[pdfScanIndex:2~3]"), std::string::npos) << space;
    }
    line->release();
}

TEST_F(QVDocxRunTextLineTest, RunsWhoseGlyphBoxIsNotFiniteStaySeparateRuns)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The runs b and d abut at 30, but their scan indexes are 1 and 3. The index between them
    // belongs to c, so they do not merge either.
    Runs runs{{"a", nan, 100, 10, 10, 0, 0, 0},
              {"b", 20, 100, 10, 10, 1, 0, 1},
              {"c", inf, nan, inf, 10, 2, 0, 2},
              {"d", 30, 100, 10, 10, 3, 0, 3}};
    auto* line = new QVDocxRunTextLine(runs.array());
    // Nothing continues a run whose edge or baseline does not compare, and such a run takes
    // no place among the others: a (first) stays first, c (left edge infinite) goes last.
    EXPECT_EQ(textsOf(line->runTextArray), (std::vector<std::string>{"a", "b", "d", "c"}));
    // The text order breaks twice (b to d, d to c): two gaps besides the ends.
    EXPECT_EQ(line->lineSpaceArray->count(), 4);
    // The NaN baseline of c must not spread into the line, whose own baseline stays that of the
    // finite runs.
    EXPECT_FLOAT_EQ(line->yBase, 100);
    line->release();
}
