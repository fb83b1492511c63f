/*
 * Checks how text runs are sorted, gathered into groups and merged into one run, and how
 * coordinates are rounded to int. Runs are built from short shapes (text, left, top, width, then
 * optional offsets from the top to the baseline and bottom, and a font size), passed to a static
 * function, and the result is compared as names joined by "|". Finders answer a new list the test
 * must release, which a small scope type does. Parameterized tests hold the gap limits, text joins
 * and rounding cases. The last part compares grouping in one call with a plain find-and-remove
 * loop over repeatable pseudo-random lists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/layout/LayoutTestSupport.h"
#include "xlsx/layout/QVExcelSortUtilities.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

using layouttest::newRunList;
using layouttest::RunShape;
using layouttest::texts;

namespace {

// Owns a list for the length of a test.
struct ListScope {
    // Takes over the caller's reference without adding one, so the list passed in must not be
    // released elsewhere.
    explicit ListScope(QVArray* owned) : list(owned) { }
    // Runs even when a failed ASSERT returns from the test early, so the list is released on that
    // path too.
    ~ListScope() { QVReleaseAndClear(list); }
    // A copy would hold the same pointer and release the one reference twice.
    ListScope(const ListScope&) = delete;
    ListScope& operator=(const ListScope&) = delete;
    QVArray* list;
};

// Gives a borrowed pointer that the list keeps alive, so callers don't release it. The cast yields
// null for an object that is not a run, and callers use the result unchecked, so the index must
// hold a run.
QVExcelRunText* runAt(QVArray* list, long i)
{
    return dynamic_cast<QVExcelRunText*>(list->objectAtIndex(i));
}

// The tops are set against the left edges: ordering by top would give c, b, a.
TEST(ExcelSortUtilities, SortByXOrdersLeftEdges)
{
    ListScope runs(newRunList({{"c", 300, 0, 10}, {"a", 10, 50, 10}, {"b", 20, 5, 10}}));
    QVExcelSortUtilities::SortRunTextsByX(runs.list);
    EXPECT_EQ(texts(runs.list), "a|b|c");
}

// The left edges would give c, b, a here, so only the tops can produce the expected order.
TEST(ExcelSortUtilities, SortByYOrdersTops)
{
    ListScope runs(newRunList({{"c", 0, 300, 10}, {"a", 50, 10, 10}, {"b", 5, 20, 10}}));
    QVExcelSortUtilities::SortRunTextsByY(runs.list);
    EXPECT_EQ(texts(runs.list), "a|b|c");
}

// The top leads and the left edge only orders runs within a line: d has the smallest left edge,
// 10, yet comes last because its top is 120.
TEST(ExcelSortUtilities, SortByXYReadsLinesLeftToRight)
{
    // Tops within 0.1 count as one line, ordered by left edge.
    ListScope runs(newRunList(
        {{"d", 10, 120, 5}, {"b", 60, 100.05f, 5}, {"a", 20, 100, 5}, {"c", 90, 100.08f, 5}}));
    QVExcelSortUtilities::SortRunTextsByXY(runs.list);
    EXPECT_EQ(texts(runs.list), "a|b|c|d");
}

// The left edge leads here, and the top orders runs within a column. d is the highest run, at 10,
// but its left edge of 80 puts it in a later column than the three near 50.
TEST(ExcelSortUtilities, SortByYXReadsColumnsTopToBottom)
{
    ListScope runs(newRunList(
        {{"d", 80, 10, 5}, {"b", 50.05f, 60, 5}, {"a", 50, 20, 5}, {"c", 50.08f, 90, 5}}));
    QVExcelSortUtilities::SortRunTextsByYX(runs.list);
    EXPECT_EQ(texts(runs.list), "a|b|c|d");
}

TEST(ExcelSortUtilities, CrossedInHeightFollowsTheLowestBaseline)
{
    // b starts above a's baseline and lowers the limit to its own; c only touches b's band.
    ListScope runs(newRunList({{"a", 0, 100, 10, 8, 10},
                               {"b", 50, 105, 10, 15, 17},
                               {"c", 90, 119.995f, 10},
                               {"d", 10, 128.1f, 10}}));
    // The limit moves with each run taken in: 108 from a, 120 from b, then 127.995 from c. d
    // starts at 128.1, past the last one, and stays out.
    ListScope band(QVExcelSortUtilities::FindRunTextsCrossedInHeight(runs.list));
    EXPECT_EQ(texts(band.list), "a|b|c");
    EXPECT_EQ(texts(runs.list), "a|b|c|d"); // the input is left alone
}

// The right end grows from 20 to 45 with b. c starts 0.005 past that and still counts, moving the
// end to 50.005; d starts 0.015 past the new end and does not. The tops play no part, as b lies 30
// below the others.
TEST(ExcelSortUtilities, CrossedInWidthFollowsTheRightMostEnd)
{
    ListScope runs(newRunList(
        {{"a", 0, 0, 20}, {"b", 15, 30, 30}, {"c", 45.005f, 0, 5}, {"d", 50.02f, 0, 5}}));
    ListScope band(QVExcelSortUtilities::FindRunTextsCrossedInWidth(runs.list));
    EXPECT_EQ(texts(band.list), "a|b|c");
}

// Callers can read the count of a finder's result without a null check, whether the input was
// empty or null. Merging differs: with no run to start from, it answers null.
TEST(ExcelSortUtilities, FindersOfAnEmptyOrNullListAnswerEmptyLists)
{
    ListScope empty(new QVArray());
    for (QVArray* list : {empty.list, static_cast<QVArray*>(nullptr)}) {
        ListScope a(QVExcelSortUtilities::FindRunTextsCrossedInHeight(list));
        ListScope b(QVExcelSortUtilities::FindRunTextsMergedInWidth(list, 0));
        ListScope c(QVExcelSortUtilities::FindRunTextsInSameRowIndex(list));
        EXPECT_EQ(a.list->count(), 0);
        EXPECT_EQ(b.list->count(), 0);
        EXPECT_EQ(c.list->count(), 0);
    }
    EXPECT_EQ(QVExcelSortUtilities::MergeRunTextsInWidth(empty.list), nullptr);
}

struct GapCase {
    // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, so 2.5 is written 2_5.
    const char* name;
    // Distance from the right end of the first run to the left edge of the second; negative when
    // they overlap.
    float gap;
    int option;
    bool merges;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failure would show the parameter as raw bytes.
void PrintTo(const GapCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelMergedInWidth : public ::testing::TestWithParam<GapCase> { };

TEST_P(ExcelMergedInWidth, GapDecidesUnderTheOverlapOption)
{
    const GapCase& c = GetParam();
    // "Hello" spans 50 to 80, so a gap of -2.5 starts "World" at 77.5. Baseline and look are
    // equal, which leaves the gap and the option to decide.
    ListScope runs(newRunList({{"Hello", 50, 100, 30}, {"World", 80 + c.gap, 100, 30}}));
    ListScope group(QVExcelSortUtilities::FindRunTextsMergedInWidth(runs.list, c.option));
    EXPECT_EQ(group.list->count(), c.merges ? 2 : 1);
}

// Option 0 takes a gap of 1 and an overlap of 2.5, but neither a gap of 2.5 nor an overlap of 3.5.
// Option 1 widens the gap to include 2.5, though not 3.5, and accepts an overlap of 50, where the
// second run even starts left of the first. Option 2 refuses the 2.5 overlap. The unlisted option
// 7 gives the same answers as option 0 for the two gaps tried.
INSTANTIATE_TEST_SUITE_P(
    Gaps, ExcelMergedInWidth,
    ::testing::Values(
        GapCase{"gap1_option0", 1.0f, 0, true}, GapCase{"gap1_option1", 1.0f, 1, true},
        GapCase{"gap1_option2", 1.0f, 2, true}, GapCase{"overlap2_5_option0", -2.5f, 0, true},
        GapCase{"overlap2_5_option1", -2.5f, 1, true},
        GapCase{"overlap2_5_option2", -2.5f, 2, false},
        GapCase{"overlap3_5_option0", -3.5f, 0, false},
        GapCase{"overlap50_option1", -50.0f, 1, true}, GapCase{"gap2_5_option0", 2.5f, 0, false},
        GapCase{"gap2_5_option1", 2.5f, 1, true}, GapCase{"gap2_5_option2", 2.5f, 2, false},
        GapCase{"gap3_5_option1", 3.5f, 1, false}, GapCase{"gap1_option7", 1.0f, 7, true},
        GapCase{"overlap2_5_option7", -2.5f, 7, true}),
    [](const ::testing::TestParamInfo<GapCase>& info) { return std::string(info.param.name); });

TEST(ExcelSortUtilities, MergedInWidthNeedsBaselineAndLook)
{
    ListScope runs(newRunList({{"a", 0, 100, 10},
                               {"low", 10.5f, 101.2f, 10},         // baseline 1.2 lower
                               {"big", 10.5f, 100, 10, 8, 10, 14}, // 2 points larger
                               {"b", 10.5f, 100.5f, 10},
                               {"c", 21, 100, 10}})); // right of b, the group's new end
    // A run that fails is passed over without ending the search: b is found behind "low" and
    // "big". Its baseline is 0.5 lower, which is still accepted, and it moves the end from 10 to
    // 20.5, bringing c at 21 within reach.
    ListScope group(QVExcelSortUtilities::FindRunTextsMergedInWidth(runs.list, 0));
    EXPECT_EQ(texts(group.list), "a|b|c");
}

// The gap of 0.5 and the equal baselines would join these two, so the colour alone keeps b out.
TEST(ExcelSortUtilities, MergedInWidthComparesColours)
{
    ListScope runs(newRunList({{"a", 0, 100, 10}, {"b", 10.5f, 100, 10}}));
    auto* red = new QVColor(255, 0, 0, 255);
    runAt(runs.list, 1)->runProperty->setColor(red);
    red->release();
    ListScope group(QVExcelSortUtilities::FindRunTextsMergedInWidth(runs.list, 0));
    EXPECT_EQ(texts(group.list), "a");
}

TEST(ExcelSortUtilities, MergedInHeightJoinsLinesBelowEachOther)
{
    // Lines 1.5 under the bottom so far and starting left of the first's right end join.
    ListScope runs(newRunList({{"Unit", 50, 100, 30},
                               {"right", 79.5f, 111, 30}, // starts only 0.5 left of the end
                               {"price", 52, 111.5f, 30},
                               {"far", 50, 125, 30}, // 3.5 under price's bottom
                               {"more", 50, 123, 30}}));
    // The bottom moves from 110 to 121.5 once price joins, which is what lets "more" at 123 in.
    // "far" stands before it in the list and is refused without stopping the search.
    ListScope group(QVExcelSortUtilities::FindRunTextsMergedInHeight(runs.list));
    EXPECT_EQ(texts(group.list), "Unit|price|more");
}

struct MergeCase {
    const char* name;
    std::vector<const char*> texts;
    bool inHeight;
    const char* expected;
};

void PrintTo(const MergeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelMergeRunTexts : public ::testing::TestWithParam<MergeCase> { };

TEST_P(ExcelMergeRunTexts, JoinsTextsAndBoxes)
{
    const MergeCase& c = GetParam();
    std::vector<RunShape> shapes;
    float x = 50;
    float y = 100;
    for (const char* text : c.texts) {
        shapes.push_back({text, x, y, 20});
        // Runs are 20 wide and 10 high, so these steps leave a gap of 1. Three texts side by side
        // start at 50, 71 and 92, and the merged box ends at 112.
        c.inHeight ? y += 11 : x += 21;
    }
    ListScope group(newRunList(shapes));
    // Set on the first run only, so the merged run can have these values from nowhere else.
    runAt(group.list, 0)->rowIndex = 4;
    runAt(group.list, 0)->columnSpan = 2;
    QVExcelRunText* merged = c.inHeight ? QVExcelSortUtilities::MergeRunTextsInHeight(group.list)
                                        : QVExcelSortUtilities::MergeRunTextsInWidth(group.list);
    ASSERT_NE(merged, nullptr);
    EXPECT_STREQ(static_cast<const char*>(*merged->text), c.expected);
    // The box of the whole group; indices and spans of the first run.
    EXPECT_FLOAT_EQ(merged->xLeft, 50);
    EXPECT_FLOAT_EQ(merged->yTop, 100);
    EXPECT_FLOAT_EQ(merged->xRight, shapes.back().xLeft + 20);
    EXPECT_FLOAT_EQ(merged->yBottom, shapes.back().yTop + 10);
    EXPECT_FLOAT_EQ(merged->yBase, shapes.back().yTop + 8);
    EXPECT_FLOAT_EQ(merged->Width, merged->xRight - merged->xLeft);
    EXPECT_EQ(merged->rowIndex, 4);
    EXPECT_EQ(merged->columnSpan, 2);
    // The first run keeps its own text.
    EXPECT_STREQ(static_cast<const char*>(*runAt(group.list, 0)->text), c.texts[0]);
    // The merged run is a new object owned by the caller, separate from the group that the scope
    // releases.
    merged->release();
}

// Merging in width never adds a blank in these cases. In height the text before the join decides:
// "Unit" is plain ASCII, so a blank follows it even though "größe" is not, while no blank follows
// "größe" although its last letter is ASCII.
INSTANTIATE_TEST_SUITE_P(
    Texts, ExcelMergeRunTexts,
    ::testing::Values(
        MergeCase{"width_no_separator", {"Hel", "lo", "!"}, false, "Hello!"},
        MergeCase{"height_blank_between", {"Unit", "price", "total"}, true, "Unit price total"},
        MergeCase{"height_after_ascii_then_umlaut", {"Unit", "größe", "x"}, true, "Unit größex"},
        MergeCase{"height_cjk_no_blank", {"単価", "合計"}, true, "単価合計"}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST(ExcelSortUtilities, SameIndexFinders)
{
    ListScope runs(newRunList({{"a", 0, 0, 1}, {"b", 0, 0, 1}, {"c", 0, 0, 1}, {"d", 0, 0, 1}}));
    const int rows[] = {3, 2, 2, 5};
    const int columns[] = {4, 6, 4, 9};
    const int temps[] = {10, 11, 13, 9};
    for (long i = 0; i < 4; ++i) {
        runAt(runs.list, i)->rowIndex = rows[i];
        runAt(runs.list, i)->columnIndex = columns[i];
        runAt(runs.list, i)->columnIndexTemp = temps[i];
    }
    // With no index given, the row answered is 2, the smallest present, and not the first run's 3,
    // which has a single run.
    ListScope row(QVExcelSortUtilities::FindRunTextsInSameRowIndex(runs.list));
    EXPECT_EQ(texts(row.list), "b|c");
    ListScope column(QVExcelSortUtilities::FindRunTextsInSameColumnIndex(runs.list));
    EXPECT_EQ(texts(column.list), "a|c");
    ListScope six(QVExcelSortUtilities::FindRunTextsInSameColumnIndex(runs.list, 6));
    EXPECT_EQ(texts(six.list), "b");
    // The temporary column matches its neighbours as well: 9, 10 and 11 are taken for 10, and 13
    // is not.
    ListScope near10(QVExcelSortUtilities::FindRunTextsInSameColumnIndexTemp(runs.list, 10));
    EXPECT_EQ(texts(near10.list), "a|b|d");
    // Far outside the int range no column is a neighbour, and nothing overflows.
    ListScope far(QVExcelSortUtilities::FindRunTextsInSameColumnIndexTemp(
        runs.list, std::numeric_limits<int64_t>::min()));
    EXPECT_EQ(far.list->count(), 0);
}

TEST(ExcelSortUtilities, ExtremesOfTheRuns)
{
    ListScope runs(newRunList({{"a", 30, 70, 10}, {"b", 20, 90, 5}, {"c", 40, 60, 50}}));
    EXPECT_FLOAT_EQ(QVExcelSortUtilities::GetMinxLeftInRunTexts(runs.list), 20);
    EXPECT_FLOAT_EQ(QVExcelSortUtilities::GetMaxxRightInRunTexts(runs.list), 90);
    // Despite the x in its name, this answers the smallest top: 60, from c.
    EXPECT_FLOAT_EQ(QVExcelSortUtilities::GetMinxTopInRunTexts(runs.list), 60);
}

// The distinct columns 3, 7 and 12 become 1, 2 and 3 in ascending order, and equal columns stay
// equal. The runs keep their places in the list, so 7, 3, 12, 7 reads 2, 1, 3, 2.
TEST(ExcelSortUtilities, CleanBlankColumnsRenumbersWithoutGaps)
{
    ListScope runs(newRunList({{"a", 0, 0, 1}, {"b", 0, 0, 1}, {"c", 0, 0, 1}, {"d", 0, 0, 1}}));
    const int columns[] = {7, 3, 12, 7};
    for (long i = 0; i < 4; ++i) {
        runAt(runs.list, i)->columnIndex = columns[i];
    }
    QVExcelSortUtilities::CleanBlankColumInRunTexts(runs.list);
    std::string numbers;
    for (long i = 0; i < 4; ++i) {
        numbers += std::to_string(runAt(runs.list, i)->columnIndex);
    }
    EXPECT_EQ(numbers, "2132");
}

TEST(ExcelSortUtilities, GroupsUseTheListUp)
{
    ListScope runs(
        newRunList({{"a", 0, 0, 10}, {"x", 100, 0, 10}, {"b", 5, 0, 10}, {"y", 105, 0, 10}}));
    // Something that is not a run is passed over, not taken as the first run.
    auto* stray = new QVString(-1, "stray");
    runs.list->insertObjectAtIndex(0, stray);
    stray->release();
    ListScope groups(QVExcelSortUtilities::CreateGroupsOfRunTexts(
        runs.list, QVExcelSortUtilities::GroupKind::CrossedInWidth, 0));
    // Runs of one group need not be adjacent: b overlaps a (5 against an end of 10) although x
    // stands between them.
    ASSERT_EQ(groups.list->count(), 2);
    EXPECT_EQ(texts(dynamic_cast<QVArray*>(groups.list->objectAtIndex(0))), "a|b");
    EXPECT_EQ(texts(dynamic_cast<QVArray*>(groups.list->objectAtIndex(1))), "x|y");
}

struct CoordinateCase {
    const char* name;
    double value;
    int ceil;
    int floor;
};

void PrintTo(const CoordinateCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelCoordinates : public ::testing::TestWithParam<CoordinateCase> { };

TEST_P(ExcelCoordinates, RoundedIntoTheIntRange)
{
    EXPECT_EQ(QVExcelSortUtilities::CeilCoordinate(GetParam().value), GetParam().ceil);
    EXPECT_EQ(QVExcelSortUtilities::FloorCoordinate(GetParam().value), GetParam().floor);
}

// Coordinates are clamped to a billion points either way.
constexpr int kLimit = 1000000000;

// Ceil and floor differ for fractions only, and round by value and not by size, so -3.5 gives -3
// and -4. Converting a double outside the int range is undefined in C++, hence the limits for huge
// and infinite values. NaN has no nearer limit and becomes 0.
INSTANTIATE_TEST_SUITE_P(Values, ExcelCoordinates,
                         ::testing::Values(CoordinateCase{"fraction", 49.2, 50, 49},
                                           CoordinateCase{"whole", 50.0, 50, 50},
                                           CoordinateCase{"negative", -3.5, -3, -4},
                                           CoordinateCase{"huge", 1e30, kLimit, kLimit},
                                           CoordinateCase{"minus_huge", -1e30, -kLimit, -kLimit},
                                           CoordinateCase{"infinity",
                                                          std::numeric_limits<double>::infinity(),
                                                          kLimit, kLimit},
                                           CoordinateCase{"nan", std::nan(""), 0, 0}),
                         [](const ::testing::TestParamInfo<CoordinateCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

using Kind = QVExcelSortUtilities::GroupKind;

// Groups made the plain way: the finder on what is left, then the group taken out.
std::string groupsByFinding(QVArray* list, Kind kind, int option)
{
    std::string out;
    // Works on a list of its own, so the caller's list stays whole for the next kind and option.
    auto* left = new QVArray(list);
    // Ends only because a finder takes at least one run from a list that has any; an empty group
    // would leave the count unchanged and the loop would not finish.
    while (left->count() > 0) {
        QVArray* group = nullptr;
        switch (kind) {
        case Kind::CrossedInHeight:
            group = QVExcelSortUtilities::FindRunTextsCrossedInHeight(left);
            break;
        case Kind::CrossedInWidth:
            group = QVExcelSortUtilities::FindRunTextsCrossedInWidth(left);
            break;
        case Kind::MergedInWidth:
            group = QVExcelSortUtilities::FindRunTextsMergedInWidth(left, option);
            break;
        case Kind::MergedInHeight:
            group = QVExcelSortUtilities::FindRunTextsMergedInHeight(left);
            break;
        }
        out += "(" + texts(group) + ")";
        // The remainder has to be built before the group and the old list are released, since it
        // is made from both.
        QVArray* rest = QVExcelSortUtilities::CreateListWithoutObjects(left, group);
        group->release();
        left->release();
        left = rest;
    }
    left->release();
    return out;
}

// Writes groups in the same bracketed form as the loop above, so both ways can be compared as
// strings, including the order of groups and of runs within them.
std::string groupsAtOnce(QVArray* list, Kind kind, int option)
{
    QVArray* groups = QVExcelSortUtilities::CreateGroupsOfRunTexts(list, kind, option);
    std::string out;
    for (long i = 0; i < groups->count(); ++i) {
        out += "(" + texts(dynamic_cast<QVArray*>(groups->objectAtIndex(i))) + ")";
    }
    groups->release();
    return out;
}

TEST(ExcelSortUtilities, GroupingStopsEarlyWithoutChangingGroups)
{
    // Small coordinates on a coarse grid make many runs touch, overlap and line up; the lists
    // are sorted by each key (where the scan may stop early), loosely sorted, or not at all.
    unsigned seed = 99;
    // A linear congruential generator with a fixed seed, so a failing round can be repeated. The
    // unsigned arithmetic wraps by definition, and the upper bits are used because the low bits of
    // such a generator repeat quickly.
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int round = 0; round < 24; ++round) {
        std::vector<RunShape> shapes;
        const int count = 5 + int(next(25));
        for (int i = 0; i < count; ++i) {
            const std::string name = std::to_string(i);
            // The shape keeps only a pointer, and the name ends with this pass of the loop, so the
            // text needs a copy that outlives it. Braces evaluate their items left to right, which
            // keeps the sequence of random numbers fixed.
            shapes.push_back({strdup(name.c_str()), float(next(60)) * 0.5f, float(next(60)) * 0.5f,
                              float(next(12)), float(next(10)), 10.0f + float(next(3)) * 0.5f});
        }
        // Happens in rounds 9 and 19: the first is then sorted by top, the second left unsorted.
        // Comparisons with NaN are false, so an early stop must not rely on such a run being
        // ordered.
        if (round % 10 == 9) {
            shapes.push_back({strdup("nan"), std::nanf(""), std::nanf(""), 3});
        }
        ListScope runs(newRunList(shapes));
        for (const RunShape& shape : shapes) {
            // The copies may go only now, after the list has been built from them.
            free(const_cast<char*>(shape.text));
        }
        switch (round % 4) {
        case 0:
            QVExcelSortUtilities::SortRunTextsByX(runs.list);
            break;
        case 1:
            QVExcelSortUtilities::SortRunTextsByY(runs.list);
            break;
        case 2:
            QVExcelSortUtilities::SortRunTextsByXY(runs.list);
            break;
        default:
            break;
        }
        for (Kind kind : {Kind::CrossedInHeight, Kind::CrossedInWidth, Kind::MergedInWidth,
                          Kind::MergedInHeight}) {
            // The plain loop uses the option for merging in width alone, so for the other kinds
            // this also checks that the option changes nothing.
            for (int option : {0, 1, 2}) {
                EXPECT_EQ(groupsAtOnce(runs.list, kind, option),
                          groupsByFinding(runs.list, kind, option))
                    << "round " << round << " kind " << int(kind) << " option " << option;
            }
        }
    }
}

} // namespace
