#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "tests/xlsx/layout/LayoutTestSupport.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/layout/QVExcelColumnMerge.h"
#include "xlsx/layout/QVExcelSortUtilities.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"

using layouttest::RunShape;

namespace {

QVExcelRunText* runAt(QVArray* list, long i)
{
    return dynamic_cast<QVExcelRunText*>(list->objectAtIndex(i));
}

std::vector<int> columnsOf(QVArray* list)
{
    std::vector<int> columns;
    for (long i = 0; i < list->count(); ++i) {
        columns.push_back(runAt(list, i)->columnIndex);
    }
    return columns;
}

// A small deterministic generator, so that a failure can be replayed.
struct Generator {
    unsigned seed;
    unsigned next(unsigned range)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    }
};

// The column merging as a loop that starts over from the left after every merge, deciding each
// pair by the same rule (the merging loop skips the pairs a merge cannot have changed).
void mergeColumnsFromTheLeft(QVExcelPage* page)
{
    std::vector<QVExcelRunText*> all;
    for (long i = 0; i < page->allRunTextArray->count(); ++i) {
        all.push_back(runAt(page->allRunTextArray, i));
    }
    const QVExcelColumnMerge rule(all);
    for (;;) {
        QVArray* columns = page->creatColumnArray();
        std::vector<QVExcelColumnMerge::Group> groups;
        for (long j = 0; j < columns->count(); ++j) {
            auto* group = dynamic_cast<QVArray*>(columns->objectAtIndex(j));
            std::vector<QVExcelRunText*> runs;
            for (long i = 0; i < group->count(); ++i) {
                runs.push_back(runAt(group, i));
            }
            groups.push_back(rule.makeGroup(runs));
        }
        bool merged = false;
        for (size_t j = 0; j + 1 < groups.size() && !merged; ++j) {
            if (!rule.mayMerge(j > 0 ? &groups[j - 1] : nullptr, groups[j], groups[j + 1])) {
                continue;
            }
            for (QVExcelRunText* run : groups[j + 1].runs) {
                run->columnIndex = groups[j].runs.front()->columnIndex;
            }
            QVExcelSortUtilities::CleanBlankColumInRunTexts(page->allRunTextArray);
            merged = true;
        }
        columns->release();
        if (!merged) {
            return;
        }
    }
}

// Random narrow runs on a few rows, some ending left of their start, with given columns.
QVExcelPage* newRandomPage(unsigned seed, int count)
{
    Generator random{seed};
    auto* page = new QVExcelPage(1, nullptr);
    for (int i = 0; i < count; ++i) {
        const float left = float(random.next(300));
        const float width = float(random.next(40)) - 5.0f;
        layouttest::addRuns(page->allRunTextArray, {{"t", left, 0, width}});
        QVExcelRunText* run = runAt(page->allRunTextArray, i);
        run->rowIndex = 1 + int(random.next(6));
        run->columnIndex = 1 + int(random.next(12));
    }
    return page;
}

TEST(ExcelPageColumns, MergingMatchesRestartingFromTheLeft)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        QVExcelPage* fast = newRandomPage(seed, 3 + int(seed % 17));
        QVExcelPage* reference = newRandomPage(seed, 3 + int(seed % 17));
        fast->mergeColumnArrayLoop();
        mergeColumnsFromTheLeft(reference);
        EXPECT_EQ(columnsOf(fast->allRunTextArray), columnsOf(reference->allRunTextArray)) << seed;
        fast->release();
        reference->release();
    }
}

TEST(ExcelPageColumns, UnmergedColumnsKeepTheirNumbers)
{
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, {{"a", 0, 0, 10}, {"b", 100, 0, 10}});
    runAt(page->allRunTextArray, 0)->columnIndex = 4;
    runAt(page->allRunTextArray, 1)->columnIndex = 9;
    page->mergeColumnArrayLoop();
    EXPECT_EQ(columnsOf(page->allRunTextArray), (std::vector<int>{4, 9}));
    page->release();
}

