/*
 * Drives one page from scanner events to a finished sheet. convertPDFPage calls scanPDFPage, which
 * resets the per-page state, makes a new page and starts the scan; the scanner then calls back
 * with texts and paths, and these fill that page's run list and rules. A text is measured at its
 * own position and at the next one, then glued to the last run or made a run. After the scan the
 * waiting characters are flushed first, then runs are parted at rules, and only then is the sheet
 * laid out.
 */
#include "xlsx/exporter/QVExcelPDFPageParser.h"

#include <climits>
#include <cmath>
#include <new>

#include "converter/base/options/QVPDFOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/state/GfxState.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace {

// Text turned this far or further from the horizontal cannot sit in a spreadsheet row.
constexpr float kMaxRunRotation = 5.0f;

} // namespace

QVExcelPDFPageParser::QVExcelPDFPageParser(QVExcelDocument* documentA,
                                           std::atomic<bool>* cancelFlagA)
    : QVPDFPageParserBase(cancelFlagA), document(documentA)
{ }

QVExcelPDFPageParser::~QVExcelPDFPageParser()
{
    QVReleaseAndClear(page);
}

QVObject* QVExcelPDFPageParser::pageModel() const
{
    return page;
}

int QVExcelPDFPageParser::formatStyle() const
{
    return options != nullptr && options->excelOptions != nullptr
               ? options->excelOptions->formatStyle
               : 0;
}

bool QVExcelPDFPageParser::convertPDFPage(Page* pdfPage, int sheetNumber, bool, bool,
                                          bool skipGraphics)
{
    // A page that cannot be parsed fails alone; the conversion goes on with the others.
    try {
        // The cancel flag is read again after the scan, so a cancelled page never reaches the
        // layout.
        if (!scanPDFPage(pdfPage, sheetNumber, skipGraphics) || isCancelled()) {
            return false;
        }
        page->createPageSheet();
        return true;
    } catch (const GMemException&) {
        QV_LOG("QVExcelPDFPageParser: out of memory on sheet %d", sheetNumber);
    } catch (const std::bad_alloc&) {
        // The PDF reader's allocator throws its own exception type, while plain `new` throws this
        // one, so both are caught.
        QV_LOG("QVExcelPDFPageParser: out of memory on sheet %d", sheetNumber);
    } catch (...) {
        QV_LOG("QVExcelPDFPageParser: page of sheet %d failed", sheetNumber);
    }
    // An exception skips the setParsing(false) in scanPDFPage, so it is made up for here; `page`
    // is still null if the first page failed before one was made.
    if (page != nullptr) {
        page->setParsing(false);
    }
    return false;
}

bool QVExcelPDFPageParser::scanPDFPage(Page* pdfPage, int sheetNumber, bool skipGraphics)
{
    if (document == nullptr) {
        QV_LOG("Error: documentHandle ==> NULL");
        return false;
    }
    // This comes before any reset, so an unusable page leaves the previous `page` and its runs as
    // they were.
    if (!setUpPageGeometry(pdfPage)) {
        return false;
    }

    nextRunTextIndex = 0;
    beforeFirstText = true;
    // Whatever waited belongs to the page being let go.
    pendingGlue_ = PendingGlue();
    joins_.clear();
    // pendingGlue_ borrows a run of this page, so it is emptied before the release; otherwise its
    // pointer could outlive the run.
    QVReleaseAndClear(page);
    page = new QVExcelPage(sheetNumber, document->workFolder());
    page->setDocument(document);
    page->setParsing(true);

    const bool scanned = scanPage(pdfPage, sheetNumber, document->workFolder(), skipGraphics);
    page->setParsing(false);
    // Done even when the scan failed, and before the split below, which needs the runs' texts
    // complete.
    flushPendingGlue();
    state = nullptr;
    // Borders are often drawn after the text: texts glued across one are parted now.
    if (QVArray* parted = joins_.newListSplitAtRules(page->allRunTextArray, page->rules)) {
        // The split list is new and comes with its own reference, so it replaces the old one
        // without a retain. A null answer keeps the list as it is.
        page->allRunTextArray->release();
        page->allRunTextArray = parted;
    }
    return scanned;
}

void QVExcelPDFPageParser::XPDFScannerDelegate_didScanPath(XPDFScanner*, GfxState* stateA,
                                                           QVPath* path, bool stroke, bool fill,
                                                           bool)
{
    if (isCancelled() || stateA == nullptr || page == nullptr || !page->isParsing) {
        return;
    }
    // Path points go through the graphics state's matrix first and the page transform second;
    // swapping the two would misplace every rule on a scaled or rotated page.
    const double* m = stateA->ctm;
    const QVTransform toDisplay = QVTransformConcat(QVTransformFromCTM(m), pageTransform);
    // The scanner's device space is the page's user space, where the clip is kept.
    double xMin = 0.0, yMin = 0.0, xMax = 0.0, yMax = 0.0;
    // This is the clip's bounding box, so a clip of another shape cuts the rules only to its outer
    // rectangle.
    stateA->getClipBBox(&xMin, &yMin, &xMax, &yMax);
    const QVRect clip = QVRectApplyAffineTransform(
        QVRectMake(float(xMin), float(yMin), float(xMax - xMin), float(yMax - yMin)),
        pageTransform);
    // The root of the determinant is the mean scale of the matrix: scales of 4 across and 1 down
    // give 2, so a 0.5 line becomes 1 wide. A mirroring matrix has a negative determinant, hence
    // the fabs.
    const double scale = std::sqrt(std::fabs(m[0] * m[3] - m[1] * m[2]));
    page->rules.addPath(path, toDisplay, stroke, fill, float(stateA->lineWidth * scale), clip);
}

