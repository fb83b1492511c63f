#pragma once
// Turns one scanned page into the text runs of a QVExcelPage and has the page build its sheet.
// The OCR page-parser base renders and recognises the page; every word it hands on becomes a
// run in page points (origin top left, y down), glued to the previous run when it continues
// the same line in the same look; ruling lines and picture areas are not kept. The runs then
// go through the same layout and sheet building as text pages.
//
// The base's hooks: beginOCRPage starts a new QVExcelPage (false without a document), the
// block hook makes the runs, endOCRPage builds the sheet of a recognised page. Threads and
// failures are the base's.
//
// Ownership: the parser owns one reference to `page` (released with the next page or the
// parser). The document is borrowed. currentRProperty answers a new property owned by the
// caller.
#include <atomic>

#include "converter/base/parsers/QVPDFPageParserOCRBase.h"

class QVExcelDocument;
class QVExcelPage;
class QVExcelRunText;
class QVExcelRunTextProperty;
class QVOCRRecognizedBlock;

class QVExcelPDFPageParserOCR final : public QVPDFPageParserOCRBase {
public:
    // Both borrowed; every other field empty.
    QVExcelPDFPageParserOCR(QVExcelDocument* document, std::atomic<bool>* cancelFlag);
    ~QVExcelPDFPageParserOCR() override;

    // The sheet's page (borrowed).
    QVObject* pageModel() const override;

    // A word of the page as a run. Needs a page.
    void collectRecognizedBlock_Text(QVOCRRecognizedBlock* block);
    // The run's baseline in points: the engine's baseline of the block's line, or middle when it
    // gives none within the line's box.
    float baselineOf(QVOCRRecognizedBlock* block, float middle) const;
    // A new property (owned by the caller) from the block's font, size, colour and style.
    QVExcelRunTextProperty* currentRProperty(QVOCRRecognizedBlock* block);
    // Glues run to the page's last run or appends it (retained) to the page's run list.
    void addToAllRunTextArray(QVExcelRunText* run, float wordSpace);
    // Starts a new page model for sheetNumber; false without a document.
    bool startPage(int sheetNumber);

    QVExcelPage* page = nullptr;
    QVExcelDocument* document = nullptr;
    int nextRunTextIndex = 0;

protected:
    bool beginOCRPage(int sheetNumber) override;
    // Words become runs; ruling lines and picture areas have no place in the sheet.
    void collectRecognizedBlock(QVOCRRecognizedBlock* block) override;
    // Builds the sheet of a recognised page; always true.
    bool endOCRPage(bool recognised) override;
    // Reads doubtful words again in their row and adds the words sparse text left out.
    void reviseRecognizedBlocks(QVArray* blocks) override;

private:
    // Registers the font of a run's property with the document's style table.
    void collectRunFont(QVExcelRunTextProperty* property);
};
