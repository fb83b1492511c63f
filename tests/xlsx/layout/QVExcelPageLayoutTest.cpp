#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "tests/xlsx/layout/LayoutTestSupport.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelStringItem.h"

using layouttest::cells;
using layouttest::RunShape;

namespace {

struct PageCase {
    const char* name;
    std::vector<RunShape> runs;
    int overlapOption;
    const char* expected;
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelPageLayout : public ::testing::TestWithParam<PageCase> { };

TEST_P(ExcelPageLayout, RunsEndInTheirCells)
{
    auto* page = new QVExcelPage(1, nullptr);
    page->options.overlapText = GetParam().overlapOption;
    layouttest::addRuns(page->allRunTextArray, GetParam().runs);
    page->layoutAllRunTexts();
    EXPECT_EQ(cells(page->allRunTextArray), GetParam().expected);
    page->release();
}

// Three rows of a table with cells left-aligned at 50, 150 and 250.
const std::vector<RunShape> kGrid = {{"a1", 50, 100, 20},  {"b1", 150, 100, 20},
                                     {"c1", 250, 100, 20}, {"a2", 50, 120, 20},
                                     {"b2", 150, 120, 20}, {"c2", 250, 120, 20}};

INSTANTIATE_TEST_SUITE_P(
    Pages, ExcelPageLayout,
    ::testing::Values(
        PageCase{"empty_page", {}, 0, ""},
        PageCase{"fake_bold_is_one_run",
                 {{"Total", 100, 200, 30}, {"Total", 100.5f, 200.2f, 30}},
                 0,
                 "r1c1 Total"},
        PageCase{"gap1_option0_glues",
                 {{"Hello", 50, 100, 30}, {"World", 81, 100, 30}},
                 0,
                 "r1c1 HelloWorld"},
        // Not glued, but one cell: the runs cross and their columns merge.
        PageCase{"overlap2_5_option2_apart",
                 {{"Hello", 50, 100, 30}, {"World", 77.5f, 100, 30}},
                 2,
                 "r1c1 Hello; r1c1 World"},
        PageCase{"overlap2_5_option1_glues",
                 {{"Hello", 50, 100, 30}, {"World", 77.5f, 100, 30}},
                 1,
                 "r1c1 HelloWorld"},
        // A value centred beside a two-line label puts both lines in one band.
        PageCase{"two_line_label",
                 {{"Unit", 50, 100, 30}, {"Amount", 150, 105, 30}, {"price", 50, 111, 25}},
                 0,
                 "r1c1 Unit price; r1c2 Amount"},
        PageCase{"two_line_label_non_ascii",
                 {{"Größe", 50, 100, 30}, {"Amount", 150, 105, 30}, {"Gewicht", 50, 111, 25}},
                 0,
                 "r1c1 GrößeGewicht; r1c2 Amount"},
        PageCase{"columns_50_150_250", kGrid, 0,
                 "r1c1 a1; r1c2 b1; r1c3 c1; r2c1 a2; r2c2 b2; r2c3 c2"},
        // Right-aligned numbers start at 190, 180 and 170: three columns that merge into one.
        PageCase{"right_aligned_numbers_merge",
                 {{"x", 50, 100, 10},
                  {"1", 190, 100, 10},
                  {"y", 50, 120, 10},
                  {"22", 180, 120, 20},
                  {"z", 50, 140, 10},
                  {"333", 170, 140, 30}},
                 0,
                 "r1c1 x; r1c2 1; r2c1 y; r2c2 22; r3c1 z; r3c2 333"},
        // Overlapping columns of two runs each on common rows stay apart...
        PageCase{"overlapping_columns_share_rows",
                 {{"AAAA", 50, 100, 50},
                  {"BBBB", 95, 100, 45},
                  {"CCCC", 50, 120, 50},
                  {"DDDD", 95, 120, 45}},
                 0,
                 "r1c1 AAAA; r1c2 BBBB; r2c1 CCCC; r2c2 DDDD"},
        // ...and merge when the second holds one run only.
        PageCase{"overlapping_column_of_one_run",
                 {{"AAAA", 50, 100, 50}, {"BBBB", 95, 100, 45}, {"CCCC", 50, 120, 50}},
                 0,
                 "r1c1 AAAA; r1c1 BBBB; r2c1 CCCC"},
        // ...and merge when no two of their runs share a row.
        PageCase{"overlapping_columns_on_other_rows",
                 {{"AAAA", 50, 100, 50},
                  {"CCCC", 50, 120, 50},
                  {"BBBB", 95, 140, 45},
                  {"DDDD", 95, 160, 45}},
                 0,
                 "r1c1 AAAA; r2c1 CCCC; r3c1 BBBB; r4c1 DDDD"},
        // ...but not when one of them already holds two cells of a row (here after taking in
        // the single run "b"), even though the other shares none of its rows.
        PageCase{"column_holding_two_cells_of_a_row_stays_apart",
                 {{"AAAA", 50, 100, 10},
                  {"b", 72, 100, 8},
                  {"CCCC", 50, 120, 35},
                  {"ZZ", 300, 120, 10},
                  {"DDDD", 78, 140, 40},
                  {"EEEE", 78, 160, 40}},
                 0,
                 "r1c1 AAAA; r1c1+c1 b; r2c1+c1 CCCC; r2c3 ZZ; r3c2 DDDD; r4c2 EEEE"},
        // A run reaching below the next row's top spans into the free cell below...
        PageCase{"row_span_into_free_cell",
                 {{"Tall", 50, 100, 30, 10, 25}, {"r1", 150, 100, 20}, {"r2", 150, 115, 20}},
                 0,
                 "r1c1+r1 Tall; r1c2 r1; r2c2 r2"},
        // ...but not into an occupied one.
        PageCase{"row_span_blocked",
                 {{"Tall", 50, 100, 30, 10, 25}, {"r1", 150, 100, 20}, {"below", 50, 115, 20}},
                 0,
                 "r1c1 Tall; r1c2 r1; r2c1 below"},
        PageCase{"blank_run_column_span",
                 {{"a", 50, 100, 20}, {"   ", 150, 100, 20}},
                 0,
                 "r1c1 a; r1c2+c1    "},
        // A title over a table reaches into the free cells to its right...
        PageCase{"column_span_free",
                 {{"A long title", 50, 80, 210},
                  {"a1", 50, 100, 20},
                  {"b1", 150, 100, 20},
                  {"a2", 50, 120, 20},
                  {"b2", 150, 120, 20},
                  {"c1", 250, 100, 20},
                  {"c2", 250, 120, 20}},
                 0,
                 "r1c1+c2 A long title; r2c1 a1; r2c2 b1; r2c3 c1; r3c1 a2; r3c2 b2; r3c3 c2"},
        // ...stops at an occupied one...
        PageCase{"column_span_stops_at_text",
                 {{"A long title", 50, 80, 210},
                  {"x", 250, 80, 20},
                  {"a1", 50, 100, 20},
                  {"b1", 150, 100, 20},
                  {"a2", 50, 120, 20},
                  {"b2", 150, 120, 20},
                  {"c1", 250, 100, 20}},
                 0,
                 "r1c1+c1 A long title; r1c3 x; r2c1 a1; r2c2 b1; r2c3 c1; r3c1 a2; r3c2 b2"},
        // ...and covers a blank one.
        PageCase{"column_span_over_blank",
                 {{"A long title", 50, 80, 210},
                  {" ", 250, 80, 20},
                  {"a1", 50, 100, 20},
                  {"b1", 150, 100, 20},
                  {"a2", 50, 120, 20},
                  {"b2", 150, 120, 20},
                  {"c1", 250, 100, 20}},
                 0,
                 "r1c1+c2 A long title; r1c3+c1  ; r2c1 a1; r2c2 b1; r2c3 c1; r3c1 a2; r3c2 b2"},
        // A title starting left of the table reaches over its header row: it widens no column,
        // so the one-run header beside the first column keeps its own.
        PageCase{"title_wider_than_first_column",
                 {{"Quarterly report", 40, 80, 250},
                  {"Name", 50, 100, 30},
                  {"Qty", 150, 100, 20},
                  {"Price", 250, 100, 25},
                  {"Apple", 50, 120, 30},
                  {"3", 165, 120, 5},
                  {"1.50", 255, 120, 20}},
                 0,
                 "r1c1+c2 Quarterly report; r2c1 Name; r2c2 Qty; r2c3 Price; r3c1 Apple; r3c2 3; "
                 "r3c3 1.50"},
        // A note under a table starts in the first column and reaches over the others.
        PageCase{"note_row_under_table",
                 {{"Item", 50, 100, 25},
                  {"Qty", 150, 100, 20},
                  {"Pen", 50, 120, 20},
                  {"2", 165, 120, 5},
                  {"Note: figures are estimates", 50, 140, 250}},
                 0,
                 "r1c1 Item; r1c2 Qty; r2c1 Pen; r2c2 2; r3c1+c1 Note: figures are estimates"},
        // A header written left in its cell, ending before the right-aligned numbers start.
        PageCase{"left_header_over_right_numbers",
                 {{"Name", 50, 100, 30},
                  {"Amount", 150, 100, 35},
                  {"North", 50, 120, 30},
                  {"1,234.50", 190, 120, 40},
                  {"South", 50, 140, 30},
                  {"12.00", 205, 140, 25}},
                 0,
                 "r1c1 Name; r1c2 Amount; r2c1 North; r2c2 1,234.50; r3c1 South; r3c2 12.00"},
        // A group header centred over two columns, the cell under its right half empty.
        PageCase{"group_header_over_two_columns",
                 {{"Pricing", 162, 80, 100},
                  {"Name", 50, 100, 30},
                  {"Qty", 150, 100, 20},
                  {"Price", 250, 100, 25},
                  {"Apple", 50, 120, 30},
                  {"3", 165, 120, 5}},
                 0,
                 "r1c2+c1 Pricing; r2c1 Name; r2c2 Qty; r2c3 Price; r3c1 Apple; r3c2 3"},
        // A cell wrapped on three lines beside cells set on its first line, in a padded table...
        PageCase{"wrapped_cell_top_aligned_padded",
                 {{"Item", 50, 100, 25},
                  {"A long description", 150, 100, 90},
                  {"12", 260, 100, 10},
                  {"that wraps onto", 150, 111, 88},
                  {"three lines", 150, 122, 55},
                  {"Pen", 50, 142, 20},
                  {"Short", 150, 142, 25},
                  {"3", 265, 142, 5}},
                 0,
                 "r1c1 Item; r1c2 A long description that wraps onto three lines; r1c3 12; "
                 "r2c1 Pen; r2c2 Short; r2c3 3"},
        // ...and set solid: the lines wrapped, since their first words would not have fitted.
        PageCase{"wrapped_cell_top_aligned_solid",
                 {{"Item", 50, 100, 25},
                  {"A long description", 150, 100, 90},
                  {"12", 260, 100, 10},
                  {"that wraps onto", 150, 111, 88},
                  {"three lines", 150, 122, 55},
                  {"Pen", 50, 133, 20},
                  {"Short", 150, 133, 25},
                  {"3", 265, 133, 5}},
                 0,
                 "r1c1 Item; r1c2 A long description that wraps onto three lines; r1c3 12; "
                 "r2c1 Pen; r2c2 Short; r2c3 3"},
        // A lone label in a table set solid would have fitted beside the cell above it.
        PageCase{"lone_label_solid_set",
                 {{"Apples", 50, 100, 30},
                  {"3", 150, 100, 5},
                  {"4", 250, 100, 5},
                  {"Subtotal", 50, 111, 40},
                  {"Pears", 50, 122, 25},
                  {"5", 150, 122, 5},
                  {"6", 250, 122, 5}},
                 0,
                 "r1c1 Apples; r1c2 3; r1c3 4; r2c1 Subtotal; r3c1 Pears; r3c2 5; r3c3 6"},
        // Dots under the last row of a listing stand for the rows left out: their own row, even
        // where they would not have fitted beside the cell above.
        PageCase{"dots_under_a_listing_row",
                 {{"04", 50, 100, 10},
                  {"57.50", 70, 100, 25},
                  {"no", 120, 100, 10},
                  {"05", 50, 111, 10},
                  {"59.75", 70, 111, 25},
                  {"yes", 120, 111, 15},
                  {"...", 50, 122, 17}},
                 0,
                 "r1c1 04; r1c2 57.50; r1c3 no; r2c1 05; r2c2 59.75; r2c3 yes; r3c1 ..."},
        // A paragraph line with a bold word: the words touch, the line stays one cell.
        PageCase{"paragraph_line_with_bold_word",
                 {{"Sales of the northern region rose by", 50, 100, 200},
                  {"compared with", 50, 112, 60},
                  {"12%", 113, 112, 15, 8, 10, 12, true},
                  {"last year.", 131, 112, 40}},
                 0,
                 "r1c1 Sales of the northern region rose by; r2c1 12%; r2c1 compared with; "
                 "r2c1 last year."},
        // A justified line whose word space stretched past a font size, among lines of its
        // paragraph: its words stay in one cell.
        PageCase{"stretched_paragraph_line",
                 {{"document and put the following notices just after the title:", 90, 100, 300},
                  {"Copyright (C)", 128, 112, 61},
                  {"year your name.", 200, 112, 75},
                  {"Permission is granted to copy and distribute this document", 128, 124, 300},
                  {"under the terms of the License, Version 1.3 or any later", 128, 136, 290}},
                 0,
                 "r1c1 document and put the following notices just after the title:; "
                 "r2c1 Copyright (C); r2c1 year your name.; "
                 "r3c1 Permission is granted to copy and distribute this document; "
                 "r4c1 under the terms of the License, Version 1.3 or any later"},
        // A definition whose text runs over two lines, its first line set in several runs:
        // the second line is a line of the paragraph, not a wrapped cell to fold in.
        PageCase{
            "definition_body_over_two_lines",
            {{"lhs", 50, 80, 15},
             {"is the left-hand side.", 120, 80, 90},
             {"op", 50, 100, 15},
             {"is an operator, either", 120, 100, 100},
             {"+", 224, 100, 5},
             {"or", 233, 100, 10},
             {"-, implying the inclusion of a term in", 247, 100, 170},
             {"the model (the first is optional).", 120, 112, 150},
             {"rest", 50, 130, 20},
             {"is the rest of it.", 120, 130, 80}},
            0,
            "r1c1 lhs; r1c2 is the left-hand side.; r2c1 op; r2c2 +; "
            "r2c2 -, implying the inclusion of a term in; r2c2 is an operator, either; r2c2 or; "
            "r3c2 the model (the first is optional).; r4c1 rest; r4c2 is the rest of it."}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST(ExcelPageLayout, FakeBoldKeepsTheRunMadeLast)
{
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, {{"Total", 100, 200, 30},
                                                {"Other", 300, 200, 30},
                                                {"Total", 101.4f, 200.9f, 30},
                                                {"Total", 100.2f, 200, 30}});
    QVArray* removal = QVExcelPage::FindDuplicateRunTexts(page->allRunTextArray);
    ASSERT_EQ(removal->count(), 2);
    EXPECT_EQ(dynamic_cast<QVExcelRunText*>(removal->objectAtIndex(0))->pdfScanIndex, 0);
    EXPECT_EQ(dynamic_cast<QVExcelRunText*>(removal->objectAtIndex(1))->pdfScanIndex, 2);
    removal->release();
    page->layoutAllRunTexts();
    ASSERT_EQ(page->allRunTextArray->count(), 2);
    auto* total = dynamic_cast<QVExcelRunText*>(page->allRunTextArray->objectAtIndex(0));
    EXPECT_EQ(total->pdfScanIndex, 3);
    page->release();
}

// The definition: take the first run left and its duplicates, drop all but the last of them.
std::vector<int> removedByDefinition(QVArray* runs)
{
    std::vector<QVExcelRunText*> left;
    for (long i = 0; i < runs->count(); ++i) {
        left.push_back(dynamic_cast<QVExcelRunText*>(runs->objectAtIndex(i)));
    }
    std::vector<int> removed;
    while (!left.empty()) {
        std::vector<QVExcelRunText*> group{left.front()}, rest;
        for (size_t i = 1; i < left.size(); ++i) {
            (left.front()->isDuplicateRunText(left[i]) ? group : rest).push_back(left[i]);
        }
        for (size_t g = 0; g + 1 < group.size(); ++g) {
            removed.push_back(group[g]->pdfScanIndex);
        }
        left = rest;
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

TEST(ExcelPageLayout, DuplicateSearchMatchesItsDefinition)
{
    // Runs on a coarse grid so that many lie within duplicate distance of each other, some with
    // equal texts; the windowed search must find exactly what comparing all pairs finds.
    unsigned seed = 12345;
    auto next = [&seed](unsigned range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    std::vector<RunShape> shapes;
    const char* words[] = {"a", "b"};
    for (int i = 0; i < 400; ++i) {
        shapes.push_back(
            {words[next(2)], float(next(40)) * 0.5f - 10.0f, float(next(8)) * 0.5f - 2.0f, 5});
    }
    // Far-away and non-finite places: duplicates only of runs at exactly the same place.
    for (float far : {1e13f, 1e13f, -1e13f, 1e13f}) {
        shapes.push_back({"a", far, 0, 5});
    }
    shapes.push_back({"a", 3.0f, 1e13f, 5});
    shapes.push_back({"a", 3.0f, 1e13f, 5});
    shapes.push_back({"a", std::nanf(""), 0, 5});
    shapes.push_back({"a", std::nanf(""), 0, 5});
    shapes.push_back({"a", 1e30f, 0, 5});
    QVArray* runs = layouttest::newRunList(shapes);
    QVArray* removal = QVExcelPage::FindDuplicateRunTexts(runs);
    std::vector<int> found;
    for (long i = 0; i < removal->count(); ++i) {
        found.push_back(dynamic_cast<QVExcelRunText*>(removal->objectAtIndex(i))->pdfScanIndex);
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, removedByDefinition(runs));
    EXPECT_GT(found.size(), 100u);
    removal->release();
    runs->release();
}

TEST(ExcelPageLayout, EmptyPageLeavesEveryListEmpty)
{
    auto* page = new QVExcelPage(3, nullptr);
    EXPECT_EQ(page->sheetNumber, 0); // no folder, no number
    EXPECT_TRUE(page->isParsing);
    page->layoutAllRunTexts();
    EXPECT_EQ(page->allRunTextArray->count(), 0);
    EXPECT_EQ(page->allTempRowArray->count(), 0);
    EXPECT_EQ(page->sheetRows->count(), 0);
    QVArray* items = QVExcelPage::CreateStringItemsFromRuns(page->allRunTextArray);
    EXPECT_EQ(items->count(), 0);
    items->release();
    page->release();
}

TEST(ExcelPage, FolderGivesTheSheetNumber)
{
    auto* folder = new QVString(-1, "/tmp/work");
    auto* page = new QVExcelPage(3, folder);
    EXPECT_EQ(page->sheetNumber, 3);
    EXPECT_EQ(page->workFolder, folder);
    EXPECT_EQ(folder->retainCount(), 2);
    EXPECT_STREQ(page->className(), "QVExcelPage");
    page->release();
    EXPECT_EQ(folder->retainCount(), 1);
    folder->release();
}

TEST(ExcelPageLayout, NestedTableRowNumbers)
{
    // A tall label beside two stacked lines, then a line under both: the label's column and
    // the stacked lines start on one row, the line under them continues after the lower.
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, {{"Label", 50, 100, 30, 25, 28},
                                                {"one", 150, 100, 20},
                                                {"two", 150, 115, 20},
                                                {"three", 150, 130, 20},
                                                {"next", 50, 150, 20}});
    page->layoutAllRunTexts();
    // The label's box reaches the second row's top (115), not the third's (130).
    EXPECT_EQ(cells(page->allRunTextArray),
              "r1c1+r1 Label; r1c2 one; r2c2 two; r3c2 three; r4c1 next");
    page->release();
}

TEST(ExcelPageLayout, LeafOnTwoBaselinesTakesARowPerRun)
{
    // A small superscript over the end of a word crosses it in both directions without joining:
    // the leaf's last run (by left edge) takes the first row.
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, {{"x", 50, 100, 10}, {"2", 55, 97, 3, 7, 9, 6}});
    page->layoutAllRunTexts();
    EXPECT_EQ(cells(page->allRunTextArray), "r1c1 2; r2c1 x");
    page->release();
}

TEST(ExcelPageLayout, RunOrderIsColumnsThenTops)
{
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, kGrid);
    page->layoutAllRunTexts();
    EXPECT_EQ(layouttest::texts(page->allRunTextArray), "a1|a2|b1|b2|c1|c2");
    EXPECT_EQ(page->allTempRowArray->count(), 2);
    EXPECT_EQ(layouttest::textOf(page->getRunTextAtRow(2, 3)), "c2");
    EXPECT_EQ(page->getRunTextAtRow(3, 1), nullptr);
    QVArray* rows = page->creatRowArray();
    ASSERT_EQ(rows->count(), 2);
    EXPECT_EQ(layouttest::texts(dynamic_cast<QVArray*>(rows->objectAtIndex(1))), "a2|b2|c2");
    rows->release();
    page->release();
}

TEST(ExcelPageLayout, SecondLayoutBuildsTheSameGroups)
{
    auto* page = new QVExcelPage(1, nullptr);
    layouttest::addRuns(page->allRunTextArray, kGrid);
    page->layoutAllRunTexts();
    const std::string first = cells(page->allRunTextArray);
    page->layoutAllRunTexts();
    EXPECT_EQ(cells(page->allRunTextArray), first);
    EXPECT_EQ(page->allTempRowArray->count(), 2);
    page->release();
}

// Runs with their cells set by hand: text, row, column.
struct PlacedRun {
    const char* text;
    int row;
    int column;
};

QVArray* newPlacedRuns(const std::vector<PlacedRun>& placed)
{
    auto* runs = new QVArray();
    for (const PlacedRun& p : placed) {
        QVExcelRunText* run = layouttest::newRun({p.text, 0, 0, 1});
        run->rowIndex = p.row;
        run->columnIndex = p.column;
        runs->addObject(run);
        run->release();
    }
    return runs;
}

std::string describeItems(QVArray* items)
{
    std::string out;
    for (long i = 0; i < items->count(); ++i) {
        auto* item = dynamic_cast<QVExcelStringItem*>(items->objectAtIndex(i));
        out += (i ? "; " : "") + std::string("r") + std::to_string(item->rowIndex) + "c" +
               std::to_string(item->columnIndex) + " " + layouttest::texts(item->runs);
    }
    return out;
}

TEST(ExcelStringItems, OneItemPerCellInOrderOfFirstRuns)
{
    QVArray* runs = newPlacedRuns({{"b", 2, 1},
                                   {"a", 1, 1},
                                   {" ", 1, 2},
                                   {"c", 2, 1},
                                   {"\t", 1, 2},
                                   {"d", 1, 3},
                                   {"  ", 1, 3}});
    QVArray* items = QVExcelPage::CreateStringItemsFromRuns(runs);
    // Cell (1,2) holds only white space and makes no item; a blank beside text stays.
    EXPECT_EQ(describeItems(items), "r2c1 b|c; r1c1 a; r1c3 d|  ");
    items->release();
    runs->release();
    EXPECT_EQ(QVExcelPage::CreateStringItemsFromRuns(nullptr), nullptr);
}

TEST(ExcelStringItems, CellWithOnlyEmptyTextMakesNoItem)
{
    QVArray* runs = newPlacedRuns({{"", 1, 1}, {"", 1, 2}, {"x", 1, 2}});
    QVArray* items = QVExcelPage::CreateStringItemsFromRuns(runs);
    EXPECT_EQ(describeItems(items), "r1c2 |x");
    items->release();
    runs->release();
}

} // namespace
