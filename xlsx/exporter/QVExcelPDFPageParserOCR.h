#pragma once
// Turns one scanned page into the text runs of a QVExcelPage and has the page build its sheet:
// the page is rendered at the OCR resolution, recognised by the OCR driver, and every text block
// the engine is confident enough about becomes a run in page points (origin top left, y down),
// glued to the previous run when it continues the same line in the same look. The runs then go
// through the same layout and sheet building as text pages.
//
// The exporter makes one parser per page, on the page worker that converts it; the parser
// makes its own OCR driver (and so its own engine) for the page, used on this thread only. All
// driver events arrive on this thread inside convertPDFPage. A page under recognition is not
// interrupted: the cancel flag is tested once recognition has returned.
//
// A page fails (false, with failureMessage) when the OCR resolution is not positive, when the
// language data cannot be loaded (the message names the language), when the page cannot be
// rendered or when recognition fails; it is never answered with an empty sheet.
//
// Ownership: the parser owns one reference to `page` and its driver (deleted with the next
// page or the parser). The document, the options and the cancel flag are borrowed. The rendered
// page's pixels pass to the driver's engine, which frees them. currentRProperty answers a new
// property owned by the caller.
#include <atomic>
#include <string>

#include "converter/base/QVPDFPageParserBase.h"
#include "imaging/ocr/QVOCRTesseractAPIDelegate.h"

class Page;
class QVArray;
class QVExcelDocument;
class QVExcelPage;
class QVExcelRunText;
class QVExcelRunTextProperty;
class QVOCRRecognizedBlock;
class QVOCRTesseractAPI;

class QVExcelPDFPageParserOCR final : public QVPDFPageParserBase, public QVOCRTesseractAPIDelegate {
public:
    // Both borrowed; every other field empty.
    QVExcelPDFPageParserOCR(QVExcelDocument* document, std::atomic<bool>* cancelFlag);
    ~QVExcelPDFPageParserOCR() override;

    // Renders, recognises and builds the sheet. True when the sheet was built. Only page and
    // sheetNumber are used. Never throws.
    bool convertPDFPage(Page* page, int sheetNumber, bool isFirstPage, bool isLastPage,
                        bool skipGraphics) override;
    // The sheet's page (borrowed).
    QVObject* pageModel() const override;
    // No page is scanned: the text event never comes, and would change nothing.
    void XPDFScannerDelegate_didScanText(XPDFScanner* scanner, GfxState* state, QVString* text,
                                         QVSize advance) override;
    // Why the last page failed, or null. Owned by the parser.
    const char* failureMessage() const override { return failure_.empty() ? nullptr : failure_.c_str(); }

    // Makes the runs of a recognised page's blocks (the block event's work): sorted into
    // reading order, text blocks above the minimum confidence become runs. Needs a page.
    void collectBlocks(QVArray* blocks);
    void collectRecognizedBlock_Text(QVOCRRecognizedBlock* block);
    // A new property (owned by the caller) from the block's font, size, colour and style.
    QVExcelRunTextProperty* currentRProperty(QVOCRRecognizedBlock* block);
    // Glues run to the page's last run or appends it (retained) to the page's run list.
    void addToAllRunTextArray(QVExcelRunText* run, float wordSpace);
    // Starts a new page model for sheetNumber; false without a document.
    bool startPage(int sheetNumber);

    void QVOCRTesseractAPI_WillStartRecognition(QVOCRTesseractAPI* api) override;
    void QVOCRTesseractAPI_WillStartProcessPage(QVOCRTesseractAPI* api, unsigned index) override;
    void QVOCRTesseractAPI_DidAnalyzeLayoutPage(QVOCRTesseractAPI* api, unsigned index) override;
    QVOCRImageBuffer QVOCRTesseractAPI_GetThresholdedImage(QVOCRTesseractAPI* api, unsigned index,
                                                           QVOCRImageBuffer image) override;
    QVRect* QVOCRTesseractAPI_GetRectangles(QVOCRTesseractAPI* api, unsigned index,
                                            QVOCRImageBuffer image, unsigned dpi,
                                            unsigned* count) override;
    void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI* api, unsigned index,
                                           unsigned progress) override;
    void QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI* api, unsigned index,
                                           QVArray* blocks) override;
    void QVOCRTesseractAPI_DidEndProcessPage(QVOCRTesseractAPI* api, unsigned index) override;
    void QVOCRTesseractAPI_DidEndRecognition(QVOCRTesseractAPI* api) override;

    QVExcelPage* page = nullptr;
    QVExcelDocument* document = nullptr;
    // Pixels per point of the rendered page.
    float imageScaleX = 1.0f;
    float imageScaleY = 1.0f;
    int nextRunTextIndex = 0;
    QVOCRTesseractAPI* ocrDriver = nullptr;
    // Blocks at or below this confidence are dropped.
    float minConfidence = 0.0f;
    // Renders the page for recognition (new pixels owned by the caller, or an empty buffer);
    // the page renderer unless a test gives pixels of its own.
    using PageRenderer = QVOCRImageBuffer (*)(Page* page, int dpi);
    PageRenderer renderer;

private:
    bool fail(const std::string& message);
    // Registers the font of a run's property with the document's style table.
    void collectRunFont(QVExcelRunTextProperty* property);

    std::string failure_;
};
