// The sheet model of a page: rows and their heights, columns and their widths, number and
// text cells, shared-string indices, merged ranges and the renumbering of FormatStyle 1 and 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/support/LogCapture.h"
#include "tests/xlsx/sheet/SheetTestSupport.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelColumn.h"
#include "xlsx/cells/QVExcelMergedCell.h"
#include "xlsx/cells/QVExcelRow.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/options/QVExcelManager.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/sheet/QVExcelSheetBuilder.h"
#include "xlsx/styles/QVExcelStyle.h"

namespace {

using sheettest::addItem;
using sheettest::Box;
using sheettest::Place;
using testsupport::LogCapture;

// Null characters become an empty text, since a std::string must not be made from a null pointer.
std::string charsOf(QVString* text)
{
    const char* chars = QVString::CharsOf(text);
    return chars ? chars : "";
}

// "B3=v:t" for a cell: its reference, value and type.
std::string describeCell(QVExcelCell* cell)
{
    // The reference comes from the numbers in the string item, not from the cell's place in a
    // list, so it shows renumbering. The cell must have an item.
    QVExcelStringItem* item = cell->stringItem;
    return charsOf(QVExcelUtilities::getColumnRowName(item->rowIndex, item->columnIndex)) + "=" +
           charsOf(cell->value) + ":" + charsOf(cell->dataType);
}

// A workbook document in a private folder, a page of it and the options of the test.
class SheetBuild : public ::testing::Test {
protected:
    void SetUp() override { useFormatStyle(0); }
    void TearDown() override
    {
        // The page goes before the document it was given. The work folder is removed through the
        // document, so that has to happen before the document is released.
        QVReleaseAndClear(page_);
        QVReleaseAndClear(items_);
        if (document_) {
            document_->removeWorkFolder();
        }
        QVReleaseAndClear(document_);
    }

    // The options are handed over when the document is made, so another style needs a new
    // document, page and item list. Call it before adding items, because those added earlier are
    // dropped. On the first call, from SetUp, there is nothing to drop yet.
    void useFormatStyle(int formatStyle)
    {
        QVReleaseAndClear(page_);
        QVReleaseAndClear(items_);
        if (document_) {
            document_->removeWorkFolder();
        }
        QVReleaseAndClear(document_);
        auto* destination = new QVString(-1, (folder_.path() + "/out.xlsx").c_str());
        document_ =
            new QVExcelDocument(nullptr, destination, 2, xlsxtest::optionValues(formatStyle));
        destination->release();
        page_ = newPage(1);
        items_ = new QVArray();
    }

    // The caller owns the returned page and must release it; pages made here share the fixture's
    // document and with it the shared strings.
    QVExcelPage* newPage(int number)
    {
        auto* page = new QVExcelPage(number, document_->workFolder());
        page->setDocument(document_);
        return page;
    }

    // Hands placed items straight to the build, so a test decides rows, columns and spans itself
    // and no layout step comes between.
    void build() { page_->buildSheet(items_); }

    // Gives one text per row, such as "2: A2 C2": the row's own number, then the references of its
    // cells. A row renumbered without its cells, or the reverse, would show as a mismatch.
    std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        QVArray* list = page_->sheetRows;
        for (long i = 0; i < static_cast<long>(list->count()); ++i) {
            auto* row = static_cast<QVExcelRow*>(list->objectAtIndex(i));
            std::string text = std::to_string(row->rowIndex) + ":";
            for (long j = 0; j < static_cast<long>(row->cells->count()); ++j) {
                auto* cell = static_cast<QVExcelCell*>(row->cells->objectAtIndex(j));
                text += " " + charsOf(QVExcelUtilities::getColumnRowName(
                                  cell->stringItem->rowIndex, cell->stringItem->columnIndex));
            }
            out.push_back(text);
        }
        return out;
    }

    // The index is the position in the list from 0, not the row number: with rows 1, 2 and 4,
    // index 2 is row 4.
    float rowHeight(long index)
    {
        return static_cast<QVExcelRow*>(page_->sheetRows->objectAtIndex(index))->height;
    }

    float columnWidth(long index)
    {
        return static_cast<QVExcelColumn*>(page_->sheetColumns->objectAtIndex(index))->width;
    }

    std::vector<int> columnNumbers()
    {
        std::vector<int> out;
        QVArray* list = page_->sheetColumns;
        for (long i = 0; i < static_cast<long>(list->count()); ++i) {
            out.push_back(static_cast<QVExcelColumn*>(list->objectAtIndex(i))->columnIndex);
        }
        return out;
    }

