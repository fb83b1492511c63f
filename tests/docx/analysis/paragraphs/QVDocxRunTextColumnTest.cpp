// The column analysis of a block of lines: free strips, column groups, which strips survive,
// and which stacked blocks merge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxRunTextColumn.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLineSpace.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/graphics/QVRectClass.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using docxtest::lineRunTexts;
using docxtest::newLine;
using runtest::RunSpec;

namespace {

// One piece of a line: its text and horizontal place.
struct Piece {
    std::string text;
    float x;
    float width;
};

// A block (owned by the caller) of rows of pieces, row r at baseline top + r × step with
// 10-point text. Pieces are numbered column by column in scan and text order, so that every
// column was drawn whole before the next and no two pieces of a row continue each other.
QVArray* block(const std::vector<std::vector<Piece>>& rows, float top = 100, float step = 14,
               float height = 10)
{
    auto* lines = new QVArray();
    for (size_t r = 0; r < rows.size(); ++r) {
        runtest::Runs runs;
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const int64_t scan = static_cast<int64_t>(c * rows.size() + r);
            runs.add({rows[r][c].text, rows[r][c].x, top + static_cast<float>(r) * step,
                      rows[r][c].width, height, scan, 0, scan * 10});
        }
        auto* line = new QVDocxRunTextLine(runs.array());
        lines->addObject(line);
        line->release();
    }
    return lines;
}

std::vector<std::vector<std::string>> groupTexts(QVDocxRunTextColumn* column)
{
    std::vector<std::vector<std::string>> out;
    for (int64_t g = 0; g < column->columnGroupArray->count(); ++g) {
        out.push_back(lineRunTexts(column->columnGroupArray->objectAtIndexAs<QVArray>(g)));
    }
    return out;
}

// The calling order of the page layout.
void analyse(QVDocxRunTextColumn* column)
{
    column->createColumGroup();
    column->optimizeColumnSpaces();
    column->createColumGroup();
    column->optimizeColumnGroups();
}

// Every run text of the block, counted.
std::map<std::string, int> runCounts(QVArray* lines)
{
    std::map<std::string, int> counts;
    for (const std::string& text : lineRunTexts(lines)) {
        ++counts[text];
    }
    return counts;
}

std::map<std::string, int> groupRunCounts(QVDocxRunTextColumn* column)
{
    std::map<std::string, int> counts;
    for (const auto& group : groupTexts(column)) {
        for (const std::string& text : group) {
            ++counts[text];
        }
    }
    return counts;
}

const std::vector<std::vector<Piece>> kTwoColumns = {
    {{"a1", 72, 200}, {"b1", 300, 200}},
    {{"a2", 72, 200}, {"b2", 300, 200}},
    {{"a3", 72, 200}, {"b3", 300, 200}},
};

} // namespace

class QVDocxRunTextColumnTest : public ::testing::Test {
protected:
    runtest::FixedFonts fonts{};
};

TEST_F(QVDocxRunTextColumnTest, TwoColumnsCutAtTheStripMiddles)
{
    QVArray* lines = block(kTwoColumns);
    QVDocxRunTextColumn* column = QVDocxRunTextColumn::CreateRunTextColumn(lines, true);
    ASSERT_EQ(column->columnSpaceRectArray->count(), 3);
    const QVRect gutter = column->columnSpaceRectArray->objectAtIndexAs<QVRectClass>(1)->rect;
    EXPECT_FLOAT_EQ(gutter.origin.x, 272);
    EXPECT_FLOAT_EQ(gutter.size.width, 28);
    EXPECT_FLOAT_EQ(gutter.size.height, column->columnGroupFrame.size.height);
    analyse(column);
    EXPECT_EQ(groupTexts(column),
              (std::vector<std::vector<std::string>>{{"a1", "a2", "a3"}, {"b1", "b2", "b3"}}));
    EXPECT_EQ(column->columnSpaceRectArray->count(), 3);
    column->release();
    lines->release();
}

// Blocks whose strips come to nothing as columns: each ends as one group of all its runs.
struct OneGroupCase {
    const char* name;
    std::vector<std::vector<Piece>> rows;
    bool columnMode;
    // The rows are placed apart so that the pieces of different columns never share height.
    bool stacked;
};

