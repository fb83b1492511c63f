/*
 * Turns one page into recognised blocks: the page is drawn to pixels, the pixels go to the OCR
 * engine, and the blocks it reports reach the format's own hooks. convertPDFPage brackets the work
 * between beginOCRPage and endOCRPage, while recognizePage sets up the driver, renders and starts
 * recognition. The driver reports back to this object as its delegate, and the callback that
 * carries blocks leads to collectBlocks. Scale, minimum confidence and cancel flag must therefore
 * be set before recognition starts. Failures return false, with the first cause kept for
 * failureMessage; a cancel seen here adds no cause.
 */
#include "converter/base/parsers/QVPDFPageParserOCRBase.h"

#include <exception>
#include <new>

#include "converter/base/options/QVPDFOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRScanResolution.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "imaging/ocr/QVOCRTesseractAPI.h"
#include "imaging/render/XPDFImageKit.h"
#include "pdf/document/Page.h"

namespace {

// Points per inch: the resolution over this is the pixels per point of the rendered page.
constexpr float kPointsPerInch = 72.0f;

} // namespace

QVPDFPageParserOCRBase::QVPDFPageParserOCRBase(std::atomic<bool>* cancelFlagA,
                                               const Recognition& recognition)
    : QVPDFPageParserBase(cancelFlagA), recognition_(recognition)
{ }

QVPDFPageParserOCRBase::~QVPDFPageParserOCRBase()
{
    // The parser owns the driver, which outlives convertPDFPage and goes with the next page or
    // here.
    delete ocrDriver;
}

const char* QVPDFPageParserOCRBase::failureMessage() const
{
    // Points into failure_, so the text holds only until the next page clears it.
    return failure_.empty() ? nullptr : failure_.c_str();
}

void QVPDFPageParserOCRBase::XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*,
                                                             QVSize)
{ }

// Answers false in every case, so that a caller can log, record and leave with one return
// statement.
bool QVPDFPageParserOCRBase::fail(const std::string& message)
{
    QV_LOG("QVPDFPageParserOCRBase: %s", message.c_str());
    // The first cause is the one worth telling: closing the model after it may fail too.
    if (failure_.empty()) {
        failure_ = message;
    }
    return false;
}

// Call it only from inside a catch block: the bare throw raises the exception being handled again,
// and without one the program would terminate. bad_alloc is caught before std::exception, from
// which it derives.
bool QVPDFPageParserOCRBase::failWithThrown()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return fail("Out of memory.");
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("The page could not be converted.");
    }
}

int QVPDFPageParserOCRBase::renderShouldStop(void* parser)
{
    // The pointer must have been passed as a QVPDFPageParserOCRBase*, as recognizePage does with
    // this; the cast from void* adjusts no address.
    return static_cast<QVPDFPageParserOCRBase*>(parser)->isCancelled() ? 1 : 0;
}

bool QVPDFPageParserOCRBase::convertPDFPage(Page* page, int pageNumber, bool, bool,
                                            bool skipGraphics)
{
    failure_.clear();
    // Clearing the pointer matters as much as the delete: a page that fails before a new driver is
    // made would otherwise leave the destructor a dangling one.
    delete ocrDriver;
    ocrDriver = nullptr;
    if (page == nullptr || !page->isOk()) {
        return fail("The page could not be read.");
    }
    // A page that starts after a cancel costs nothing: no model, no engine, no render.
    if (isCancelled()) {
        return false;
    }
    try {
        // A model that did not start is not closed: both ways out here skip endOCRPage.
        if (!beginOCRPage(pageNumber)) {
            return fail("The page model could not be started.");
        }
    } catch (...) {
        return failWithThrown();
    }
    // From here on every way out goes through endOCRPage, so that the format closes its model.
    bool recognised = false;
    try {
        recognised = recognizePage(page, skipGraphics);
    } catch (...) {
        // The answer is not needed: recognised is still false, and control must go on to
        // endOCRPage.
        failWithThrown();
    }
    try {
        // The hook learns whether the page was recognised. Its own answer counts only if it was;
        // after a failed or cancelled recognition the result is false anyway and the earlier cause
        // stands.
        const bool complete = endOCRPage(recognised);
        if (recognised && !complete) {
            return fail("The recognised page could not be completed.");
        }
    } catch (...) {
        return failWithThrown();
    }
    return recognised;
}

