// The page's analysis stages in their fixed order, the rotation vote after the first scan, and
// the text box the scan builds paragraph by paragraph.
#include <cmath>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "foundation/containers/QVArray.h"

namespace {

// The rotation vote asks for a page whose body is short and whose turned text is most of it.
constexpr int64_t kRotationVoteMaxBodyRuns = 99;
constexpr int64_t kRotationVoteMinBoxRuns = 3;

// Sum of the text widths of the text runs of the paragraph's first line.
float firstLineTextWidth(QVDocxParagraph* paragraph)
{
    QVArray* lines = paragraph->runTextLineArray;
    if (lines == nullptr || lines->count() == 0) {
        return 0.0f;
    }
    auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(0);
    if (line == nullptr || line->runTextArray == nullptr) {
        return 0.0f;
    }
    // Only the runs' own text widths are added, so room between neighbouring runs is not part of
    // the sum.
    float width = 0.0f;
    for (int64_t i = 0; i < line->runTextArray->count(); ++i) {
        if (auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(i)) {
            width += run->textWidth;
        }
    }
    return width;
}

} // namespace

// Without a cancel flag the page can't be cancelled and its stages run through.
bool QVDocxPage::isCancelled() const
{
    return cancelFlag != nullptr && cancelFlag->load();
}

// The name is reported before the stage runs, so after a cancellation the last name reported is
// that of the last stage begun.
void QVDocxPage::enterStage(const char* name)
{
    if (stageObserver) {
        stageObserver(name);
    }
}

// Runs the stages one after another on the page's shared lists, polling the cancel flag between
// most of them. A cancelled run returns early without a result code and leaves the lists as the
// last stage left them, so a caller has to ask isCancelled() before using the page.
void QVDocxPage::processPDFPage(bool onlyText)
{
    // The filter below compares the scan indexes of text and drawings, so everything is numbered
    // first.
    enterStage("updateAllPDFScanIndex");
    updateAllPDFScanIndex();
    const bool ocr = isOCRPage;
    // This stage leaves its own loop when cancelled, with the later runs still unprepared; the
    // check after it keeps them from the filters and merges.
    enterStage("optimizeAllRunTextPropertyIfNeed");
    optimizeAllRunTextPropertyIfNeed();
    if (isCancelled()) {
        return;
    }
    // Text is dropped only when its frame lies wholly inside a covering drawing, so this comes
    // before the merges: a hidden run joined to a visible neighbour could reach out of the drawing
    // and stay.
    enterStage("filterAllRunTextArray");
    filterAllRunTextArray();
    if (isCancelled()) {
        return;
    }
    // Duplicates are matched by equal text, hence before merging changes what the runs hold.
    enterStage("removeDuplicateRunTexts");
    removeDuplicateRunTexts();
    if (isCancelled()) {
        return;
    }
    // Recognised text has no show-text operators to group by.
    if (!ocr) {
        // Groups runs by ShowTextIndex and starts a new group at a tab-wide gap: with a font width
        // of 10, a gap above 20 splits. Passing false keeps blank runs in the groups.
        enterStage("mergeAllRunTextsByShowIndex");
        mergeAllRunTextsByShowIndex(false);
    }
    // With trimming, a group of several runs loses its outer blanks and is cut at two or more
    // blanks in a row: A, blank, B, blank, blank, C becomes "A blank B" and "C".
    enterStage("mergeAllRunTextsIfNeed");
    mergeAllRunTextsIfNeed(true);
    if (isCancelled()) {
        return;
    }
    enterStage("filterAllRunPathArray");
    filterAllRunPathArray();
    if (isCancelled()) {
        return;
    }
    if (!onlyText) {
        enterStage("convertImages2ImageIfNeed");
        convertImages2ImageIfNeed();
        if (isCancelled()) {
            return;
        }
    }
    enterStage("convertPathsForUnderLineIfNeed");
    convertPathsForUnderLineIfNeed();
    enterStage("convertPathsForHighLightIfNeed");
    convertPathsForHighLightIfNeed();
    if (isCancelled()) {
        return;
    }
    // Merging has replaced groups of runs by single ones, so the order is numbered anew;
    // insertAllFloatRunPicts later compares scan indexes to find what lies over a drawing.
    enterStage("updateAllPDFScanIndex");
    updateAllPDFScanIndex();
    enterStage("convertPath2TableIfNeed");
    convertPath2TableIfNeed();
    if (isCancelled()) {
        return;
    }
    enterStage("convertAnnotation2TextBox");
    convertAnnotation2TextBox();
    if (isCancelled()) {
        return;
    }
    enterStage("convertTextInShape2TextBox");
    convertTextInShape2TextBox();
    if (isCancelled()) {
        return;
    }
    enterStage("createPageWithColumn");
    createPageWithColumn();
    if (isCancelled()) {
        return;
    }
    // Has to precede createPageXMLObjects, which builds write lists only for the sections it
    // finds.
    enterStage("addBlankPageSectionIfNeed");
    addBlankPageSectionIfNeed();
    if (isCancelled()) {
        return;
    }
    if (!onlyText) {
        enterStage("convertShapes2ImageIfNeed");
        convertShapes2ImageIfNeed();
        if (isCancelled()) {
            return;
        }
        if (isHTMLTextFlowOutput) {
            enterStage("convertImages2ImageIfNeed");
            convertImages2ImageIfNeed();
        }
        if (isCancelled()) {
            return;
        }
    }
    enterStage("createPageXMLObjects");
    createPageXMLObjects();
    if (isCancelled()) {
        return;
    }
    // Comes last because drawings are anchored in paragraphs of the sections' write lists, which
    // the previous stage builds.
    enterStage("insertAllFloatRunPicts");
    insertAllFloatRunPicts();
}

