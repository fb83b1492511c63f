// Cutting the runs of a text box or table cell into sections: duplicates and blank runs,
// oversized initials, bands and their column structure, vertical alignment, the chain of
// sections; the blank section of an empty page and the queries of a finished section.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextColumn.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using docxtest::lineRunTexts;
using runtest::RunSpec;

namespace {

// The area of a box or cell: size and one margin all round.
QVDocx_SectPr areaOf(float width, float height, float margin = 0)
{
    QVDocx_SectPr sectPr = QVDocxUtilities::defaultSectPropertyHidden();
    sectPr.type = 6;
    sectPr.pageWidth = width;
    sectPr.pageHeight = height;
    sectPr.margins.top = sectPr.margins.bottom = margin;
    sectPr.margins.left = sectPr.margins.right = margin;
    return sectPr;
}

// A run of 12-point text from x to right whose glyph box starts at top; runs are numbered in
// the order they are made, in scan and text order.
struct RunAt {
    std::string text;
    float x;
    float right;
    float top;
    float height = 12;
};

QVArray* runsOf(const std::vector<RunAt>& specs)
{
    runtest::Runs runs;
    int64_t scan = 0;
    for (const RunAt& r : specs) {
        runs.add({r.text, r.x, r.top + 0.8f * r.height, r.right - r.x, r.height, scan, 0, scan, 3});
        ++scan;
    }
    return runs.array()->retain();
}

std::vector<std::string> textsOfSection(QVDocxPageSection* section)
{
    QVArray* runs = section->collectAllRunTextArray();
    std::vector<std::string> texts = runtest::textsOf(runs);
    runs->release();
    return texts;
}

QVDocxPageSection* sectionAt(QVArray* sections, int64_t i)
{
    return sections->objectAtIndexAs<QVDocxPageSection>(i);
}

// Two columns of three lines, the left column drawn whole before the right.
std::vector<RunAt> twoColumns()
{
    std::vector<RunAt> specs;
    for (int i = 0; i < 3; ++i) {
        specs.push_back({"left" + std::to_string(i), 72, 296, 100.0f + 14.0f * i});
    }
    for (int i = 0; i < 3; ++i) {
        specs.push_back({"right" + std::to_string(i), 316, 540, 100.0f + 14.0f * i});
    }
    return specs;
}

QVDocxPage* newPage()
{
    return new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, nullptr);
}

} // namespace

class QVDocxPageSectionCreate : public ::testing::Test {
protected:
    runtest::FixedFonts fonts{};
};

TEST_F(QVDocxPageSectionCreate, TextDrawnTwiceKeepsTheLaterRun)
{
    QVArray* runs = runsOf({{"Hello", 10, 40, 10}, {"Hello", 10, 40, 10}, {"World", 60, 90, 10}});
    QVObject* first = runs->objectAtIndex(0);
    QVObject* second = runs->objectAtIndex(1);
    QVArray* sections =
        QVDocxPageSection::CreatePageSection(runs, areaOf(200, 40), 1, false, nullptr);
    EXPECT_EQ(runs->count(), 2);
    EXPECT_EQ(runs->indexOfObject(first, false), -1);
    EXPECT_NE(runs->indexOfObject(second, false), -1);
    ASSERT_EQ(sections->count(), 1);
    EXPECT_EQ(textsOfSection(sectionAt(sections, 0)), (std::vector<std::string>{"Hello", "World"}));
    sections->release();
    runs->release();
}

// Blank runs: a line of blanks only is dropped; inside a line they go only when trimming.
TEST_F(QVDocxPageSectionCreate, BlankRunsLeaveTheLinesWhenTrimming)
{
    struct Case {
        bool trim;
        std::vector<std::vector<std::string>> lines;
        int64_t removed;
    };
    for (const Case& c : {Case{true, {{"a", "b"}}, 2}, Case{false, {{"a", " ", "b"}}, 1}}) {
        SCOPED_TRACE(c.trim);
        QVArray* runs =
            runsOf({{"a", 0, 10, 10}, {" ", 15, 18, 10}, {"b", 25, 35, 10}, {" ", 0, 3, 40}});
        auto* removed = new QVArray();
        QVArray* lines = QVDocxPageSection::CreateRunTextLineArray(runs, removed, c.trim);
        std::vector<std::vector<std::string>> texts;
        for (int64_t i = 0; i < lines->count(); ++i) {
            texts.push_back(
                runtest::textsOf(lines->objectAtIndexAs<QVDocxRunTextLine>(i)->runTextArray));
        }
        EXPECT_EQ(texts, c.lines);
        EXPECT_EQ(removed->count(), c.removed);
        EXPECT_EQ(runs->count(), 4) << "the ordered runs are left as they are";
        lines->release();
        removed->release();
        runs->release();
    }
}