// The column scan as written: every integer x of [⌊minLeft⌋, ⌈maxRight⌉) takes the runs whose
// rounded-up left edge lies within 1 of it.
void numberColumnsByScan(QVExcelPage* page)
{
    QVArray* all = page->allRunTextArray;
    for (long i = 0; i < all->count(); ++i) {
        runAt(all, i)->columnIndexTemp = int(std::ceil(runAt(all, i)->xLeft));
        runAt(all, i)->columnIndex = runAt(all, i)->columnIndexTemp;
    }
    const long start = long(std::floor(QVExcelSortUtilities::GetMinxLeftInRunTexts(all)));
    const long end = long(std::ceil(QVExcelSortUtilities::GetMaxxRightInRunTexts(all)));
    auto* left = new QVArray(all);
    int column = 1;
    for (long x = start; x < end; ++x) {
        QVArray* taken = QVExcelSortUtilities::FindRunTextsInSameColumnIndexTemp(left, x);
        for (long i = 0; i < taken->count(); ++i) {
            runAt(taken, i)->columnIndex = column;
        }
        if (taken->count() > 0) {
            ++column;
            QVArray* rest = QVExcelSortUtilities::CreateListWithoutObjects(left, taken);
            left->release();
            left = rest;
        }
        taken->release();
    }
    left->release();
    page->mergeColumnArrayLoop();
}

TEST(ExcelPageColumns, NumberingMatchesTheScanOverEveryCoordinate)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        Generator random{seed};
        std::vector<RunShape> shapes;
        for (int i = 0; i < 4 + int(seed % 13); ++i) {
            // Half-point left edges, so that whole and fractional values both occur.
            shapes.push_back({"t", float(random.next(400)) * 0.5f, float(random.next(5)) * 20.0f,
                              1.0f + float(random.next(30))});
        }
        auto* fast = new QVExcelPage(1, nullptr);
        auto* reference = new QVExcelPage(1, nullptr);
        layouttest::addRuns(fast->allRunTextArray, shapes);
        layouttest::addRuns(reference->allRunTextArray, shapes);
        for (QVExcelPage* page : {fast, reference}) {
            for (long i = 0; i < page->allRunTextArray->count(); ++i) {
                runAt(page->allRunTextArray, i)->rowIndex = 1 + int(i % 3);
            }
        }
        fast->correctColumnNumber();
        numberColumnsByScan(reference);
        EXPECT_EQ(columnsOf(fast->allRunTextArray), columnsOf(reference->allRunTextArray)) << seed;
        fast->release();
        reference->release();
    }
}

TEST(ExcelPageColumns, FirstTwoCoordinatesShareTheFirstColumn)
{
    auto* page = new QVExcelPage(1, nullptr);
    // ⌊minLeft⌋ = 50: 50 and 51 share column 1; 52 and 53 get their own.
    layouttest::addRuns(
        page->allRunTextArray,
        {{"a", 50, 0, 0.5f}, {"b", 50.5f, 20, 0.2f}, {"c", 51.5f, 40, 0.2f}, {"d", 53, 60, 0.2f}});
    for (long i = 0; i < 4; ++i) {
        runAt(page->allRunTextArray, i)->rowIndex = int(i) + 1;
    }
    page->correctColumnNumber();
    EXPECT_EQ(columnsOf(page->allRunTextArray), (std::vector<int>{1, 1, 2, 3}));
    page->release();
}

TEST(ExcelPageColumns, FarCoordinatesNumberWithoutScanningTheGap)
{
    // A run a billion points to the right would mean a billion scan steps; the numbering
    // visits only coordinates next to a left edge that occurs. Edges beyond a billion points
    // are clamped there, so the last two share a column.
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, {{"near", 0, 100, 10},
                                                {"far", 1e9f, 100, 10},
                                                {"huge", 1e30f, 100, 1e30f},
                                                {"below", -1e12f, 100, 10}});
    page->layoutAllRunTexts();
    EXPECT_EQ(layouttest::cells(page->allRunTextArray),
              "r1c1 below; r1c2 near; r1c3 far; r1c3 huge");
    page->release();
}