bool QVPDFPageParserOCRBase::recognizePage(Page* page, bool skipGraphics)
{
    // The result can be ignored, since convertPDFPage has already made the same checks on the
    // page.
    setUpPageGeometry(page);
    // ocr may point at this local, so the pointer must not be kept beyond this call.
    const QVPDFOCROptions defaults;
    const QVPDFOCROptions* ocr =
        options != nullptr && options->ocrOptions != nullptr ? options->ocrOptions : &defaults;
    // The resolution divides every block position: a page without one cannot be placed.
    if (ocr->dpi <= 0) {
        return fail("The OCR resolution must be positive (" + std::to_string(ocr->dpi) + ").");
    }
    // A scan is read at its own resolution (no finer than the one asked for): its samples
    // reach the engine as they are, and the page costs the least to draw.
    const int drawnDpi = QVOCRPageResolution(page, ocr->dpi);
    const auto dpi = static_cast<unsigned>(drawnDpi);
    minConfidence = ocr->minConfidence;
    // Pixels per point: a page drawn at 300 dpi gives 300 / 72, about 4.17. It follows the
    // resolution drawn, not the one asked for, because block positions are in pixels of the drawn
    // image.
    imageScaleX = static_cast<float>(drawnDpi) / kPointsPerInch;
    imageScaleY = imageScaleX;

    QVString* dataPath = QVOCRTesseractAPI::GetOCRDefaultRootPath();
    ocrDriver = new QVOCRTesseractAPI(this, ocr->language, nullptr, nullptr,
                                      dataPath != nullptr ? dataPath->UTF8String() : nullptr,
                                      recognition_.segmentation, ocr->engineMode);
    // Released only after the constructor has returned, as it was handed a pointer to this
    // string's text.
    QVReleaseAndClear(dataPath);
    // Checked before the render, so that a missing engine does not cost the drawing of a page.
    if (!ocrDriver->engine->hasEngine()) {
        const char* why = ocrDriver->engine->initFailure();
        return fail(why != nullptr ? why : "The OCR engine could not be started.");
    }
    ocrDriver->engine->setSourceResolution(dpi);
    // A scan drawn coarser than asked may have been declared coarser than it was made: the
    // engine may read it at the resolution asked for when its text says so.
    ocrDriver->engine->textResolutionCeiling = static_cast<unsigned>(ocr->dpi);
    ocrDriver->engine->wordMergeFactor = recognition_.wordMergeFactor;
    // A cancel stops the engine after the word it is reading.
    ocrDriver->cancelFlag = cancelFlag;
    ocrDriver->engine->recognitionBudgetMs = recognitionBudgetMs;
    ocrDriver->engine->maxLayoutBlocks = maxLayoutBlocks;

    // A renderer set on the parser gets no stop callback; the default one polls renderShouldStop.
    QVOCRImageBuffer image =
        renderer != nullptr ? renderer(page, drawnDpi)
                            : XPDFImageKit_RenderPageToGreyOrColourBuffer(page, drawnDpi, false,
                                                                          &renderShouldStop, this);
    if (image.pixels == nullptr) {
        // A render stopped by a cancel is no failure of the page.
        return isCancelled() ? false : fail("The page could not be rendered for OCR.");
    }
    // The pixels pass to the engine wrapper here, whatever comes of the recognition.
    ocrDriver->startRecognizeImages(&image, 1, dpi, ocr->preprocessing != 0,
                                    skipGraphics || !recognition_.findsPictures);
    // Comes before the checks below, so that a run the user stopped is not reported as a failed
    // page.
    if (isCancelled()) {
        return false;
    }
    const QVOCRTesseract* engine = ocrDriver->engine;
    // The budget checks precede the isRecognized check, so that the message names the specific
    // cause rather than the general one.
    if (engine->inkMarksPastBudget != 0) {
        return fail("OCR of the page found " + std::to_string(engine->inkMarksPastBudget) +
                    " marks of ink, more than its budget of " +
                    std::to_string(QVOCRTesseract::kMaxInkMarks) +
                    ": the page looks like noise, not text.");
    }
    if (engine->layoutBlocksPastBudget != 0) {
        return fail("OCR of the page found " + std::to_string(engine->layoutBlocksPastBudget) +
                    " text blocks, more than its budget of " +
                    std::to_string(engine->maxLayoutBlocks) +
                    ": the page looks like noise, not text.");
    }
    if (engine->recognitionPastBudget) {
        // In seconds, "C" digits whatever the locale: 120000 is "120", 1 is "0.001".
        std::string seconds = std::to_string(recognitionBudgetMs / 1000);
        // Adding 1000 keeps the leading zeros: for 2050 ms the rest is 50, "1050" loses its first
        // digit to give "050", trimming leaves "05", and the text is "2.05". The rest is not 0
        // here, so a digit other than '0' is always found.
        if (const unsigned ms = recognitionBudgetMs % 1000; ms != 0) {
            std::string fraction = std::to_string(1000 + ms).substr(1);
            fraction.erase(fraction.find_last_not_of('0') + 1);
            seconds += "." + fraction;
        }
        return fail("OCR of the page passed its time budget of " + seconds + " seconds.");
    }
    if (!engine->isRecognized) {
        return fail("The page could not be recognised.");
    }
    return true;
}

