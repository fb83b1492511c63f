// The worksheet part and the CSV text of a sheet model: exact elements, CSV quoting that reads
// back into the same cells, and the sheet limits.
#include <gtest/gtest.h>

#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/document/ExcelDocumentTestSupport.h"
#include "xlsx/sheet/QVExcelSheetPartWriter.h"

namespace {

using xlsxtest::CellText;

// The sheet limits of the file format, written out: a change of the writer's constants must
// show here.
constexpr int kMaxRows = 1048576;
// The limit tests go one past this, so column 16385 is the first one that must be dropped, and
// 16384 must still be written.
constexpr int kMaxColumns = 16384;

// Everything from the UTF-8 byte order mark up to the point where cols or sheetData begins. It is
// compared byte for byte, so any change of attribute order or number format in the writer shows up
// here.
const char* const kHead =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
    "<worksheet xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
    "<selection activeCell=\"A1\" sqref=\"A1\"/></sheetView></sheetViews>"
    "<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/>";
const char* const kTail =
    "<pageMargins left=\"0\" right=\"0\" top=\"0\" bottom=\"0\" header=\"0\" footer=\"0\"/>"
    "</worksheet>";

// Holds the file's content next to the writer's report, because the folder the file was written to
// lives only as long as the call of writeSheet.
struct Written {
    std::string xml;
    QVExcelSheetPartWriter::Outcome outcome;
};

// With withColumns false the writer gets a null column list, while rows and merged ranges are
// still passed on.
Written writeSheet(QVExcelPage* page, bool withColumns = true)
{
    xlsxtest::TempFolder folder;
    const std::string path = folder.path() + "/xl/worksheets/sheet1.xml";
    Written written;
    written.outcome = QVExcelSheetPartWriter::WriteWorksheet(
        xlsxtest::pathString(path), withColumns ? page->sheetColumns : nullptr, page->sheetRows,
        page->sheetMergeCells);
    // Must happen before the return, while the local folder object still exists.
    written.xml = xlsxtest::readFile(path);
    return written;
}

// The CSV text of the items, without its byte order mark.
std::string csvOf(QVArray* items, bool* limitExceeded = nullptr)
{
    // Takes the limit flag for callers that pass no pointer of their own, so NewCSVText is handed
    // a valid one either way.
    bool ignored = false;
    QVString* text =
        QVExcelSheetPartWriter::NewCSVText(items, limitExceeded ? limitExceeded : &ignored);
    // Copies by byte length and before the release below, since the characters belong to text.
    std::string out(QVString::CharsOf(text), static_cast<size_t>(text->byteLength()));
    text->release();
    // This check does not stop the function: a text shorter than three bytes would then make
    // substr(3) throw, while exactly three bytes give an empty result.
    EXPECT_EQ(out.substr(0, 3), "\xEF\xBB\xBF");
    return out.substr(3);
}

// The returned array is autoreleased, so the caller needs an open QVAutoReleasePoolScope and must
// not release it. Items keep the order of the list, including repeated cells.
QVArray* itemsOf(std::initializer_list<CellText> cells)
{
    auto* items = new QVArray();
    for (const CellText& c : cells) {
        QVExcelStringItem* item = xlsxtest::newItem(c.row, c.column, c.text);
        items->addObject(item);
        // Drops the reference from creation; from here on the array keeps the item alive.
        item->release();
    }
    items->autorelease();
    return items;
}

} // namespace

TEST(ExcelSheetPart, EmptySheetHasViewsFormatEmptyDataAndMarginsOnly)
{
    QVAutoReleasePoolScope pool;
    xlsxtest::TempFolder folder;
    const std::string path = folder.path() + "/xl/worksheets/sheet2.xml";
    const auto outcome = QVExcelSheetPartWriter::WriteWorksheet(xlsxtest::pathString(path), nullptr,
                                                                nullptr, nullptr);
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(outcome.limitExceeded);
    EXPECT_EQ(xlsxtest::readFile(path), std::string(kHead) + "<sheetData/>" + kTail);
}

TEST(ExcelSheetPart, ColumnsRowsAndMergedRangesInOrder)
{
    QVAutoReleasePoolScope pool;
    QVExcelPage* page = xlsxtest::newPage(1, nullptr, {{1, 1, "a"}, {2, 2, "b"}, {2, 3, "c"}});
    // The numbers are first row, first column, last row, last column: 2, 2, 2, 3 becomes B2:C2,
    // and 4, 1, 5, 1 becomes A4:A5.
    xlsxtest::addMerged(page, 2, 2, 2, 3);
    xlsxtest::addMerged(page, 4, 1, 5, 1);
    const Written written = writeSheet(page);
    EXPECT_TRUE(written.outcome.written);
    EXPECT_EQ(written.xml.find(kHead), 0u);
    // Neighbouring columns of equal width are not joined into one range; each gets its own element
    // with min equal to max.
    EXPECT_EQ(xlsxtest::elementOf(written.xml, "cols"),
              "<cols><col min=\"1\" max=\"1\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/>"
              "<col min=\"2\" max=\"2\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/>"
              "<col min=\"3\" max=\"3\" bestFit=\"1\" customWidth=\"1\" width=\"10.09\"/></cols>");
    EXPECT_EQ(xlsxtest::elementOf(written.xml, "mergeCells"),
              "<mergeCells><mergeCell ref=\"B2:C2\"/><mergeCell ref=\"A4:A5\"/></mergeCells>");
    EXPECT_NE(written.xml.find("<row r=\"1\""), std::string::npos);
    EXPECT_LT(written.xml.find("<c r=\"B2\""), written.xml.find("<c r=\"C2\""));
    // The worksheet schema fixes the order of these elements, so merged ranges have to stand after
    // the row data and before the margins.
    EXPECT_LT(written.xml.find("</sheetData><mergeCells>"), written.xml.find("<pageMargins"));
    page->release();
}

