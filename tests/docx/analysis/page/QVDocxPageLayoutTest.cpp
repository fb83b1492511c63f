// The page layout stage: margins snapped from the room the content leaves (whole points, half an
// inch, one or two inches), tables that narrow them through their bounds and border widths, a
// drawn page frame kept at its distance from the edge, and text boxes made from runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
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

void PrintTo(const SnapCase& c, std::ostream* out)
{
    *out << c.name;
}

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

void PrintTo(const TableCase& c, std::ostream* out)
{
    *out << c.name;
}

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
    // One blank paragraph keeps the page's place in the document.
    ASSERT_EQ(section->columnParagraphArray->count(), 1);
    EXPECT_EQ(section->columnParagraphArray->objectAtIndexAs<QVArray>(0)->count(), 1);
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

// A block of text lines, one run each, every line from left to right, the first glyph top at
// top; lines 14 points apart, 10 points high. Scan order follows the lines.
struct Block {
    float left, right, top;
    int lines;
};

// The baseline of a line whose glyph box (10 high) starts at top.
float baselineBelow(float top)
{
    return top + 8.0f;
}

void addBlock(QVDocxPage* page, const Block& block, int64_t& scan)
{
    for (int i = 0; i < block.lines; ++i) {
        const float top = block.top + 14.0f * static_cast<float>(i);
        QVDocxRunText* run = runtest::makeRun({"lantern harbour meadow", block.left,
                                               baselineBelow(top), block.right - block.left, 10,
                                               scan, static_cast<int32_t>(scan), scan});
        ++scan;
        page->allRunTextArray->addObject(run);
        run->release();
    }
}

struct TextCase {
    const char* name;
    Block block;
    Margins given;
};

void PrintTo(const TextCase& c, std::ostream* out)
{
    *out << c.name;
}

class TextOnThePage : public ::testing::TestWithParam<TextCase> { };

// The room: left to the text, right less 1, top less 5, bottom less one more line height and 1
// (the lowest run's frame top + 2 x height + 1, then 1).
TEST_P(TextOnThePage, TheMarginsAreTheStepsTheRoomAllows)
{
    const TextCase& c = GetParam();
    runtest::FixedFonts fonts({"Times New Roman"});
    QVDocxPage* page = newLetterPage();
    int64_t scan = 0;
    addBlock(page, c.block, scan);
    page->createPageWithColumn();
    expectMargins(page->sectProperty.margins, c.given);
    page->release();
}

