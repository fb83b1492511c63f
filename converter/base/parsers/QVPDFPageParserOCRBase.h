#pragma once
// What every OCR page parser (spreadsheet, word-processing, presentation) does before its
// format's own work, once: it reads the OCR options, starts the OCR engine with the language
// data of the engine's resources, renders the page, has it recognised, puts the recognised
// blocks into reading order, drops the words the engine is not confident enough about and
// says why a page failed. The format only builds its page model, through three hooks:
//
//   beginOCRPage            the page model the blocks go into, made fresh for each page: it must
//                           exist before the first block arrives.
//   collectRecognizedBlock  one block, in reading order: every word (text block) above
//                           minConfidence, and every ruling line and picture area, which the
//                           format keeps or ignores.
//   endOCRPage              once for every begin that succeeded: with true when the page was
//                           recognised and the run not cancelled (the format completes its
//                           model, e.g. lays its runs out into cells, which needs every block),
//                           with false when the page failed or was cancelled (the format closes
//                           its model, which is not used).
//
// convertPDFPage, in this order: the page is checked; a cancelled run stops here; begin; the
// page geometry; the OCR options (the defaults when the request has none); the engine; the
// render (XPDFImageKit_RenderPageToGreyOrColourBuffer, aliased, polling the cancel flag, so that a
// cancel from begin on stops it at the next operator); recognition, during which the blocks
// arrive; end. The engine asks the cancel flag after each word it reads, and stops when it is
// set or when the page's OCR passes recognitionBudgetMs.
//
// Failures: convertPDFPage answers false and failureMessage says why, in these words:
//   "The page could not be read."                      no page, or a page the reader rejected;
//   "The page model could not be started."             beginOCRPage answered false;
//   "The OCR resolution must be positive (N)."         the options' resolution is 0 or less;
//   the engine's own text, naming the language,        the language data cannot be loaded
//   or "The OCR engine could not be started.";
//   "The page could not be rendered for OCR."          the render gave no pixels;
//   "OCR of the page passed its time budget of         the engine was stopped at the
//   120 seconds."                                      budget (recognitionBudgetMs);
//   "OCR of the page found N marks of ink, more than   the page was not analysed:
//   its budget of 100000: the page looks like noise,   QVOCRTesseract::kMaxInkMarks;
//   not text."
//   "OCR of the page found N text blocks, more than    the page was not read: its layout
//   its budget of 2000: the page looks like noise,     passed QVOCRTesseract::kMaxLayoutBlocks;
//   not text."
//   "The page could not be recognised."                the engine recognised nothing;
//   "The recognised page could not be completed."      endOCRPage(true) answered false;
//   "Out of memory.", the exception's text, or         something thrown on the way.
//   "The page could not be converted."
// The first failure of a page is the one kept. A cancelled page is no failure: false, with no
// message. A failed page is never passed off as an empty one.
//
// Threads: the exporter makes one parser per page, on the page worker that converts it. The
// parser makes its own OCR driver (and so its own engine) for each page, used on this thread
// only; every driver event and every hook arrives on this thread inside convertPDFPage.
//
// Ownership: the parser owns its driver (deleted with the next page or the parser). The
// options and the cancel flag are borrowed, as on QVPDFPageParserBase. The rendered page's
// pixels have one owner, the OCR engine wrapper: they pass to it with the recognition request
// and it frees them; the parser never does. The blocks given to collectRecognizedBlock are
// borrowed for the call (the format retains what it keeps). failureMessage belongs to the
// parser.
#include <atomic>
#include <string>

#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "foundation/graphics/QVGeometry.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "imaging/ocr/QVOCRTesseractAPIDelegate.h"
#include "imaging/ocr/QVOCRTypes.h"

class QVArray;
class QVOCRRecognizedBlock;
class QVOCRTesseractAPI;

class QVPDFPageParserOCRBase : public QVPDFPageParserBase, public QVOCRTesseractAPIDelegate {
public:
    // How a format has its pages recognised.
    struct Recognition {
        // How the engine finds the text on the page (sparse text for tables and forms).
        QVOCRPageSegmentationMode segmentation = kQVOCRPageSegAuto;
        // How far apart the words of a line may stand to come as one block (0: never merged).
        int32_t wordMergeFactor = 0;
        // Whether the format places pictures: only then does recognition look for picture
        // areas, and only when the request does not skip graphics.
        bool findsPictures = false;
    };

    // Borrows cancelFlag (null: never cancelled); no driver, no options yet.
    QVPDFPageParserOCRBase(std::atomic<bool>* cancelFlag, const Recognition& recognition);
    ~QVPDFPageParserOCRBase() override;