TEST(ExcelSheetPart, NoColumnsListWritesNoCols)
{
    QVAutoReleasePoolScope pool;
    QVExcelPage* page = xlsxtest::newPage(1, nullptr, {{1, 1, "a"}});
    EXPECT_EQ(writeSheet(page, false).xml.find("<cols"), std::string::npos);
    page->release();
}

// A row cut down to the cells within the limits is still written with the height its options
// gave it.
TEST(ExcelSheetPart, RowCutAtTheLimitKeepsItsDefaultHeight)
{
    QVAutoReleasePoolScope pool;
    QVExcelPage* page = xlsxtest::newPage(1, nullptr, {{1, 1, "kept"}});
    auto* row = new QVExcelRow(xlsxtest::optionValues(1));
    row->setHeight(40.0f);
    // Row 2 gets one cell inside the limit and one at column 16385, so the writer has to cut the
    // row without dropping it.
    for (const int column : {1, kMaxColumns + 1}) {
        QVExcelCell* cell = xlsxtest::newCell(2, column, "x");
        row->addCell(cell);
        cell->release();
    }
    row->setAllRowIndex(2);
    page->sheetRows->addObject(row);
    row->release();
    const Written written = writeSheet(page, false);
    EXPECT_TRUE(written.outcome.limitExceeded);
    // After the cut, spans covers column 1 alone. The height is the 13.5 of the options, not the
    // 40 set on the row above.
    EXPECT_NE(written.xml.find("<row r=\"2\" spans=\"1:1\" ht=\"13.5\" customHeight=\"1\">"
                               "<c r=\"A2\" t=\"s\"><v>0</v></c></row>"),
              std::string::npos)
        << written.xml;
    page->release();
}

TEST(ExcelSheetPart, UnwritableFileIsReported)
{
    QVAutoReleasePoolScope pool;
    // On Linux this device can be opened but every write to it fails with a full disk, so the test
    // covers a failure while writing rather than while opening.
    const auto outcome = QVExcelSheetPartWriter::WriteWorksheet(xlsxtest::pathString("/dev/full"),
                                                                nullptr, nullptr, nullptr);
    EXPECT_FALSE(outcome.written);
}