void QVPDFPageParserOCRBase::collectBlocks(QVArray* blocks)
{
    if (blocks == nullptr) {
        return;
    }
    // Runs before the sort and the filter, so whatever the format changes in the list is still
    // ordered and checked for confidence.
    reviseRecognizedBlocks(blocks);
    blocks->sortUsingComparator(Comparator_SortWordBlocks);
    // Read after the revision, which may change the length, and only once: collectRecognizedBlock
    // must not shorten the list.
    const int64_t n = blocks->count();
    for (int64_t i = 0; i < n; ++i) {
        auto* block =
            dynamic_cast<QVOCRRecognizedBlock*>(blocks->objectAtIndex(static_cast<long>(i)));
        if (block == nullptr) {
            continue;
        }
        // Only text blocks are filtered; other types pass whatever their confidence. The minimum
        // itself is not enough: with a minimum of 60, 60 is dropped and 61 kept. The negated form
        // also drops a confidence that is not a number.
        if (block->type == kQVOCRBlockTypeText && !(block->confidence > minConfidence)) {
            // The description is built only when logging is on.
            if (QVLogIsEnabled()) {
                QV_LOG("QVPDFPageParserOCRBase: discarded %s", block->descriptionN(0));
            }
            continue;
        }
        collectRecognizedBlock(block);
    }
}

// Usable once recognizePage has set the scale. At 300 dpi a block 1250 pixels from the left lies
// 1250 / 4.17, or 300 points, from it.
QVRect QVPDFPageParserOCRBase::pointsOfPixels(QVRect pixels) const
{
    return QVRectMake(pixels.origin.x / imageScaleX, pixels.origin.y / imageScaleY,
                      pixels.size.width / imageScaleX, pixels.size.height / imageScaleY);
}

void QVPDFPageParserOCRBase::QVOCRTesseractAPI_WillStartRecognition(QVOCRTesseractAPI*)
{
    QV_LOG("QVPDFPageParserOCRBase: recognition starts");
}

void QVPDFPageParserOCRBase::QVOCRTesseractAPI_WillStartProcessPage(QVOCRTesseractAPI*,
                                                                    unsigned index)
{
    QV_LOG("QVPDFPageParserOCRBase: image %u starts", index);
}

void QVPDFPageParserOCRBase::QVOCRTesseractAPI_DidAnalyzeLayoutPage(QVOCRTesseractAPI*,
                                                                    unsigned index)
{
    QV_LOG("QVPDFPageParserOCRBase: layout of image %u analysed", index);
}

QVOCRImageBuffer QVPDFPageParserOCRBase::QVOCRTesseractAPI_GetThresholdedImage(QVOCRTesseractAPI*,
                                                                               unsigned,
                                                                               QVOCRImageBuffer)
{
    // An empty buffer: this parser supplies no thresholded image of its own.
    return QVOCRImageBuffer{};
}

QVRect* QVPDFPageParserOCRBase::QVOCRTesseractAPI_GetRectangles(QVOCRTesseractAPI*, unsigned,
                                                                QVOCRImageBuffer, unsigned,
                                                                unsigned* count)
{
    // The count is set along with the null answer, so that the caller never reads a stale number
    // of rectangles.
    if (count != nullptr) {
        *count = 0;
    }
    return nullptr;
}

void QVPDFPageParserOCRBase::QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI*, unsigned index,
                                                               unsigned progress)
{
    QV_LOG("QVPDFPageParserOCRBase: image %u at %u%%", index, progress);
}

// Unlike the overload above, which only logs a percentage, this one carries the results and fills
// the format's model.
void QVPDFPageParserOCRBase::QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI*, unsigned,
                                                               QVArray* blocks)
{
    collectBlocks(blocks);
}

void QVPDFPageParserOCRBase::QVOCRTesseractAPI_DidEndProcessPage(QVOCRTesseractAPI*, unsigned index)
{
    QV_LOG("QVPDFPageParserOCRBase: image %u ends", index);
}

// Nothing is closed here; convertPDFPage does that through endOCRPage, which also runs when
// recognition fails.
void QVPDFPageParserOCRBase::QVOCRTesseractAPI_DidEndRecognition(QVOCRTesseractAPI*)
{
    QV_LOG("QVPDFPageParserOCRBase: recognition ends");
}
