#include <gtest/gtest.h>

#include <string>

#include "foundation/containers/QVArray.h"
#include "tests/xlsx/layout/LayoutTestSupport.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/layout/QVExcelTempColumn.h"
#include "xlsx/layout/QVExcelTempRow.h"

using layouttest::newRunList;
using layouttest::texts;

namespace {

// The nesting of a data-structure list as brackets around the texts of its leaves.
std::string nesting(QVObject* object)
{
    auto* list = dynamic_cast<QVArray*>(object);
    if (!list) {
        return layouttest::textOf(object);
    }
    std::string out = "[";
    for (long i = 0; i < list->count(); ++i) {
        out += (i ? " " : "") + nesting(list->objectAtIndex(i));
    }
    return out + "]";
}

TEST(ExcelTempRow, CellLayoutNestsFourLevels)
{
    // Two columns: a label left of two stacked lines, and a line at 150 holding two words
    // 1 point apart, which glue into one run.
    QVArray* runs = newRunList({{"Label", 50, 100, 30, 25, 28},
                                {"two", 150, 115, 20},
                                {"one", 150, 100, 20},
                                {"wo", 171, 115, 20}});
    auto* row = new QVExcelTempRow(runs);
    runs->release();
    row->creatTempCell1();
    QVArray* structure = row->dataStructureArray();
    EXPECT_EQ(nesting(structure), "[[[[Label]]] [[[one]] [[twowo]]]]");
    structure->release();
    QVArray* all = row->getAllRunTexts();
    EXPECT_EQ(texts(all), "Label|one|twowo");
    all->release();
    row->release();
}

TEST(ExcelTempRow, GluingFollowsTheOverlapOption)
{
    for (int option : {1, 2}) {
        QVArray* runs = newRunList({{"Hello", 50, 100, 30}, {"World", 77.5f, 100, 30}});
        auto* row = new QVExcelTempRow(runs, option);
        runs->release();
        row->mergeRunTextsStringByX();
        EXPECT_EQ(texts(row->runTexts), option == 1 ? "HelloWorld" : "Hello|World") << option;
        row->release();
    }
}

TEST(ExcelTempColumn, LinesOfOneCellJoin)
{
    QVArray* runs =
        newRunList({{"price", 52, 111, 30}, {"Unit", 50, 100, 30}, {"Next", 50, 140, 30}});
    auto* column = new QVExcelTempColumn(runs);
    runs->release();
    column->creatTempRow1();
    EXPECT_EQ(texts(column->runTexts), "Unit price|Next");
    EXPECT_EQ(column->rows->count(), 2);
    // The row groups were split into their cells.
    auto* first = dynamic_cast<QVExcelTempRow*>(column->rows->objectAtIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->columns->count(), 1);
    column->release();
}

TEST(ExcelTempGroups, EmptyGroupsStayEmpty)
{
    auto* row = new QVExcelTempRow(nullptr);
    row->creatTempCell1();
    EXPECT_EQ(row->runTexts->count(), 0);
    EXPECT_EQ(row->columns->count(), 0);
    QVArray* structure = row->dataStructureArray();
    EXPECT_EQ(structure->count(), 0);
    structure->release();
    row->release();
    auto* column = new QVExcelTempColumn(nullptr);
    column->creatTempRow1();
    EXPECT_EQ(column->rows->count(), 0);
    column->release();
}

} // namespace
