// A page's own worksheet part and CSV file in the work folder.
#include <gtest/gtest.h>

#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/document/ExcelDocumentTestSupport.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"

namespace {

// Adds a laid-out run (row and column already numbered) to the page.
void addRun(QVExcelPage* page, int row, int column, const char* text)
{
    QVExcelRunText* run = xlsxtest::newRun(text);
    run->rowIndex = row;
    run->columnIndex = column;
    page->allRunTextArray->addObject(run);
    run->release();
}

class ExcelPageWriters : public ::testing::Test {
protected:
    QVString* folder() { return xlsxtest::pathString(tmp.path()); }
    xlsxtest::TempFolder tmp;
    QVAutoReleasePoolScope pool;
};

} // namespace

TEST_F(ExcelPageWriters, PageThreeWritesSheetThree)
{
    xlsxtest::ExcelOptionsScope scope(0);
    QVExcelPage* page = xlsxtest::newPage(3, folder(), {{1, 1, "a"}});
    addRun(page, 1, 1, "a");
    EXPECT_TRUE(page->writePageSheet());
    EXPECT_TRUE(page->writePageCSV());
    EXPECT_NE(xlsxtest::readFile(tmp.path() + "/xl/worksheets/sheet3.xml").find("<c r=\"A1\""),
              std::string::npos);
    EXPECT_EQ(xlsxtest::readUtf16(tmp.path() + "/Sheet 3.csv"), "\xEF\xBB\xBF"
                                                                "a\n");
    page->release();
}

TEST_F(ExcelPageWriters, PageWithoutTextWritesEmptyParts)
{
    xlsxtest::ExcelOptionsScope scope(0);
    auto* page = new QVExcelPage(1, folder());
    EXPECT_TRUE(page->writePageSheet());
    EXPECT_TRUE(page->writePageCSV());
    const std::string xml = xlsxtest::readFile(tmp.path() + "/xl/worksheets/sheet1.xml");
    EXPECT_NE(
        xml.find("<sheetFormatPr defaultRowHeight=\"18.000000\" defaultColWidth=\"15.000000\"/>"
                 "<sheetData/><pageMargins"),
        std::string::npos);
    EXPECT_EQ(xml.find("<cols"), std::string::npos);
    EXPECT_EQ(xml.find("<mergeCells"), std::string::npos);
    EXPECT_EQ(xlsxtest::readFile(tmp.path() + "/Sheet 1.csv"), "\xFF\xFE");
    page->release();
}

class ExcelPageColumnsByFormatStyle : public ::testing::TestWithParam<int> { };

TEST_P(ExcelPageColumnsByFormatStyle, ColsOnlyWithOwnWidths)
{
    xlsxtest::ExcelOptionsScope scope(GetParam());
    QVAutoReleasePoolScope pool;
    xlsxtest::TempFolder tmp;
    QVExcelPage* page =
        xlsxtest::newPage(1, xlsxtest::pathString(tmp.path()), {{1, 1, "a"}, {1, 2, "b"}});
    page->options = scope.values();
    EXPECT_TRUE(page->writePageSheet());
    const std::string xml = xlsxtest::readFile(tmp.path() + "/xl/worksheets/sheet1.xml");
    EXPECT_EQ(xml.find("<cols>") != std::string::npos, GetParam() == 0);
    EXPECT_NE(xml.find("<c r=\"B1\""), std::string::npos);
    page->release();
}

INSTANTIATE_TEST_SUITE_P(FormatStyles, ExcelPageColumnsByFormatStyle, ::testing::Values(0, 1, 2),
                         [](const auto& info) {
                             return "FormatStyle" + std::to_string(info.param);
                         });

TEST_F(ExcelPageWriters, TwoMergedRangesInMergeCells)
{
    xlsxtest::ExcelOptionsScope scope(0);
    QVExcelPage* page = xlsxtest::newPage(1, folder(), {{2, 2, "head"}, {4, 1, "side"}});
    xlsxtest::addMerged(page, 2, 2, 2, 3);
    xlsxtest::addMerged(page, 4, 1, 6, 1);
    EXPECT_TRUE(page->writePageSheet());
    EXPECT_EQ(xlsxtest::elementOf(xlsxtest::readFile(tmp.path() + "/xl/worksheets/sheet1.xml"),
                                  "mergeCells"),
              "<mergeCells><mergeCell ref=\"B2:C2\"/><mergeCell ref=\"A4:A6\"/></mergeCells>");
    page->release();
}

TEST_F(ExcelPageWriters, CsvFollowsTheLayoutNumbers)
{
    xlsxtest::ExcelOptionsScope scope(0);
    auto* page = new QVExcelPage(1, folder());
    addRun(page, 1, 1, "Name");
    addRun(page, 1, 3, "Amount");
    addRun(page, 2, 1, "a\tb");
    addRun(page, 2, 3, "1,234");
    addRun(page, 3, 2, "   ");
    addRun(page, 4, 2, "end");
    EXPECT_TRUE(page->writePageCSV());
    // Row 3 holds only white space: no cell, an empty line.
    EXPECT_EQ(xlsxtest::readUtf16(tmp.path() + "/Sheet 1.csv"),
              "\xEF\xBB\xBF"
              "Name\t\tAmount\n\"a\tb\"\t\t\"1,234\"\n\n\tend\n");
    page->release();
}

TEST_F(ExcelPageWriters, UnwritableCsvAnswersFalse)
{
    xlsxtest::ExcelOptionsScope scope(0);
    // A file where the work folder should be.
    const std::string blocker = tmp.path() + "/blocker";
    ASSERT_TRUE(xlsxtest::readFile(blocker).empty());
    FILE* f = fopen(blocker.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
    auto* page = new QVExcelPage(1, xlsxtest::pathString(blocker));
    addRun(page, 1, 1, "x");
    EXPECT_FALSE(page->writePageCSV());
    EXPECT_FALSE(page->writePageSheet());
    page->release();
}