TEST_F(QVDocxPageSectionCreate, BlankOnlyLineLeavesTheRuns)
{
    QVArray* runs = runsOf({{"text", 0, 40, 10}, {"  ", 0, 6, 30}, {"more", 0, 40, 50}});
    QVArray* sections =
        QVDocxPageSection::CreatePageSection(runs, areaOf(200, 80), 1, false, nullptr);
    EXPECT_EQ(runtest::textsOf(runs), (std::vector<std::string>{"text", "more"}));
    std::vector<std::string> written;
    for (int64_t i = 0; i < sections->count(); ++i) {
        for (const std::string& t : textsOfSection(sectionAt(sections, i))) {
            written.push_back(t);
        }
    }
    EXPECT_EQ(written, (std::vector<std::string>{"text", "more"}));
    sections->release();
    runs->release();
}

// An oversized initial goes into a text box of the page; it is written exactly once.
TEST_F(QVDocxPageSectionCreate, OversizedInitialIsWrittenOnce)
{
    QVDocxPage* page = newPage();
    // A 40-point "T" on the baseline of the third of three 10-point lines.
    QVArray* runs = runsOf({{"he quick brown fox", 60, 200, 100, 10},
                            {"jumps over the lazy", 60, 200, 114, 10},
                            {"T", 10, 45, 104, 40},
                            {"dog and runs away", 60, 200, 128, 10}});
    QVArray* lines = docxtest::newLinesOfRuns(runs);
    QVDocxPageSection::ExtractOversizedInitials(lines, page);
    int inLines = 0;
    for (const std::string& t : lineRunTexts(lines)) {
        inLines += t == "T" ? 1 : 0;
    }
    int inBoxes = 0;
    for (int64_t i = 0; i < page->allRunTextBoxArray->count(); ++i) {
        QVArray* boxed =
            page->allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(i)->allRunTextArray();
        for (const std::string& t : runtest::textsOf(boxed)) {
            inBoxes += t == "T" ? 1 : 0;
        }
        boxed->release();
    }
    EXPECT_EQ(inLines, 0);
    EXPECT_EQ(inBoxes, 1);
    EXPECT_EQ(lineRunTexts(lines).size(), static_cast<size_t>(3 + inLines));
    lines->release();
    runs->release();
    page->release();
}

// Given a box, the initial leaves its line; a line that held only the initial goes with it.
TEST_F(QVDocxPageSectionCreate, OversizedInitialLeavesItsLineForABox)
{
    for (float initialTop : {104.0f, 100.0f}) {
        SCOPED_TRACE(initialTop);
        QVDocxPage* page = newPage();
        QVArray* runs = runsOf({{"he quick brown fox", 60, 200, 100, 10},
                                {"jumps over the lazy", 60, 200, 114, 10},
                                {"T", 10, 45, initialTop, 40},
                                {"dog and runs away", 60, 200, 128, 10}});
        QVArray* lines = docxtest::newLinesOfRuns(runs);
        QVDocxPageSection::ExtractOversizedInitials(lines, page);
        ASSERT_EQ(page->allRunTextBoxArray->count(), 1);
        QVArray* boxed =
            page->allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(0)->allRunTextArray();
        EXPECT_EQ(runtest::textsOf(boxed), std::vector<std::string>{"T"});
        boxed->release();
        EXPECT_EQ(lines->count(), 3);
        EXPECT_EQ(lineRunTexts(lines),
                  (std::vector<std::string>{"he quick brown fox", "jumps over the lazy",
                                            "dog and runs away"}));
        lines->release();
        runs->release();
        page->release();
    }
}

