// All pages in one sheet: pages appended below or beside each other, renumbered from the
// highest row or column used so far, written as one worksheet or one CSV file.
#include <gtest/gtest.h>

#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/document/ExcelDocumentTestSupport.h"
#include "xlsx/document/QVExcelAIOSWriter.h"
#include "xlsx/page/QVExcelPage.h"

namespace {

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

class ExcelAllInOne : public ::testing::Test {
protected:
    ExcelAllInOne() : scope(0) { }

    QVExcelAIOSWriter* newWriter(const char* relative)
    {
        return new QVExcelAIOSWriter(xlsxtest::pathString(tmp.path() + relative));
    }
    std::string sheetXml() { return xlsxtest::readFile(tmp.path() + "/xl/worksheets/sheet1.xml"); }

    xlsxtest::ExcelOptionsScope scope;
    xlsxtest::TempFolder tmp;
    QVAutoReleasePoolScope pool;
};

} // namespace

TEST_F(ExcelAllInOne, PagesBelowEachOtherGiveRowsOneToFive)
{
    QVExcelAIOSWriter* writer = newWriter("/xl/worksheets/sheet1.xml");
    QVExcelPage* first = xlsxtest::newPage(1, nullptr, {{1, 1, "a"}, {2, 1, "b"}, {3, 1, "c"}});
    QVExcelPage* second = xlsxtest::newPage(2, nullptr, {{1, 1, "d"}, {2, 2, "e"}});
    xlsxtest::addMerged(second, 2, 2, 2, 3);
    writer->collectPageXMLToRow(first);
    writer->collectPageXMLToRow(second);
    first->release();
    second->release();
    ASSERT_TRUE(writer->writePageSheet());
    const std::string xml = sheetXml();
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(occurrences(xml, "<row r=\"" + std::to_string(r) + "\""), 1u) << r;
    }
    EXPECT_NE(xml.find("<c r=\"B5\""), std::string::npos);
    EXPECT_EQ(xlsxtest::elementOf(xml, "mergeCells"),
              "<mergeCells><mergeCell ref=\"B5:C5\"/></mergeCells>");
    writer->release();
}

TEST_F(ExcelAllInOne, PagesSideBySideGiveColumnsOneToSeven)
{
    QVExcelAIOSWriter* writer = newWriter("/xl/worksheets/sheet1.xml");
    QVExcelPage* first =
        xlsxtest::newPage(1, nullptr, {{1, 1, "a"}, {1, 2, "b"}, {1, 3, "c"}, {1, 4, "d"}});
    QVExcelPage* second = xlsxtest::newPage(2, nullptr, {{1, 1, "e"}, {1, 2, "f"}, {2, 3, "g"}});
    xlsxtest::addMerged(second, 2, 2, 2, 3);
    writer->collectPageXMLToColumn(first);
    writer->collectPageXMLToColumn(second);
    first->release();
    second->release();
    ASSERT_TRUE(writer->writePageSheet());
    const std::string xml = sheetXml();
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(occurrences(xml, "<col min=\"" + std::to_string(c) + "\""), 1u) << c;
    }
    // One row 1 holding the cells of both pages; the second page's column 2 is F.
    EXPECT_EQ(occurrences(xml, "<row r=\"1\""), 1u);
    EXPECT_LT(xml.find("<c r=\"D1\""), xml.find("<c r=\"F1\""));
    EXPECT_NE(xml.find("<c r=\"G2\""), std::string::npos);
    EXPECT_EQ(xlsxtest::elementOf(xml, "mergeCells"),
              "<mergeCells><mergeCell ref=\"F2:G2\"/></mergeCells>");
    writer->release();
}

TEST_F(ExcelAllInOne, SameColumnBelowKeepsTheWiderWidth)
{
    QVExcelAIOSWriter* writer = newWriter("/xl/worksheets/sheet1.xml");
    QVExcelPage* first = xlsxtest::newPage(1, nullptr, {{1, 2, "a"}}, 50.0f);
    QVExcelPage* second = xlsxtest::newPage(2, nullptr, {{1, 2, "b"}}, 80.0f);
    writer->collectPageXMLToRow(first);
    writer->collectPageXMLToRow(second);
    first->release();
    second->release();
    ASSERT_TRUE(writer->writePageSheet());
    // 80 points: 80 / 5.5 + 1.
    EXPECT_EQ(
        xlsxtest::elementOf(sheetXml(), "cols"),
        "<cols><col min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"15.55\"/></cols>");
    writer->release();
}

