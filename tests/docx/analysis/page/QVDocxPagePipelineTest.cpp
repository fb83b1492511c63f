/*
 * Checks how a page object drives its processing stages and handles text boxes and paragraph runs.
 * The pipeline tests hook a callback into the page, run it once and compare the stage names it
 * reports with a literal list, first undisturbed and then with a cancel flag raised from inside
 * the callback. The rest call the page and paragraph methods directly on small hand-built models.
 * Objects are reference counted: a test releases what it creates once a container has taken it,
 * and releases the page last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/pictures/QVDocxTextPathInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

namespace {

using Stages = std::vector<std::string>;

// The whole list for a DOCX page of a text PDF.
const Stages kAllStages = {"updateAllPDFScanIndex",          "optimizeAllRunTextPropertyIfNeed",
                           "filterAllRunTextArray",          "removeDuplicateRunTexts",
                           "mergeAllRunTextsByShowIndex",    "mergeAllRunTextsIfNeed",
                           "filterAllRunPathArray",          "convertImages2ImageIfNeed",
                           "convertPathsForUnderLineIfNeed", "convertPathsForHighLightIfNeed",
                           "updateAllPDFScanIndex",          "convertPath2TableIfNeed",
                           "convertAnnotation2TextBox",      "convertTextInShape2TextBox",
                           "createPageWithColumn",           "addBlankPageSectionIfNeed",
                           "convertShapes2ImageIfNeed",      "createPageXMLObjects",
                           "insertAllFloatRunPicts"};

// kAllStages without the named ones, in order (each name once, its first place).
Stages without(std::vector<std::string> left)
{
    // `left` is a private copy, and a name found is erased from it, so a later stage of the same
    // name is kept. Asking to drop updateAllPDFScanIndex once would remove the entry at index 0
    // and keep the one at index 10.
    Stages out;
    for (const std::string& s : kAllStages) {
        auto it = std::find(left.begin(), left.end(), s);
        if (it != left.end()) {
            left.erase(it);
            continue;
        }
        out.push_back(s);
    }
    return out;
}

struct OrderCase {
    const char* name;
    bool onlyText;
    bool ocr;
    bool htmlTextFlow;
    Stages stages;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

class PagePipelineOrder : public ::testing::TestWithParam<OrderCase> {
protected:
    // As a fixture member the pool outlives the test body, so whatever was autoreleased there is
    // drained after the page has been released.
    QVAutoReleasePoolScope pool;
};

TEST_P(PagePipelineOrder, TheStagesRunInTheirFixedOrder)
{
    const OrderCase& c = GetParam();
    // The null last argument means there is no cancel flag to look at, so the whole list is
    // expected to run.
    auto* page = new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, nullptr);
    page->isOCRPage = c.ocr;
    page->isHTMLTextFlowOutput = c.htmlTextFlow;
    Stages seen;
    // Must be set before processPDFPage, or the first stages would go unrecorded. Each name is
    // copied into a std::string, and `seen` is captured by reference, so it has to live as long as
    // the page may call back.
    page->stageObserver = [&](const char* stage) { seen.push_back(stage); };
    page->processPDFPage(c.onlyText);
    EXPECT_EQ(seen, c.stages);
    page->release();
}

Stages withSecondImageMerge()
{
    Stages s = kAllStages;
    // The list ends with createPageXMLObjects and insertAllFloatRunPicts, so end() - 2 puts the
    // second merge at index 17, right after convertShapes2ImageIfNeed. A stage appended to
    // kAllStages would shift this place.
    s.insert(s.end() - 2, "convertImages2ImageIfNeed");
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PagePipelineOrder,
    ::testing::Values(
        OrderCase{"Docx", false, false, false, kAllStages},
        // Text output: no picture merging and no shape pictures; tables and boxes still run.
        OrderCase{"TextOnly", true, false, false,
                  without({"convertImages2ImageIfNeed", "convertShapes2ImageIfNeed"})},
        // Recognised text has no show-text operators: only the left-to-right merge.
        OrderCase{"Ocr", false, true, false, without({"mergeAllRunTextsByShowIndex"})},
        OrderCase{"HtmlTextFlowMergesPicturesAgain", false, false, true, withSecondImageMerge()},
        OrderCase{"TextOnlyNeverMergesPictures", true, false, true,
                  without({"convertImages2ImageIfNeed", "convertShapes2ImageIfNeed"})}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

struct CancelCase {
    const char* name;
    const char* cancelDuring; // the stage during which the flag is set (its n-th time)
    // Counted from 1. It is needed because updateAllPDFScanIndex runs twice, and a cancel in the
    // first run ends the list elsewhere than a cancel in the second.
    int occurrence;
    const char* lastRun; // the last stage that still runs
    // How often lastRun stands in the whole recorded list, which tells an early stop from one at a
    // later repeat of the same stage.
    int lastOccurrence;
};

void PrintTo(const CancelCase& c, std::ostream* os)
{
    *os << c.name;
}

class PagePipelineCancel : public ::testing::TestWithParam<CancelCase> {
protected:
    QVAutoReleasePoolScope pool;
};

// The list ends at the next look at the flag; the stage pairs without a look between them
// (the two merges, underline and highlight, the renumbering and the tables) run on together.
TEST_P(PagePipelineCancel, ACancelEndsTheListAtTheNextCheck)
{
    const CancelCase& c = GetParam();
    // The page is given the address of this flag, so the flag is declared first and outlives the
    // page.
    std::atomic<bool> cancel{false};
    auto* page = new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, &cancel);
    Stages seen;
    int met = 0;
    page->stageObserver = [&](const char* stage) {
        seen.push_back(stage);
        // The && keeps `met` from advancing on other stages. For RenumberingThenTables it becomes
        // 1 at the first renumbering and 2 at the second, and only then is the flag set; by that
        // time ten other stages have been recorded.
        if (std::string(stage) == c.cancelDuring && ++met == c.occurrence) {
            cancel.store(true);
        }
    };
    page->processPDFPage(false);
    // Fatal on purpose: back() on an empty vector is undefined.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), c.lastRun);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), std::string(c.lastRun)), c.lastOccurrence);
    // A page cancelled before the layout has no section, not even the blank one.
    const bool blankSectionRan =
        std::find(seen.begin(), seen.end(), "addBlankPageSectionIfNeed") != seen.end();
    // Of the cases below, BlankSection and PageObjects get as far as the blank section and expect
    // one. Layout stops a stage earlier and expects none, although createPageWithColumn has run.
    EXPECT_EQ(page->pageSectionArray->count(), blankSectionRan ? 1 : 0);
    page->release();
}

// Where the flag is looked at right after a stage, that stage is its own lastRun, as with Filter
// or Tables. Where two stages run on together, cancelling in the first names the second as
// lastRun. A check added or moved in the pipeline therefore changes this table.
INSTANTIATE_TEST_SUITE_P(
    Cases, PagePipelineCancel,
    ::testing::Values(
        // No look after the first renumbering: the property stage still runs.
        CancelCase{"FirstRenumbering", "updateAllPDFScanIndex", 1,
                   "optimizeAllRunTextPropertyIfNeed", 1},
        CancelCase{"Filter", "filterAllRunTextArray", 1, "filterAllRunTextArray", 1},
        CancelCase{"MergesRunTogether", "mergeAllRunTextsByShowIndex", 1, "mergeAllRunTextsIfNeed",
                   1},
        CancelCase{"UnderlineThenHighlight", "convertPathsForUnderLineIfNeed", 1,
                   "convertPathsForHighLightIfNeed", 1},
        CancelCase{"RenumberingThenTables", "updateAllPDFScanIndex", 2, "convertPath2TableIfNeed",
                   1},
        CancelCase{"Tables", "convertPath2TableIfNeed", 1, "convertPath2TableIfNeed", 1},
        CancelCase{"Layout", "createPageWithColumn", 1, "createPageWithColumn", 1},
        CancelCase{"BlankSection", "addBlankPageSectionIfNeed", 1, "addBlankPageSectionIfNeed", 1},
        CancelCase{"PageObjects", "createPageXMLObjects", 1, "createPageXMLObjects", 1}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

TEST(PagePipeline, AnEmptyPageGetsOneBlankSectionCarryingThePage)
{
    QVAutoReleasePoolScope pool;
    // The first-page and last-page arguments differ, false and true, so swapping them on the way
    // to the section would show up below.
    auto* page = new QVDocxPage({600, 800}, QVTransformIdentity, 7, 3, false, true, nullptr);
    page->processPDFPage(false);
    ASSERT_EQ(page->pageSectionArray->count(), 1);
    auto* section = page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(0);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->page, page);
    EXPECT_FLOAT_EQ(section->sectProperty.pageWidth, 600.0f);
    EXPECT_FLOAT_EQ(section->sectProperty.pageHeight, 800.0f);
    EXPECT_FALSE(section->isDocumentFirstPage);
    EXPECT_TRUE(section->isDocumentLastPage);
    // The single section is both the first and the last of its page, so it carries the head and
    // the foot flag together.
    EXPECT_TRUE(section->isPageHeadSection);
    EXPECT_TRUE(section->isPageFootSection);
    page->release();
}

// A text box of `runs` runs at `angle` degrees.
QVDocxRunTextBox* newBox(int runs, float angle)
{
    // The caller owns the returned box and must release it. Everything inside is released here
    // right after being handed over, which leaves the box as the owner of its info and paragraph.
    auto* box = new QVDocxRunTextBox();
    auto* info = new QVDocxTextBoxInfo();
    info->rotation = angle;
    box->setPictInfo(info);
    info->release();
    auto* paragraph = new QVDocxParagraph();
    auto* list = new QVArray();
    for (int i = 0; i < runs; ++i) {
        QVDocxRunText* run = docxtest::newRun("r" + std::to_string(i));
        list->addObject(run);
        run->release();
    }
    paragraph->addRunTextArray(list);
    list->release();
    box->paragraphs->addObject(paragraph);
    paragraph->release();
    return box;
}

struct RotationCase {
    const char* name;
    int bodyRuns;
    std::vector<std::pair<int, float>> boxes; // runs, angle
    // The answer expected from autoRotationOfPDFPage, with 0 for a page that stays as it is.
    int angle;
};

void PrintTo(const RotationCase& c, std::ostream* os)
{
    *os << c.name;
}

class PageRotationVote : public ::testing::TestWithParam<RotationCase> {
protected:
    QVAutoReleasePoolScope pool;
};

TEST_P(PageRotationVote, TurnedBoxesTurnAShortPage)
{
    const RotationCase& c = GetParam();
    auto* page = new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, nullptr);
    for (int i = 0; i < c.bodyRuns; ++i) {
        QVDocxRunText* run = docxtest::newRun("b");
        page->allRunTextArray->addObject(run);
        run->release();
    }
    // Sums the runs over all boxes, so the check below proves that allRunTextArrayInTextBoxes
    // flattens every box and leaves the body runs out. For TheMajorityDecides that is 1 + 1 + 2 =
    // 4.
    int64_t boxed = 0;
    for (const auto& [runs, angle] : c.boxes) {
        QVDocxRunTextBox* box = newBox(runs, angle);
        page->allRunTextBoxArray->addObject(box);
        box->release();
        boxed += runs;
    }
    QVArray* inBoxes = page->allRunTextArrayInTextBoxes();
    EXPECT_EQ(inBoxes->count(), boxed);
    inBoxes->release();
    EXPECT_EQ(page->autoRotationOfPDFPage(), c.angle);
    page->release();
}

// The cases pin three limits. At least three turned runs are needed (3 turn the page, 2 do not),
// they must outnumber the body (3 against 2 turn it, 3 against 3 do not), and a body of 100 runs
// blocks turning even against 200, while 99 against 100 still turns. Votes are summed per angle
// over the boxes: 270 wins with 1 + 2 runs against one at 90.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageRotationVote,
    ::testing::Values(RotationCase{"ThreeTurnedRuns", 0, {{3, 90}}, 90},
                      RotationCase{"TwoAreTooFew", 0, {{2, 90}}, 0},
                      RotationCase{"MoreThanTheBody", 2, {{2, 270}, {1, 270}}, 270},
                      RotationCase{"NotMoreThanTheBody", 3, {{3, 90}}, 0},
                      RotationCase{"LongBodyIsNeverTurned", 100, {{200, 90}}, 0},
                      RotationCase{"NinetyNineBodyRunsMayBe", 99, {{100, 180}}, 180},
                      RotationCase{"TheMajorityDecides", 0, {{1, 90}, {1, 270}, {2, 270}}, 270}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

TEST(PageCachedTextBox, ParagraphsInheritTheLastOnesPropertiesAndMeasureTheBox)
{
    QVAutoReleasePoolScope pool;
    auto* page = new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, nullptr);
    EXPECT_EQ(page->cachedTextBoxLastParagraph(), nullptr);
    EXPECT_FLOAT_EQ(page->cachedTextBoxHeight(), 0.0f);
    EXPECT_FLOAT_EQ(page->cachedTextBoxWidthMax(), 0.0f);

    // The page keeps ownership of the paragraphs it hands out here, so the test does not release
    // them.
    QVDocxParagraph* first = page->cachedTextBoxNewParagraph();
    first->pProperty.lineSpacing = 14.0f;
    first->rProperty.bold = true;
    auto* runs = new QVArray();
    for (float width : {30.0f, 12.5f}) {
        QVDocxRunText* run = docxtest::newRun("w", 0, 0, width);
        runs->addObject(run);
        run->release();
    }
    first->addRunTextArray(runs);
    runs->release();
    EXPECT_EQ(page->cachedTextBoxLastParagraph(), first);

    QVDocxParagraph* second = page->cachedTextBoxNewParagraph();
    EXPECT_FLOAT_EQ(second->pProperty.lineSpacing, 14.0f);
    EXPECT_TRUE(second->rProperty.bold);
    // Changing the second spacing must leave the first at 14, since the properties are copied and
    // not shared. The height is then 14 + 20 = 34, and the width is that of the widest paragraph,
    // 30 + 12.5 = 42.5, as the second has no runs.
    second->pProperty.lineSpacing = 20.0f;
    EXPECT_EQ(page->cachedTextBoxLastParagraph(), second);
    EXPECT_FLOAT_EQ(page->cachedTextBoxHeight(), 34.0f);
    EXPECT_FLOAT_EQ(page->cachedTextBoxWidthMax(), 42.5f);

    // What the scan left under construction goes with the page (the leak check sees it).
    page->cachedTextBoxInfo = new QVDocxTextBoxInfo();
    page->cachedTextPathInfo = new QVDocxTextPathInfo();
    page->cachedTextPathText = new QVString(-1, "path");
    page->release();
}

TEST(PageParagraphRuns, RunsGoIntoTheFirstLineAndTheFirstWriteLineAnswersLastRunText)
{
    QVAutoReleasePoolScope pool;
    auto* paragraph = new QVDocxParagraph();
    EXPECT_EQ(paragraph->lastRunText(), nullptr);
    // A null list is ignored and must not leave an empty line behind.
    paragraph->addRunTextArray(nullptr);
    EXPECT_EQ(paragraph->runTextLineArray->count(), 0);
    // Two separate calls, one run each, must end in the same line: the second call appends and
    // does not open a line of its own.
    for (const char* text : {"a", "b"}) {
        auto* list = new QVArray();
        QVDocxRunText* run = docxtest::newRun(text);
        list->addObject(run);
        run->release();
        paragraph->addRunTextArray(list);
        list->release();
    }
    ASSERT_EQ(paragraph->runTextLineArray->count(), 1);
    auto* line = paragraph->runTextLineArray->objectAtIndexAs<QVDocxRunTextLine>(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->runTextArray->count(), 2);
    // Lines are not write lines: until the paragraph is laid out there is no run to answer.
    EXPECT_EQ(paragraph->lastRunText(), nullptr);
    // The runs go in swapped, b before a. The expected "b" is thus the first entry of the write
    // line; reading from its end would give "a".
    auto* writeLine = new QVArray();
    writeLine->addObject(line->runTextArray->objectAtIndex(1));
    writeLine->addObject(line->runTextArray->objectAtIndex(0));
    paragraph->writeRunGroupArray->addObject(writeLine);
    writeLine->release();
    ASSERT_NE(paragraph->lastRunText(), nullptr);
    EXPECT_STREQ(paragraph->lastRunText()->Text->UTF8String(), "b");
    paragraph->release();
}

} // namespace
