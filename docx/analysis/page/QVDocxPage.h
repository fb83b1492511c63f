#pragma once
// The word-processing model of one PDF page: its run lists as the page parser fills them, its
// page sections once the analysis has laid them out, the counters that number what the parsers
// make, and the page's own section record (page size, margins, borders, columns). The document
// writer writes a finished page through writePageBegin, one of the page writers and
// writePageEnd, on the worker that built it.
//
// Ownership: reference-counted (QVObject). The page owns its arrays (one reference to every
// run, table and section), language and the text box and text path under construction;
// document and cancelFlag are borrowed.
//
// Members by topic: QVDocxPage.cpp (life cycle, writers), QVDocxPagePipeline.cpp (the stages,
// the rotation vote, the text box the scan builds), QVDocxPageRunFilters.cpp (the first
// stages).
#include <atomic>
#include <cstdint>
#include <functional>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVArray;
class QVDocxDocument;
class QVDocxParagraph;
class QVDocxRunTextBox;
class QVDocxTextBoxInfo;
class QVDocxTextPathInfo;
class QVHTMLFileWriter;
class QVString;
class QVTextFileWriter;
class QVXMLFileWriter;

class QVDocxPage : public QVObject {
public:
    // Empty run and section lists; sectProperty the hidden defaults, then present, type
    // "continuous" and the page size; counters 0, 0 and 1.
    QVDocxPage(QVSize pageSize, QVTransform transform, int pdfPageNumber, int pageOrdinal,
               bool isDocumentFirstPage, bool isDocumentLastPage, std::atomic<bool>* cancelFlag);
    ~QVDocxPage() override;

    // A new page (owned by the caller) with the same size, transform, numbers, flags, cancel
    // flag, borders and section record, and empty lists.
    QVDocxPage* copy() override;
    QVDocxPage* retain() override;
    const char* idClassName() override;
    // "QVDocxPage".
    const char* className() override;

    // Sets the page width and height of sectProperty.
    void updatePDFPageSize(QVSize size);

    // The analysis stages in their fixed order (QVDocxPagePipeline.cpp): a set cancel flag
    // ends the list at the next look, leaving the page as far as it got (such a page is not
    // written). onlyText for the text-only outputs (no picture merging, no shape pictures).
    // Runs once per page: the stages consume and replace the run lists.
    void processPDFPage(bool onlyText);
    // The extra rotation (degrees, 0 for none) under which the page reads better: the turn most
    // text boxes share, asked only when the body holds at most 99 runs and the boxes hold at
    // least 3 runs and more than the body. The parser scans again with it when it is above 0.
    int autoRotationOfPDFPage();
    // Called with each stage's name right before the stage runs (tests record the order and may
    // set the cancel flag from it); empty by default.
    std::function<void(const char* stage)> stageObserver;

    // Run filters and merges, the first stages (their own source).
    // Renumbers the scan order of the runs, boxes, pictures, paths and tables, then text order.
    void updateAllPDFScanIndex();
    // Page language and standardised size, widths and font on every text run.
    void optimizeAllRunTextPropertyIfNeed();
    // Drops text hidden under an opaque picture or filled rectangle drawn after it.
    void filterAllRunTextArray();
    // Overprinted copies of a run become one bold run, the last drawn.
    void removeDuplicateRunTexts();
    // Merges runs of one text-show operation (blanks at gaps); trim splits groups at blank runs.
    void mergeAllRunTextsByShowIndex(bool trim);
    // Merges runs that continue one another on their line without a gap.
    void mergeAllRunTextsIfNeed(bool trim);

    // The later stages: path clean-up, picture merging, underlines and highlights, tables, text
    // boxes from annotations and shapes, the layout, shape pictures, page objects and floating
    // pictures. Each leaves the page as it is until its analysis is written.
    void filterAllRunPathArray();
    void convertImages2ImageIfNeed();
    void convertPathsForUnderLineIfNeed();
    void convertPathsForHighLightIfNeed();
    void convertPath2TableIfNeed();
    void convertAnnotation2TextBox();
    void convertTextInShape2TextBox();
    void createPageWithColumn();
    void convertShapes2ImageIfNeed();
    void createPageXMLObjects();
    void insertAllFloatRunPicts();

    // Pictures that touch or overlap, merged (QVDocxPageImages.cpp). The groups of the pool (a
    // new array, owned by the caller, of new arrays), in the order their seeds come; one group:
    // a new array owned by the caller, empty for an empty pool.
    QVArray* findIntersectImagesGroups(QVArray* pool, bool strict);
    QVArray* findIntersectImages(QVArray* pool, bool strict);

    // What an opaque shape or picture drawn over rect hides (QVDocxPageHiddenObjects.cpp): the
    // text runs, paths and pictures lying inside it leave the page; text boxes and text paths
    // stay.
    void removeAllObjectsHiddenBehindInRect(QVRect rect);
    void _removeTextsHiddenBehindInRect(QVRect rect);
    void _removePathsHiddenBehindInRect(QVRect rect);
    void _removeImagesHiddenBehindInRect(QVRect rect);

