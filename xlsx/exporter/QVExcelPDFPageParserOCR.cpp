#include "xlsx/exporter/QVExcelPDFPageParserOCR.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include "converter/base/QVPDFOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "imaging/ocr/QVOCRTesseractAPI.h"
#include "imaging/render/XPDFImageKit.h"
#include "pdf/document/Page.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/styles/QVExcelStyle.h"
#include "xlsx/styles/QVExcelStyleFont.h"

namespace {

// Sparse text finds the words of tables and forms wherever they stand on the page.
constexpr QVOCRPageSegmentationMode kSheetPageSegmentation = kQVOCRPageSegSparseText;
// Words of a line whose gap is below half the line height join one block.
constexpr int kSheetWordMergeFactor = 1;
// Runs whose vertical middles or edges are this close (points) are on one line / touching.
constexpr float kGlueDistance = 2.0f;
// Longest font name the style table takes, in bytes.
constexpr size_t kMaxFontNameBytes = 255;

} // namespace

QVExcelPDFPageParserOCR::QVExcelPDFPageParserOCR(QVExcelDocument* documentA,
                                                 std::atomic<bool>* cancelFlagA)
    : QVPDFPageParserBase(cancelFlagA), document(documentA),
      renderer(&XPDFImageKit_ExportPageToImageBuffer)
{ }

QVExcelPDFPageParserOCR::~QVExcelPDFPageParserOCR()
{
    QVReleaseAndClear(page);
    delete ocrDriver;
}

QVObject* QVExcelPDFPageParserOCR::pageModel() const
{
    return page;
}

void QVExcelPDFPageParserOCR::XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*,
                                                              QVSize)
{ }

bool QVExcelPDFPageParserOCR::fail(const std::string& message)
{
    failure_ = message;
    QV_LOG("QVExcelPDFPageParserOCR: %s", message.c_str());
    if (page != nullptr) {
        page->setParsing(false);
    }
    return false;
}

bool QVExcelPDFPageParserOCR::startPage(int sheetNumber)
{
    if (document == nullptr) {
        QV_LOG("Error: documentHandle ==> NULL");
        return false;
    }
    QVReleaseAndClear(page);
    page = new QVExcelPage(sheetNumber, document->workFolder());
    page->setDocument(document);
    page->setParsing(true);
    nextRunTextIndex = 0;
    return true;
}

bool QVExcelPDFPageParserOCR::convertPDFPage(Page* pdfPage, int sheetNumber, bool, bool, bool)
{
    failure_.clear();
    if (document == nullptr) {
        QV_LOG("Error: documentHandle ==> NULL");
        return false;
    }
    delete ocrDriver;
    ocrDriver = nullptr;
    if (pdfPage == nullptr || !pdfPage->isOk()) {
        QV_LOG("Error: pageA ==> NULL");
        return false;
    }
    try {
        if (!startPage(sheetNumber)) {
            return false;
        }
        setUpPageGeometry(pdfPage);
        const QVPDFOCROptions* ocr = options != nullptr ? options->ocrOptions : nullptr;
        const QVPDFOCROptions defaults;
        if (ocr == nullptr) {
            ocr = &defaults;
        }
        // The resolution divides every block position: a page without one cannot be placed.
        if (ocr->dpi <= 0) {
            return fail("The OCR resolution must be positive (" + std::to_string(ocr->dpi) + ").");
        }
        minConfidence = ocr->minConfidence;
        imageScaleX = static_cast<float>(ocr->dpi) / 72.0f;
        imageScaleY = imageScaleX;

        QVString* dataPath = QVOCRTesseractAPI::GetOCRDefaultRootPath();
        ocrDriver = new QVOCRTesseractAPI(this, ocr->language, nullptr, nullptr,
                                          dataPath != nullptr ? dataPath->UTF8String() : nullptr,
                                          kSheetPageSegmentation, ocr->engineMode);
        QVReleaseAndClear(dataPath);
        if (!ocrDriver->engine->hasEngine()) {
            const char* why = ocrDriver->engine->initFailure();
            return fail(why != nullptr ? why : "The OCR engine could not be started.");
        }
        ocrDriver->engine->setSourceResolution(static_cast<unsigned>(ocr->dpi));
        ocrDriver->engine->wordMergeFactor = kSheetWordMergeFactor;

        QVOCRImageBuffer image =
            renderer != nullptr ? renderer(pdfPage, ocr->dpi) : QVOCRImageBuffer{};
        if (image.pixels == nullptr) {
            return fail("The page could not be rendered for OCR.");
        }
        ocrDriver->startRecognizeImages(&image, 1, static_cast<unsigned>(ocr->dpi),
                                        ocr->preprocessing != 0, true);
        page->setParsing(false);
        if (!ocrDriver->engine->isRecognized) {
            return fail("The page could not be recognised.");
        }
        if (isCancelled()) {
            return false;
        }
        page->createPageSheet();
        return true;
    } catch (const std::bad_alloc&) {
        return fail("Out of memory.");
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("The page could not be converted.");
    }
}

