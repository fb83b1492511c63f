#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelColumn.h"
#include "xlsx/cells/QVExcelRow.h"
#include "xlsx/package/QVExcelRelationships.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

using xlsxtest::captureXml;
using xlsxtest::optionValues;

// A new cell (owned by the caller) at the row and column, on an item of its own.
QVExcelCell* newCell(int row, int column)
{
    auto* item = new QVExcelStringItem();
    item->rowIndex = row;
    item->columnIndex = column;
    auto* cell = new QVExcelCell();
    cell->setStringItem(item);
    item->release();
    return cell;
}

struct CellCase {
    const char* name;
    int row, column, style;
    const char* type;
    const char* value;
    const char* expected;
};

void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelCellElement : public ::testing::TestWithParam<CellCase> { };

TEST_P(ExcelCellElement, WritesExactC)
{
    QVAutoReleasePoolScope pool;
    const CellCase& c = GetParam();
    QVExcelCell* cell = newCell(c.row, c.column);
    cell->styleIndex = c.style;
    if (c.type) {
        cell->setDataType(_QVStringFromChar(c.type));
    }
    if (c.value) {
        cell->setCellValue(_QVStringFromChar(c.value));
    }
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { cell->writeWithXMLWriter(w); }), c.expected);
    cell->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ExcelCellElement,
    ::testing::Values(
        CellCase{"SharedText", 12, 3, 4, nullptr, "7", "<c r=\"C12\" s=\"4\" t=\"s\"><v>7</v></c>"},
        CellCase{"Number", 1, 1, 2, "n", "-1234.5",
                 "<c r=\"A1\" s=\"2\" t=\"n\"><v>-1234.5</v></c>"},
        CellCase{"NoValueNoStyle", 5, 27, -1, nullptr, nullptr, "<c r=\"AA5\" t=\"s\"/>"},
        CellCase{"StyleZeroIsWritten", 2, 26, 0, "n", "0",
                 "<c r=\"Z2\" s=\"0\" t=\"n\"><v>0</v></c>"},
        CellCase{"LastColumn", 1048576, 16384, -1, nullptr, "0",
                 "<c r=\"XFD1048576\" t=\"s\"><v>0</v></c>"}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(ExcelCell, DefaultsAndCellWithoutItem)
{
    auto* cell = new QVExcelCell();
    EXPECT_STREQ(static_cast<const char*>(*cell->dataType), "s");
    EXPECT_STREQ(static_cast<const char*>(*cell->value), "-1");
    EXPECT_EQ(cell->styleIndex, -1);
    EXPECT_EQ(cell->horizontal, QVExcel_Xf_Alignment_Horizontal_Left);
    // No item, no position: nothing to write.
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { cell->writeWithXMLWriter(w); }), "");
    cell->setCellValue(nullptr);
    EXPECT_STREQ(static_cast<const char*>(*cell->value), "-1");
    cell->release();
}

struct RowCase {
    const char* name;
    int formatStyle;
    float height;
    bool custom;
    const char* expected;
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelRowElement : public ::testing::TestWithParam<RowCase> { };

TEST_P(ExcelRowElement, WritesExactRow)
{
    const RowCase& c = GetParam();
    auto* row = new QVExcelRow(optionValues(c.formatStyle));
    row->setHeight(c.height);
    row->customHeight = c.custom;
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { row->writeWithXMLWriter(w); }), c.expected);
    row->release();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExcelRowElement,
    ::testing::Values(RowCase{"HeightScaled", 0, 15.0f, true,
                              "<row r=\"1\" spans=\"1:1\" ht=\"18.00\" customHeight=\"1\"/>"},
                      RowCase{"Rounded", 0, 10.01f, false,
                              "<row r=\"1\" spans=\"1:1\" ht=\"12.01\" customHeight=\"0\"/>"},
                      RowCase{"DefaultHeightStyleOne", 1, 15.0f, true,
                              "<row r=\"1\" spans=\"1:1\" ht=\"13.5\" customHeight=\"1\"/>"},
                      RowCase{"DefaultHeightStyleTwo", 2, 40.0f, true,
                              "<row r=\"1\" spans=\"1:1\" ht=\"13.5\" customHeight=\"1\"/>"}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return std::string(info.param.name); });

TEST(ExcelRow, RenumberedAndSortedRowWritesItsCells)
{
    auto* row = new QVExcelRow(optionValues(0));
    row->setHeight(15.0f);
    QVExcelCell* third = newCell(1, 3);
    QVExcelCell* first = newCell(1, 1);
    row->addCell(third);
    row->addCell(first);
    row->setAllRowIndex(7);
    row->sortCellsByColumnIndex();
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { row->writeWithXMLWriter(w); }),
              "<row r=\"7\" spans=\"1:1\" ht=\"18.00\" customHeight=\"1\">"
              "<c r=\"A7\" t=\"s\"/><c r=\"C7\" t=\"s\"/></row>");
    EXPECT_EQ(first->stringItem->rowIndex, 7);
    third->release();
    first->release();
    row->release();
}

TEST(ExcelColumn, WidthInCharactersAndRenumbering)
{
    auto* column = new QVExcelColumn();
    column->setWidth(55.0f);
    QVExcelCell* cell = newCell(4, 1);
    column->addCell(cell);
    column->setAllColumnIndex(3);
    EXPECT_EQ(cell->stringItem->columnIndex, 3);
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { column->writeWithXMLWriter(w); }),
              "<col min=\"3\" max=\"3\" bestFit=\"1\" customWidth=\"1\" width=\"11.00\"/>");
    column->customWidth = false;
    column->setWidth(0.0f);
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { column->writeWithXMLWriter(w); }),
              "<col min=\"3\" max=\"3\" bestFit=\"1\" customWidth=\"0\" width=\"1.00\"/>");
    cell->release();
    column->release();
}

TEST(ExcelRelationships, CopiesBothTexts)
{
    std::string type = "http://example.com/worksheet";
    std::string target = "worksheets/sheet1.xml";
    auto* relationship = new QVExcelRelationships(type.c_str(), target.c_str());
    type.assign("changed");
    target.assign("changed");
    EXPECT_STREQ(static_cast<const char*>(*relationship->type), "http://example.com/worksheet");
    EXPECT_STREQ(static_cast<const char*>(*relationship->target), "worksheets/sheet1.xml");
    relationship->release();
    auto* empty = new QVExcelRelationships(nullptr, nullptr);
    EXPECT_EQ(empty->type->byteLength(), 0);
    empty->release();
}

} // namespace