void QVExcelPDFPageParser::XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState* stateA,
                                                           QVString* text, QVSize advance)
{
    if (isCancelled()) {
        return;
    }
    state = stateA;
    if (page != nullptr && page->isParsing) {
        collectRunText(text, advance);
    }
}

void QVExcelPDFPageParser::fontMetrics(float* ascent, float* descent) const
{
    *ascent = 0.0f;
    *descent = 0.0f;
    if (state == nullptr || state->font == nullptr) {
        return;
    }
    *ascent = static_cast<float>(state->font->getAscent());
    *descent = static_cast<float>(state->font->getDescent());
}

QVTransform QVExcelPDFPageParser::currentDisplayTextTransform()
{
    return displayTextTransform(state);
}

QVTransform QVExcelPDFPageParser::nextDisplayTextTransform(QVSize advance)
{
    return displayTextTransform(state, advance);
}

void QVExcelPDFPageParser::collectRunText(QVString* text, QVSize advance)
{
    if (state == nullptr || state->font == nullptr || text == nullptr || page == nullptr) {
        return;
    }
    // Drops single blanks and control bytes until a first text is kept. The flag stays true on
    // this return, so several leading blanks all go; later ones pass on to the gluing. The
    // unsigned cast keeps bytes from 0x80 up from counting as negative where char is signed.
    if (beforeFirstText && text->byteLength() == 1) {
        const char* bytes = text->UTF8String();
        if (bytes != nullptr && static_cast<unsigned char>(bytes[0]) <= 0x20) {
            return;
        }
    }
    float ascent = 0.0f, descent = 0.0f;
    fontMetrics(&ascent, &descent);
    const float fontSize = static_cast<float>(state->fontSize);
    const QVPDFCTMInfo here =
        QVPDFTransformGetFontCTMInfo(currentDisplayTextTransform(), fontSize, ascent, descent);
    // Turned, vertical and backwards text, and a matrix giving no angle at all, make no run.
    if (!(here.rotation < kMaxRunRotation)) {
        return;
    }
    beforeFirstText = false;
    const QVPDFCTMInfo next =
        QVPDFTransformGetFontCTMInfo(nextDisplayTextTransform(advance), fontSize, ascent, descent);

    // The index is used up even when the text is then glued or dropped, so the runs' scan indexes
    // rise but may have gaps. It stops at INT_MAX, since signed overflow is undefined.
    const int scanIndex = nextRunTextIndex;
    if (nextRunTextIndex < INT_MAX) {
        ++nextRunTextIndex;
    }
    QVExcelRunTextProperty* property = currentRProperty();
    // The glyph box at the next position begins where this text ends: a left edge of 100 and a
    // next one of 112 give xRight 112 and width 12.
    const float xRight = next.topLeft.x;
    const RunDraft draft = {text,       property, here.yBase,
                            here.xBase, xRight,   std::fabs(xRight - here.topLeft.x)};

    // The font's blank, narrowed by the advances seen, from text space to display space. A
    // zero size or scaling gives no advance to learn from.
    GfxFont* font = state->font;
    // Dividing by size and scaling makes the advance independent of both: an advance of 6 at size
    // 12 and scaling 1 is 0.5. A blank of 0.25 times the same scale is then 3 in text space,
    // before the conversion to display space.
    const double scale = state->fontSize * state->horizScaling;
    const double observed = scale != 0.0 ? advance.width / scale : 0.0;
    const double blank = std::isfinite(observed) && observed > 0.0
                             ? font->getBlankSpaceWidth(observed)
                             : font->getBlankSpaceWidth();
    const float wordSpace =
        convertToDisplaySpaceWidth(state, static_cast<float>(blank * scale)).width;

    // Most texts continue the last run: a run object is made only for one that starts a run.
    if (glueToLastRun(draft, wordSpace) == GlueOutcome::Append) {
        // Reached only for a text that starts a run; a glued one is already with the last run, and
        // a dropped one leaves nothing.
        QVExcelRunText* run = new QVExcelRunText();
        run->pdfScanIndex = scanIndex;
        run->setRunProperty(property);
        // A copy of its own: gluing appends to the run's text.
        QVString* ownText = text->copy();
        run->setText(ownText);
        ownText->release();
        run->rotation = 0.0f;
        run->yTop = here.topLeft.y;
        run->yBase = draft.yBase;
        run->yBottom = here.bottomLeft.y;
        run->xLeft = draft.xLeft;
        run->xRight = draft.xRight;
        run->Width = draft.width;
        appendRun(run);
        run->release();
    }
    // Runs for glued and dropped texts too, and before the release, because the property may have
    // no other owner by then.
    collectRunFont(property);
    property->release();
}