    // Recognises the page into the format's model (see the header for the order and the
    // failures). True when the model is complete. pageNumber goes to beginOCRPage; the first
    // and last page flags are not used. Never throws.
    bool convertPDFPage(Page* page, int pageNumber, bool isFirstPage, bool isLastPage,
                        bool skipGraphics) final;
    // Why the last page failed, or null (also after a cancel). Owned by the parser.
    const char* failureMessage() const override;
    // No page is scanned: the text event never comes, and would change nothing.
    void XPDFScannerDelegate_didScanText(XPDFScanner* scanner, GfxState* state, QVString* text,
                                         QVSize advance) final;

    // The block event's work: has reviseRecognizedBlocks revise the blocks (borrowed), sorts
    // them into reading order in place and gives each to collectRecognizedBlock, except words at
    // or below minConfidence. Null does nothing.
    void collectBlocks(QVArray* blocks);
    // A rectangle of rendered pixels (origin top left, y down) in page points. A page the
    // engine straightened keeps its size and centre, so its blocks are placed as on the page
    // before it was skewed; they are not turned back, which would set the words of one line at
    // different heights again and split the line over rows.
    QVRect pointsOfPixels(QVRect pixels) const;

    void QVOCRTesseractAPI_WillStartRecognition(QVOCRTesseractAPI* api) override;
    void QVOCRTesseractAPI_WillStartProcessPage(QVOCRTesseractAPI* api, unsigned index) override;
    void QVOCRTesseractAPI_DidAnalyzeLayoutPage(QVOCRTesseractAPI* api, unsigned index) override;
    // No substitute: the engine thresholds the page itself.
    QVOCRImageBuffer QVOCRTesseractAPI_GetThresholdedImage(QVOCRTesseractAPI* api, unsigned index,
                                                           QVOCRImageBuffer image) override;
    // No rectangles: the whole page is recognised.
    QVRect* QVOCRTesseractAPI_GetRectangles(QVOCRTesseractAPI* api, unsigned index,
                                            QVOCRImageBuffer image, unsigned dpi,
                                            unsigned* count) override;
    void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI* api, unsigned index,
                                           unsigned progress) override;
    // The page's blocks: collectBlocks.
    void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI* api, unsigned index,
                                           QVArray* blocks) final;
    void QVOCRTesseractAPI_DidEndProcessPage(QVOCRTesseractAPI* api, unsigned index) override;
    void QVOCRTesseractAPI_DidEndRecognition(QVOCRTesseractAPI* api) override;

    // Pixels per point of the rendered page: the OCR resolution / 72.
    float imageScaleX = 1.0f;
    float imageScaleY = 1.0f;
    // Words at or below this confidence (0..100) are dropped; from the options on each page.
    float minConfidence = 0.0f;
    // The driver of the last page; null before the first and when the page stopped before it.
    QVOCRTesseractAPI* ocrDriver = nullptr;
    // Renders the page for recognition (new pixels owned by the caller, or an empty buffer).
    // Null, the default: the page renderer, which stops when the run is cancelled. A test gives
    // pixels of its own.
    using PageRenderFunction = QVOCRImageBuffer (*)(Page* page, int dpi);
    PageRenderFunction renderer = nullptr;
    // The time the engine may spend on one page, in milliseconds (see
    // QVOCRTesseract::kRecognitionBudgetMs); past it the page fails. A test shortens it.
    unsigned recognitionBudgetMs = QVOCRTesseract::kRecognitionBudgetMs;
    // The text blocks a page's layout may hold (see QVOCRTesseract::kMaxLayoutBlocks); past
    // them the page fails. A test lowers it.
    unsigned maxLayoutBlocks = QVOCRTesseract::kMaxLayoutBlocks;

protected:
    // Starts a fresh page model for pageNumber; false fails the page.
    virtual bool beginOCRPage(int pageNumber) = 0;
    // One block of the page, borrowed, in reading order (see the header).
    virtual void collectRecognizedBlock(QVOCRRecognizedBlock* block) = 0;
    // Ends the page begun (see the header); with true, answers whether the model is complete.
    virtual bool endOCRPage(bool recognised) = 0;
    // The page's blocks (borrowed) before they are sorted: a format may correct or add to them
    // with the engine, whose page results they no longer need. Does nothing by default.
    virtual void reviseRecognizedBlocks(QVArray*) { }

private:
    // Logs message and keeps it unless an earlier failure of the page is kept; always false.
    bool fail(const std::string& message);
    // fail() with what is being thrown; called only inside a catch block.
    bool failWithThrown();
    // Geometry, options, engine, render and recognition; true when the page was recognised and
    // the run was not cancelled.
    bool recognizePage(Page* page, bool skipGraphics);
    // The render's abort check: the parser's cancel flag.
    static int renderShouldStop(void* parser);

    Recognition recognition_;
    std::string failure_;
};