    std::vector<std::string> merged()
    {
        std::vector<std::string> out;
        QVArray* list = page_->sheetMergeCells;
        for (long i = 0; i < static_cast<long>(list->count()); ++i) {
            out.push_back(
                charsOf(static_cast<QVExcelMergedCell*>(list->objectAtIndex(i))->mergerCellInfo()));
        }
        return out;
    }

    // Every cell of the rows, in row order.
    std::vector<std::string> cells(QVExcelPage* page = nullptr)
    {
        std::vector<std::string> out;
        // Without an argument the fixture's own page is read.
        QVArray* list = (page ? page : page_)->sheetRows;
        for (long i = 0; i < static_cast<long>(list->count()); ++i) {
            auto* row = static_cast<QVExcelRow*>(list->objectAtIndex(i));
            for (long j = 0; j < static_cast<long>(row->cells->count()); ++j) {
                out.push_back(
                    describeCell(static_cast<QVExcelCell*>(row->cells->objectAtIndex(j))));
            }
        }
        return out;
    }

    // Declared first and so destroyed last: the pool ends after TearDown has released the objects
    // and after folder_ is gone.
    QVAutoReleasePoolScope pool_;
    xlsxtest::TempFolder folder_;
    QVExcelDocument* document_ = nullptr;
    QVExcelPage* page_ = nullptr;
    QVArray* items_ = nullptr;
};

TEST_F(SheetBuild, BlankOnlyPageLeavesTheSheetEmpty)
{
    // Stale lists of an earlier build go as well.
    auto* stale = new QVArray();
    page_->sheetRows->addObject(stale);
    stale->release();
    // Spaces and a tab count as blank alike; a single run that passed as text would already create
    // a row and a shared string.
    for (const char* blank : {" ", "  ", "\t"}) {
        QVExcelRunText* run = sheettest::newPlacedRun(blank, {72, 72, 10, 10}, {1, 1});
        page_->allRunTextArray->addObject(run);
        run->release();
    }
    // This entry point reads the runs of allRunTextArray; items_ plays no part in it.
    page_->createPageSheet();
    EXPECT_EQ(page_->sheetRows->count(), 0);
    EXPECT_EQ(page_->sheetColumns->count(), 0);
    EXPECT_EQ(page_->sheetMergeCells->count(), 0);
    EXPECT_EQ(document_->sharedStrings()->getStringItemCount(), 0);
}

TEST_F(SheetBuild, NullItemsGiveAnEmptySheet)
{
    addItem(items_, {1, 1}, {72, 100, 30, 9}, "Apples");
    build();
    // Without this row the empty lists after the second build would prove nothing.
    ASSERT_EQ(page_->sheetRows->count(), 1);
    // A second build replaces the sheet the page holds.
    page_->buildSheet(nullptr);
    EXPECT_EQ(page_->sheetRows->count(), 0);
    EXPECT_EQ(page_->sheetColumns->count(), 0);
    // The builder called directly gives empty lists for null items, not null ones, so the counts
    // can be read without a check.
    const QVExcelSheetModel sheet =
        QVExcelSheetBuilder::BuildSheet(nullptr, document_, document_->optionValues());
    EXPECT_EQ(sheet.rows->count(), 0);
    EXPECT_EQ(sheet.columns->count(), 0);
    EXPECT_EQ(sheet.mergedCells->count(), 0);
}

TEST_F(SheetBuild, LaidOutRunsBecomeCellsAndLogTheBuild)
{
    struct Placed {
        const char* text;
        float x, y, width;
    };
    for (Placed p : {Placed{"Item", 72, 100, 30}, Placed{"Amount", 300, 100, 40},
                     Placed{"Tea", 72, 120, 20}, Placed{"12.50", 300, 120, 40}}) {
        // The runs carry no place of their own ({0, 0}); the layout has to find rows from y 100
        // and 120 and columns from x 72 and 300.
        QVExcelRunText* run = sheettest::newPlacedRun(p.text, {p.x, p.y, p.width, 9}, {0, 0});
        page_->allRunTextArray->addObject(run);
        run->release();
    }
    LogCapture capture;
    page_->createPageSheet();
    // The values wait for the sheet's turn, which the document gives when the page arrives.
    EXPECT_TRUE(page_->hasPendingValues());
    // Until this call the cells are laid out but their values are still pending, which is what the
    // checks before and after it show.
    page_->fillSheetValues();
    EXPECT_FALSE(page_->hasPendingValues());
    const std::string log = capture.finish();
    // The shared-string indices follow the order of the layout's items; each is used once.
    std::vector<std::string> got = cells();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[3], "B2=12.50:n");
    std::vector<std::string> texts(got.begin(), got.begin() + 3);
    for (std::string& text : texts) {
        // Cuts the index out and keeps reference and type: "A1=0:s" becomes "A1=:s". Which text
        // got which index depends on the item order and is not fixed here.
        text = text.substr(0, 3) + text.substr(text.size() - 2);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"A1=:s", "B1=:s", "A2=:s"}));
    // With three strings an index is a single digit, found at position 3 behind "A1=". Sorted, the
    // digits must read "012": no gap and no index used twice.
    std::vector<char> indices{got[0][3], got[1][3], got[2][3]};
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(std::string(indices.begin(), indices.end()), "012");
    // Four items but three strings, because 12.50 became a number and takes no entry.
    EXPECT_EQ(document_->sharedStrings()->getStringItemCount(), 3);
    for (const char* line : {"createPageSheet()==>\n", "stringItems:4\n", "sheetRows:2\n",
                             "sheetColumns:2\n", "sheetMergeCells:0\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    }
    EXPECT_NE(log.find("columnWidth[2/2]="), std::string::npos) << log;
}

struct RowCase {
    const char* name;
    std::vector<std::pair<Box, int>> cells; // box and rowSpan, all in row 1
    float height;
};

void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the fixture from SheetBuild and the parameter from WithParamInterface; TestWithParam would
// bring in a second Test base.
class SheetRowHeight : public SheetBuild, public ::testing::WithParamInterface<RowCase> { };

TEST_P(SheetRowHeight, MeasuresTheCellsWithinTheRow)
{
    int column = 1;
    for (const auto& [box, rowSpan] : GetParam().cells) {
        // The cells sit side by side in row 1, so exactly one row results and its height depends
        // on all the boxes.
        addItem(items_, Place{1, column++, rowSpan, 0}, box);
    }
    build();
    ASSERT_EQ(page_->sheetRows->count(), 1);
    EXPECT_NEAR(rowHeight(0), GetParam().height, 0.01);
}

// The height runs from the highest top to the lowest bottom and is raised to 13.5 if smaller. Tops
// 100 and 101 with bottoms 109 and 110 give 10, hence 13.5. In the last case the top is 90 from
// the spanning cell, but the bottom is 110 from the other, which gives 20 and not 40.
const RowCase kRows[] = {
    {"NinePointCellsGetTheMinimum", {{{72, 100, 30, 9}, 0}, {{200, 101, 30, 9}, 0}}, 13.5f},
    {"TopToBottomOfTheCells", {{{72, 100, 30, 20}, 0}, {{200, 105, 30, 10}, 0}}, 20.0f},
    {"OnlySpanningCellsGetTheMinimum", {{{72, 100, 30, 40}, 1}, {{200, 100, 30, 60}, 2}}, 13.5f},
    // A spanning cell is not measured downwards; its top still counts.
    {"SpanningCellOnlyLiftsTheTop", {{{72, 90, 30, 40}, 1}, {{200, 100, 30, 10}, 0}}, 20.0f},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetRowHeight, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<RowCase>& info) {
                             return std::string(info.param.name);
                         });

struct ColumnCase {
    const char* name;
    std::vector<std::pair<Box, int>> cells; // box and columnSpan, all in column 1
    float width;
};

void PrintTo(const ColumnCase& c, std::ostream* os)
{
    *os << c.name;
}

class SheetColumnWidth : public SheetBuild, public ::testing::WithParamInterface<ColumnCase> { };

TEST_P(SheetColumnWidth, MeasuresTheCellsWithinTheColumn)
{
    int row = 1;
    for (const auto& [box, columnSpan] : GetParam().cells) {
        // Stacks the cells in column 1, one row further down for each, so there is a single column
        // to measure.
        addItem(items_, Place{row++, 1, 0, columnSpan}, box);
    }
    build();
    ASSERT_EQ(page_->sheetColumns->count(), 1);
    EXPECT_NEAR(columnWidth(0), GetParam().width, 0.01);
}

// The width reaches from the left edge to the right edge of the cells that do not span, and is at
// least 20. Boxes from 90 to 110 and from 100 to 140 give 50; boxes from 90 to 98 and from 92 to
// 102 give only 12 and are raised to 20.
const ColumnCase kColumns[] = {
    {"LeftOfFirstToRightOfLast", {{{90, 100, 20, 9}, 0}, {{100, 120, 40, 9}, 0}}, 50.0f},
    {"OnlySpanningCellGetsTheMinimum", {{{90, 100, 200, 9}, 1}}, 20.0f},
    {"NarrowCellGetsTheMinimum", {{{90, 100, 8, 9}, 0}, {{92, 120, 10, 9}, 0}}, 20.0f},
    // x -4 counts as 0: the box reaches 0 + 30, not 26.
    {"LeftOfThePageCountsFromZero", {{{-4, 100, 30, 9}, 0}}, 30.0f},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetColumnWidth, ::testing::ValuesIn(kColumns),
                         [](const ::testing::TestParamInfo<ColumnCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SheetBuild, RowsAndColumnsHoldTheirCellsInOrder)
{
    // Added out of order on purpose: the build has to sort by row and column, and row 3, which has
    // no cell, gets no row at all.
    addItem(items_, {2, 3}, {300, 120, 20, 9});
    addItem(items_, {2, 1}, {72, 120, 20, 9});
    addItem(items_, {1, 2}, {150, 100, 20, 9});
    addItem(items_, {4, 1}, {72, 160, 20, 9});
    build();
    EXPECT_EQ(rows(), (std::vector<std::string>{"1: B1", "2: A2 C2", "4: A4"}));
    EXPECT_EQ(columnNumbers(), (std::vector<int>{1, 2, 3}));
    auto* first = static_cast<QVExcelColumn*>(page_->sheetColumns->objectAtIndex(0));
    ASSERT_EQ(first->cells->count(), 2);
    EXPECT_EQ(static_cast<QVExcelCell*>(first->cells->objectAtIndex(0))->stringItem->rowIndex, 2);
}

TEST_F(SheetBuild, ColumnsGetTheirAlignment)
{
    // Right edges shared at 150: a right-aligned column of numbers.
    addItem(items_, {1, 1}, {100, 100, 50, 9}, "1,000.00");
    addItem(items_, {2, 1}, {120, 120, 30, 9}, "12.00");
    addItem(items_, {3, 1}, {110, 140, 40, 9}, "Total");
    build();
    QVArray* column = static_cast<QVExcelColumn*>(page_->sheetColumns->objectAtIndex(0))->cells;
    // Only the right edges agree: the left edges are 100, 120 and 110 and the middles 125, 135 and
    // 130, while 100 + 50, 120 + 30 and 110 + 40 are all 150.
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<QVExcelCell*>(column->objectAtIndex(i))->horizontal,
                  QVExcel_Xf_Alignment_Horizontal_Right);
    }
}

// The runs are the texts of one item in cell A1, and the expected cell is written as describeCell
// gives it.
struct ValueCase {
    const char* name;
    int formatStyle;
    std::vector<const char*> runs;
    const char* cell;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.name;
}

class SheetCellValue : public SheetBuild, public ::testing::WithParamInterface<ValueCase> { };

TEST_P(SheetCellValue, NumberOrSharedString)
{
    // Has to come before addItem, since it replaces the item list and the document.
    useFormatStyle(GetParam().formatStyle);
    addItem(items_, {1, 1}, {72, 100, 60, 9}, GetParam().runs);
    build();
    EXPECT_EQ(cells(), (std::vector<std::string>{GetParam().cell}));
    auto* cell = static_cast<QVExcelCell*>(
        static_cast<QVExcelRow*>(page_->sheetRows->objectAtIndex(0))->cells->objectAtIndex(0));
    // A new cell starts with style -1, so an index from 0 up shows that the build gave it a style.
    EXPECT_GE(cell->styleIndex, 0);
    const bool isText = charsOf(cell->dataType) == "s";
    // The document is new for each case, so a text cell is its first string and a number leaves
    // the strings empty.
    EXPECT_EQ(document_->sharedStrings()->getStringItemCount(), isText ? 1 : 0);
}