    // Floating drawings anchored to paragraphs (QVDocxPageObjects.cpp).
    void doInsertAllRunPictArray(QVArray* picts);
    // rect shrunk by d on each side, or a 0.2 strip at its middle where it is not wider
    // (taller) than 2d.
    static QVRect zoomRect(QVRect rect, float d);
    // Whether something of the kind with a scan index from..to (inclusive) meets rect shrunk by
    // 2 (tables: 3); text boxes count whatever their index.
    bool haveTextUpperInRect(QVRect rect, int64_t from, int64_t to);
    bool haveTextBoxUpperInRect(QVRect rect, int64_t from, int64_t to);
    bool haveImageUpperInRect(QVRect rect, int64_t from, int64_t to);
    bool haveShapeUpperInRect(QVRect rect, int64_t from, int64_t to);
    bool haveTableUpperInRect(QVRect rect, int64_t from, int64_t to);
    // A page the layout gave no section gets one blank section carrying the page's record,
    // head and foot of the page at once.
    void addBlankPageSectionIfNeed();

    // The layout (QVDocxPageLayout.cpp): the margins the page is given from the largest that
    // keep its content inside (whole points, or 36, 72 or 144).
    static QVDocx_PgMar bestPgMarWithMaxPGMar(QVDocx_PgMar maxMargins);
    // A new text box (caller owns one reference) holding runs laid out in its own sections;
    // null for an empty array. Numbered from page's shape counter.
    static QVDocxRunTextBox* NewTextBoxWithRunTextArray(QVArray* runs, QVDocxPage* page);

    // The text box the scan is building (rotated or boxed text).
    // A new array (owned by the caller) of the text runs of every text box, in box order.
    QVArray* allRunTextArrayInTextBoxes();
    // Borrowed; null when the cache holds no paragraph.
    QVDocxParagraph* cachedTextBoxLastParagraph();
    // Borrowed (the cache holds it): a new paragraph taking the last one's properties.
    QVDocxParagraph* cachedTextBoxNewParagraph();
    // Sum of the cached paragraphs' line spacings; 0 for none.
    float cachedTextBoxHeight();
    // Widest first line of the cached paragraphs; 0 for none.
    float cachedTextBoxWidthMax();

    void writePageBegin();
    void writePageEnd();
    // The page bookmark, then every section in order with flag passed on.
    void writePageWithXMLWriter(QVXMLFileWriter* writer, bool flag);
    // Every section in order as plain text (the flag is not passed on).
    void writePageWithWriter_TXT(QVTextFileWriter* writer, bool flag);
    // w:bookmarkStart (id and name the ordinal) and w:bookmarkEnd.
    void writePDFPageBookmark(QVXMLFileWriter* writer);

    // Owned; "en-US".
    QVString* language = nullptr;
    // Borrowed; set by the parser right after construction.
    QVDocxDocument* document = nullptr;
    // Registers a picture file with a document (QVDocxDocument::collectImageWithPath): a new
    // relationship id owned by the caller, or null. The document sits above the page, so it
    // installs this itself when the library loads; null until then (no relationship is made).
    using ImageCollector = QVString* (*)(QVDocxDocument* document, QVString* path, bool reuse);
    static ImageCollector imageCollector;
    int32_t pageBorderType = 0;
    QVDocx_Borders pageBorders;
    QVDocx_SectPr sectProperty;
    // Owned run lists, as the parsers fill them.
    QVArray* allRunTextArray = nullptr;
    QVArray* allRunTextBoxArray = nullptr;
    QVArray* allRunTextPathArray = nullptr;
    QVArray* allRunImageArray = nullptr;
    QVArray* allRunPathArray = nullptr;
    QVArray* allTableArray = nullptr;
    // The text box and text path under construction while scanning; owned.
    bool isTextBoxWriting = false;
    QVArray* cachedTextBoxParagraphArray = nullptr;
    QVDocxTextBoxInfo* cachedTextBoxInfo = nullptr;
    bool isTextPathWriting = false;
    QVString* cachedTextPathText = nullptr;
    QVDocxTextPathInfo* cachedTextPathInfo = nullptr;
    // Owned: QVDocxPageSection elements, top to bottom.
    QVArray* pageSectionArray = nullptr;
    int64_t pdfScanIndexCounter = 0;
    int64_t pictIndexCounter = 0;
    int64_t shapeIdCounter = 1;
    float tableLineTolerance = 12.0f;
    QVTransform pageTransform = QVTransformIdentity;
    int32_t pdfPageNumber = 0;
    int32_t pageOrdinal = 0;
    bool isDocumentFirstPage = false;
    bool isDocumentLastPage = false;
    // Borrowed; may be null.
    std::atomic<bool>* cancelFlag = nullptr;
    // Set once a section break of the page has been given no type (it starts a new page); at
    // most one per page. Cleared before the sections build their write lists.
    bool isNewPageBreakWritten = false;
    // Set while the page is being written (between writePageBegin and writePageEnd).
    bool isWriting = false;
    // The page's text was recognised by OCR: the merge by show-text index is skipped.
    bool isOCRPage = false;
    // The run's Word options as the document keeps them (the parser copies them in); the
    // defaults for a page made without a document.
    QVPDF2WordOptions wordOptions;
    // The document writes HTML laid out as text flow (the parser tells from the document).
    bool isHTMLTextFlowOutput = false;
    // The options' image resolution (dots per inch), which the parser copies in; merged
    // pictures are drawn at it.
    int32_t imageResolution = 300;

private:
    bool isCancelled() const;
    void enterStage(const char* name);
};
