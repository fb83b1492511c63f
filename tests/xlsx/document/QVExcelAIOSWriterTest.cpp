// All pages in one sheet: pages appended below or beside each other, renumbered from the
// highest row or column used so far, written as one worksheet or one CSV file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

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

    QVExcelAIOSWriter* newWriter(const char* relative, QVExcelAIOSWriter::Output output =
                                                           QVExcelAIOSWriter::Output::Worksheet)
    {
        return new QVExcelAIOSWriter(xlsxtest::pathString(tmp.path() + relative), output);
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

// The texts of a line come row by row and, within a row, in cell order, not column order.
TEST_F(ExcelAllInOne, StringItemsRowByRowInCellOrder)
{
    QVExcelAIOSWriter* writer = newWriter("/Sheet 1.csv", QVExcelAIOSWriter::Output::CSV);
    QVExcelPage* first = xlsxtest::newPage(1, nullptr, {{1, 2, "b"}, {1, 1, "a"}, {2, 1, "c"}});
    writer->collectPageXMLToRow(first);
    first->release();
    ASSERT_TRUE(writer->writePageCSV());
    EXPECT_EQ(xlsxtest::readUtf16(tmp.path() + "/Sheet 1.csv"), "\xEF\xBB\xBF\tba\nc\n");
    writer->release();
}

TEST_F(ExcelAllInOne, CsvOfAllPages)
{
    QVExcelAIOSWriter* writer = newWriter("/Sheet 1.csv", QVExcelAIOSWriter::Output::CSV);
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
    QVExcelAIOSWriter* writer = newWriter("/Sheet 1.csv", QVExcelAIOSWriter::Output::CSV);
    auto* empty = new QVExcelPage(1, nullptr);
    writer->collectPageXMLToRow(empty);
    empty->release();
    EXPECT_TRUE(writer->writePageCSV());
    EXPECT_FALSE(xlsxtest::exists(tmp.path() + "/Sheet 1.csv"));
    // Nor a spill: the folder becomes the output.
    EXPECT_FALSE(xlsxtest::exists(tmp.path() + "/Sheet 1.csv.rows"));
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

// ---------------------------------------------------------------------------------------------
// Rows rendered as their pages are taken, the pages let go: the bytes are those the writer gave
// when it kept every page until the end (taken from that writer for these pages).

namespace {

enum class Layout { Below, Beside };

struct PageCells {
    std::vector<xlsxtest::CellText> cells;
    std::vector<std::array<unsigned, 4>> merged;
    float width;
};

struct PagesCase {
    const char* name;
    std::vector<PageCells> pages;
};

// Rows with gaps, escaped texts, merged ranges, a row number new to a later page (and pages
// whose rows are not in order), cells out of column order, an empty page, broken UTF-8.
const std::vector<PagesCase> kPages = {
    {"GapsEscapesAndMerges",
     {{{{1, 1, "a&b"}, {3, 2, "x,y"}}, {}, 50.0f},
      {{{1, 3, "c"}, {2, 1, "say \"hi\""}}, {{2, 1, 2, 2}}, 80.0f},
      {{{2, 2, "\xC3\xA9"}, {4, 1, "d\te"}}, {}, 30.0f}}},
    {"RowNewToALaterPage",
     {{{{1, 1, "a"}, {3, 1, "b"}}, {}, 50.0f},
      {{{2, 2, "c"}, {3, 1, "d"}}, {}, 50.0f},
      {{{4, 1, "e"}, {1, 2, "f"}}, {{1, 1, 1, 2}}, 50.0f}}},
    {"CellsOutOfColumnOrder",
     {{{{1, 2, "b"}, {1, 1, "a"}, {2, 1, "c"}}, {}, 50.0f}, {{{1, 1, "d"}}, {}, 50.0f}}},
    {"EmptyPageBetween", {{{{1, 1, "a"}}, {}, 50.0f}, {{}, {}, 50.0f}, {{{2, 1, "b"}}, {}, 50.0f}}},
    {"BrokenUtf8",
     {{{{1, 1, "ok\xE2"}}, {}, 50.0f},
      {{{1, 1, "\xC3"},
        {2, 2,
         "\xFF"
         "z"}},
       {},
       50.0f}}},
};

struct SheetCase {
    const char* pages;
    Layout layout;
    QVExcelAIOSWriter::Output output;
    // The worksheet after its sheet views; the CSV file read back as UTF-8.
    const char* expected;
};

const PagesCase& pagesNamed(const std::string& name)
{
    for (const PagesCase& c : kPages) {
        if (name == c.name) {
            return c;
        }
    }
    return kPages.front();
}

const SheetCase kSheetCases[] = {
    {"GapsEscapesAndMerges", Layout::Below, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"15.55\"/><col "
     "min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col min=\"3"
     "\" max=\"3\" bestFit=\"1\" customWidth=\"1\" width=\"15.55\"/></cols><sheetData><"
     "row r=\"1\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A1\" t=\"s\"><v>"
     "0</v></c></row><row r=\"3\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\""
     "B3\" t=\"s\"><v>1</v></c></row><row r=\"4\" spans=\"1:1\" ht=\"14.40\" customHeig"
     "ht=\"1\"><c r=\"C4\" t=\"s\"><v>0</v></c></row><row r=\"5\" spans=\"1:1\" ht=\"14"
     ".40\" customHeight=\"1\"><c r=\"A5\" t=\"s\"><v>1</v></c></row><row r=\"7\" spans"
     "=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"B7\" t=\"s\"><v>0</v></c></row><r"
     "ow r=\"9\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A9\" t=\"s\"><v>1"
     "</v></c></row></sheetData><mergeCells><mergeCell ref=\"A5:B5\"/></mergeCells><pag"
     "eMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\"0\"/"
     "></worksheet>"},
    {"GapsEscapesAndMerges", Layout::Below, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBF"
     "a&b\n\n\t\"x,y\"\n\t\tc\n\"say \"\"hi\"\"\"\n\n\t\xC3\xA9\n\n\"d\t"
     "e\"\n"},
    {"GapsEscapesAndMerges", Layout::Beside, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col "
     "min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col min=\"5"
     "\" max=\"5\" bestFit=\"1\" customWidth=\"1\" width=\"15.55\"/><col min=\"3\" max="
     "\"3\" bestFit=\"1\" customWidth=\"1\" width=\"15.55\"/><col min=\"7\" max=\"7\" b"
     "estFit=\"1\" customWidth=\"1\" width=\"6.45\"/><col min=\"6\" max=\"6\" bestFit=\""
     "1\" customWidth=\"1\" width=\"6.45\"/></cols><sheetData><row r=\"1\" spans=\"1:1\""
     " ht=\"14.40\" customHeight=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"E1\" t=\""
     "s\"><v>0</v></c></row><row r=\"2\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\">"
     "<c r=\"C2\" t=\"s\"><v>1</v></c><c r=\"G2\" t=\"s\"><v>0</v></c></row><row r=\"3\""
     " spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"B3\" t=\"s\"><v>1</v></c></"
     "row><row r=\"4\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"F4\" t=\"s\""
     "><v>1</v></c></row></sheetData><mergeCells><mergeCell ref=\"C2:D2\"/></mergeCells"
     "><pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\""
     "0\"/></worksheet>"},
    {"GapsEscapesAndMerges", Layout::Beside, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBF"
     "a&b\t\t\t\tc\n\t\t\"say \"\"hi\"\"\"\t\t\t\t\xC3\xA9\n\t\"x,y\"\n\t"
     "\t\t\t\t\"d\te\"\n"},
    {"RowNewToALaterPage", Layout::Below, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col "
     "min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/></cols><shee"
     "tData><row r=\"1\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A1\" t=\""
     "s\"><v>0</v></c></row><row r=\"3\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\">"
     "<c r=\"A3\" t=\"s\"><v>1</v></c></row><row r=\"5\" spans=\"1:1\" ht=\"14.40\" cus"
     "tomHeight=\"1\"><c r=\"B5\" t=\"s\"><v>0</v></c></row><row r=\"6\" spans=\"1:1\" "
     "ht=\"14.40\" customHeight=\"1\"><c r=\"A6\" t=\"s\"><v>1</v></c></row><row r=\"10"
     "\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A10\" t=\"s\"><v>0</v></c"
     "></row><row r=\"7\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"B7\" t=\""
     "s\"><v>1</v></c></row></sheetData><mergeCells><mergeCell ref=\"A7:B7\"/></mergeCe"
     "lls><pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" foote"
     "r=\"0\"/></worksheet>"},
    {"RowNewToALaterPage", Layout::Below, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBF"
     "a\n\nb\n\n\tc\nd\n\tf\n\n\ne\n"},
    {"RowNewToALaterPage", Layout::Beside, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col "
     "min=\"3\" max=\"3\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col min=\"2"
     "\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col min=\"4\" max="
     "\"4\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col min=\"5\" max=\"5\" b"
     "estFit=\"1\" customWidth=\"1\" width=\"10.09\"/></cols><sheetData><row r=\"1\" sp"
     "ans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r="
     "\"E1\" t=\"s\"><v>1</v></c></row><row r=\"2\" spans=\"1:1\" ht=\"14.40\" customHe"
     "ight=\"1\"><c r=\"C2\" t=\"s\"><v>0</v></c></row><row r=\"3\" spans=\"1:1\" ht=\""
     "14.40\" customHeight=\"1\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\" t=\"s\"><v"
     ">1</v></c></row><row r=\"4\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\""
     "D4\" t=\"s\"><v>0</v></c></row></sheetData><mergeCells><mergeCell ref=\"D1:E1\"/>"
     "</mergeCells><pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\""
     "0\" footer=\"0\"/></worksheet>"},
    {"RowNewToALaterPage", Layout::Beside, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBF"
     "a\t\t\t\tf\n\t\tc\nb\td\n\t\t\te\n"},
    {"CellsOutOfColumnOrder", Layout::Below, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col "
     "min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/></cols><shee"
     "tData><row r=\"1\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"B1\" t=\""
     "s\"><v>0</v></c><c r=\"A1\" t=\"s\"><v>1</v></c></row><row r=\"2\" spans=\"1:1\" "
     "ht=\"14.40\" customHeight=\"1\"><c r=\"A2\" t=\"s\"><v>2</v></c></row><row r=\"3\""
     " spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A3\" t=\"s\"><v>0</v></c></"
     "row></sheetData><pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header"
     "=\"0\" footer=\"0\"/></worksheet>"},
    {"CellsOutOfColumnOrder", Layout::Below, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBF\tba\nc\nd\n"},
    {"CellsOutOfColumnOrder", Layout::Beside, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col "
     "min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col min=\"3"
     "\" max=\"3\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/></cols><sheetData><"
     "row r=\"1\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"B1\" t=\"s\"><v>"
     "0</v></c><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>0</v></c></row><r"
     "ow r=\"2\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A2\" t=\"s\"><v>2"
     "</v></c></row></sheetData><pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\""
     "0\" header=\"0\" footer=\"0\"/></worksheet>"},
    {"CellsOutOfColumnOrder", Layout::Beside, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBF\tba\t\td\nc\n"},
    {"EmptyPageBetween", Layout::Below, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/></col"
     "s><sheetData><row r=\"1\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A1"
     "\" t=\"s\"><v>0</v></c></row><row r=\"3\" spans=\"1:1\" ht=\"14.40\" customHeight"
     "=\"1\"><c r=\"A3\" t=\"s\"><v>0</v></c></row></sheetData><pageMargins left=\"0\" "
     "right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\"0\"/></worksheet>"},
    {"EmptyPageBetween", Layout::Below, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBF"
     "a\n\nb\n"},
    {"EmptyPageBetween", Layout::Beside, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col "
     "min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/></cols><shee"
     "tData><row r=\"1\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A1\" t=\""
     "s\"><v>0</v></c></row><row r=\"2\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\">"
     "<c r=\"B2\" t=\"s\"><v>0</v></c></row></sheetData><pageMargins left=\"0\" right=\""
     "0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\"0\"/></worksheet>"},
    {"EmptyPageBetween", Layout::Beside, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBF"
     "a\n\tb\n"},
    {"BrokenUtf8", Layout::Below, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col "
     "min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/></cols><shee"
     "tData><row r=\"1\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A1\" t=\""
     "s\"><v>0</v></c></row><row r=\"2\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\">"
     "<c r=\"A2\" t=\"s\"><v>0</v></c></row><row r=\"3\" spans=\"1:1\" ht=\"14.40\" cus"
     "tomHeight=\"1\"><c r=\"B3\" t=\"s\"><v>1</v></c></row></sheetData><pageMargins le"
     "ft=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\"0\"/></workshee"
     "t>"},
    {"BrokenUtf8", Layout::Below, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBFok\xEF\xBF\xBD\n\xEF\xBF\xBD\n\t\xEF\xBF\xBDz\n"},
    {"BrokenUtf8", Layout::Beside, QVExcelAIOSWriter::Output::Worksheet,
     "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/><col"
     "s><col min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col "
     "min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/><col min=\"3"
     "\" max=\"3\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/></cols><sheetData><"
     "row r=\"1\" spans=\"1:1\" ht=\"14.40\" customHeight=\"1\"><c r=\"A1\" t=\"s\"><v>"
     "0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row><row r=\"2\" spans=\"1:1\" ht=\"14"
     ".40\" customHeight=\"1\"><c r=\"C2\" t=\"s\"><v>1</v></c></row></sheetData><pageM"
     "argins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\"0\"/><"
     "/worksheet>"},
    {"BrokenUtf8", Layout::Beside, QVExcelAIOSWriter::Output::CSV,
     "\xEF\xBB\xBFok\xEF\xBF\xBD\t\xEF\xBF\xBD\n\t\t\xEF\xBF\xBDz\n"},
};

std::string caseName(const ::testing::TestParamInfo<SheetCase>& info)
{
    return std::string(info.param.pages) +
           (info.param.layout == Layout::Below ? "Below" : "Beside") +
           (info.param.output == QVExcelAIOSWriter::Output::CSV ? "Csv" : "Xlsx");
}

void take(QVExcelAIOSWriter* writer, Layout layout, const PagesCase& pages)
{
    int number = 1;
    for (const PageCells& cells : pages.pages) {
        QVExcelPage* page = xlsxtest::newPage(number++, nullptr, cells.cells, cells.width);
        for (const auto& m : cells.merged) {
            xlsxtest::addMerged(page, m[0], m[1], m[2], m[3]);
        }
        if (layout == Layout::Below) {
            writer->collectPageXMLToRow(page);
        } else {
            writer->collectPageXMLToColumn(page);
        }
        // The writer keeps nothing of the page.
        EXPECT_EQ(page->retainCount(), 1);
        page->release();
    }
}

class AllInOneBytes : public ExcelAllInOne, public ::testing::WithParamInterface<SheetCase> { };

} // namespace

TEST_P(AllInOneBytes, SameBytesAsWhenEveryPageWasKept)
{
    const SheetCase& c = GetParam();
    const bool csv = c.output == QVExcelAIOSWriter::Output::CSV;
    const std::string path = tmp.path() + (csv ? "/Sheet 1.csv" : "/xl/worksheets/sheet1.xml");
    QVExcelAIOSWriter* writer =
        newWriter(csv ? "/Sheet 1.csv" : "/xl/worksheets/sheet1.xml", c.output);
    take(writer, c.layout, pagesNamed(c.pages));
    ASSERT_TRUE(csv ? writer->writePageCSV() : writer->writePageSheet());
    EXPECT_FALSE(writer->isLimitExceeded());
    if (csv) {
        EXPECT_EQ(xlsxtest::readUtf16(path), c.expected);
    } else {
        const std::string xml = xlsxtest::readFile(path);
        const size_t views = xml.find("</sheetViews>");
        ASSERT_NE(views, std::string::npos);
        EXPECT_EQ(xml.substr(views + 13), c.expected);
    }
    // The spill went with the write: the package holds only the part.
    EXPECT_FALSE(xlsxtest::exists(path + ".rows"));
    writer->release();
}

INSTANTIATE_TEST_SUITE_P(Pages, AllInOneBytes, ::testing::ValuesIn(kSheetCases), caseName);

namespace {

struct LimitCase {
    const char* name;
    Layout layout;
    QVExcelAIOSWriter::Output output;
};

const LimitCase kLimitCases[] = {
    {"BelowXlsx", Layout::Below, QVExcelAIOSWriter::Output::Worksheet},
    {"BelowCsv", Layout::Below, QVExcelAIOSWriter::Output::CSV},
    {"BesideXlsx", Layout::Beside, QVExcelAIOSWriter::Output::Worksheet},
    {"BesideCsv", Layout::Beside, QVExcelAIOSWriter::Output::CSV},
};

class AllInOneLimits : public ExcelAllInOne, public ::testing::WithParamInterface<LimitCase> { };

} // namespace

// The second page lands past the last row (below) or the last column (beside): it is left
// out, the first page's cell on the edge stays, and the writer says so.
TEST_P(AllInOneLimits, PagePastTheSheetIsLeftOutAndReported)
{
    const LimitCase& c = GetParam();
    const bool csv = c.output == QVExcelAIOSWriter::Output::CSV;
    const bool below = c.layout == Layout::Below;
    const std::string relative = csv ? "/Sheet 1.csv" : "/xl/worksheets/sheet1.xml";
    QVExcelAIOSWriter* writer = newWriter(relative.c_str(), c.output);
    QVExcelPage* edge = below ? xlsxtest::newPage(1, nullptr, {{1048576, 1, "edge"}})
                              : xlsxtest::newPage(1, nullptr, {{1, 16384, "edge"}});
    QVExcelPage* past = xlsxtest::newPage(2, nullptr, {{1, 1, "past"}});
    for (QVExcelPage* page : {edge, past}) {
        if (below) {
            writer->collectPageXMLToRow(page);
        } else {
            writer->collectPageXMLToColumn(page);
        }
        page->release();
    }
    ASSERT_TRUE(csv ? writer->writePageCSV() : writer->writePageSheet());
    EXPECT_TRUE(writer->isLimitExceeded());
    const std::string path = tmp.path() + relative;
    if (csv) {
        const std::string expected =
            below ? std::string(1048575, '\n') + "edge\n" : std::string(16383, '\t') + "edge\n";
        EXPECT_EQ(xlsxtest::readUtf16(path), "\xEF\xBB\xBF" + expected);
    } else {
        const std::string rows = xlsxtest::elementOf(xlsxtest::readFile(path), "sheetData");
        const std::string cell = below ? "<c r=\"A1048576\"" : "<c r=\"XFD1\"";
        EXPECT_NE(rows.find(cell), std::string::npos) << rows;
        EXPECT_EQ(occurrences(rows, "<c "), 1u) << rows;
    }
    writer->release();
}

INSTANTIATE_TEST_SUITE_P(Layouts, AllInOneLimits, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

enum class Spoil { CannotBeCreated, WritesFail };

struct SpillCase {
    const char* name;
    Spoil spoil;
    Layout layout;
    QVExcelAIOSWriter::Output output;
};

const SpillCase kSpillCases[] = {
    {"CannotBeCreatedBelowXlsx", Spoil::CannotBeCreated, Layout::Below,
     QVExcelAIOSWriter::Output::Worksheet},
    {"CannotBeCreatedBesideCsv", Spoil::CannotBeCreated, Layout::Beside,
     QVExcelAIOSWriter::Output::CSV},
    {"WritesFailBelowXlsx", Spoil::WritesFail, Layout::Below, QVExcelAIOSWriter::Output::Worksheet},
    {"WritesFailBesideXlsx", Spoil::WritesFail, Layout::Beside,
     QVExcelAIOSWriter::Output::Worksheet},
    {"WritesFailBelowCsv", Spoil::WritesFail, Layout::Below, QVExcelAIOSWriter::Output::CSV},
    {"WritesFailBesideCsv", Spoil::WritesFail, Layout::Beside, QVExcelAIOSWriter::Output::CSV},
};

class AllInOneSpill : public ExcelAllInOne, public ::testing::WithParamInterface<SpillCase> { };

} // namespace

// Rows that never reached the spill make a sheet that is not complete: the write fails
// instead of leaving them out silently (a full disk, a folder where the spill should be).
TEST_P(AllInOneSpill, SpillThatCannotBeWrittenFailsTheWrite)
{
    const SpillCase& c = GetParam();
    const bool csv = c.output == QVExcelAIOSWriter::Output::CSV;
    const std::string part = tmp.path() + (csv ? "/Sheet 1.csv" : "/sheet1.xml");
    const std::string spill = part + ".rows";
    if (c.spoil == Spoil::CannotBeCreated) {
        ASSERT_EQ(mkdir(spill.c_str(), 0700), 0);
    } else {
        // Every byte written there fails with "no space left on device".
        ASSERT_EQ(symlink("/dev/full", spill.c_str()), 0);
    }
    QVExcelAIOSWriter* writer = newWriter(csv ? "/Sheet 1.csv" : "/sheet1.xml", c.output);
    take(writer, c.layout, pagesNamed("GapsEscapesAndMerges"));
    EXPECT_FALSE(csv ? writer->writePageCSV() : writer->writePageSheet());
    writer->release();
}

INSTANTIATE_TEST_SUITE_P(Spoils, AllInOneSpill, ::testing::ValuesIn(kSpillCases),
                         [](const ::testing::TestParamInfo<SpillCase>& info) {
                             return std::string(info.param.name);
                         });

// A writer let go without writing (a conversion that failed before packaging) leaves no spill.
TEST_F(ExcelAllInOne, SpillIsRemovedWithoutAWrite)
{
    QVExcelAIOSWriter* writer = newWriter("/xl/worksheets/sheet1.xml");
    take(writer, Layout::Beside, pagesNamed("RowNewToALaterPage"));
    EXPECT_TRUE(xlsxtest::exists(tmp.path() + "/xl/worksheets/sheet1.xml.rows"));
    writer->release();
    EXPECT_FALSE(xlsxtest::exists(tmp.path() + "/xl/worksheets/sheet1.xml.rows"));
}

// One sheet has one layout: a page taken the other way would land on rows already written.
TEST_F(ExcelAllInOne, PageOfTheOtherLayoutFailsTheWrite)
{
    QVExcelAIOSWriter* writer = newWriter("/xl/worksheets/sheet1.xml");
    QVExcelPage* first = xlsxtest::newPage(1, nullptr, {{1, 1, "a"}});
    QVExcelPage* second = xlsxtest::newPage(2, nullptr, {{1, 1, "b"}});
    writer->collectPageXMLToRow(first);
    writer->collectPageXMLToColumn(second);
    first->release();
    second->release();
    EXPECT_FALSE(writer->writePageSheet());
    writer->release();
}
