// The page's sheet helpers: new cells, and the removal of merged ranges that cross others.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelMergedCell.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

// Corners are row first, then column, both counted from 1 and inclusive: {1, 1, 2, 2} is A1:B2.
struct Range {
    unsigned row1, column1, row2, column2;
};

// A new list of new ranges, owned by the caller.
QVArray* newRanges(const std::vector<Range>& ranges)
{
    // The pool only takes temporaries of the construction; the list comes from new and outlives
    // it, so the caller must release it.
    QVAutoReleasePoolScope pool;
    auto* list = new QVArray();
    for (const Range& r : ranges) {
        auto* range = new QVExcelMergedCell(QVExcelPointMake(r.row1, r.column1),
                                            QVExcelPointMake(r.row2, r.column2));
        list->addObject(range);
        // The list holds its own reference from addObject on, so dropping this one leaves the
        // range owned by the list alone.
        range->release();
    }
    return list;
}

std::string referenceOf(QVObject* object)
{
    auto* range = dynamic_cast<QVExcelMergedCell*>(object);
    // An element of another class, or null, becomes "?", so a mixed list can still be compared
    // position by position.
    return range ? std::string(static_cast<const char*>(*range->mergerCellInfo())) : "?";
}

std::vector<std::string> referencesOf(QVArray* list)
{
    std::vector<std::string> refs;
    for (long i = 0; i < static_cast<long>(list->count()); ++i) {
        refs.push_back(referenceOf(list->objectAtIndex(i)));
    }
    return refs;
}

TEST(ExcelPageSheet, NewCellHoldsTheItemWithDefaults)
{
    QVAutoReleasePoolScope pool;
    QVExcelPage page(1, nullptr);
    EXPECT_EQ(page.createCellWithStringItem(nullptr), nullptr);
    auto* item = new QVExcelStringItem();
    QVExcelCell* cell = page.createCellWithStringItem(item);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->stringItem, item);
    // One reference is the test's, the other the cell's; releasing the cell further down must
    // bring the count back to 1.
    EXPECT_EQ(item->retainCount(), 2);
    EXPECT_EQ(cell->horizontal, QVExcel_Xf_Alignment_Horizontal_Left);
    EXPECT_EQ(cell->styleIndex, -1);
    // A new cell has type "s" but no shared-string index yet, and "-1" stands there until a build
    // writes the real value.
    EXPECT_STREQ(static_cast<const char*>(*cell->value), "-1");
    EXPECT_STREQ(static_cast<const char*>(*cell->dataType), "s");
    cell->release();
    EXPECT_EQ(item->retainCount(), 1);
    item->release();
}

struct CrossingCase {
    const char* name;
    std::vector<Range> ranges;
    bool crossing;
    const char* top; // "" for none
    std::vector<std::string> kept;
};