namespace {

// Rows, cells, columns and merged ranges past the last row or column are left out and
// reported; the last row and column themselves are kept.
struct LimitCase {
    // Also becomes the suffix of the test name, so it must be unique and made of letters and
    // digits.
    const char* name;
    int row;
    int column;
    bool exceeded;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of LimitCase;
// otherwise a failure prints the raw bytes of the struct.
void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelSheetLimits : public ::testing::TestWithParam<LimitCase> { };

} // namespace

TEST_P(ExcelSheetLimits, WorksheetLeavesOutWhatLiesBeyond)
{
    const LimitCase& c = GetParam();
    QVAutoReleasePoolScope pool;
    QVExcelPage* page = xlsxtest::newPage(1, nullptr, {{1, 1, "kept"}, {c.row, c.column, "far"}});
    // The range reaches one column further than the cell. That is why the kept case uses column
    // 16383: its range then ends exactly at 16384.
    xlsxtest::addMerged(page, c.row, c.column, c.row, c.column + 1u);
    const Written written = writeSheet(page);
    EXPECT_TRUE(written.outcome.written);
    EXPECT_EQ(written.outcome.limitExceeded, c.exceeded);
    EXPECT_NE(written.xml.find("<c r=\"A1\""), std::string::npos);
    const std::string rowTag = "<row r=\"" + std::to_string(c.row) + "\"";
    const std::string colTag = "<col min=\"" + std::to_string(c.column) + "\"";
    if (c.exceeded) {
        // Searching from just behind the start of A1 finds any second cell, whatever its address.
        EXPECT_EQ(written.xml.find("<c r=\"", written.xml.find("<c r=\"A1\"") + 1),
                  std::string::npos)
            << written.xml;
        // Checked only for a row overflow, because in the column case the row is 1, which stays
        // for the kept cell.
        if (c.row > kMaxRows) {
            EXPECT_EQ(written.xml.find(rowTag), std::string::npos);
        }
        if (c.column > kMaxColumns) {
            EXPECT_EQ(written.xml.find(colTag), std::string::npos);
        }
        // The page's single range starts past the limit, so the whole element goes, not just its
        // entry.
        EXPECT_EQ(written.xml.find("<mergeCells"), std::string::npos);
    } else {
        EXPECT_NE(written.xml.find(rowTag), std::string::npos);
    }

    bool csvExceeded = false;
    // The CSV text has to apply the same limits as the worksheet, so the same two cells go through
    // it and must give the same flag.
    QVArray* items = itemsOf({{1, 1, "kept"}, {c.row, c.column, "far"}});
    const std::string csv = csvOf(items, &csvExceeded);
    EXPECT_EQ(csvExceeded, c.exceeded);
    EXPECT_EQ(csv.find("far") != std::string::npos, !c.exceeded);
    page->release();
}

const LimitCase kLimits[] = {
    {"LastRowKept", kMaxRows, 2, false},
    {"RowPastTheLast", kMaxRows + 1, 2, true},
    {"LastColumnKept", 1, kMaxColumns - 1, false},
    {"ColumnPastTheLast", 1, kMaxColumns + 1, true},
};

INSTANTIATE_TEST_SUITE_P(Limits, ExcelSheetLimits, ::testing::ValuesIn(kLimits),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// A cell text and how it stands in the CSV file.
struct QuoteCase {
    const char* name;
    const char* text;
    // The exact expected output, including the outer quotes where the field needs them.
    const char* field;
};

void PrintTo(const QuoteCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelCsvQuoting : public ::testing::TestWithParam<QuoteCase> { };

} // namespace

TEST_P(ExcelCsvQuoting, FieldReadsBackAsOneCell)
{
    std::string out;
    QVExcelSheetPartWriter::AppendCSVField(out, GetParam().text);
    EXPECT_EQ(out, GetParam().field);
}

// A separator, line break or quote puts the field in quotes, and inner quotes are doubled: 5" pipe
// becomes "5"" pipe". Tab is the separator NewCSVText puts between columns, so it needs quoting as
// well. Empty text stays empty, without quotes.
const QuoteCase kQuotes[] = {
    {"Plain", "Amount", "Amount"},
    {"ThousandsComma", "1,234", "\"1,234\""},
    {"CommaAndQuotedWord", "say \"hi\", then", "\"say \"\"hi\"\", then\""},
    {"OnlyAQuote", "5\" pipe", "\"5\"\" pipe\""},
    {"Semicolon", "a;b", "\"a;b\""},
    {"LineFeed", "two\nlines", "\"two\nlines\""},
    {"Tab", "a\tb", "\"a\tb\""},
    {"CarriageReturn", "a\rb", "\"a\rb\""},
    {"Empty", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Texts, ExcelCsvQuoting, ::testing::ValuesIn(kQuotes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExcelSheetPartCsv, TabsLeadUpToTheColumnAndEmptyRowsStay)
{
    QVAutoReleasePoolScope pool;
    // The last item belongs to row 1 but is listed after row 3, so the output cannot simply follow
    // list order. Column 3 comes two tabs after column 1, the empty row 2 leaves a bare line feed,
    // and column 4 of row 3 has three tabs before it.
    QVArray* items = itemsOf({{1, 1, "Name"}, {1, 3, "Amount"}, {3, 4, "x"}, {1, 3, "more"}});
    // Same column: the second text follows without a separator.
    EXPECT_EQ(csvOf(items), "Name\t\tAmountmore\n\n\t\t\tx\n");
}

TEST(ExcelSheetPartCsv, FileIsUtf16WithByteOrderMark)
{
    QVAutoReleasePoolScope pool;
    xlsxtest::TempFolder folder;
    const std::string path = folder.path() + "/sub/Sheet 1.csv";
    const auto outcome = QVExcelSheetPartWriter::WriteCSV(xlsxtest::pathString(path),
                                                          itemsOf({{1, 2, "Größe"}}), false);
    EXPECT_TRUE(outcome.written);
    // FF FE is the little-endian mark and 09 00 the tab leading to column 2. The length 4 is given
    // because the literal contains a zero byte that would otherwise end the string.
    EXPECT_EQ(xlsxtest::readFile(path).substr(0, 4), std::string("\xFF\xFE\x09\x00", 4));
    EXPECT_EQ(xlsxtest::readUtf16(path), "\xEF\xBB\xBF\tGröße\n");
}

TEST(ExcelSheetPartCsv, EmptyItemsWriteTheMarkOnlyOrNothing)
{
    QVAutoReleasePoolScope pool;
    xlsxtest::TempFolder folder;
    const std::string page = folder.path() + "/Sheet 1.csv";
    EXPECT_TRUE(
        QVExcelSheetPartWriter::WriteCSV(xlsxtest::pathString(page), itemsOf({}), false).written);
    // With the last argument false, an empty list still creates a file holding just the two-byte
    // mark.
    EXPECT_EQ(xlsxtest::readFile(page), "\xFF\xFE");
    const std::string skipped = folder.path() + "/Sheet 2.csv";
    // With true, no file is created for an empty list, yet written is still true: skipping counts
    // as success.
    EXPECT_TRUE(
        QVExcelSheetPartWriter::WriteCSV(xlsxtest::pathString(skipped), itemsOf({}), true).written);
    EXPECT_FALSE(xlsxtest::exists(skipped));
}