void QVDocxPage::addBlankPageSectionIfNeed()
{
    if (pageSectionArray->count() > 0) {
        return;
    }
    // The blank section holds one blank paragraph: a page without content still takes its page
    // in the document.
    QVDocxPageSection* section =
        QVDocxPageSection::BlankPageSectionWithSectProperty(sectProperty, QVDocx_SectionArea_Page);
    section->page = this;
    section->isDocumentFirstPage = isDocumentFirstPage;
    section->isDocumentLastPage = isDocumentLastPage;
    // As the page's only section it is both its head and its foot.
    section->isPageHeadSection = true;
    section->isPageFootSection = true;
    pageSectionArray->addObject(section);
    section->release();
}

// The stages of the drawings, tables and text boxes from annotations and shapes come with
// their own analysis; until then they leave the page as it is.
void QVDocxPage::filterAllRunPathArray()
{ }
void QVDocxPage::convertPathsForUnderLineIfNeed()
{ }
void QVDocxPage::convertPathsForHighLightIfNeed()
{ }
void QVDocxPage::convertPath2TableIfNeed()
{ }
void QVDocxPage::convertAnnotation2TextBox()
{ }
void QVDocxPage::convertTextInShape2TextBox()
{ }
void QVDocxPage::convertShapes2ImageIfNeed()
{ }

// With 10 body runs, 12 runs in boxes call the vote, while 10 in boxes give 0; from 100 body runs
// on the answer is 0 whatever the boxes hold.
int QVDocxPage::autoRotationOfPDFPage()
{
    QVArray* boxed = allRunTextArrayInTextBoxes();
    const int64_t inBoxes = boxed->count();
    boxed->release();
    const int64_t body = allRunTextArray->count();
    if (body <= kRotationVoteMaxBodyRuns && inBoxes >= kRotationVoteMinBoxRuns && inBoxes > body) {
        return QVDocxRunTextBox::RotationOfRunTextBoxArray(allRunTextBoxArray);
    }
    return 0;
}

// The caller owns the returned array and must release it; without boxes it is empty, not null.
QVArray* QVDocxPage::allRunTextArrayInTextBoxes()
{
    auto* result = new QVArray();
    for (int64_t i = 0; i < allRunTextBoxArray->count(); ++i) {
        if (auto* box = allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(i)) {
            QVArray* runs = box->allRunTextArray();
            result->addObjectsFromArray(runs);
            runs->release();
        }
    }
    return result;
}

// Creates the list on first use. The paragraph is borrowed, and null while the list is empty.
QVDocxParagraph* QVDocxPage::cachedTextBoxLastParagraph()
{
    if (cachedTextBoxParagraphArray == nullptr) {
        cachedTextBoxParagraphArray = new QVArray();
    }
    return dynamic_cast<QVDocxParagraph*>(cachedTextBoxParagraphArray->lastObject());
}

QVDocxParagraph* QVDocxPage::cachedTextBoxNewParagraph()
{
    // Fetched before the new paragraph is added, or it would find that one; the call also makes
    // sure the list exists for addObject below.
    QVDocxParagraph* last = cachedTextBoxLastParagraph();
    auto* paragraph = new QVDocxParagraph();
    if (last != nullptr) {
        // The finished paragraph settles its exact spacing before the next one copies it.
        last->resolvePProperty();
        paragraph->pProperty = last->pProperty;
        paragraph->rProperty = last->rProperty;
    }
    cachedTextBoxParagraphArray->addObject(paragraph);
    // The list keeps the paragraph alive, so the caller gets a borrowed pointer.
    paragraph->release();
    return paragraph;
}

// Counts one line spacing per paragraph, however many lines it has: spacings of 12, 12 and 14 give
// 38. The last paragraph may still count with an unsettled spacing, as cachedTextBoxNewParagraph
// settles it only when the next one begins.
float QVDocxPage::cachedTextBoxHeight()
{
    float height = 0.0f;
    for (int64_t i = 0;
         cachedTextBoxParagraphArray != nullptr && i < cachedTextBoxParagraphArray->count(); ++i) {
        if (auto* p = cachedTextBoxParagraphArray->objectAtIndexAs<QVDocxParagraph>(i)) {
            height += p->pProperty.lineSpacing;
        }
    }
    return height;
}

// Measures just the first line of each paragraph; an empty or missing list gives 0.
float QVDocxPage::cachedTextBoxWidthMax()
{
    float widest = 0.0f;
    for (int64_t i = 0;
         cachedTextBoxParagraphArray != nullptr && i < cachedTextBoxParagraphArray->count(); ++i) {
        if (auto* p = cachedTextBoxParagraphArray->objectAtIndexAs<QVDocxParagraph>(i)) {
            widest = std::fmax(widest, firstLineTextWidth(p));
        }
    }
    return widest;
}