// A page whose numbers have gaps (rows or columns of white space dropped): the next page
// starts after the highest number, never on a row or column already used.
TEST_F(ExcelAllInOne, OffsetIsTheHighestNumberNotTheCount)
{
    QVExcelAIOSWriter* below = newWriter("/below/sheet1.xml");
    QVExcelPage* first = xlsxtest::newPage(1, nullptr, {{1, 1, "a"}, {3, 1, "b"}});
    QVExcelPage* second = xlsxtest::newPage(2, nullptr, {{1, 1, "c"}, {2, 1, "d"}});
    below->collectPageXMLToRow(first);
    below->collectPageXMLToRow(second);
    ASSERT_TRUE(below->writePageSheet());
    const std::string rows = xlsxtest::readFile(tmp.path() + "/below/sheet1.xml");
    EXPECT_EQ(occurrences(rows, "<row r=\"3\""), 1u);
    EXPECT_NE(rows.find("<c r=\"A4\""), std::string::npos);
    EXPECT_NE(rows.find("<c r=\"A5\""), std::string::npos);
    first->release();
    second->release();
    below->release();

    QVExcelAIOSWriter* beside = newWriter("/beside/sheet1.xml");
    QVExcelPage* left = xlsxtest::newPage(1, nullptr, {{1, 1, "a"}, {1, 4, "b"}});
    QVExcelPage* right = xlsxtest::newPage(2, nullptr, {{1, 1, "c"}});
    beside->collectPageXMLToColumn(left);
    beside->collectPageXMLToColumn(right);
    ASSERT_TRUE(beside->writePageSheet());
    const std::string columns = xlsxtest::readFile(tmp.path() + "/beside/sheet1.xml");
    EXPECT_NE(columns.find("<c r=\"E1\""), std::string::npos);
    EXPECT_EQ(occurrences(columns, "<col min=\"4\""), 1u);
    left->release();
    right->release();
    beside->release();
}

// Spreadsheet programs want rows in ascending order; a page row without a match goes where
// its number belongs.
TEST_F(ExcelAllInOne, RowsStayAscendingBesideEachOther)
{
    QVExcelAIOSWriter* writer = newWriter("/xl/worksheets/sheet1.xml");
    QVExcelPage* left = xlsxtest::newPage(1, nullptr, {{1, 1, "a"}, {3, 1, "b"}});
    QVExcelPage* right = xlsxtest::newPage(2, nullptr, {{2, 1, "c"}});
    writer->collectPageXMLToColumn(left);
    writer->collectPageXMLToColumn(right);
    left->release();
    right->release();
    ASSERT_TRUE(writer->writePageSheet());
    const std::string xml = sheetXml();
    EXPECT_LT(xml.find("<row r=\"1\""), xml.find("<row r=\"2\""));
    EXPECT_LT(xml.find("<row r=\"2\""), xml.find("<row r=\"3\""));
    writer->release();
}

TEST_F(ExcelAllInOne, StringItemsRowByRowInCellOrder)
{
    QVExcelAIOSWriter* writer = newWriter("/Sheet 1.csv");
    QVExcelPage* first = xlsxtest::newPage(1, nullptr, {{1, 2, "b"}, {1, 1, "a"}, {2, 1, "c"}});
    writer->collectPageXMLToRow(first);
    first->release();
    QVArray* items = writer->createStringItems();
    ASSERT_EQ(items->count(), 3);
    std::string order;
    for (int64_t i = 0; i < items->count(); ++i) {
        order +=
            QVString::CharsOf(dynamic_cast<QVExcelStringItem*>(items->objectAtIndex(i))->content());
    }
    EXPECT_EQ(order, "bac");
    items->release();
    writer->release();
}

TEST_F(ExcelAllInOne, CsvOfAllPages)
{
    QVExcelAIOSWriter* writer = newWriter("/Sheet 1.csv");
    QVExcelPage* first = xlsxtest::newPage(1, nullptr, {{1, 4, "X"}});
    QVExcelPage* second = xlsxtest::newPage(2, nullptr, {{1, 1, "say \"hi\", then"}});
    writer->collectPageXMLToRow(first);
    writer->collectPageXMLToRow(second);
    first->release();
    second->release();
    ASSERT_TRUE(writer->writePageCSV());
    EXPECT_EQ(xlsxtest::readUtf16(tmp.path() + "/Sheet 1.csv"),
              "\xEF\xBB\xBF\t\t\tX\n\"say \"\"hi\"\", then\"\n");
    writer->release();
}

TEST_F(ExcelAllInOne, CsvOfEmptyPagesWritesNoFile)
{
    QVExcelAIOSWriter* writer = newWriter("/Sheet 1.csv");
    auto* empty = new QVExcelPage(1, nullptr);
    writer->collectPageXMLToRow(empty);
    empty->release();
    EXPECT_TRUE(writer->writePageCSV());
    EXPECT_FALSE(xlsxtest::exists(tmp.path() + "/Sheet 1.csv"));
    writer->release();
}

TEST_F(ExcelAllInOne, RowsPastTheLastAreLeftOutAndReported)
{
    QVExcelAIOSWriter* writer = newWriter("/xl/worksheets/sheet1.xml");
    QVExcelPage* first = xlsxtest::newPage(1, nullptr, {{1048576, 1, "last"}});
    QVExcelPage* second = xlsxtest::newPage(2, nullptr, {{1, 1, "beyond"}});
    writer->collectPageXMLToRow(first);
    writer->collectPageXMLToRow(second);
    first->release();
    second->release();
    ASSERT_TRUE(writer->writePageSheet());
    EXPECT_TRUE(writer->isLimitExceeded());
    const std::string xml = sheetXml();
    EXPECT_NE(xml.find("<c r=\"A1048576\""), std::string::npos);
    EXPECT_EQ(xml.find("1048577"), std::string::npos);
    writer->release();
}
