#include "xlsx/exporter/QVExcelPDFPageParserOCR.h"

#include <cmath>
#include <cstring>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "imaging/ocr/QVOCRTesseractAPI.h"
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
    : QVPDFPageParserOCRBase(cancelFlagA, {.segmentation = kSheetPageSegmentation,
                                           .wordMergeFactor = kSheetWordMergeFactor,
                                           // A sheet has no place for pictures.
                                           .findsPictures = false}),
      document(documentA)
{ }

QVExcelPDFPageParserOCR::~QVExcelPDFPageParserOCR()
{
    QVReleaseAndClear(page);
}

QVObject* QVExcelPDFPageParserOCR::pageModel() const
{
    return page;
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

bool QVExcelPDFPageParserOCR::beginOCRPage(int sheetNumber)
{
    return startPage(sheetNumber);
}

void QVExcelPDFPageParserOCR::collectRecognizedBlock(QVOCRRecognizedBlock* block)
{
    if (block != nullptr && block->type == kQVOCRBlockTypeText) {
        collectRecognizedBlock_Text(block);
    }
}

bool QVExcelPDFPageParserOCR::endOCRPage(bool recognised)
{
    if (page == nullptr) {
        return false;
    }
    page->setParsing(false);
    if (recognised) {
        page->createPageSheet();
    }
    return true;
}

void QVExcelPDFPageParserOCR::reviseRecognizedBlocks(QVArray* blocks)
{
    // The driver has taken what it needs of the page's results: the engine may read parts of
    // the page again. Words read with doubt are read again beside their row's neighbour, and
    // the words sparse text left out (a lone quantity in a table cell) join the page's blocks.
    if (blocks == nullptr || ocrDriver == nullptr || ocrDriver->engine == nullptr) {
        return;
    }
    ocrDriver->engine->rereadDoubtfulWords(blocks);
    QVArray* missed = ocrDriver->engine->recognizeMissedWords(blocks);
    if (missed == nullptr) {
        return;
    }
    for (long i = 0; i < missed->count(); ++i) {
        blocks->addObject(missed->objectAtIndex(i));
    }
    missed->release();
}

float QVExcelPDFPageParserOCR::baselineOf(QVOCRRecognizedBlock* block, float middle) const
{
    // The engine may split one printed line into several lines, and a speck of dust joined to
    // a word stretches its line's box: the middles of such boxes differ by points, and the
    // runs would take rows of their own, in the order of their tops. Their baseline is the
    // line's own. One that does not lie within the line's box is not trusted.
    const QVRect box = block->pixBounds;
    const float y = (float(block->baseline[2]) + float(block->baseline[3])) * 0.5f;
    if (block->baseline[0] == block->baseline[1] || !(y >= box.origin.y) ||
        !(y <= box.origin.y + box.size.height)) {
        return middle;
    }
    return y / imageScaleY;
}

void QVExcelPDFPageParserOCR::collectRecognizedBlock_Text(QVOCRRecognizedBlock* block)
{
    if (block == nullptr || block->text == nullptr || page == nullptr) {
        return;
    }
    const QVRect points = pointsOfPixels(block->pixBounds);
    const float x = points.origin.x;
    const float y = points.origin.y;
    const float w = points.size.width;
    const float h = points.size.height;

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
    run->yBase = baselineOf(block, y + h * 0.5f);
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
