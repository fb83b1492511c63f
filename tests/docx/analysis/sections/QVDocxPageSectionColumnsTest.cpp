// A section's columns as DOCX columns, its head and foot room, its lines as paragraphs with
// their room, and the alignment each line is given.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/tables/table/QVDocxTable.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using runtest::RunSpec;

namespace {

// A US letter page with one-inch margins: text from x 72 to 540.
QVDocx_SectPr letterPage()
{
    QVDocx_SectPr sectPr = QVDocxUtilities::defaultSectPropertyHidden();
    sectPr.pageWidth = 612;
    sectPr.pageHeight = 792;
    sectPr.margins.top = sectPr.margins.bottom = 72;
    sectPr.margins.left = sectPr.margins.right = 72;
    return sectPr;
}

// One line of 12-point text (no space behind) from x to right, its top at top.
struct LineSpec {
    float x;
    float right;
    float top;
    float height = 12;
    const char* font = nullptr;
};

int64_t gScan = 0;

// A line (owned by the caller) of one run; each line continues no other.
QVDocxRunTextLine* lineOf(const LineSpec& spec, const std::string& text)
{
    runtest::Runs runs;
    const int64_t scan = gScan++;
    QVDocxRunText* run = runs.add({text, spec.x, spec.top + 0.8f * spec.height, spec.right - spec.x,
                                   spec.height, scan, 0, scan * 10, 0});
    if (spec.font != nullptr) {
        qv_utf8_copy(run->rProperty.fontName, sizeof run->rProperty.fontName, spec.font);
    }
    return new QVDocxRunTextLine(runs.array());
}

// A group (owned by the caller) of lines, named "<prefix><index>".
QVArray* groupOf(const std::vector<LineSpec>& specs, const std::string& prefix = "l")
{
    auto* group = new QVArray();
    for (size_t i = 0; i < specs.size(); ++i) {
        QVDocxRunTextLine* line = lineOf(specs[i], prefix + std::to_string(i));
        group->addObject(line);
        line->release();
    }
    return group;
}

// A section (owned by the caller) over sectionFrame whose groups are laid out: the frame of the
// text is the union of the lines, as the section builders give it.
QVDocxPageSection* sectionOf(std::initializer_list<QVArray*> groups, QVRect sectionFrame,
                             QVDocx_SectPr sectPr = letterPage())
{
    auto* section = new QVDocxPageSection(sectPr);
    section->sectionFrame = sectionFrame;
    auto* all = new QVArray();
    auto* outer = new QVArray();
    for (QVArray* group : groups) {
        all->addObjectsFromArray(group);
        outer->addObject(group);
        group->release();
    }
    section->columnGroupFrame = QVDocxRunTextLine::FrameOfLineArray(all);
    section->setColumnGroupArray(outer);
    outer->release();
    all->release();
    return section;
}

const QVRect kSectionFrame = {{72, 100}, {468, 600}};

QVArray* column(QVDocxPageSection* section, int64_t i)
{
    return section->columnParagraphArray->objectAtIndexAs<QVArray>(i);
}

QVDocxParagraph* paragraphAt(QVArray* paragraphs, int64_t i)
{
    return paragraphs->objectAtIndexAs<QVDocxParagraph>(i);
}

std::string textOf(QVDocxParagraph* paragraph)
{
    const char* chars = QVString::CharsOf(paragraph->paragraphText);
    return chars != nullptr ? chars : "";
}

// Room the paragraphs take: spacing before + line + after.
float heightOf(QVArray* paragraphs, int64_t from, int64_t to)
{
    float sum = 0;
    for (int64_t i = from; i < to; ++i) {
        const QVDocx_PPr& p = paragraphAt(paragraphs, i)->pProperty;
        sum += p.spaceBefore + p.lineSpacing + p.spaceAfter;
    }
    return sum;
}

} // namespace

class QVDocxPageSectionColumns : public ::testing::Test {
protected:
    runtest::FixedFonts fonts{};
};

// Text some way below the section top: a first line's height of it stays with the text, more
// than that and 8 points becomes blank paragraphs.
struct HeadRoomCase {
    const char* name;
    float textBelowTop;
    float frameTop;
    float headBlank;
    float firstBefore;
};

class QVDocxSectionHeadRoom : public QVDocxPageSectionColumns,
                              public ::testing::WithParamInterface<HeadRoomCase> { };