void PrintTo(const CrossingCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelCrossingRanges : public ::testing::TestWithParam<CrossingCase> { };

// Runs the three helpers on one list: whether ranges cross, which one would go first, and what is
// left after the removal. The result must be a separate list without crossings, with the survivors
// in their old order.
TEST_P(ExcelCrossingRanges, RemovesTheMostCrossingFirst)
{
    const CrossingCase& c = GetParam();
    QVAutoReleasePoolScope pool;
    QVArray* list = newRanges(c.ranges);
    EXPECT_EQ(QVExcelPage::IsHaveCrossMergedCells(list), c.crossing);
    QVExcelMergedCell* top = QVExcelPage::FindTopOneMergedCells(list);
    // A null top range is turned into "", which is how the table writes that nothing crosses.
    EXPECT_EQ(top ? referenceOf(top) : std::string(), c.top);
    QVArray* fixed = QVExcelPage::FixedCrossMergedCells(list);
    ASSERT_NE(fixed, nullptr);
    EXPECT_NE(fixed, list);
    EXPECT_EQ(referencesOf(fixed), c.kept);
    EXPECT_FALSE(QVExcelPage::IsHaveCrossMergedCells(fixed));
    // The given list is left as it was.
    EXPECT_EQ(list->count(), static_cast<int64_t>(c.ranges.size()));
    fixed->release();
    list->release();
}

// Ranges cross when they share a cell. The range with the most crossings goes first, and a tie
// goes to the earlier one in the list. In the chain, B1:B2 meets A1:B1 in B1 and B2:C2 in B2, so
// it counts 2 against 1 and its removal alone is enough.
const CrossingCase kCrossings[] = {
    {"Empty", {}, false, "", {}},
    {"NoneCross", {{1, 1, 1, 2}, {2, 1, 2, 2}}, false, "", {"A1:B1", "A2:B2"}},
    {"TouchingEdgesDoNotCross", {{1, 1, 2, 1}, {1, 2, 2, 2}}, false, "", {"A1:A2", "B1:B2"}},
    {"PairLosesItsFirst", {{1, 1, 2, 2}, {2, 2, 3, 3}}, true, "A1:B2", {"B2:C3"}},
    // B1:B3 crosses both others, which do not cross each other.
    {"CrossingTwoGoesFirst",
     {{1, 1, 1, 2}, {3, 2, 3, 3}, {1, 2, 3, 2}},
     true,
     "B1:B3",
     {"A1:B1", "B3:C3"}},
    {"ChainLosesItsMiddle",
     {{1, 1, 1, 2}, {1, 2, 2, 2}, {2, 2, 2, 3}},
     true,
     "B1:B2",
     {"A1:B1", "B2:C2"}},
    // All three cross each other: the first goes, then the first of the two left.
    {"MutualThreeKeepTheLast",
     {{1, 1, 2, 2}, {1, 2, 2, 3}, {2, 2, 3, 2}},
     true,
     "A1:B2",
     {"B2:B3"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExcelCrossingRanges, ::testing::ValuesIn(kCrossings),
                         [](const ::testing::TestParamInfo<CrossingCase>& info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and made of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(ExcelCrossingRangesInput, NullListsAndForeignElements)
{
    QVAutoReleasePoolScope pool;
    EXPECT_EQ(QVExcelPage::FixedCrossMergedCells(nullptr), nullptr);
    EXPECT_FALSE(QVExcelPage::IsHaveCrossMergedCells(nullptr));
    EXPECT_EQ(QVExcelPage::FindTopOneMergedCells(nullptr), nullptr);
    // Nothing is returned here to compare; the call only has to come back from a null list.
    QVExcelPage::UpdateAllColumnsCellAlignment(nullptr);
    // A foreign element is no range: it crosses nothing and stays in the list.
    QVArray* list = newRanges({{1, 1, 2, 2}, {2, 2, 3, 3}});
    auto* stranger = new QVArray();
    list->insertObjectAtIndex(0, stranger);
    stranger->release();
    QVArray* fixed = QVExcelPage::FixedCrossMergedCells(list);
    // A1:B2 and B2:C3 tie with one crossing each, so the earlier goes, while the foreign element
    // keeps its place in front.
    EXPECT_EQ(referencesOf(fixed), (std::vector<std::string>{"?", "B2:C3"}));
    fixed->release();
    list->release();
}

// The removal keeps its crossing counts up to date instead of recounting; on random lists it
// must remove exactly what naming the top range one at a time removes.
TEST(ExcelCrossingRangesInput, MatchesRemovingTheTopRangeOneAtATime)
{
    QVAutoReleasePoolScope pool;
    uint32_t seed = 12345;
    // A fixed seed gives the same lists on every run. The upper 16 bits are used because the low
    // bits of such a generator repeat after short periods.
    auto next = [&seed](unsigned limit) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % limit;
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<Range> ranges;
        const unsigned count = 2 + next(25);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned row = 1 + next(12);
            const unsigned column = 1 + next(8);
            // Ranges cover one to three rows and columns on a small grid, so crossings and exact
            // duplicates are likely.
            ranges.push_back({row, column, row + next(3), column + next(3)});
        }
        QVArray* list = newRanges(ranges);
        // The slow removal works on its own list, so the original still has its full content when
        // the fast one gets it.
        auto* expected = new QVArray(list);
        while (QVExcelPage::IsHaveCrossMergedCells(expected)) {
            // One range goes per pass and the top is named anew from what is left, so counts can
            // never be stale here.
            expected->removeObject(QVExcelPage::FindTopOneMergedCells(expected), false, true);
        }
        QVArray* fixed = QVExcelPage::FixedCrossMergedCells(list);
        ASSERT_EQ(referencesOf(fixed), referencesOf(expected)) << "round " << round;
        fixed->release();
        expected->release();
        list->release();
    }
}

} // namespace
