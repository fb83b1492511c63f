#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "xlsx/cells/QVExcelMergedCell.h"

namespace {

struct Range {
    unsigned int row1, column1, row2, column2;
};

// A new range owned by the caller.
QVExcelMergedCell* newRange(Range r)
{
    QVAutoReleasePoolScope pool;
    return new QVExcelMergedCell(QVExcelPointMake(r.row1, r.column1),
                                 QVExcelPointMake(r.row2, r.column2));
}

TEST(ExcelMergedCell, RangeReference)
{
    QVAutoReleasePoolScope pool;
    QVExcelMergedCell* range = newRange({2, 2, 5, 4});
    EXPECT_STREQ(static_cast<const char*>(*range->mergerCellInfo()), "B2:D5");
    range->release();
    QVExcelMergedCell* wide = newRange({1, 27, 1048576, 16384});
    EXPECT_STREQ(static_cast<const char*>(*wide->mergerCellInfo()), "AA1:XFD1048576");
    wide->release();
}

struct CrossCase {
    const char* name;
    Range a, b;
    bool cross;
};

void PrintTo(const CrossCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelMergedCellCross : public ::testing::TestWithParam<CrossCase> { };

TEST_P(ExcelMergedCellCross, SharesACell)
{
    const CrossCase& c = GetParam();
    QVExcelMergedCell* a = newRange(c.a);
    QVExcelMergedCell* b = newRange(c.b);
    EXPECT_EQ(a->isCross(b), c.cross);
    EXPECT_EQ(b->isCross(a), c.cross);
    a->release();
    b->release();
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, ExcelMergedCellCross,
    ::testing::Values(CrossCase{"CornerShared", {1, 1, 2, 2}, {2, 2, 3, 3}, true},
                      CrossCase{"SideBySide", {1, 1, 1, 1}, {1, 2, 1, 2}, false},
                      CrossCase{"Itself", {1, 1, 3, 2}, {1, 1, 3, 2}, true},
                      CrossCase{"Inside", {1, 1, 9, 9}, {4, 4, 5, 5}, true},
                      CrossCase{"AboveEachOther", {1, 1, 2, 3}, {3, 1, 4, 3}, false},
                      CrossCase{"CrossShaped", {3, 1, 3, 9}, {1, 5, 9, 5}, true},
                      CrossCase{"LargestNumbers",
                                {4294967295u, 1, 4294967295u, 2},
                                {4294967295u, 2, 4294967295u, 3},
                                true}),
    [](const ::testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.name); });

TEST(ExcelMergedCell, CountsCrossingRangesOfAListWithoutItself)
{
    QVExcelMergedCell* subject = newRange({2, 2, 4, 4});
    QVExcelMergedCell* touching = newRange({1, 1, 2, 2});
    QVExcelMergedCell* inside = newRange({3, 3, 3, 3});
    QVExcelMergedCell* apart = newRange({6, 6, 7, 7});
    auto* list = new QVArray();
    list->addObject(subject);
    list->addObject(touching);
    list->addObject(inside);
    list->addObject(apart);
    EXPECT_EQ(subject->numbOfCrossCells(list), 2);
    EXPECT_TRUE(subject->isCrossCells(list));
    EXPECT_EQ(apart->numbOfCrossCells(list), 0);
    EXPECT_FALSE(apart->isCrossCells(list));
    EXPECT_EQ(subject->numbOfCrossCells(nullptr), 0);
    list->release();
    for (QVExcelMergedCell* r : {subject, touching, inside, apart}) {
        r->release();
    }
}

} // namespace