TEST_P(QVDocxSectionHeadRoom, SplitsBetweenTheTextAndBlankParagraphs)
{
    const HeadRoomCase& c = GetParam();
    const float top = kSectionFrame.origin.y + c.textBelowTop;
    QVDocxPageSection* section =
        sectionOf({groupOf({{72, 300, top}, {72, 300, top + 14}})}, kSectionFrame);
    EXPECT_FLOAT_EQ(section->columnGroupFrame.origin.y, c.frameTop);
    QVArray* blanks = section->headBlankParagraphArray;
    EXPECT_NEAR(heightOf(blanks, 0, blanks->count()), c.headBlank, 0.01);
    for (int64_t i = 0; i < blanks->count(); ++i) {
        EXPECT_TRUE(paragraphAt(blanks, i)->isParagraphBlankText());
        EXPECT_FALSE(QVDocxSectPrIsPresent(paragraphAt(blanks, i)->sectProperty));
    }
    EXPECT_NEAR(paragraphAt(column(section, 0), 0)->pProperty.spaceBefore, c.firstBefore, 0.01);
    section->release();
}

INSTANTIATE_TEST_SUITE_P(Table, QVDocxSectionHeadRoom,
                         ::testing::Values(HeadRoomCase{"Forty", 40, 128, 28, 12},
                                           HeadRoomCase{"Fifteen", 15, 100, 0, 15},
                                           HeadRoomCase{"AboveTheTop", -5, 100, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Columns of three lines each, at the given horizontal extents.
struct ColumnsCase {
    const char* name;
    std::vector<std::pair<float, float>> extents;
    // The narrowest gutter less its margin, floored to hundredths.
    float minSpace;
    bool equal;
    float spacing;
    float equalWidth;
    std::vector<QVDocx_Col> listed;
    const char* cols;
};

class QVDocxSectionColumnLayout : public QVDocxPageSectionColumns,
                                  public ::testing::WithParamInterface<ColumnsCase> { };

TEST_P(QVDocxSectionColumnLayout, BecomesTheSectionsColumns)
{
    const ColumnsCase& c = GetParam();
    auto* groups = new QVArray();
    auto* all = new QVArray();
    for (size_t g = 0; g < c.extents.size(); ++g) {
        auto [left, right] = c.extents[g];
        QVArray* group = groupOf({{left, right, 150}, {left, right, 164}, {left, right, 178}},
                                 "c" + std::to_string(g) + "-");
        groups->addObject(group);
        all->addObjectsFromArray(group);
        group->release();
    }
    auto* section = new QVDocxPageSection(letterPage());
    section->sectionFrame = kSectionFrame;
    section->columnGroupFrame = QVDocxRunTextLine::FrameOfLineArray(all);
    section->setColumnGroupArray(groups);

    EXPECT_NEAR(section->minSeparatedColumSpace(), c.minSpace, 0.001);
    const QVDocx_Cols& cols = section->sectProperty.columns;
    EXPECT_EQ(cols.count, static_cast<int64_t>(c.extents.size()));
    EXPECT_TRUE(cols.separator);
    // Spacings are floored to hundredths: allow one hundredth of rounding in the sums.
    EXPECT_NEAR(cols.spacing, c.spacing, 0.011);
    EXPECT_NEAR(cols.equalWidth, c.equalWidth, 0.02);
    if (!c.equal) {
        ASSERT_EQ(cols.listedCount, static_cast<int32_t>(c.listed.size()));
        for (size_t i = 0; i < c.listed.size(); ++i) {
            EXPECT_NEAR(cols.columns[i].width, c.listed[i].width, 0.01) << i;
            EXPECT_NEAR(cols.columns[i].spacing, c.listed[i].spacing, 0.01) << i;
        }
    }
    const std::string xml = docxtest::xmlOf(
        [&](QVXMLFileWriter* w) { QVDocxUtilities::WriteSectProperty(section->sectProperty, w); });
    EXPECT_NE(xml.find(c.cols), std::string::npos) << xml;

    // One paragraph column per group, each after the first opened by a column break, every
    // line written once.
    ASSERT_EQ(section->columnParagraphArray->count(), static_cast<int64_t>(c.extents.size()));
    for (size_t g = 0; g < c.extents.size(); ++g) {
        QVArray* paragraphs = column(section, static_cast<int64_t>(g));
        ASSERT_EQ(paragraphs->count(), 3);
        for (int64_t i = 0; i < 3; ++i) {
            EXPECT_EQ(textOf(paragraphAt(paragraphs, i)),
                      "c" + std::to_string(g) + "-" + std::to_string(i));
            EXPECT_EQ(paragraphAt(paragraphs, i)->isColumnBreak, g > 0 && i == 0);
        }
    }
    all->release();
    groups->release();
    section->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxSectionColumnLayout,
    ::testing::Values(
        // A 20-point gutter centred on the text area: 20 - 2.836 floored gives 17.16; 10 points
        // on each side of the split line give a spacing of 10 - 2.
        ColumnsCase{"TwoEqual",
                    {{72, 296}, {316, 540}},
                    17.16f,
                    true,
                    8,
                    230,
                    {},
                    "<w:cols w:sep=\"0\" w:num=\"2\" w:space=\"160\"/>"},
        // Three equal columns with 20-point gutters: each gutter's middle is found.
        ColumnsCase{"ThreeEqual",
                    {{72, 214.67f}, {234.67f, 377.33f}, {397.33f, 540}},
                    17.16f,
                    true,
                    7.53f,
                    (468 - 2 * 7.53f) / 3,
                    {},
                    "w:num=\"3\" w:space=\"15"},
        // Unequal columns: widths rounded up to whole points, gaps kept.
        ColumnsCase{"ThreeUnequal",
                    {{72, 150}, {170, 400}, {420, 540}},
                    17.16f,
                    false,
                    0,
                    0,
                    {{78, 20}, {230, 20}, {120, 0}},
                    "<w:col w:w=\"1560\" w:space=\"400\"/><w:col w:w=\"4600\" w:space=\"400\"/>"
                    "<w:col w:w=\"2400\"/>"},
        // A wide gap is capped at 35.45 points.
        ColumnsCase{"WideGapCapped",
                    {{72, 150}, {170, 400}, {450, 540}},
                    17.16f,
                    false,
                    0,
                    0,
                    {{78, 20}, {245, 35.45f}, {89.55f, 0}},
                    "w:equalWidth=\"0\""}),
    [](const auto& info) { return std::string(info.param.name); });

// The room of single lines in one column: spacing after to the next line, negative room taken
// out of the height (never below 1 point), and a large gap below turned into blank filler.
TEST_F(QVDocxPageSectionColumns, LinesKeepTheirPlaceThroughTheirRoom)
{
    struct Case {
        const char* name;
        std::vector<LineSpec> lines;
        int64_t index;
        float height;
        float after;
        float fillerAfter;
    };
    const std::vector<Case> cases = {
        {"ReachesHalfAPointIntoTheNext",
         {{72, 300, 100}, {72, 300, 114}, {72, 300, 125.5f}},
         1,
         11.5f,
         0,
         0},
        {"NeverBelowOnePoint",
         {{72, 300, 100}, {72, 300, 114, 0.8f}, {72, 300, 114.3f}},
         1,
         1.0f,
         0,
         0},
        {"HundredPointGapBelow", {{72, 300, 100, 10}, {72, 300, 210, 10}}, 0, 10, 20, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVDocxPageSection* section = sectionOf({groupOf(c.lines)}, {{72, 100}, {468, 600}});
        QVArray* paragraphs = column(section, 0);
        QVDocxParagraph* p = paragraphAt(paragraphs, c.index);
        EXPECT_NEAR(p->yHeight, c.height, 0.01);
        EXPECT_NEAR(p->yAfter, c.after, 0.01);
        // Filler sits between the paragraph and the next text line.
        int64_t next = c.index + 1;
        while (next < paragraphs->count() &&
               paragraphAt(paragraphs, next)->isParagraphBlankText()) {
            ++next;
        }
        EXPECT_NEAR(heightOf(paragraphs, c.index + 1, next), c.fillerAfter, 0.01);
        EXPECT_EQ(textOf(paragraphAt(paragraphs, next)), "l" + std::to_string(c.index + 1));
        section->release();
    }
}

// A column whose lines share their right edge (left edges ragged) is right aligned; a bullet
// in a symbol font stays left.
TEST_F(QVDocxPageSectionColumns, RaggedLeftColumnIsRightAligned)
{
    QVDocxPageSection* section = sectionOf({groupOf({{300, 500, 100},
                                                     {250, 500, 114},
                                                     {320, 500, 128},
                                                     {280, 500, 142},
                                                     {260, 500, 156, 12, "Wingdings"}})},
                                           kSectionFrame);
    QVArray* paragraphs = column(section, 0);
    ASSERT_EQ(paragraphs->count(), 5);
    for (int64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(paragraphAt(paragraphs, i)->pProperty.justification, QVDocx_PPr_JC_Right) << i;
    }
    EXPECT_EQ(paragraphAt(paragraphs, 4)->pProperty.justification, QVDocx_PPr_JC_Left);
    section->release();
}

// The trend of a column: which edge most lines after the first share.
TEST_F(QVDocxPageSectionColumns, TrendFollowsTheSharedEdge)
{
    struct Case {
        const char* name;
        std::vector<LineSpec> lines;
        QVRect content;
        QVRect column;
        QVDocx_PPr_JC trend;
    };
    const QVRect c300 = {{100, 0}, {300, 100}};
    const std::vector<Case> cases = {
        {"NoLineAfterTheFirst", {{100, 200, 0}}, c300, c300, QVDocx_PPr_JC_Left},
        {"SharedLeftEdge",
         {{150, 400, 0}, {100, 300, 14}, {100, 350, 28}, {100, 250, 42}},
         c300,
         c300,
         QVDocx_PPr_JC_Left},
        {"BothEdgesShared",
         {{150, 400, 0}, {100, 400, 14}, {100, 400, 28}, {100, 399, 42}},
         c300,
         c300,
         QVDocx_PPr_JC_Both},
        {"SharedMiddle",
         {{100, 400, 0}, {150, 350, 14}, {200, 300, 28}, {120, 380, 42}},
         c300,
         c300,
         QVDocx_PPr_JC_Center},
        {"SharedRightEdge",
         {{100, 400, 0}, {150, 400, 14}, {300, 400, 28}, {200, 400, 42}},
         c300,
         c300,
         QVDocx_PPr_JC_Right},
        {"TwoCentredLines",
         {{100, 400, 0}, {150, 350, 14}, {200, 300, 28}},
         c300,
         c300,
         QVDocx_PPr_JC_Center},
        {"TwoLinesOffCentre",
         {{100, 400, 0}, {150, 350, 14}, {200, 300, 28}},
         c300,
         {{50, 0}, {300, 100}},
         QVDocx_PPr_JC_Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVArray* lines = groupOf(c.lines);
        EXPECT_EQ(QVDocxPageSection::RecognizeTextAlignTrend(lines, c.content, c.column), c.trend);
        lines->release();
    }
}

// One line's alignment against its content and column. Under a centred trend, a line whose
// left edge matches (before its right edge alone does) is justified whenever its right edge
// lies within the last tolerance of the ladder, 1018 points; only beyond that it is left.
TEST_F(QVDocxPageSectionColumns, LineAlignmentAgainstItsTrend)
{
    struct Case {
        const char* name;
        LineSpec line;
        LineSpec previous;
        QVDocx_PPr_JC trend;
        QVRect content;
        QVRect column;
        QVDocx_PPr_JC align;
    };
    const QVRect content = {{100, 0}, {200, 100}};
    const QVRect wide = {{100, 0}, {300, 100}};
    const QVRect huge = {{100, 0}, {1200, 100}};
    const QVRect hugeColumn = {{100, 0}, {1300, 100}};
    const QVRect vast = {{0, 0}, {2500, 100}};
    const QVRect vastColumn = {{0, 0}, {2600, 100}};
    const LineSpec none = {0, 0, -1};
    const std::vector<Case> cases = {
        {"CentreBothEdges",
         {101, 299, 20},
         none,
         QVDocx_PPr_JC_Center,
         content,
         wide,
         QVDocx_PPr_JC_Both},
        {"CentreMiddleOnly",
         {150, 250, 20},
         none,
         QVDocx_PPr_JC_Center,
         content,
         wide,
         QVDocx_PPr_JC_Center},
        {"CentreLeftEdgeFirst",
         {100, 200, 20},
         none,
         QVDocx_PPr_JC_Center,
         content,
         wide,
         QVDocx_PPr_JC_Both},
        {"CentreRightEdgeFirst",
         {200, 300, 20},
         none,
         QVDocx_PPr_JC_Center,
         content,
         wide,
         QVDocx_PPr_JC_Right},
        {"CentreRightEdgeBeyondTheLadder",
         {100, 150, 20},
         none,
         QVDocx_PPr_JC_Center,
         huge,
         hugeColumn,
         QVDocx_PPr_JC_Left},
        {"CentreNoEdgeWithinTheLadder",
         {1100, 1300, 20},
         none,
         QVDocx_PPr_JC_Center,
         vast,
         vastColumn,
         QVDocx_PPr_JC_Center},
        {"LeftBothEdges",
         {101, 299, 20},
         none,
         QVDocx_PPr_JC_Left,
         content,
         wide,
         QVDocx_PPr_JC_Both},
        {"LeftLeftEdge",
         {100, 200, 20},
         none,
         QVDocx_PPr_JC_Left,
         content,
         wide,
         QVDocx_PPr_JC_Left},
        {"LeftRightEdgeFirst",
         {200, 300, 20},
         none,
         QVDocx_PPr_JC_Left,
         content,
         wide,
         QVDocx_PPr_JC_Right},
        {"LeftMiddleOnly",
         {150, 250, 20},
         none,
         QVDocx_PPr_JC_Left,
         content,
         wide,
         QVDocx_PPr_JC_Center},
        {"RightLeftEdgeFirst",
         {100, 200, 20},
         none,
         QVDocx_PPr_JC_Right,
         content,
         wide,
         QVDocx_PPr_JC_Left},
        {"RightSymbolFont",
         {200, 300, 20, 12, "Symbol"},
         none,
         QVDocx_PPr_JC_Right,
         content,
         wide,
         QVDocx_PPr_JC_Left},
        {"NarrowLineTakesTheTrend",
         {150, 151.5f, 20},
         none,
         QVDocx_PPr_JC_Right,
         content,
         wide,
         QVDocx_PPr_JC_Right},
        {"SameLeftEdgeAsThePrevious",
         {200, 300, 20},
         {200.5f, 260, 6},
         QVDocx_PPr_JC_Right,
         content,
         wide,
         QVDocx_PPr_JC_Left},
        {"FillsItsColumn",
         {100, 392, 20},
         none,
         QVDocx_PPr_JC_Center,
         wide,
         wide,
         QVDocx_PPr_JC_Center},
        {"ContentLeftOfTheColumnMiddle",
         {200, 240, 20},
         none,
         QVDocx_PPr_JC_Right,
         {{100, 0}, {140, 100}},
         wide,
         QVDocx_PPr_JC_Left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVDocxRunTextLine* line = lineOf(c.line, "x");
        QVDocxRunTextLine* previous = c.previous.top >= 0 ? lineOf(c.previous, "p") : nullptr;
        EXPECT_EQ(QVDocxPageSection::RecognizeTextAlign(line, previous, QVDocx_PPr_JC_Left, c.trend,
                                                        c.content, c.column),
                  c.align);
        line->release();
        QVReleaseAndClear(previous);
    }
}

// The frame of the text grows below by the gap its last two lines show, unless that would run
// into a table; a centred section grows both ways.
TEST_F(QVDocxPageSectionColumns, FrameGrowsByTheLastLineGap)
{
    struct Case {
        const char* name;
        int32_t verticalAlignment;
        bool tableBelow;
        QVRect expected;
    };
    const std::vector<Case> cases = {
        {"Top", 0, false, {{72, 100}, {228, 40}}},
        {"Centred", 1, false, {{72, 92}, {228, 48}}},
        {"TableBelow", 0, true, {{72, 100}, {228, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVDocx_SectPr sectPr = letterPage();
        sectPr.verticalAlignment = c.verticalAlignment;
        auto* section = new QVDocxPageSection(sectPr);
        section->sectionFrame = kSectionFrame;
        QVArray* group = groupOf({{72, 300, 100}, {72, 300, 120}});
        section->columnGroupArray->addObject(group);
        section->columnGroupFrame = QVDocxRunTextLine::FrameOfLineArray(group);
        group->release();
        if (c.tableBelow) {
            auto* table = new QVDocxTable();
            table->bounds = {{72, 136}, {468, 50}};
            section->tableArray->addObject(table);
            table->release();
        }
        section->updateColumnGroupFrame();
        EXPECT_TRUE(IsAlmostEqualRect(section->columnGroupFrame, c.expected, 0.001f));
        section->release();
    }
}

// An empty column still exists in the output, as 24 points of blank paragraphs.
TEST_F(QVDocxPageSectionColumns, EmptyColumnBecomesBlankFiller)
{
    QVDocxPageSection* section = sectionOf({new QVArray()}, kSectionFrame);
    ASSERT_EQ(section->columnParagraphArray->count(), 1);
    QVArray* paragraphs = column(section, 0);
    ASSERT_GT(paragraphs->count(), 0);
    EXPECT_NEAR(heightOf(paragraphs, 0, paragraphs->count()), 24, 0.01);
    EXPECT_TRUE(paragraphAt(paragraphs, 0)->isParagraphBlankText());
    section->release();
}