void QVExcelPDFPageParserOCR::collectBlocks(QVArray* blocks)
{
    if (blocks == nullptr || page == nullptr) {
        return;
    }
    blocks->sortUsingComparator(Comparator_SortWordBlocks);
    const int64_t n = blocks->count();
    for (int64_t i = 0; i < n; ++i) {
        auto* block =
            dynamic_cast<QVOCRRecognizedBlock*>(blocks->objectAtIndex(static_cast<long>(i)));
        if (block == nullptr || block->type != kQVOCRBlockTypeText) {
            continue;
        }
        if (block->confidence > minConfidence) {
            collectRecognizedBlock_Text(block);
        } else if (QVLogIsEnabled()) {
            QV_LOG("QVExcelPDFPageParserOCR: discarded %s", block->descriptionN(0));
        }
    }
}

void QVExcelPDFPageParserOCR::collectRecognizedBlock_Text(QVOCRRecognizedBlock* block)
{
    if (block == nullptr || block->text == nullptr || page == nullptr) {
        return;
    }
    const QVRect pixels = block->pixBounds;
    const float x = pixels.origin.x / imageScaleX;
    const float y = pixels.origin.y / imageScaleY;
    const float w = pixels.size.width / imageScaleX;
    const float h = pixels.size.height / imageScaleY;

    auto* run = new QVExcelRunText();
    run->pdfScanIndex = nextRunTextIndex++;
    QVExcelRunTextProperty* property = currentRProperty(block);
    run->setRunProperty(property);
    // A copy of its own: gluing appends to the run's text.
    QVString* text = block->text->copy();
    run->setText(text);
    text->release();
    run->rotation = 0.0f;
    run->yTop = y;
    run->yBase = y + h * 0.5f;
    run->yBottom = y + h;
    run->xLeft = x;
    run->xRight = x + w;
    run->Width = w;
    addToAllRunTextArray(run, static_cast<float>(block->fontsize));
    collectRunFont(property);
    property->release();
    run->release();
}

QVExcelRunTextProperty* QVExcelPDFPageParserOCR::currentRProperty(QVOCRRecognizedBlock* block)
{
    auto* property = new QVExcelRunTextProperty();
    const char* fontName = block->getFontName();
    QVString* name = new QVString(static_cast<long>(std::strlen(fontName)), fontName);
    property->setFontName(name);
    property->setFamilyName(name);
    property->setReplaceFontName(name);
    name->release();
    property->fontSize = static_cast<double>(block->fontsize);
    if (block->textColor != nullptr) {
        property->setColor(block->textColor);
    } else {
        QVColor* black = new QVColor(0, 0, 0, 255);
        property->setColor(black);
        black->release();
    }
    property->bold = block->isBold;
    property->italic = block->isItalic;
    return property;
}