// Column mode off: where the text sits in its box decides the vertical alignment, and the
// first section reaches up a little above centred or bottom text.
TEST_F(QVDocxPageSectionCreate, VerticalAlignmentOfABox)
{
    struct Case {
        const char* name;
        float textTop;
        float height;
        int32_t alignment;
        float sectionTop;
    };
    const std::vector<Case> cases = {
        {"ThirtyAboveTenBelow", 30, 66, 2, 29},
        {"EqualRoom", 20, 66, 1, 19},
        {"AtTheTop", 0, 100, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVArray* runs = runsOf({{"one", 0, 50, c.textTop}, {"two", 0, 50, c.textTop + 14}});
        QVArray* sections =
            QVDocxPageSection::CreatePageSection(runs, areaOf(200, c.height), 1, false, nullptr);
        ASSERT_EQ(sections->count(), 1);
        QVDocxPageSection* section = sectionAt(sections, 0);
        EXPECT_EQ(section->sectProperty.verticalAlignment, c.alignment);
        EXPECT_FLOAT_EQ(section->sectionFrame.origin.y, c.sectionTop);
        EXPECT_FLOAT_EQ(QVRectGetMaxY(section->sectionFrame), c.height);
        EXPECT_EQ(section->sectionArea, 1);
        sections->release();
        runs->release();
    }
}

// Three paragraphs far apart in a box: a section each, chained top to bottom, the first from
// the top margin, the last to the bottom margin.
TEST_F(QVDocxPageSectionCreate, StackedBlocksBecomeChainedSections)
{
    QVArray* runs = runsOf({{"a1", 10, 60, 20},
                            {"a2", 10, 60, 34},
                            {"b1", 10, 60, 100},
                            {"b2", 10, 60, 114},
                            {"c1", 10, 60, 200},
                            {"c2", 10, 60, 214}});
    QVArray* sections =
        QVDocxPageSection::CreatePageSection(runs, areaOf(300, 400, 10), 2, false, nullptr);
    ASSERT_EQ(sections->count(), 3);
    const std::vector<std::pair<float, float>> frames = {{10, 46}, {46, 126}, {126, 390}};
    const std::vector<std::vector<std::string>> texts = {{"a1", "a2"}, {"b1", "b2"}, {"c1", "c2"}};
    for (int64_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QVDocxPageSection* section = sectionAt(sections, i);
        EXPECT_FLOAT_EQ(section->sectionFrame.origin.y, frames[i].first);
        EXPECT_FLOAT_EQ(QVRectGetMaxY(section->sectionFrame), frames[i].second);
        EXPECT_FLOAT_EQ(section->sectionFrame.origin.x, 10);
        EXPECT_FLOAT_EQ(section->sectionFrame.size.width, 280);
        EXPECT_EQ(section->previousSection, i > 0 ? sectionAt(sections, i - 1) : nullptr);
        EXPECT_EQ(section->isPageHeadSection, i == 0);
        EXPECT_EQ(section->isPageFootSection, i == 2);
        EXPECT_EQ(section->sectionArea, 2);
        EXPECT_EQ(textsOfSection(section), texts[i]);
    }
    sections->release();
    runs->release();
}

// A box in column mode whose text stands in two columns: one section with two DOCX columns,
// the second opened by a column break.
TEST_F(QVDocxPageSectionCreate, TwoColumnTextBecomesOneSectionOfTwoColumns)
{
    QVArray* runs = runsOf(twoColumns());
    QVArray* sections =
        QVDocxPageSection::CreatePageSection(runs, areaOf(612, 792, 72), 0, true, nullptr);
    ASSERT_EQ(sections->count(), 1);
    QVDocxPageSection* section = sectionAt(sections, 0);
    EXPECT_EQ(section->sectProperty.columns.count, 2);
    ASSERT_EQ(section->columnParagraphArray->count(), 2);
    auto* right = section->columnParagraphArray->objectAtIndexAs<QVArray>(1);
    EXPECT_TRUE(QVDocxParagraph::FirstParagraph(right)->isColumnBreak);
    EXPECT_EQ(textsOfSection(section),
              (std::vector<std::string>{"left0", "left1", "left2", "right0", "right1", "right2"}));
    sections->release();
    runs->release();
}

// Two-column lines a gap apart: close bands are one block of the column structure, far ones
// two.
TEST_F(QVDocxPageSectionCreate, BandsJoinWhenClose)
{
    for (auto [gap, blocks] : {std::pair{6.0f, 1}, std::pair{25.0f, 2}}) {
        SCOPED_TRACE(gap);
        // Each column drawn whole before the next.
        QVArray* runs = runsOf({{"l0", 72, 250, 100, 10},
                                {"l1", 72, 250, 110 + gap, 10},
                                {"r0", 300, 540, 100, 10},
                                {"r1", 300, 540, 110 + gap, 10}});
        QVArray* lines = docxtest::newLinesOfRuns(runs);
        QVArray* columns = QVDocxPageSection::CreateRunTextColumnArray(lines, true, nullptr);
        EXPECT_EQ(columns->count(), blocks);
        columns->release();
        lines->release();
        runs->release();
    }
}

namespace {

// Rows of a page of many bands: full-width and short lines and two-column lines, each column
// drawn whole before the next within a run of two-column rows.
QVArray* manyBandLines(int bands, int gapShift = 0)
{
    const float gaps[] = {4, 6, 9, 30, 5, 12, 3};
    runtest::Runs runs;
    int64_t scan = 0;
    float top = 0;
    int row = 0;
    while (row < bands) {
        const int kind = (row / 3) % 3;
        if (kind == 0) {
            // Full-width lines, and short ones whose free right side a two-column line below
            // splits into more strips.
            const float width = row % 4 == 0 ? 468 : 128;
            runs.add({"w" + std::to_string(row), 72, top + 8, width, 10, scan, 0, scan, 0});
            ++scan;
            top += 10 + gaps[(row + gapShift) % 7];
            ++row;
            continue;
        }
        // Three two-column rows: the left column first.
        float rowTop = top;
        std::vector<float> tops;
        for (int k = 0; k < 3 && row + k < bands; ++k) {
            tops.push_back(rowTop);
            rowTop += 10 + gaps[(row + k + gapShift) % 7];
        }
        for (size_t k = 0; k < tops.size(); ++k) {
            runs.add({"a" + std::to_string(row + static_cast<int>(k)), 72, tops[k] + 8, 200, 10,
                      scan, 0, scan, 0});
            ++scan;
        }
        for (size_t k = 0; k < tops.size(); ++k) {
            runs.add({"b" + std::to_string(row + static_cast<int>(k)), 320, tops[k] + 8, 220, 10,
                      scan, 0, scan, 0});
            ++scan;
        }
        row += static_cast<int>(tops.size());
        top = rowTop;
    }
    return docxtest::newLinesOfRuns(runs.array());
}

int64_t strips(QVDocxRunTextColumn* c)
{
    return c->columnSpaceRectArray->count();
}

// The band walk as first described: every combination of bands i..j built before the walk.
// Kept here as the reference the walk that builds combinations on demand must agree with.
QVArray* naiveColumnBlocks(QVArray* lines)
{
    QVArray* bandLines = QVDocxPageSection::CreateLineArrayMerged(lines, false, nullptr);
    const int64_t n = bandLines->count();
    std::vector<std::vector<QVDocxRunTextColumn*>> combo(n);
    for (int64_t i = 0; i < n; ++i) {
        auto* acc = new QVArray();
        for (int64_t j = i; j < n; ++j) {
            acc->addObjectsFromArray(bandLines->objectAtIndexAs<QVArray>(j));
            combo[i].push_back(QVDocxRunTextColumn::CreateRunTextColumn(acc, true));
        }
        acc->release();
    }
    auto band = [&](int64_t o) { return combo[o][0]; };
    auto height = [](QVDocxRunTextLine* l) { return l != nullptr ? l->lineFrame.size.height : 0; };
    auto* chosen = new QVArray();
    int64_t s = 0;
    while (s < n) {
        int64_t o = s + 1;
        for (; o < n; ++o) {
            QVDocxRunTextColumn* m = combo[s][o - 1 - s];
            QVDocxRunTextColumn* next = combo[s][o - s];
            QVArray* aboveLines = band(o - 1)->lineArray;
            const float p = std::max(
                1.5f * std::min(height(aboveLines->objectAtIndexAs<QVDocxRunTextLine>(
                                    aboveLines->count() - 1)),
                                height(band(o)->lineArray->objectAtIndexAs<QVDocxRunTextLine>(0))),
                5.0f);
            auto gapAt = [&](int64_t k) {
                return band(k)->columnGroupFrame.origin.y -
                       QVRectGetMaxY(band(k - 1)->columnGroupFrame);
            };
            const float g = gapAt(o);
            bool stop = false;
            if (strips(next) < strips(m)) {
                stop = true;
            } else if (strips(next) == strips(m)) {
                stop = strips(band(o)) > strips(next) ||
                       (g > p && !(strips(band(o)) < strips(next) &&
                                   band(o)->pdfScanIndexMin < m->pdfScanIndexMax)) ||
                       !next->isPDFScanIndexContinuousRunTextInEveryColumn();
            } else if (strips(band(o)) > strips(next)) {
                stop = true;
            } else if (o + 2 < n) {
                stop = g > p || g > gapAt(o + 1);
            } else {
                stop = g > p;
            }
            if (stop) {
                break;
            }
        }
        chosen->addObject(combo[s][o - 1 - s]);
        s = o;
    }
    auto* result = new QVArray();
    while (chosen->count() > 0) {
        QVArray* group = QVDocxRunTextColumn::FindMergeRunTextColumnArray(chosen);
        QVDocxRunTextColumn* column = nullptr;
        if (group->count() >= 2) {
            auto* all = new QVArray();
            for (int64_t i = 0; i < group->count(); ++i) {
                all->addObjectsFromArray(group->objectAtIndexAs<QVDocxRunTextColumn>(i)->lineArray);
            }
            column = QVDocxRunTextColumn::CreateRunTextColumn(all, true);
            all->release();
        } else {
            column = chosen->objectAtIndexAs<QVDocxRunTextColumn>(0)->retain();
        }
        chosen->removeObjectsInArray(group);
        group->release();
        column->createColumGroup();
        column->optimizeColumnSpaces();
        column->createColumGroup();
        column->optimizeColumnGroups();
        result->addObject(column);
        column->release();
    }
    chosen->release();
    for (auto& row : combo) {
        for (QVDocxRunTextColumn* c : row) {
            c->release();
        }
    }
    bandLines->release();
    return result;
}

// Each block's groups as the texts of their lines.
std::vector<std::vector<std::vector<std::string>>> blockTexts(QVArray* columns)
{
    std::vector<std::vector<std::vector<std::string>>> out;
    for (int64_t i = 0; i < columns->count(); ++i) {
        auto* column = columns->objectAtIndexAs<QVDocxRunTextColumn>(i);
        std::vector<std::vector<std::string>> groups;
        for (int64_t g = 0; g < column->columnGroupArray->count(); ++g) {
            groups.push_back(lineRunTexts(column->columnGroupArray->objectAtIndexAs<QVArray>(g)));
        }
        out.push_back(groups);
    }
    return out;
}

} // namespace

TEST_F(QVDocxPageSectionCreate, BandWalkGivesTheBlocksOfTheFullWalk)
{
    for (auto [bands, shift] : std::vector<std::pair<int, int>>{{1, 0},
                                                                {2, 0},
                                                                {5, 0},
                                                                {13, 0},
                                                                {14, 0},
                                                                {14, 1},
                                                                {14, 3},
                                                                {24, 2},
                                                                {40, 4}}) {
        SCOPED_TRACE(std::to_string(bands) + " bands, gaps shifted by " + std::to_string(shift));
        QVArray* lines = manyBandLines(bands, shift);
        QVArray* walked = QVDocxPageSection::CreateRunTextColumnArray(lines, true, nullptr);
        QVArray* reference = naiveColumnBlocks(lines);
        EXPECT_EQ(blockTexts(walked), blockTexts(reference));
        if (bands == 24) {
            EXPECT_GT(walked->count(), 2) << "the page mixes column structures";
        }
        reference->release();
        walked->release();
        lines->release();
    }
}

// The last page of a two-column paper: the right column stops after two lines while the left
// one runs on, past a wide gap, into a heading and its text. Cutting at the gap would read the
// right column before the end of the left one, which was drawn first.
TEST_F(QVDocxPageSectionCreate, ShortLastColumnLeavesTheLongColumnWhole)
{
    std::vector<RunAt> specs;
    for (int i = 0; i < 6; ++i) {
        specs.push_back({"left" + std::to_string(i), 72, 296, 100.0f + 12.0f * i, 10});
    }
    specs.push_back({"heading", 72, 200, 206, 14});
    specs.push_back({"after", 72, 296, 230, 10});
    for (int i = 0; i < 2; ++i) {
        specs.push_back({"right" + std::to_string(i), 316, 540, 100.0f + 12.0f * i, 10});
    }
    QVArray* runs = runsOf(specs);
    QVArray* lines = docxtest::newLinesOfRuns(runs);
    QVArray* columns = QVDocxPageSection::CreateRunTextColumnArray(lines, true, nullptr);
    EXPECT_EQ(blockTexts(columns),
              (std::vector<std::vector<std::vector<std::string>>>{
                  {{"left0", "left1", "left2", "left3", "left4", "left5", "heading", "after"},
                   {"right0", "right1"}}}));
    columns->release();
    lines->release();
    runs->release();
}

// The same page drawn right column first is two blocks: the gap ends the first.
TEST_F(QVDocxPageSectionCreate, WideGapEndsTheBlockOfColumnsDrawnInOrder)
{
    std::vector<RunAt> specs;
    for (int i = 0; i < 2; ++i) {
        specs.push_back({"right" + std::to_string(i), 316, 540, 100.0f + 12.0f * i, 10});
    }
    for (int i = 0; i < 6; ++i) {
        specs.push_back({"left" + std::to_string(i), 72, 296, 100.0f + 12.0f * i, 10});
    }
    specs.push_back({"heading", 72, 200, 206, 14});
    specs.push_back({"after", 72, 296, 230, 10});
    QVArray* runs = runsOf(specs);
    QVArray* lines = docxtest::newLinesOfRuns(runs);
    QVArray* columns = QVDocxPageSection::CreateRunTextColumnArray(lines, true, nullptr);
    EXPECT_EQ(columns->count(), 2);
    columns->release();
    lines->release();
    runs->release();
}

TEST_F(QVDocxPageSectionCreate, FourHundredBandsFinish)
{
    QVArray* lines = manyBandLines(400);
    const auto start = std::chrono::steady_clock::now();
    QVArray* columns = QVDocxPageSection::CreateRunTextColumnArray(lines, true, nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A bound against runaway work only (sanitizer build, shared machine).
    EXPECT_LT(seconds, 60.0);
    size_t written = 0;
    for (const auto& block : blockTexts(columns)) {
        for (const auto& group : block) {
            written += group.size();
        }
    }
    EXPECT_EQ(written, lineRunTexts(lines).size());
    columns->release();
    lines->release();
}

TEST_F(QVDocxPageSectionCreate, EmptyPageGetsOneBlankParagraphAtTheTopLeft)
{
    QVDocx_SectPr sectPr = areaOf(612, 792, 72);
    sectPr.present = 1;
    sectPr.type = 0;
    QVDocxPageSection* section = QVDocxPageSection::BlankPageSectionWithSectProperty(sectPr, 0);
    EXPECT_TRUE(IsAlmostEqualRect(section->sectionFrame, {{72, 72}, {468, 648}}, 0.001f));
    ASSERT_EQ(section->columnParagraphArray->count(), 1);
    auto* column = section->columnParagraphArray->objectAtIndexAs<QVArray>(0);
    ASSERT_EQ(column->count(), 1);
    auto* paragraph = column->objectAtIndexAs<QVDocxParagraph>(0);
    EXPECT_FLOAT_EQ(paragraph->pProperty.lineSpacing, 12);
    EXPECT_FLOAT_EQ(paragraph->yHeight, 12);
    EXPECT_TRUE(IsAlmostEqualRect(paragraph->contentFrame, {{72, 72}, {1, 12}}, 0.001f));
    EXPECT_FALSE(QVDocxSectPrIsPresent(paragraph->sectProperty));
    EXPECT_EQ(paragraph->sectProperty.type, QVDocx_PPr_SectType_Continuous);
    EXPECT_EQ(paragraph->sectProperty.columns.count, 1);
    EXPECT_TRUE(QVDocxSectPrIsPresent(section->sectProperty));
    EXPECT_FLOAT_EQ(section->footBlankHeight, 648 - 12 - 1);
    EXPECT_EQ(section->firstParagraph(false), paragraph);
    EXPECT_FALSE(paragraph->isCanIgnore());
    section->release();
}

namespace {

// A paragraph (owned by the caller) of one line of text at top in column, optionally carrying
// a section record.
QVDocxParagraph* paragraphAt(const std::string& text, float top, QVRect column,
                             bool carriesSection = false)
{
    QVArray* runs = runsOf({{text, column.origin.x, column.origin.x + 100, top}});
    QVDocxRunTextLine* line = new QVDocxRunTextLine(runs);
    QVArray* lines = QVArray::NewArrayWithObjects(line);
    QVDocx_SectPr sectPr = QVDocxUtilities::defaultSectPropertyHidden();
    auto* paragraph = new QVDocxParagraph(lines, 0, 12, 2, column, QVDocx_PPr_JC_Left, sectPr);
    if (carriesSection) {
        paragraph->sectProperty.present = 1;
    }
    lines->release();
    line->release();
    runs->release();
    return paragraph;
}

} // namespace

TEST_F(QVDocxPageSectionCreate, QueriesPassOverSectionCarriers)
{
    const QVRect left = {{72, 72}, {200, 600}};
    const QVRect right = {{300, 72}, {240, 600}};
    auto* section = new QVDocxPageSection();
    section->sectionFrame = {{72, 72}, {468, 600}};
    EXPECT_EQ(section->firstParagraph(true), nullptr);
    EXPECT_EQ(section->lastParagraph(false), nullptr);
    EXPECT_EQ(section->getParagraphForInsertPoint({100, 100}, true), nullptr);
    EXPECT_EQ(section->getParagraphForInsertPoint({100, 100}, false), nullptr);

    QVDocxParagraph* carrier = paragraphAt("end", 400, left, true);
    QVDocxParagraph* a = paragraphAt("a", 100, left);
    QVDocxParagraph* b = paragraphAt("b", 200, left);
    QVDocxParagraph* c = paragraphAt("c", 100, right);
    c->isColumnBreak = true;
    for (QVDocxObject* o : std::initializer_list<QVDocxObject*>{carrier, a, b, c, carrier}) {
        section->addWriteObject(o);
    }
    QVArray* first = QVArray::NewArrayWithObjects(carrier, a, b);
    QVArray* second = QVArray::NewArrayWithObjects(c, carrier);
    section->columnParagraphArray->addObject(first);
    section->columnParagraphArray->addObject(second);
    EXPECT_EQ(section->firstParagraph(true), a);
    EXPECT_EQ(section->lastParagraph(true), c);
    EXPECT_EQ(section->firstParagraph(false), a);
    EXPECT_EQ(section->lastParagraph(false), c);

    // From the write list: the paragraph whose text reaches below the anchor; a column break
    // never takes an anchor.
    EXPECT_EQ(section->getParagraphForInsertPoint({80, 95}, true), a);
    EXPECT_EQ(section->getParagraphForInsertPoint({80, 300}, true), b);
    EXPECT_EQ(section->getParagraphForInsertPoint({320, 95}, true), nullptr);
    // From the columns: the last paragraph whose middle lies above the anchor, in the column
    // that holds it.
    EXPECT_EQ(section->getParagraphForInsertPoint({80, 150}, false), a);
    EXPECT_EQ(section->getParagraphForInsertPoint({80, 250}, false), b);
    EXPECT_EQ(section->getParagraphForInsertPoint({320, 150}, false), c);
    EXPECT_EQ(section->getParagraphForInsertPoint({80, 50}, false), nullptr);

    first->release();
    second->release();
    for (QVDocxParagraph* p : {carrier, a, b, c}) {
        p->release();
    }
    section->release();
}

TEST_F(QVDocxPageSectionCreate, MoveUpTakesRoomBeforeThenAfter)
{
    struct Case {
        float before;
        float after;
        float amount;
        float newBefore;
        float newAfter;
    };
    for (const Case& c :
         {Case{10, 5, 4, 6, 5}, Case{3, 5, 4, 0, 4}, Case{0, 5, 8, 0, 0}, Case{10, 5, -1, 10, 5}}) {
        SCOPED_TRACE(c.amount);
        auto* section = new QVDocxPageSection();
        for (int column = 0; column < 2; ++column) {
            QVDocxParagraph* top = paragraphAt("top", 100, {{72, 72}, {200, 600}});
            QVDocxParagraph* bottom = paragraphAt("bottom", 200, {{72, 72}, {200, 600}});
            top->pProperty.spaceBefore = c.before;
            bottom->pProperty.spaceAfter = c.after;
            QVArray* paragraphs = QVArray::NewArrayWithObjects(top, bottom);
            section->columnParagraphArray->addObject(paragraphs);
            paragraphs->release();
            top->release();
            bottom->release();
        }
        section->moveUpParagraphIfNeed(c.amount);
        for (int64_t column = 0; column < 2; ++column) {
            auto* paragraphs = section->columnParagraphArray->objectAtIndexAs<QVArray>(column);
            EXPECT_FLOAT_EQ(paragraphs->objectAtIndexAs<QVDocxParagraph>(0)->pProperty.spaceBefore,
                            c.newBefore);
            EXPECT_FLOAT_EQ(paragraphs->objectAtIndexAs<QVDocxParagraph>(1)->pProperty.spaceAfter,
                            c.newAfter);
        }
        section->release();
    }
}

// A copy lays its columns out again from the source's groups and leaves the source as it was.
TEST_F(QVDocxPageSectionCreate, CopyLeavesTheSourceUntouched)
{
    QVArray* runs = runsOf(twoColumns());
    QVArray* sections =
        QVDocxPageSection::CreatePageSection(runs, areaOf(612, 792, 72), 0, true, nullptr);
    ASSERT_EQ(sections->count(), 1);
    QVDocxPageSection* source = sectionAt(sections, 0);
    ASSERT_EQ(source->columnGroupArray->count(), 2);
    QVArray* groups = source->columnGroupArray;
    std::vector<QVObject*> before;
    for (int64_t g = 0; g < groups->count(); ++g) {
        before.push_back(groups->objectAtIndex(static_cast<long>(g)));
    }
    const std::vector<std::string> sourceTexts = textsOfSection(source);
    QVDocxPageSection* copy = source->copy();
    EXPECT_EQ(source->columnGroupArray, groups);
    ASSERT_EQ(groups->count(), static_cast<int64_t>(before.size()));
    for (size_t g = 0; g < before.size(); ++g) {
        EXPECT_EQ(groups->objectAtIndex(static_cast<long>(g)), before[g]);
    }
    EXPECT_EQ(textsOfSection(copy), sourceTexts);
    EXPECT_EQ(copy->columnGroupArray->count(), groups->count());
    EXPECT_EQ(copy->sectProperty.columns.count, 2);
    copy->release();
    sections->release();
    runs->release();
}

// Runs gather into lines as the plain walk gathers them: the first run left and every later
// run within 1 of its baseline, again and again (no chaining, input order kept; a baseline
// that is no number joins nothing).
struct BaselineCase {
    const char* name;
    std::vector<float> bases;
};

void PrintTo(const BaselineCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVDocxBaselineLines : public QVDocxPageSectionCreate,
                            public ::testing::WithParamInterface<BaselineCase> { };

namespace {

std::vector<float> scatteredBases(unsigned seed, int count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> base(100, 140);
    std::vector<float> bases;
    for (int i = 0; i < count; ++i) {
        bases.push_back(base(random));
    }
    return bases;
}

// Runs 5 wide, 20 apart, so that no two of one line join.
QVArray* runsOnBaselines(const std::vector<float>& bases)
{
    runtest::Runs runs;
    for (size_t i = 0; i < bases.size(); ++i) {
        const auto n = static_cast<int64_t>(i);
        runs.add({"r" + std::to_string(i), 20.0f * static_cast<float>(i), bases[i], 5, 3, n, 0, n});
    }
    return runs.array()->retain();
}

std::vector<std::vector<std::string>> textsOfLines(QVArray* lines)
{
    std::vector<std::vector<std::string>> texts;
    for (int64_t i = 0; i < lines->count(); ++i) {
        texts.push_back(
            runtest::textsOf(lines->objectAtIndexAs<QVDocxRunTextLine>(i)->runTextArray));
    }
    return texts;
}

} // namespace

TEST_P(QVDocxBaselineLines, EqualTheWalkThatTestsEveryRun)
{
    QVArray* runs = runsOnBaselines(GetParam().bases);
    std::vector<std::vector<std::string>> expected;
    auto* left = new QVArray(runs);
    while (left->count() > 0) {
        QVArray* group = QVDocxRunText::CollectSameBaseLineRunTexts(left);
        // Runs stand left to right in the order they were made.
        expected.push_back(runtest::textsOf(group));
        left->removeObjectsInArray(group);
        group->release();
    }
    left->release();

    QVArray* lines = QVDocxPageSection::CreateRunTextLineArray(runs, nullptr, false);
    EXPECT_EQ(textsOfLines(lines), expected);
    lines->release();
    runs->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxBaselineLines,
    ::testing::Values(BaselineCase{"ExactlyOneApart", {100, 101, 100.5f, 99.2f}},
                      BaselineCase{"ChainOfCloseBaselines", {100, 100.6f, 101.2f, 101.8f}},
                      BaselineCase{"OutOfOrder", {105, 100, 104.5f, 100.9f, 99.95f, 105.99f}},
                      BaselineCase{"Equal", {100, 100, 100}},
                      BaselineCase{"NaN", {100, NAN, 100.2f, NAN}},
                      BaselineCase{"Infinite", {INFINITY, 100, INFINITY, -INFINITY}},
                      BaselineCase{"Scattered", scatteredBases(4, 600)}),
    [](const auto& info) { return std::string(info.param.name); });

// A cancel during the layout ends its loops: the page is left without lines or sections,
// where the whole layout would have run before the pipeline looked at the flag.
TEST_F(QVDocxPageSectionCreate, CancelDuringTheLayoutLeavesThePageEmpty)
{
    std::atomic<bool> cancel{false};
    auto* page = new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, &cancel);
    QVArray* runs = runsOnBaselines(scatteredBases(9, 200));
    page->allRunTextArray->addObjectsFromArray(runs);
    page->stageObserver = [&](const char* stage) {
        if (std::string(stage) == "createPageWithColumn") {
            cancel.store(true);
        }
    };
    page->processPDFPage(true);
    EXPECT_EQ(page->pageSectionArray->count(), 0);

    // Each loop looks at the flag on its own.
    QVArray* lines = QVDocxPageSection::CreateRunTextLineArray(runs, nullptr, false, page);
    EXPECT_EQ(lines->count(), 0);
    lines->release();
    cancel.store(false);
    lines = QVDocxPageSection::CreateRunTextLineArray(runs, nullptr, false, nullptr);
    ASSERT_GT(lines->count(), 1);
    cancel.store(true);
    QVArray* bands = QVDocxPageSection::CreateLineArrayMerged(lines, false, page);
    EXPECT_EQ(bands->count(), 0);
    bands->release();
    auto* groups = new QVArray();
    groups->addObject(lines);
    QVArray* merged = QVDocxPageSection::MergeRunTextLineWithColumGroupArray(groups, &cancel);
    ASSERT_EQ(merged->count(), 1);
    EXPECT_EQ(merged->objectAtIndexAs<QVArray>(0)->count(), 0);
    merged->release();
    groups->release();
    lines->release();
    runs->release();
    page->release();
}