class QVDocxColumnOneGroup : public QVDocxRunTextColumnTest,
                             public ::testing::WithParamInterface<OneGroupCase> { };

TEST_P(QVDocxColumnOneGroup, EndsAsOneGroup)
{
    const OneGroupCase& c = GetParam();
    QVArray* lines = nullptr;
    if (c.stacked) {
        // The left column's lines above, the right column's below: never side by side.
        QVArray* upper = block({{{"a1", 72, 200}}, {{"a2", 72, 200}}}, 100);
        QVArray* lower = block({{{"b1", 300, 200}}, {{"b2", 300, 200}}}, 130);
        lines = new QVArray(upper);
        lines->addObjectsFromArray(lower);
        upper->release();
        lower->release();
    } else {
        lines = block(c.rows);
    }
    QVDocxRunTextColumn* column = QVDocxRunTextColumn::CreateRunTextColumn(lines, c.columnMode);
    analyse(column);
    ASSERT_EQ(column->columnGroupArray->count(), 1);
    EXPECT_EQ(groupRunCounts(column), runCounts(lines));
    if (!c.columnMode) {
        EXPECT_EQ(column->columnSpaceRectArray->count(), 0);
    }
    column->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(Table, QVDocxColumnOneGroup,
                         ::testing::Values(OneGroupCase{"OneLineWithATabGap",
                                                        {{{"Name", 72, 60}, {"Value", 300, 60}}},
                                                        true,
                                                        false},
                                           OneGroupCase{"ColumnModeOff", kTwoColumns, false, false},
                                           OneGroupCase{"StackedGroups", {}, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A narrow column of numbers between two text columns joins its left neighbour.
TEST_F(QVDocxRunTextColumnTest, NarrowNumericGutterJoinsItsLeftNeighbour)
{
    QVArray* lines = block({
        {{"t1", 72, 180}, {"1", 270, 20}, {"u1", 330, 200}},
        {{"t2", 72, 180}, {"2", 270, 20}, {"u2", 330, 200}},
        {{"t3", 72, 180}, {"3", 270, 20}, {"u3", 330, 200}},
    });
    QVDocxRunTextColumn* column = QVDocxRunTextColumn::CreateRunTextColumn(lines, true);
    EXPECT_EQ(column->columnSpaceRectArray->count(), 4);
    analyse(column);
    EXPECT_EQ(column->columnSpaceRectArray->count(), 3);
    EXPECT_EQ(groupTexts(column),
              (std::vector<std::vector<std::string>>{{"t1", "1", "t2", "2", "t3", "3"},
                                                     {"u1", "u2", "u3"}}));
    column->release();
    lines->release();
}

// Regrouping after a strip is dropped loses no line: a group that fits between no pair of the
// remaining strips joins the interval it overlaps most, and groups low on a tall page (the
// 1,583-point limit) are placed like any other.
struct RegroupCase {
    const char* name;
    float baseline;
    // The middle strip moves here (x, width) before the regrouping; width 0 leaves it.
    float movedX;
    float movedWidth;
};

class QVDocxColumnRegroup : public QVDocxRunTextColumnTest,
                            public ::testing::WithParamInterface<RegroupCase> { };

TEST_P(QVDocxColumnRegroup, KeepsEveryLine)
{
    const RegroupCase& c = GetParam();
    QVArray* lines = block(
        {
            {{"a1", 72, 200}, {"b1", 300, 100}, {"c1", 430, 100}},
            {{"a2", 72, 200}, {"b2", 300, 100}, {"c2", 430, 100}},
        },
        c.baseline, 30);
    QVDocxRunTextColumn* column = QVDocxRunTextColumn::CreateRunTextColumn(lines, true);
    column->createColumGroup();
    ASSERT_EQ(column->columnSpaceRectArray->count(), 4);
    ASSERT_EQ(column->columnGroupArray->count(), 3);
    // The strip between b and c goes; optionally the one between a and b cuts into b.
    column->columnSpaceRectArray->removeObjectAtIndex(2, false);
    if (c.movedWidth > 0) {
        auto* strip = column->columnSpaceRectArray->objectAtIndexAs<QVRectClass>(1);
        strip->rect.origin.x = c.movedX;
        strip->rect.size.width = c.movedWidth;
    }
    column->updateColumGroupArrayWhileSpaceUpdated();
    EXPECT_EQ(groupTexts(column),
              (std::vector<std::vector<std::string>>{{"a1", "a2"}, {"b1", "b2", "c1", "c2"}}));
    column->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(Table, QVDocxColumnRegroup,
                         ::testing::Values(RegroupCase{"Plain", 100, 0, 0},
                                           RegroupCase{"GroupStraddlingAStrip", 100, 280, 30},
                                           RegroupCase{"LowOnATallPage", 1530, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stacked blocks merge while the gap stays within twice the smaller line height (at least 5)
// and the column structure agrees.
TEST_F(QVDocxRunTextColumnTest, StackedBlocksMergeWhenCloseAndAlike)
{
    struct Case {
        float secondTop;
        float height;
        int64_t merged;
    };
    // Baselines of the lower block from 156 leave 20 points under the upper block; from 146, 10.
    for (const Case& c : {Case{156, 8, 1}, Case{146, 8, 2}}) {
        QVArray* upper = block(kTwoColumns, 100, 14, c.height);
        QVArray* lower = block(kTwoColumns, c.secondTop, 14, c.height);
        QVDocxRunTextColumn* a = QVDocxRunTextColumn::CreateRunTextColumn(upper, true);
        QVDocxRunTextColumn* b = QVDocxRunTextColumn::CreateRunTextColumn(lower, true);
        // The gap between the blocks: the lower block's top minus the upper block's bottom.
        const float gap = b->columnGroupFrame.origin.y -
                          (a->columnGroupFrame.origin.y + a->columnGroupFrame.size.height);
        auto* columns = QVArray::NewArrayWithObjects(a, b);
        QVArray* merged = QVDocxRunTextColumn::FindMergeRunTextColumnArray(columns);
        EXPECT_EQ(merged->count(), c.merged) << "gap " << gap;
        merged->release();
        columns->release();
        a->release();
        b->release();
        upper->release();
        lower->release();
    }
}

// Whether each column group's runs follow each other in scan order: sorted by scan index, every
// run starts where the one before it ends, whatever order the lines hold them in.
struct ScanSpan {
    int64_t index;
    int64_t length;
};

struct ContinuityCase {
    const char* name;
    // Per row of a one-column block, its run's scan span.
    std::vector<ScanSpan> spans;
    bool continuous;
};

class QVDocxColumnScanContinuity : public QVDocxRunTextColumnTest,
                                   public ::testing::WithParamInterface<ContinuityCase> { };

TEST_P(QVDocxColumnScanContinuity, ReadsTheSpansOfEveryGroup)
{
    const ContinuityCase& c = GetParam();
    std::vector<std::vector<Piece>> rows;
    for (size_t r = 0; r < c.spans.size(); ++r) {
        rows.push_back({{"r" + std::to_string(r), 72, 200}});
    }
    QVArray* lines = block(rows);
    for (size_t r = 0; r < c.spans.size(); ++r) {
        auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(static_cast<int64_t>(r));
        auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(0);
        run->pdfScanIndex = c.spans[r].index;
        run->pdfScanLength = c.spans[r].length;
    }
    QVDocxRunTextColumn* column = QVDocxRunTextColumn::CreateRunTextColumn(lines, true);
    EXPECT_EQ(column->isPDFScanIndexContinuousRunTextInEveryColumn(), c.continuous);
    column->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxColumnScanContinuity,
    ::testing::Values(ContinuityCase{"InOrder", {{0, 1}, {1, 1}, {2, 1}}, true},
                      ContinuityCase{"LinesOutOfScanOrder", {{2, 1}, {0, 1}, {1, 1}}, true},
                      ContinuityCase{"MergedRunsCoverSeveral", {{0, 2}, {2, 1}, {3, 4}}, true},
                      ContinuityCase{"Gap", {{0, 1}, {2, 1}, {3, 1}}, false},
                      ContinuityCase{"SameIndexTwice", {{0, 1}, {0, 1}, {1, 1}}, false},
                      ContinuityCase{"Overlap", {{0, 1}, {1, 3}, {3, 1}}, false},
                      ContinuityCase{"OneRun", {{5, 1}}, true}),
    [](const ::testing::TestParamInfo<ContinuityCase>& info) { return info.param.name; });

TEST_F(QVDocxRunTextColumnTest, ScanContinuityHoldsInEachColumnGroupApart)
{
    // Numbered column by column: 0-2 on the left, 3-5 on the right.
    QVArray* lines = block(kTwoColumns);
    QVDocxRunTextColumn* column = QVDocxRunTextColumn::CreateRunTextColumn(lines, true);
    analyse(column);
    ASSERT_EQ(column->columnGroupArray->count(), 2);
    EXPECT_TRUE(column->isPDFScanIndexContinuousRunTextInEveryColumn());
    // The right column's last run moves on by one: a gap in that group alone.
    auto* last = lines->objectAtIndexAs<QVDocxRunTextLine>(2);
    auto* run = last->runTextArray->objectAtIndexAs<QVDocxRunText>(1);
    ASSERT_EQ(run->pdfScanIndex, 5);
    run->pdfScanIndex = 6;
    EXPECT_FALSE(column->isPDFScanIndexContinuousRunTextInEveryColumn());
    column->release();
    lines->release();
}

// A column grown by appending lines is the column made of all its lines at once: the same
// lines, frame, scan range and strips, bit for bit, also where a line's space does not span
// the block's height (its strip then depends on the height), and the same scan order answer
// when the columns it grew from were asked before.
struct AppendCase {
    const char* name;
    size_t baseRows;
    bool columnMode;
    // The space (row, index; row -1 for none) moved to spaceY with spaceHeight, or to x NaN.
    int tweakRow;
    int tweakSpace;
    float spaceY;
    float spaceHeight;
    bool spaceWithoutPlace;
    // Strips of the whole block; -1 unchecked.
    int64_t strips;
    bool fullWidthLastRow;
    // The last row's right run moves on by one in scan order.
    bool gapInLastRow;
    bool continuous;
    // The last row's right run ends this much further right (the right margin's strip, and
    // the right group's area with it, narrow; the left group's stays).
    float widerLastRow = 0;
};

void PrintTo(const AppendCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVDocxColumnAppend : public QVDocxRunTextColumnTest,
                           public ::testing::WithParamInterface<AppendCase> { };

namespace {

bool sameBits(QVRect a, QVRect b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

TEST_P(QVDocxColumnAppend, EqualsTheColumnOfAllLines)
{
    const AppendCase& c = GetParam();
    std::vector<std::vector<Piece>> rows = {
        {{"a1", 72, 200}, {"b1", 300, 200}},
        {{"a2", 72, 200}, {"b2", 300, 200}},
        {{"a3", 72, 200}, {"b3", 300, 200}},
        {{"a4", 72, 200}, {"b4", 300, 200}},
    };
    if (c.fullWidthLastRow) {
        rows.back() = {{"wide", 72, 428}};
    }
    rows.back().back().width += c.widerLastRow;
    QVArray* lines = block(rows);
    if (c.gapInLastRow) {
        QVArray* last = lines->objectAtIndexAs<QVDocxRunTextLine>(lines->count() - 1)->runTextArray;
        last->objectAtIndexAs<QVDocxRunText>(last->count() - 1)->pdfScanIndex += 1;
    }
    if (c.tweakRow >= 0) {
        auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(c.tweakRow);
        auto* space = line->lineSpaceArray->objectAtIndexAs<QVDocxRunTextLineSpace>(c.tweakSpace);
        ASSERT_NE(space, nullptr);
        space->spaceRect.origin.y = c.spaceY;
        space->spaceRect.size.height = c.spaceHeight;
        if (c.spaceWithoutPlace) {
            space->spaceRect.origin.x = NAN;
        }
    }
    auto* head = new QVArray();
    auto* tail = new QVArray();
    for (int64_t i = 0; i < lines->count(); ++i) {
        (static_cast<size_t>(i) < c.baseRows ? head : tail)->addObject(lines->objectAtIndex(i));
    }
    QVDocxRunTextColumn* whole = QVDocxRunTextColumn::CreateRunTextColumn(lines, c.columnMode);
    QVDocxRunTextColumn* base = QVDocxRunTextColumn::CreateRunTextColumn(head, c.columnMode);
    // Appended in two steps, as the band walk grows a block.
    auto* firstOfTail = new QVArray();
    auto* restOfTail = new QVArray();
    for (int64_t i = 0; i < tail->count(); ++i) {
        (i == 0 ? firstOfTail : restOfTail)->addObject(tail->objectAtIndex(i));
    }
    base->isPDFScanIndexContinuousRunTextInEveryColumn();
    QVDocxRunTextColumn* middle =
        QVDocxRunTextColumn::CreateRunTextColumnAppending(base, firstOfTail, c.columnMode);
    middle->isPDFScanIndexContinuousRunTextInEveryColumn();
    QVDocxRunTextColumn* grown =
        QVDocxRunTextColumn::CreateRunTextColumnAppending(middle, restOfTail, c.columnMode);
    EXPECT_EQ(grown->isPDFScanIndexContinuousRunTextInEveryColumn(), c.continuous);
    EXPECT_EQ(whole->isPDFScanIndexContinuousRunTextInEveryColumn(), c.continuous);

    EXPECT_EQ(lineRunTexts(grown->lineArray), lineRunTexts(whole->lineArray));
    EXPECT_TRUE(sameBits(grown->columnGroupFrame, whole->columnGroupFrame));
    EXPECT_EQ(grown->pdfScanIndexMin, whole->pdfScanIndexMin);
    EXPECT_EQ(grown->pdfScanIndexMax, whole->pdfScanIndexMax);
    ASSERT_EQ(grown->columnSpaceRectArray->count(), whole->columnSpaceRectArray->count());
    for (int64_t i = 0; i < whole->columnSpaceRectArray->count(); ++i) {
        EXPECT_TRUE(sameBits(grown->columnSpaceRectArray->objectAtIndexAs<QVRectClass>(i)->rect,
                             whole->columnSpaceRectArray->objectAtIndexAs<QVRectClass>(i)->rect))
            << "strip " << i;
    }
    if (c.strips >= 0) {
        EXPECT_EQ(whole->columnSpaceRectArray->count(), c.strips);
    }
    for (QVObject* object : {static_cast<QVObject*>(whole), static_cast<QVObject*>(base),
                             static_cast<QVObject*>(middle), static_cast<QVObject*>(grown),
                             static_cast<QVObject*>(head), static_cast<QVObject*>(tail),
                             static_cast<QVObject*>(firstOfTail),
                             static_cast<QVObject*>(restOfTail), static_cast<QVObject*>(lines)}) {
        object->release();
    }
}

// Spaces of a row: 0 the left margin, 1 the gutter, 2 from the right column's end on.
INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxColumnAppend,
    ::testing::Values(
        AppendCase{"TwoColumns", 1, true, -1, 0, 0, 0, false, 3, false, false, true},
        AppendCase{"GapInTheAppendedRow", 1, true, -1, 0, 0, 0, false, 3, false, true, false},
        AppendCase{"WiderRowAppended", 1, true, -1, 0, 0, 0, false, 3, false, false, true, 20},
        AppendCase{"WiderRowWithAGap", 1, true, -1, 0, 0, 0, false, 3, false, true, false, 20},
        AppendCase{"FullLineClosesTheGutter", 2, true, -1, 0, 0, 0, false, 2, true, false, true},
        // The gutter of a later row lies above the block: that row closes it.
        AppendCase{"SpaceAboveTheBlock", 1, true, 2, 1, 10, 10, false, 2, false, false, true},
        AppendCase{"SpaceAboveTheBlockInTheBase", 3, true, 1, 1, 10, 10, false, 2, false, false,
                   true},
        // A gutter of no height inside the block still meets the strip.
        AppendCase{"FlatSpace", 1, true, 2, 1, 120, 0, false, 3, false, false, true},
        AppendCase{"SpaceWithoutAPlace", 1, true, 2, 1, 120, 10, true, -1, false, false, true},
        AppendCase{"NothingAppended", 4, true, -1, 0, 0, 0, false, 3, false, false, true},
        AppendCase{"ColumnModeOff", 1, false, -1, 0, 0, 0, false, 0, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The scan order test of a column without groups reads the groups createColumGroup would make
// and makes none, except where a part of a line would merge runs: there it makes them, as the
// test through the groups does. Each row holds both columns' runs, so each group holds parts
// of the rows.
struct ScanReadCase {
    const char* name;
    // The scan length of the second row's first left run: 1 makes the run after it continue
    // it (a part that merges runs), 2 not.
    int64_t splitLength;
    // The right column's second run spreads left past the gutter's middle: in no group.
    bool rightRunInNoGroup;
    // A gap before the right column's last run.
    bool gap;
    bool continuous;
    bool groupsMade;
};

void PrintTo(const ScanReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVDocxColumnScanRead : public QVDocxRunTextColumnTest,
                             public ::testing::WithParamInterface<ScanReadCase> { };

namespace {

// Rows a1 | b1, a2x a2y | b2, a3 | b3, numbered in that order column by column.
QVArray* scanBlock(const ScanReadCase& c)
{
    const int64_t L = c.splitLength;
    const std::vector<std::vector<RunSpec>> rows = {
        {{"a1", 72, 100, 200, 10, 0, 0, 0}, {"b1", 300, 100, 200, 10, 3 + L, 0, 100}},
        // a2y is numbered apart so that the line does not join it; renumbered below.
        {{"a2x", 72, 114, 100, 10, 1, 0, 10, 3, L},
         {"a2y", 172, 114, 100, 10, 50, 0, 20},
         {"b2", 300, 114, 200, 10, 4 + L, 0, 110}},
        {{"a3", 72, 128, 200, 10, 2 + L, 0, 30},
         {"b3", 300, 128, 200, 10, 5 + L + (c.gap ? 1 : 0), 0, 120}},
    };
    auto* lines = new QVArray();
    for (const auto& row : rows) {
        runtest::Runs runs;
        for (const RunSpec& spec : row) {
            runs.add(spec);
        }
        auto* line = new QVDocxRunTextLine(runs.array());
        lines->addObject(line);
        line->release();
    }
    QVArray* middle = lines->objectAtIndexAs<QVDocxRunTextLine>(1)->runTextArray;
    for (int64_t i = 0; i < middle->count(); ++i) {
        auto* run = middle->objectAtIndexAs<QVDocxRunText>(i);
        if (run->pdfScanIndex == 50) {
            run->pdfScanIndex = 1 + L;
        }
        if (c.rightRunInNoGroup && run->ctmInfo.xLeft >= 300) {
            run->ctmInfo.frame.origin.x = 280;
            run->ctmInfo.frame.size.width = 220;
        }
    }
    return lines;
}

} // namespace

TEST_P(QVDocxColumnScanRead, AgreesWithTheGroups)
{
    const ScanReadCase& c = GetParam();
    QVArray* read = scanBlock(c);
    QVArray* grouped = scanBlock(c);
    QVDocxRunTextColumn* fresh = QVDocxRunTextColumn::CreateRunTextColumn(read, true);
    QVDocxRunTextColumn* twin = QVDocxRunTextColumn::CreateRunTextColumn(grouped, true);
    ASSERT_EQ(fresh->columnSpaceRectArray->count(), 3);
    twin->createColumGroup();
    EXPECT_EQ(fresh->isPDFScanIndexContinuousRunTextInEveryColumn(), c.continuous);
    EXPECT_EQ(twin->isPDFScanIndexContinuousRunTextInEveryColumn(), c.continuous);
    EXPECT_EQ(fresh->columnGroupArray->count() > 0, c.groupsMade);
    if (c.groupsMade) {
        EXPECT_EQ(groupTexts(fresh), groupTexts(twin));
    }
    fresh->release();
    twin->release();
    read->release();
    grouped->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxColumnScanRead,
    ::testing::Values(ScanReadCase{"TwoColumnsInOrder", 2, false, false, true, false},
                      ScanReadCase{"GapInTheRightColumn", 2, false, true, false, false},
                      ScanReadCase{"RunInNoGroup", 2, true, false, false, false},
                      ScanReadCase{"PartThatMergesRuns", 1, false, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });
