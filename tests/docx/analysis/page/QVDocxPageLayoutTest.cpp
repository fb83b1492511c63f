// The page layout stage: margins snapped from the room the content leaves (whole points, half an
// inch, one or two inches), tables that narrow them through their bounds and border widths, a
// drawn page frame kept at its distance from the edge, and text boxes made from runs.
#include <gtest/gtest.h>

#include <string>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/tables/table/QVDocxTable.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "foundation/containers/QVArray.h"
#include "tests/docx/analysis/support/RunTextBuilder.h"

namespace {

constexpr float kLetterWidth = 612.0f;
constexpr float kLetterHeight = 792.0f;

struct Margins {
    float top, right, bottom, left, header, footer;
};

// The largest margins that keep the content inside.
struct Room {
    float top, right, bottom, left;
};

void expectMargins(const QVDocx_PgMar& got, const Margins& want)
{
    EXPECT_FLOAT_EQ(got.top, want.top);
    EXPECT_FLOAT_EQ(got.right, want.right);
    EXPECT_FLOAT_EQ(got.bottom, want.bottom);
    EXPECT_FLOAT_EQ(got.left, want.left);
    EXPECT_FLOAT_EQ(got.header, want.header);
    EXPECT_FLOAT_EQ(got.footer, want.footer);
    EXPECT_EQ(got.gutter, 0.0f);
}

QVDocxPage* newLetterPage()
{
    return new QVDocxPage({kLetterWidth, kLetterHeight}, QVTransformIdentity, 1, 1, true, true,
                          nullptr);
}

QVDocx_Border border(QVDocx_Border_Style style, float width)
{
    QVDocx_Border b = {};
    b.style = style;
    b.size = width;
    b.color = {0, 0, 0, 255};
    return b;
}

// A table (added to the page) with its frame and its top and bottom borders.
void addTable(QVDocxPage* page, QVRect bounds, QVDocx_Border topAndBottom)
{
    auto* table = new QVDocxTable();
    table->bounds = bounds;
    table->tblProperty.borders.top = topAndBottom;
    table->tblProperty.borders.bottom = topAndBottom;
    page->allTableArray->addObject(table);
    table->release();
}

// The largest margins measured, and what the page is given.
struct SnapCase {
    const char* name;
    Room room;
    Margins given;
};

class MarginSnap : public ::testing::TestWithParam<SnapCase> { };

TEST_P(MarginSnap, TheRoomIsSnappedToAStepItHolds)
{
    const SnapCase& c = GetParam();
    const QVDocx_PgMar room = {c.room.top, c.room.right, c.room.bottom, c.room.left, 0, 0, 0};
    expectMargins(QVDocxPage::bestPgMarWithMaxPGMar(room), c.given);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, MarginSnap,
    ::testing::Values(
        // Sides of 80 snap down to an inch; the ends of 100 too, both equal.
        SnapCase{"EightyAtTheSides", {100, 80, 100, 80}, {72, 72, 72, 72, 35.4f, 35.4f}},
        // The narrower side's step sets both sides from half an inch up.
        SnapCase{"HundredLeftFiftyRight", {100, 50, 100, 100}, {72, 36, 72, 36, 35.4f, 35.4f}},
        // A top room of 25.2 steps up to 26, more than the room: the room itself, no header.
        SnapCase{"TopRoomUnderItsStep", {25.2f, 100, 100, 100}, {25.2f, 72, 72, 72, 0, 35.4f}},
        SnapCase{"TwoInchesAtTheEnds", {150, 100, 150, 100}, {144, 72, 144, 72, 35.4f, 35.4f}},
        // Ends are made equal only from an inch up: 36 and 72 stay apart.
        SnapCase{"FortyTopHundredBottom", {40, 100, 100, 100}, {36, 72, 72, 72, 35.4f, 35.4f}},
        // Below half an inch the sides keep their own whole points.
        SnapCase{"NarrowLeftSide", {100, 100, 100, 20}, {72, 72, 72, 20, 35.4f, 35.4f}},
        // A step just above the room is held to it, and the other side with it.
        SnapCase{"SidesHeldToTheShorterRoom",
                 {100, 300, 100, 71.8f},
                 {72, 71.8f, 72, 71.8f, 35.4f, 35.4f}}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

// A page without text: one-inch margins, narrowed where tables reach.
struct TableCase {
    const char* name;
    bool withTable;
    QVRect bounds;
    QVDocx_Border border;
    Margins given;
};

class TablesOnAnEmptyPage : public ::testing::TestWithParam<TableCase> { };

TEST_P(TablesOnAnEmptyPage, TheMarginsLeaveTheTablesInside)
{
    const TableCase& c = GetParam();
    QVDocxPage* page = newLetterPage();
    if (c.withTable) {
        addTable(page, c.bounds, c.border);
    }
    page->createPageWithColumn();
    expectMargins(page->sectProperty.margins, c.given);
    EXPECT_EQ(page->pageSectionArray->count(), 0);
    page->release();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TablesOnAnEmptyPage,
    ::testing::Values(
        TableCase{"NothingOnThePage", false, {}, {}, {72, 72, 72, 72, 72, 72}},
        // 10 points from the left edge: the sides never go below half an inch.
        TableCase{"TableNearTheLeftEdge",
                  true,
                  {{10, 200}, {300, 200}},
                  border(QVDocx_Border_Style_Single, 1),
                  {72, 36, 72, 36, 35.4f, 35.4f}},
        // Thin borders: the frame grows by 2 x 2 points above, 60 - 4 - 5 leaves 51.
        TableCase{"ThinBordersNearTheTop",
                  true,
                  {{72, 60}, {468, 200}},
                  border(QVDocx_Border_Style_Single, 1),
                  {36, 72, 72, 72, 35.4f, 35.4f}},
        // A double line of 3 points draws 6 at top and bottom: the frame grows by 24, 60 - 24
        // - 5 leaves 31, under half an inch: no header distance.
        TableCase{"DoubleBordersNearTheTop",
                  true,
                  {{72, 60}, {468, 200}},
                  border(QVDocx_Border_Style_Double, 3),
                  {31, 72, 72, 72, 0, 35.4f}},
        // Near the bottom: 792 - (504 + 236 + 4) leaves 48.
        TableCase{"ThinBordersNearTheBottom",
                  true,
                  {{72, 504}, {468, 236}},
                  border(QVDocx_Border_Style_Single, 1),
                  {72, 72, 36, 72, 35.4f, 35.4f}}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(QVDocxPageLayout, APageWithoutContentGetsOneBlankSectionWithInchMargins)
{
    QVDocxPage* page = newLetterPage();
    page->processPDFPage(false);
    expectMargins(page->sectProperty.margins, {72, 72, 72, 72, 72, 72});
    ASSERT_EQ(page->pageSectionArray->count(), 1);
    auto* section = page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(0);
    EXPECT_TRUE(section->isPageHeadSection);
    EXPECT_TRUE(section->isPageFootSection);
    EXPECT_FLOAT_EQ(section->sectProperty.margins.left, 72.0f);
    page->release();
}

TEST(QVDocxPageLayout, APageFrameKeepsItsDistanceFromTheEdge)
{
    QVDocxPage* page = newLetterPage();
    page->pageBorderType = 2;
    page->pageBorders.top = border(QVDocx_Border_Style_Single, 1);
    page->pageBorders.left = border(QVDocx_Border_Style_Single, 1);
    page->pageBorders.bottom = border(QVDocx_Border_Style_Double, 2);
    page->pageBorders.right = border(QVDocx_Border_Style_Single, 1);
    page->pageBorders.top.space = 4;
    page->pageBorders.left.space = 1;
    page->pageBorders.bottom.space = 2;
    page->pageBorders.right.space = 0;
    addTable(page, {{10, 200}, {300, 200}}, border(QVDocx_Border_Style_Single, 1));
    page->createPageWithColumn();
    // Margins 72, 36, 72, 36: the space of each border grows by the margin on its side.
    const QVDocx_SectPr& sect = page->sectProperty;
    EXPECT_EQ(sect.pageBorderType, 2);
    EXPECT_FLOAT_EQ(sect.pageBorders.top.space, 76.0f);
    EXPECT_FLOAT_EQ(sect.pageBorders.left.space, 37.0f);
    EXPECT_FLOAT_EQ(sect.pageBorders.bottom.space, 74.0f);
    EXPECT_FLOAT_EQ(sect.pageBorders.right.space, 36.0f);
    EXPECT_EQ(sect.pageBorders.bottom.style, QVDocx_Border_Style_Double);
    // The page's own borders stay as the table stage found them.
    EXPECT_FLOAT_EQ(page->pageBorders.top.space, 4.0f);
    page->release();
}

TEST(QVDocxPageLayout, WithoutAFrameThePageHasNoBorders)
{
    QVDocxPage* page = newLetterPage();
    page->pageBorders.top = border(QVDocx_Border_Style_Single, 1);
    page->createPageWithColumn();
    EXPECT_EQ(page->sectProperty.pageBorderType, 0);
    EXPECT_EQ(page->sectProperty.pageBorders.top.style, QVDocx_Border_Style_None);
    page->release();
}

// Lines of running text, each with a bold word after a blank drawn as a run of its own, the
// blank at another place on every line. Trimming drops the blanks; the lines still read in one
// text order, so no gap runs down the text and the lines stay one block: one section.
TEST(QVDocxPageLayout, BlanksDroppedBesideBoldWordsLeaveTheLinesOneBlock)
{
    QVDocxPage* page = newLetterPage();
    runtest::Runs runs;
    const float lefts[] = {72, 150, 230, 310};
    int64_t scan = 0;
    for (int line = 0; line < 4; ++line) {
        const float yBase = 100.0f + 14.0f * static_cast<float>(line);
        const float blank = lefts[line] + 60.0f;
        auto spec = [&](const char* text, float x, float width) {
            runtest::RunSpec r{text, x, yBase, width, 10, scan, 0, scan};
            ++scan;
            return r;
        };
        if (lefts[line] > 72) {
            runs.add(spec("words before", 72, lefts[line] - 72));
        }
        runs.add(spec("plain words", lefts[line], 60));
        runs.add(spec(" ", blank, 3));
        runs.add(spec("bold", blank + 3, 24))->rProperty.bold = true;
        runs.add(spec("plain words to the end", blank + 27, 500 - blank - 27));
    }
    page->allRunTextArray->addObjectsFromArray(runs.array());
    page->createPageWithColumn();
    ASSERT_EQ(page->pageSectionArray->count(), 1);
    auto* section = page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(0);
    ASSERT_EQ(section->columnParagraphArray->count(), 1);
    page->release();
}

TEST(QVDocxPageTextBoxes, ABoxStandsTwoPointsOutFromItsRunsAndTakesTheNextShapeNumber)
{
    QVDocxPage* page = newLetterPage();
    page->shapeIdCounter = 7;
    runtest::Runs runs{{"W", 100, 240, 30, 50, 12}, {"ide", 131, 240, 20, 12, 13}};
    auto* first = runs.array()->objectAtIndexAs<QVDocxRunText>(0);
    first->isAnnotation = true;
    first->formDepth = 2;
    first->isOCR = true;
    QVDocxRunTextBox* box = QVDocxPage::NewTextBoxWithRunTextArray(runs.array(), page);
    ASSERT_NE(box, nullptr);
    // The runs' frame is x 100..151, y 200..250 (the tall run's glyph box).
    auto* info = dynamic_cast<QVDocxTextBoxInfo*>(box->getPictInfo());
    ASSERT_NE(info, nullptr);
    EXPECT_FLOAT_EQ(info->displayX, 98.0f);
    EXPECT_FLOAT_EQ(info->displayY, 198.0f);
    EXPECT_FLOAT_EQ(info->displayWidth, 55.0f);
    EXPECT_FLOAT_EQ(info->displayHeight, 54.0f);
    EXPECT_FALSE(info->filled);
    EXPECT_FALSE(info->stroked);
    EXPECT_FLOAT_EQ(info->strokeweight, 1.0f);
    EXPECT_EQ(info->rotation, 0.0f);
    EXPECT_EQ(box->pictZIndex, 7);
    EXPECT_EQ(page->shapeIdCounter, 8);
    EXPECT_EQ(box->pdfScanIndex, 12);
    EXPECT_EQ(box->pdfScanIndex_original, 12);
    EXPECT_TRUE(box->isAnnotation);
    EXPECT_EQ(box->formDepth, 2);
    EXPECT_TRUE(box->isOCR);
    box->release();

    auto* none = new QVArray();
    EXPECT_EQ(QVDocxPage::NewTextBoxWithRunTextArray(none, page), nullptr);
    EXPECT_EQ(page->shapeIdCounter, 8);
    none->release();
    page->release();
}

} // namespace