void QVExcelPDFPageParserOCR::addToAllRunTextArray(QVExcelRunText* run, float wordSpace)
{
    if (run == nullptr || page == nullptr || page->allRunTextArray == nullptr) {
        return;
    }
    QVArray* runs = page->allRunTextArray;
    QVExcelRunText* last =
        runs->count() > 0 ? dynamic_cast<QVExcelRunText*>(runs->lastObject()) : nullptr;
    if (last != nullptr && last->text != nullptr && run->text != nullptr) {
        const float dy = run->yBase - last->yBase;
        const float dx = run->xLeft - last->xRight;
        const float dxw = dx - wordSpace;
        const bool sameLook =
            run->runProperty != nullptr && run->runProperty->isEqualToRPr(last->runProperty);
        if (std::fabs(dy) < kGlueDistance && sameLook) {
            if (std::fabs(dx) < kGlueDistance) {
                last->text->appendString(run->text);
                last->Width += run->Width;
                last->xRight = run->xRight;
                return;
            }
            if (dxw < kGlueDistance) {
                last->text->appendChar(' ');
                last->text->appendString(run->text);
                last->Width += wordSpace + run->Width;
                last->xRight = run->xRight;
                return;
            }
        }
    }
    runs->addObject(run);
}

void QVExcelPDFPageParserOCR::collectRunFont(QVExcelRunTextProperty* property)
{
    if (property == nullptr || document == nullptr || document->style() == nullptr) {
        return;
    }
    std::string name = property->fontName != nullptr && property->fontName->byteLength() > 0
                           ? std::string(property->fontName->UTF8String())
                           : std::string(QVExcelUtilities::defaultFontNameChars());
    if (name.size() > kMaxFontNameBytes) {
        name.resize(kMaxFontNameBytes);
    }
    const QVExcel_Font record = QVExcelUtilities::makeExcelFont(property->fontSize, name.c_str(),
                                                                property->bold, property->italic);
    QVExcelStyleFont* font = new QVExcelStyleFont(record, property->color);
    document->style()->collectStyleFonts(font);
    font->release();
}

void QVExcelPDFPageParserOCR::QVOCRTesseractAPI_WillStartRecognition(QVOCRTesseractAPI*)
{
    QV_LOG("QVExcelPDFPageParserOCR: recognition starts");
}

void QVExcelPDFPageParserOCR::QVOCRTesseractAPI_WillStartProcessPage(QVOCRTesseractAPI*,
                                                                     unsigned index)
{
    QV_LOG("QVExcelPDFPageParserOCR: image %u starts", index);
}

void QVExcelPDFPageParserOCR::QVOCRTesseractAPI_DidAnalyzeLayoutPage(QVOCRTesseractAPI*,
                                                                     unsigned index)
{
    QV_LOG("QVExcelPDFPageParserOCR: layout of image %u analysed", index);
}

QVOCRImageBuffer QVExcelPDFPageParserOCR::QVOCRTesseractAPI_GetThresholdedImage(QVOCRTesseractAPI*,
                                                                                unsigned,
                                                                                QVOCRImageBuffer)
{
    return QVOCRImageBuffer{};
}

QVRect* QVExcelPDFPageParserOCR::QVOCRTesseractAPI_GetRectangles(QVOCRTesseractAPI*, unsigned,
                                                                 QVOCRImageBuffer, unsigned,
                                                                 unsigned* count)
{
    if (count != nullptr) {
        *count = 0;
    }
    return nullptr;
}

void QVExcelPDFPageParserOCR::QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI*, unsigned index,
                                                                unsigned progress)
{
    QV_LOG("QVExcelPDFPageParserOCR: image %u at %u%%", index, progress);
}

void QVExcelPDFPageParserOCR::QVOCRTesseractAPI_ProcessProgress(QVOCRTesseractAPI*, unsigned,
                                                                QVArray* blocks)
{
    collectBlocks(blocks);
}

void QVExcelPDFPageParserOCR::QVOCRTesseractAPI_DidEndProcessPage(QVOCRTesseractAPI*,
                                                                  unsigned index)
{
    QV_LOG("QVExcelPDFPageParserOCR: image %u ends", index);
}

void QVExcelPDFPageParserOCR::QVOCRTesseractAPI_DidEndRecognition(QVOCRTesseractAPI*)
{
    QV_LOG("QVExcelPDFPageParserOCR: recognition ends");
}