// The lowest line's glyph top for a bottom room of `room`: 792 - (top + 20 + 1) - 1.
constexpr float lastTopFor(float room)
{
    return kLetterHeight - room - 22.0f;
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TextOnThePage,
    ::testing::Values(
        // 80 points of room at either side: an inch.
        TextCase{"EightyAtEitherSide", {80, 531, 300, 3}, {144, 72, 144, 72, 35.4f, 35.4f}},
        // 100 on the left and 50 on the right: half an inch at both.
        TextCase{"HundredLeftFiftyRight", {100, 561, 300, 3}, {144, 36, 144, 36, 35.4f, 35.4f}},
        // The first line 30.2 below the top edge: a room of 25.2, its step 26 is too much.
        TextCase{"TopRoomUnderItsStep", {72, 539, 30.2f, 3}, {25.2f, 72, 144, 72, 0, 35.4f}},
        // 150 at either end: two inches with header and footer distances.
        TextCase{"TwoInchesAtTheEnds",
                 {72, 539, 155, 1 + static_cast<int>((lastTopFor(150) - 155) / 14)},
                 {144, 72, 144, 72, 35.4f, 35.4f}},
        // 40 on top, 100 below: 36 and 72, not made equal.
        TextCase{"FortyTopHundredBottom",
                 {72, 539, 45, 1 + static_cast<int>((lastTopFor(100) - 45) / 14)},
                 {36, 72, 72, 72, 35.4f, 35.4f}}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(QVDocxPageLayout, BandsOfOneTwoAndOneColumnsBecomeThreeSectionsCoveringThePage)
{
    runtest::FixedFonts fonts({"Times New Roman"});
    QVDocxPage* page = newLetterPage();
    int64_t scan = 0;
    addBlock(page, {72, 540, 100, 4}, scan);
    // Two columns side by side, drawn column after column.
    for (float left : {72.0f, 324.0f}) {
        for (int i = 0; i < 6; ++i) {
            const float top = 180.0f + 14.0f * static_cast<float>(i);
            QVDocxRunText* run =
                runtest::makeRun({"willow orchard copper", left, baselineBelow(top), 216, 10, scan,
                                  static_cast<int32_t>(scan), scan});
            ++scan;
            page->allRunTextArray->addObject(run);
            run->release();
        }
    }
    addBlock(page, {72, 540, 300, 4}, scan);
    page->createPageWithColumn();

    const QVDocx_PgMar m = page->sectProperty.margins;
    ASSERT_EQ(page->pageSectionArray->count(), 3);
    const float bottoms[] = {100 + 3 * 14 + 10, 180 + 5 * 14 + 10, kLetterHeight - m.bottom};
    float top = m.top;
    for (int64_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        auto* section = page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(k);
        EXPECT_FLOAT_EQ(section->sectionFrame.origin.x, m.left);
        EXPECT_FLOAT_EQ(section->sectionFrame.size.width, kLetterWidth - m.left - m.right);
        EXPECT_FLOAT_EQ(section->sectionFrame.origin.y, top);
        EXPECT_FLOAT_EQ(section->sectionFrame.origin.y + section->sectionFrame.size.height,
                        bottoms[k]);
        EXPECT_EQ(section->isPageHeadSection, k == 0);
        EXPECT_EQ(section->isPageFootSection, k == 2);
        EXPECT_EQ(section->page, page);
        EXPECT_EQ(section->previousSection,
                  k == 0 ? nullptr
                         : page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(k - 1));
        EXPECT_EQ(section->sectionArea, QVDocx_SectionArea_Page);
        EXPECT_EQ(section->columnGroupArray->count(), k == 1 ? 2 : 1);
        top = bottoms[k];
    }
    page->release();
}

TEST(QVDocxPageLayout, OneBandIsOneSectionOverTheWholeContentArea)
{
    runtest::FixedFonts fonts({"Times New Roman"});
    QVDocxPage* page = newLetterPage();
    page->isDocumentFirstPage = false;
    int64_t scan = 0;
    addBlock(page, {80, 531, 300, 5}, scan);
    page->createPageWithColumn();
    ASSERT_EQ(page->pageSectionArray->count(), 1);
    auto* section = page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(0);
    const QVDocx_PgMar m = page->sectProperty.margins;
    const QVRect frame = section->sectionFrame;
    EXPECT_FLOAT_EQ(frame.origin.x, m.left);
    EXPECT_FLOAT_EQ(frame.origin.y, m.top);
    EXPECT_FLOAT_EQ(frame.size.width, kLetterWidth - m.left - m.right);
    EXPECT_FLOAT_EQ(frame.size.height, kLetterHeight - m.top - m.bottom);
    EXPECT_TRUE(section->isPageHeadSection);
    EXPECT_TRUE(section->isPageFootSection);
    EXPECT_FALSE(section->isDocumentFirstPage);
    EXPECT_TRUE(section->isDocumentLastPage);
    // The section carries the page's record: its size and margins.
    EXPECT_FLOAT_EQ(section->sectProperty.pageWidth, kLetterWidth);
    EXPECT_FLOAT_EQ(section->sectProperty.margins.left, m.left);
    // Every run of the page lies in the section's lines.
    QVArray* runs = section->collectAllRunTextArray();
    EXPECT_EQ(runs->count(), 5);
    runs->release();
    page->release();
}

TEST(QVDocxPageTextBoxes, TheBoxLaysItsRunsOutInItsOwnArea)
{
    runtest::FixedFonts fonts({"Times New Roman"});
    QVDocxPage* page = newLetterPage();
    runtest::Runs runs{{"Boxed words", 100, 240, 60, 10, 3}, {"below them", 100, 254, 55, 10, 4}};
    QVDocxRunTextBox* box = QVDocxPage::NewTextBoxWithRunTextArray(runs.array(), page);
    ASSERT_NE(box, nullptr);
    ASSERT_GE(box->pageSections->count(), 1);
    for (int64_t i = 0; i < box->pageSections->count(); ++i) {
        auto* section = box->pageSections->objectAtIndexAs<QVDocxPageSection>(i);
        EXPECT_EQ(section->page, page);
        EXPECT_EQ(section->sectionArea, QVDocx_SectionArea_TextBox);
        // A box's sections never end with a section record.
        EXPECT_EQ(section->sectProperty.type, 6);
        // The area is the box: the runs' frame (x 100..160, y 232..256) grown by 2.
        EXPECT_FLOAT_EQ(section->sectProperty.margins.left, 98.0f);
        EXPECT_FLOAT_EQ(section->sectProperty.margins.top, 230.0f);
        EXPECT_FLOAT_EQ(section->sectProperty.margins.right, kLetterWidth - 162.0f);
        EXPECT_FLOAT_EQ(section->sectProperty.margins.bottom, kLetterHeight - 258.0f);
        EXPECT_NE(section->writeObjectArray, nullptr);
    }
    // Its text, lines joined by the paragraph they make.
    QVArray* inBox = box->allRunTextArray();
    std::string text;
    for (const std::string& piece : runtest::textsOf(inBox)) {
        text += (text.empty() || text.back() == ' ' ? "" : " ") + piece;
    }
    EXPECT_EQ(text, "Boxed words below them");
    inBox->release();
    box->release();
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

// Two columns whose lines were each drawn in two abutting pieces and a bold word, as a producer
// that shows a line piece by piece (a kerning step, a font change) draws them; the bold word
// stands at another place on every line. The line joins its two pieces into one run. The scan
// order is numbered before the lines join their runs, so the joined run spans the numbers of
// the piece it took in and the bold word still follows it in text order: each column reads as
// one stretch of the scan order and the page is one section of two columns. (Numbered after
// the join, the piece taken in kept a number no line holds: the bold word stayed a line of its
// own with a free strip before it, read as a column of its own or as the end of a section.)
TEST(QVDocxPageLayout, ColumnsOfLinesDrawnInPiecesStayOneSectionOfTwoColumns)
{
    runtest::FixedFonts fonts({"Times New Roman"});
    QVDocxPage* page = newLetterPage();
    constexpr int kLines = 8;
    // The bold font's baseline lies a little lower: the word starts a line of its own, which
    // the layout joins to the rest of its line when the two continue each other in text order.
    constexpr float kBoldDrop = 1.2f;
    int64_t scan = 0;
    for (float left : {72.0f, 324.0f}) {
        for (int i = 0; i < kLines; ++i) {
            const float yBase = 108.0f + 14.0f * static_cast<float>(i);
            const float first = 60.0f + 9.0f * static_cast<float>(i);
            const float second = 150.0f - first;
            auto add = [&](const char* text, float x, float width, float drop = 0.0f) {
                QVDocxRunText* run = runtest::makeRun(
                    {text, x, yBase + drop, width, 10, scan, static_cast<int32_t>(scan), scan});
                ++scan;
                page->allRunTextArray->addObject(run);
                run->release();
                return run;
            };
            add("willow orch", left, first);
            add("ard copper ", left + first, second);
            add("lantern", left + 153.0f, 63.0f, kBoldDrop)->rProperty.bold = true;
        }
    }
    page->createPageWithColumn();
    ASSERT_EQ(page->pageSectionArray->count(), 1);
    auto* section = page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(0);
    ASSERT_EQ(section->columnGroupArray->count(), 2);
    for (int64_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        auto* lines = section->columnGroupArray->objectAtIndexAs<QVArray>(c);
        ASSERT_EQ(lines->count(), kLines);
        for (int64_t i = 0; i < kLines; ++i) {
            auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(i);
            ASSERT_EQ(line->runTextArray->count(), 2);
            EXPECT_EQ(runtest::textOf(line->runTextArray->objectAtIndexAs<QVDocxRunText>(0)),
                      "willow orchard copper ");
        }
    }
    // The pieces taken in stay the page's runs.
    EXPECT_EQ(page->allRunTextArray->count(), 6 * kLines);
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