TEST(ExcelPageColumns, RunEndingLeftOfItsStartGetsAColumn)
{
    // Every other run ends left of where this one starts, so the scan up to the right-most end
    // would not reach it: it still gets the next column, not its raw coordinate.
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray,
                        {{"a", 50, 0, 10}, {"b", 100, 0, 10}, {"rtl", 300, 0, -80}});
    runAt(page->allRunTextArray, 1)->rowIndex = 1;
    runAt(page->allRunTextArray, 2)->rowIndex = 2;
    page->correctColumnNumber();
    EXPECT_EQ(columnsOf(page->allRunTextArray), (std::vector<int>{1, 2, 3}));
    page->release();
}

TEST(ExcelPageColumns, SingleZeroWidthRunAtAWholeCoordinate)
{
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, {{"dot", 500, 0, 0}});
    page->correctColumnNumber();
    EXPECT_EQ(columnsOf(page->allRunTextArray), (std::vector<int>{1}));
    page->release();
}

TEST(ExcelPageColumns, NonFiniteCoordinatesStayInRange)
{
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, {{"nan", std::nanf(""), std::nanf(""), 10},
                                                {"a", 50, 100, 10},
                                                {"inf", INFINITY, 100, 10},
                                                {"b", 80, std::nanf(""), std::nanf("")},
                                                {"c", -INFINITY, 120, INFINITY}});
    page->layoutAllRunTexts();
    const long count = page->allRunTextArray->count();
    ASSERT_EQ(count, 5);
    for (long i = 0; i < count; ++i) {
        QVExcelRunText* run = runAt(page->allRunTextArray, i);
        EXPECT_GE(run->columnIndex, 1) << layouttest::textOf(run);
        EXPECT_LE(run->columnIndex, count) << layouttest::textOf(run);
        EXPECT_GE(run->rowIndex, 1) << layouttest::textOf(run);
        EXPECT_LE(run->rowIndex, count) << layouttest::textOf(run);
    }
    QVArray* items = QVExcelPage::CreateStringItemsFromRuns(page->allRunTextArray);
    EXPECT_GE(items->count(), 1);
    items->release();
    page->release();
}

} // namespace

namespace {

TEST(ExcelPageColumns, HostileCoordinatesKeepCellsInsideThePage)
{
    // Boxes from any float a damaged page could produce: every run still lands on a row and
    // column of the page, and no span reaches past the last row or column.
    const float values[] = {0.0f,      -0.0f,         1.0f,   -1.0f,  49.5f,   1e9f,
                            -1e9f,     3e9f,          1e30f,  -1e30f, 3.4e38f, INFINITY,
                            -INFINITY, std::nanf(""), 7e-45f, 100.25f};
    Generator random{7};
    for (int round = 0; round < 12; ++round) {
        auto* page = new QVExcelPage(1, nullptr);
        page->options.overlapText = round % 3;
        const int count = 1 + int(random.next(25));
        for (int i = 0; i < count; ++i) {
            auto pick = [&]() { return values[random.next(16)] + float(random.next(3)) * 10.0f; };
            layouttest::addRuns(page->allRunTextArray, {{random.next(4) == 0 ? " " : "t", pick(),
                                                         pick(), pick(), pick(), pick()}});
        }
        page->layoutAllRunTexts();
        QVArray* rows = page->creatRowArray();
        QVArray* columns = page->creatColumnArray();
        const long rowCount = rows->count();
        const long columnCount = columns->count();
        rows->release();
        columns->release();
        for (long i = 0; i < page->allRunTextArray->count(); ++i) {
            QVExcelRunText* run = runAt(page->allRunTextArray, i);
            EXPECT_GE(run->rowIndex, 1);
            EXPECT_GE(run->columnIndex, 1);
            EXPECT_LE(run->rowIndex + run->rowSpan, rowCount) << round;
            // Blank runs (glued blanks too) take one column more whatever lies right of them.
            const bool blank = layouttest::textOf(run).find_first_not_of(' ') == std::string::npos;
            EXPECT_LE(run->columnIndex + run->columnSpan, columnCount + (blank ? 1 : 0)) << round;
        }
        QVArray* items = QVExcelPage::CreateStringItemsFromRuns(page->allRunTextArray);
        items->release();
        page->release();
    }
}

} // namespace