// A number loses its grouping on the way into the cell, "1,234.50" becoming 1234.50. The same
// characters split over two runs stay text, even though joined they would read as that number. For
// text the value is the index, here 0.
const ValueCase kValues[] = {
    {"SingleRunNumber", 0, {"1,234.50"}, "A1=1234.50:n"},
    {"TwoRunsAreText", 0, {"1,234", ".50"}, "A1=0:s"},
    {"WordIsText", 0, {"Total"}, "A1=0:s"},
    // FormatStyle 2 recognises no numbers.
    {"NumberUnrecognisedInPlainText", 2, {"1,234.50"}, "A1=0:s"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetCellValue, ::testing::ValuesIn(kValues),
                         [](const ::testing::TestParamInfo<ValueCase>& info) {
                             return std::string(info.param.name);
                         });

// The strings belong to the document, not the page: Apples takes 0, Pears on the second page goes
// on with 1, and the number 42 uses up no index between them.
TEST_F(SheetBuild, SharedStringIndicesRunAcrossPages)
{
    addItem(items_, {1, 1}, {72, 100, 30, 9}, "42");
    addItem(items_, {1, 2}, {200, 100, 30, 9}, "Apples");
    build();
    QVExcelPage* second = newPage(2);
    auto* secondItems = new QVArray();
    addItem(secondItems, {1, 1}, {72, 100, 30, 9}, "Pears");
    second->buildSheet(secondItems);
    EXPECT_EQ(cells(), (std::vector<std::string>{"A1=42:n", "B1=0:s"}));
    EXPECT_EQ(cells(second), (std::vector<std::string>{"A1=1:s"}));
    EXPECT_EQ(document_->sharedStrings()->getStringItemCount(), 2);
    secondItems->release();
    second->release();
}

// The text of each `si` entry of a shared-strings part, in order.
std::vector<std::string> sharedTexts(const std::string& xml)
{
    std::vector<std::string> texts;
    size_t at = 0;
    // The search goes on from the end of the last entry, so no entry is read twice, and it stops
    // when no further one opens.
    while ((at = xml.find("<si>", at)) != std::string::npos) {
        const size_t end = xml.find("</si>", at);
        // The tag is matched without its closing bracket because it may carry attributes. Only the
        // first text of an entry is read, which suffices for items of a single run.
        const size_t open = xml.find("<t", at);
        const size_t from = xml.find('>', open) + 1;
        // A text tag found behind the end of the entry belongs to a later one, so this entry
        // counts as empty and the list keeps its positions.
        texts.push_back(open < end ? xml.substr(from, xml.find("</t>", from) - from) : "");
        at = end;
    }
    return texts;
}

// Pages built at once on two threads: every text cell's index names its own entry in the
// written part, whichever thread appended in between.
TEST_F(SheetBuild, ConcurrentPagesGetTheirOwnIndices)
{
    constexpr int kItems = 150;
    // These two pages stand beside the fixture's page_, which stays unused, and are released by
    // the test itself.
    QVExcelPage* pages[2] = {newPage(1), newPage(2)};
    std::vector<std::thread> workers;
    for (int p = 0; p < 2; ++p) {
        // Number and page are captured by value, as the loop moves on while the thread is still
        // running.
        workers.emplace_back([p, page = pages[p]] {
            QVAutoReleasePoolScope pool;
            auto* items = new QVArray();
            for (int i = 0; i < kItems; ++i) {
                // No text occurs twice ("p0-0" to "p1-149"), so a matching entry can only be the
                // cell's own.
                const std::string text = "p" + std::to_string(p) + "-" + std::to_string(i);
                addItem(items, {i + 1, 1}, {72, 20.0f * i, 40, 9}, text.c_str());
            }
            page->buildSheet(items);
            items->release();
        });
    }
    for (std::thread& worker : workers) {
        // Both builds must have ended before the strings are closed and the pages' rows are read.
        worker.join();
    }
    // The part is read back from disk, so it has to be finished first.
    ASSERT_TRUE(document_->sharedStrings()->writeStringItemsEnd());
    const std::vector<std::string> texts =
        sharedTexts(xlsxtest::readFile(charsOf(document_->workFolder()) + "/xl/sharedStrings.xml"));
    // 2 times 150 entries: none lost and none written twice while both threads appended.
    ASSERT_EQ(texts.size(), 2u * kItems);
    for (QVExcelPage* page : pages) {
        QVArray* rowList = page->sheetRows;
        ASSERT_EQ(rowList->count(), kItems);
        for (long i = 0; i < kItems; ++i) {
            auto* cell = static_cast<QVExcelCell*>(
                static_cast<QVExcelRow*>(rowList->objectAtIndex(i))->cells->objectAtIndex(0));
            const size_t index = std::stoul(charsOf(cell->value));
            // Stops the test before an index outside the part is used for the lookup below.
            ASSERT_LT(index, texts.size());
            EXPECT_EQ(texts[index], charsOf(cell->stringItem->content()));
        }
        page->release();
    }
}

// There are no shared strings to append to, so the cell is still built but keeps the "-1" and "s"
// it was created with.
TEST_F(SheetBuild, WithoutADocumentCellsKeepNoValue)
{
    page_->setDocument(nullptr);
    addItem(items_, {1, 1}, {72, 100, 30, 9}, "Apples");
    build();
    EXPECT_EQ(cells(), (std::vector<std::string>{"A1=-1:s"}));
}

TEST_F(SheetBuild, CrossingRangesAreRemoved)
{
    // B1 spans to C2, A2 spans to B2: they share B2, the first goes.
    addItem(items_, {1, 2, 1, 1}, {150, 100, 100, 30});
    addItem(items_, {2, 1, 0, 1}, {72, 120, 100, 9});
    addItem(items_, {3, 1, 0, 2}, {72, 140, 200, 9});
    build();
    // B1:C2 and A2:B2 have one crossing each, so the earlier one goes. A3:C3 meets neither and
    // stays.
    EXPECT_EQ(merged(), (std::vector<std::string>{"A2:B2", "A3:C3"}));
}

TEST_F(SheetBuild, SpansPastTheLastNumberMakeNoRange)
{
    // The row is the largest 32-bit int, so adding the span of 1 would overflow; the next item
    // does the same with column 2147483646 and a span of 5. Neither may end in a wrapped-around
    // range.
    addItem(items_, {2147483647, 1, 1, 0}, {72, 100, 30, 9});
    addItem(items_, {1, 2147483646, 0, 5}, {72, 120, 30, 9});
    addItem(items_, {2, 2, -3, 1}, {72, 140, 30, 9});
    build();
    // A negative span counts as none.
    EXPECT_EQ(merged(), (std::vector<std::string>{"B2:C2"}));
    // Losing the range does not lose the cell: rows 1, 2 and 2147483647 are there, and the huge
    // gap between them is not filled with empty rows.
    EXPECT_EQ(page_->sheetRows->count(), 3);
}

// Rows are written as the fixture's rows() gives them and merged ranges as references, both after
// any renumbering.
struct NumberingCase {
    const char* name;
    int formatStyle;
    std::vector<std::string> rows;
    std::vector<std::string> merged;
};

void PrintTo(const NumberingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SheetNumbering : public SheetBuild, public ::testing::WithParamInterface<NumberingCase> { };

// Rows 1, 2 and 4 hold text (row 3 only had blanks) and columns 1 and 3 (column 2 none). A2
// spans rows 2 to 4, A1 columns 1 to 3, and C4 one row further down, into nothing.
TEST_P(SheetNumbering, MergedRangesFollowTheirRowsAndColumns)
{
    useFormatStyle(GetParam().formatStyle);
    addItem(items_, {1, 1, 0, 2}, {72, 100, 300, 9});
    addItem(items_, {2, 1, 2, 0}, {72, 120, 30, 50});
    addItem(items_, {2, 3}, {300, 120, 30, 9});
    addItem(items_, {4, 3, 1, 0}, {300, 160, 30, 20});
    build();
    // Rows and ranges are checked together, because renumbering one without the other would merge
    // the wrong cells.
    EXPECT_EQ(rows(), GetParam().rows);
    EXPECT_EQ(merged(), GetParam().merged);
}

// Under styles 1 and 2 the rows 1, 2, 4 become 1, 2, 3 and the columns 1, 3 become 1, 2. So A1:C1
// shrinks to A1:B1 and A2:A4 to A2:A3. C4:C5 keeps only row 4, which leaves the single cell B3,
// and that is no range.
const NumberingCase kNumberings[] = {
    {"FormatStyle0KeepsTheNumbers", 0, {"1: A1", "2: A2 C2", "4: C4"}, {"A1:C1", "A2:A4", "C4:C5"}},
    // A range over a dropped row or column shrinks with it; one left with a single cell goes.
    {"FormatStyle1Renumbers", 1, {"1: A1", "2: A2 B2", "3: B3"}, {"A1:B1", "A2:A3"}},
    {"FormatStyle2Renumbers", 2, {"1: A1", "2: A2 B2", "3: B3"}, {"A1:B1", "A2:A3"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SheetNumbering, ::testing::ValuesIn(kNumberings),
                         [](const ::testing::TestParamInfo<NumberingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SheetRenumberRanges, KeepsTheSameKeptCells)
{
    QVAutoReleasePoolScope pool;
    auto* list = new QVArray();
    struct R {
        unsigned r1, c1, r2, c2;
    };
    // Four ranges for four outcomes: one that shrinks, one without a kept row, one that keeps
    // several rows and columns, and one without a kept column.
    for (R r : {R{2, 2, 5, 2}, R{3, 1, 3, 1}, R{6, 1, 9, 3}, R{1, 4, 1, 9}}) {
        auto* range =
            new QVExcelMergedCell(QVExcelPointMake(r.r1, r.c1), QVExcelPointMake(r.r2, r.c2));
        list->addObject(range);
        range->release();
    }
    // Kept rows 2, 4, 6, 9 and columns 1, 2, 3, given out of order.
    QVArray* renumbered = QVExcelSheetBuilder::RenumberMergedCells(list, {9, 2, 4, 6}, {1, 3, 2});
    std::vector<std::string> refs;
    for (long i = 0; i < static_cast<long>(renumbered->count()); ++i) {
        refs.push_back(charsOf(
            static_cast<QVExcelMergedCell*>(renumbered->objectAtIndex(i))->mergerCellInfo()));
    }
    // B2:B5 keeps rows 2 and 4; A3 keeps no row; A6:C9 keeps rows 6 and 9; D1:I1 keeps no
    // column.
    EXPECT_EQ(refs, (std::vector<std::string>{"B1:B2", "A3:C4"}));
    // The result is a list of its own that the caller releases apart from the one passed in.
    renumbered->release();
    list->release();
    EXPECT_EQ(QVExcelSheetBuilder::RenumberMergedCells(nullptr, {}, {}), nullptr);
}

// What one workbook of the two-workbook test wrote: its cells and three of its parts.
struct WrittenWorkbook {
    std::vector<std::string> cells;
    std::string sheet;
    std::string styles;
    std::string strings;
};

// A workbook under the given options with one page of a number written each way and a word,
// built and written as a conversion's page worker and packaging would.
WrittenWorkbook buildWorkbook(const std::string& folder, const QVPDF2ExcelOptions& record)
{
    // This runs on a worker thread, so the pool is opened here and ends with the function, after
    // the document and page are released.
    QVAutoReleasePoolScope pool;
    auto* destination = new QVString(-1, (folder + "/book.xlsx").c_str());
    auto* document = new QVExcelDocument(nullptr, destination, 1, QVExcelOptionValues(record));
    destination->release();
    auto* page = new QVExcelPage(1, document->workFolder());
    page->setDocument(document);
    auto* items = new QVArray();
    // The first two items spell the same amount with the roles of comma and point swapped, so
    // which one turns into a number tells whose separator option was used. The boxes are 20 high,
    // well above the default row height.
    addItem(items, {1, 1}, {72, 100, 60, 20}, "1,234.50");
    addItem(items, {1, 2}, {200, 100, 60, 20}, "1.234,50");
    addItem(items, {2, 1}, {72, 130, 60, 9}, "Total");
    page->buildSheet(items);
    items->release();
    WrittenWorkbook written;
    QVArray* rows = page->sheetRows;
    for (long i = 0; i < static_cast<long>(rows->count()); ++i) {
        auto* row = static_cast<QVExcelRow*>(rows->objectAtIndex(i));
        for (long j = 0; j < static_cast<long>(row->cells->count()); ++j) {
            written.cells.push_back(
                describeCell(static_cast<QVExcelCell*>(row->cells->objectAtIndex(j))));
        }
    }
    const std::string work = charsOf(document->workFolder());
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a workbook.
    EXPECT_TRUE(page->writePageSheet());
    EXPECT_TRUE(document->sharedStrings()->writeStringItemsEnd());
    EXPECT_TRUE(document->style()->writeAllStylesToFolder(document->workFolder()));
    written.sheet = xlsxtest::readFile(work + "/xl/worksheets/sheet1.xml");
    written.styles = xlsxtest::readFile(work + "/xl/styles.xml");
    written.strings = xlsxtest::readFile(work + "/xl/sharedStrings.xml");
    page->release();
    // Only after the three parts have been read into strings, since they lie in this folder.
    document->removeWorkFolder();
    document->release();
    return written;
}

// Two conversions of one process at once, each with its own options: the cells, rows, columns,
// shared strings and styles of each follow its own options, while the process-wide holder,
// never touched by either, says something else again.
TEST(SheetTwoWorkbooks, EachFollowsItsOwnOptions)
{
    // The holder's style 2 recognises no numbers, so a build that took its options from there
    // would make both amounts text and fail the cell checks.
    QVPDF2ExcelOptions held;
    held.formatStyle = 2;
    held.thousandSeparator = 4;
    // Drops whatever an earlier test left in the holder before the contrary options are set.
    QVExcelManager::DestoryInstance();
    QVExcelManager::SharedInstance()->setOptions(&held);

    // The look of the PDF with "," grouping, and default sizes with "." grouping.
    QVPDF2ExcelOptions kept;
    kept.formatStyle = 0;
    kept.thousandSeparator = 1;
    QVPDF2ExcelOptions plain;
    plain.formatStyle = 1;
    plain.thousandSeparator = 2;
    xlsxtest::TempFolder keptFolder;
    xlsxtest::TempFolder plainFolder;
    WrittenWorkbook keptBook;
    WrittenWorkbook plainBook;
    // Each thread writes only its own result and the test reads them after both joins, so no lock
    // is needed and the captured locals outlive the threads.
    std::thread keptWorker([&] { keptBook = buildWorkbook(keptFolder.path(), kept); });
    std::thread plainWorker([&] { plainBook = buildWorkbook(plainFolder.path(), plain); });
    keptWorker.join();
    plainWorker.join();
    // The holder is process-wide, so it is cleared again to keep these options out of later tests.
    QVExcelManager::DestoryInstance();

    // Each reads its own way of grouping; the other spelling stays text.
    EXPECT_EQ(keptBook.cells, (std::vector<std::string>{"A1=1234.50:n", "B1=0:s", "A2=1:s"}));
    EXPECT_EQ(plainBook.cells, (std::vector<std::string>{"A1=0:s", "B1=1234.50:n", "A2=1:s"}));
    // Own row heights and column widths, or the sheet's defaults.
    EXPECT_NE(keptBook.sheet.find("<row r=\"1\" spans=\"1:1\" ht=\"24.00\""), std::string::npos)
        << keptBook.sheet;
    EXPECT_NE(keptBook.sheet.find("<cols>"), std::string::npos);
    // The same 20 point high boxes give the default height of 13.5 here, so the measured height
    // must not reach this sheet.
    EXPECT_NE(plainBook.sheet.find("<row r=\"1\" spans=\"1:1\" ht=\"13.5\""), std::string::npos)
        << plainBook.sheet;
    EXPECT_EQ(plainBook.sheet.find("<cols>"), std::string::npos);
    // The run's own font and size, or the default size.
    EXPECT_NE(
        keptBook.strings.find("<sz val=\"12\"/><color rgb=\"FF000000\"/><rFont val=\"Calibri\"/>"),
        std::string::npos)
        << keptBook.strings;
    EXPECT_NE(
        plainBook.strings.find("<sz val=\"10\"/><color rgb=\"FF000000\"/><rFont val=\"Calibri\"/>"),
        std::string::npos)
        << plainBook.strings;
    // Wrapped cell formats only where the look of the PDF is kept.
    EXPECT_NE(keptBook.styles.find("wrapText=\"1\""), std::string::npos) << keptBook.styles;
    EXPECT_EQ(plainBook.styles.find("wrapText"), std::string::npos) << plainBook.styles;
    // The stylesheet names its font with a name element, the shared strings with rFont, so the
    // texts searched for above cannot be reused.
    const std::string keptFont = "<sz val=\"12\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/>";
    const std::string plainFont =
        "<sz val=\"10\"/><color rgb=\"FF000000\"/><name val=\"Calibri\"/>";
    EXPECT_NE(keptBook.styles.find(keptFont), std::string::npos) << keptBook.styles;
    // Each stylesheet is also searched for the other book's font: finding its own would not reveal
    // fonts mixed in from the conversion running beside it.
    EXPECT_EQ(keptBook.styles.find(plainFont), std::string::npos) << keptBook.styles;
    EXPECT_NE(plainBook.styles.find(plainFont), std::string::npos) << plainBook.styles;
    EXPECT_EQ(plainBook.styles.find(keptFont), std::string::npos) << plainBook.styles;
}

} // namespace
