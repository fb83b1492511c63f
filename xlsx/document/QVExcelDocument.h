#pragma once
// The document writer of one spreadsheet conversion. It owns a hidden work folder next to the
// destination, into which the pages write their worksheet parts or CSV files as the page
// workers finish them; the workbook's shared strings and styles; the counts of written and
// merged pages; and, with all pages in one sheet, the writer that collects them in page order.
// At the end it writes the remaining package parts and zips the folder into the destination
// (XLSX), or moves the folder of CSV files there (zipped CSV output: zips it there instead).
// An existing CSV destination is replaced only when it is a folder holding nothing but
// "Sheet N.csv" files, an earlier conversion's output.
//
// Members by topic: QVExcelDocument.cpp (life cycle, work folder, pages, merge),
// QVExcelDocumentPackage.cpp (package parts, zip, CSV folder), QVExcelDocumentStyles.cpp
// (cell-format lookups).
//
// Work folder: "." + the destination's name beside the destination, made fresh; when that name
// is taken, the first free ".name-2", ".name-3", ... The document deletes only the folder it
// made, never following symbolic links.
//
// Concurrency: page workers call writeDocumentPage, mergeDocumentPageTempFileInOrderIfReady,
// the counters and the style lookups at once. `mutex` guards the page dictionary, the counters
// and the all-in-one writer; the shared strings and styles have locks of their own, never
// taken while `mutex` is held. Packaging runs after every worker has ended.
//
// Ownership: reference-counted. The document owns its strings, lists, shared strings, styles
// and all-in-one writer; accessors return borrowed pointers.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "converter/base/exporters/QVPDFPackageDocument.h"
#include "converter/base/package/QVPDFOrderedMerge.h"
#include "foundation/core/QVObject.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/sheet/QVExcelSheetCatalog.h"
#include "xlsx/sheet/QVExcelSheetTurns.h"

class QVArray;
class QVDictionary;
class QVExcelAIOSWriter;
class QVExcelNumber;
class QVExcelPage;
class QVExcelRunText;
class QVExcelSharedStrings;
class QVExcelStringItem;
class QVExcelStyle;
class QVString;
struct QVPDFInfo;

// The document-property settings, shared by every office document writer.
using QVExcelDocumentMetadata = QVPDFDocumentMetadata;

class QVExcelDocument : public QVObject, public QVPDFPackageDocument, public QVExcelSheetCatalog {
public:
    // outputFormat is not used: the destination's extension "xlsx" (exact) selects XLSX, any
    // other CSV. Creates the work folder fresh beside the destination (a free name when the
    // name is taken); hasError() tells whether that failed. The document keeps its own copy of
    // the options and hands them to its styles, shared strings and pages; the first form takes
    // the default options.
    QVExcelDocument(QVString* outputFormat, QVString* destinationPath, int pageCount);
    QVExcelDocument(QVString* outputFormat, QVString* destinationPath, int pageCount,
                    const QVExcelOptionValues& options);
    // Releases what the document owns; never touches the disk.
    ~QVExcelDocument() override;

    QVExcelDocument* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // A new media list, the relationships, writtenPages = 0. False when the work folder or the
    // shared-strings part could not be begun.
    bool writeDocumentBegin() override;
    // A spreadsheet has no place for the page's graphics: its pages are scanned for text alone.
    bool textOnly() const override { return true; }
    // A page holding a turn waits in the turns until every lower sheet has filled its values;
    // each page whose turn comes then fills its own and, outside all-in-one mode, writes its
    // part (outside the lock), on the worker that moved the turns on. Then, under the lock, the
    // page is kept for the all-in-one writer or counted as merged. Null is logged and ignored.
    void writeDocumentPage(QVExcelPage* page);
    // writeDocumentPage for a parser's sheet; false for a model that is no QVExcelPage or a
    // sheet number outside 1..pageCount (nothing written).
    bool writeParsedPage(QVObject* pageModel) override;
    // All-in-one: hands the stored pages to the writer strictly in sheet order, stepping over
    // the numbers of failed pages. Then streams the shared strings that are ready; its result.
    bool mergeDocumentPageTempFileInOrderIfReady() override;
    // A page that was not written (and not cancelled): the all-in-one merge goes on past its
    // number, and packaging gives its sheet an empty worksheet.
    void pageFailed(int sheetNumber) override;
    // A page or the all-in-one writer left out cells beyond the sheet limits: packaging still
    // writes the package but answers a failure that names the limit. Any thread.
    void noteSheetLimitExceeded() override;
    int getWritePagesCount() override;
    int getMergePagesCount() override;
    void writeDocumentEnd();
    void setPresentationRelationships();
    // Writes the package (XLSX) or moves the CSV folder into place. 0 on success, and the work
    // folder is gone. Otherwise a failure whose text is endFailureMessage(): with a part, the
    // zip or the move failed, the work folder is kept; with cells beyond the sheet limits the
    // output is still complete in every other respect.
    int packetZipFileIfNeed(QVPDFInfo* info);
    // writeDocumentEnd, then packetZipFileIfNeed; true when it answered 0.
    bool finishDocument(QVPDFInfo* info) override;
    // Releases the exporter's reference.
    void dispose() override { release(); }
    // The work folder (workFolder(), removeWorkFolder()), the first failure
    // (endFailureMessage(), hasError()), the page size, the cancel flag and the document-property
    // texts (setMetadata) are the package writer's.

    // The message of a conversion whose sheet lost cells beyond the limits.
    static const char* const kSheetLimitMessage;
    // The path of the theme part's source in the resources, below the resource root.
    static const char* const kThemeResource;

    // ---- Cell formats (QVExcelDocumentStyles.cpp) ----
    // The font id of a run's look under the options (the property's name, size and colour are
    // updated to what the font records). -1 for a null run. The int is not used.
    int collectFontsWithRun(QVExcelRunText* run, int unused = 0);
    // The cell-format index of a text cell: number format 49, the first run's font (font 0 for
    // rich text, whose runs carry their own fonts), the alignment, vertically centred, no wrap.
    // -1 for a null item or an item without runs.
    int collectCellStyleIndexForNumberFormat_Text(QVExcelStringItem* item,
                                                  QVExcel_Xf_Alignment_Horizontal horizontal);
    // The cell-format index of a number cell: the number's format (registered on first use),
    // the run's font, the fill and the alignment, wrapped when the options wrap text. -1 when
    // the run or the number is null or the number carries no format code.
    int collectCellStyleIndexForNumberFormat_Number(QVExcelRunText* run, QVExcelNumber* number,
                                                    int fillId,
                                                    QVExcel_Xf_Alignment_Horizontal horizontal);

    // ---- The catalog a page's sheet draws on (QVExcelDocumentStyles.cpp) ----
    const QVExcelOptionValues& optionValues() const override { return options_; }
    bool enterSharedString(QVExcelStringItem* item, int* index) override;
    int fillIdForFrame(QVRect frame) override;
    int textCellFormat(QVExcelStringItem* item,
                       QVExcel_Xf_Alignment_Horizontal horizontal) override;
    int numberCellFormat(QVExcelRunText* run, QVExcelNumber* number, int fillId,
                         QVExcel_Xf_Alignment_Horizontal horizontal) override;
    // Sheets take their cells' strings and formats in sheet order. Borrowed; never null.
    QVExcelSheetTurns* sheetTurns() override { return turns_; }

    // Borrowed; never null.
    QVExcelStyle* style() const { return style_; }
    // Borrowed; never null.
    QVExcelSharedStrings* sharedStrings() const { return sharedStrings_; }
    QVString* destinationPath() const { return destinationPath_; }
    bool isXlsx() const { return isXlsx_; }
    int sheetCount() const { return sheetCount_; }
    int pageCount() const { return pageCount_; }

private:
    enum class SheetState : unsigned char { None, Written, WriteFailed, Failed };

    // Writes a page whose values are filled (its part, outside the lock) and counts it.
    void writeFilledPage(QVExcelPage* page);
    // writeFilledPage for each page in order, releasing each.
    void writeFilledPages(std::vector<QVObject*> pages);
    // What the turns run when a sheet's turn comes: the page fills its cells' values.
    static QVExcelSheetTurns::FillStep fillStep();

    // Packaging steps (QVExcelDocumentPackage.cpp); each false after fail() was called.
    bool packageXlsx();
    bool packageCsv();
    bool writeWorkbookRelationships();
    bool writeEmptySheetsLeft();
    bool copyTheme();
    bool moveCsvFolderIntoPlace();
    // All-in-one, under mutex_: merges stored pages in order, stepping over failed numbers;
    // with `all`, also past numbers that never arrived.
    void mergeStoredPagesLocked(bool all);

    QVString* destinationPath_ = nullptr;
    QVExcelSharedStrings* sharedStrings_ = nullptr;
    QVExcelStyle* style_ = nullptr;
    QVExcelSheetTurns* turns_ = nullptr;
    // QVExcelPage by "Page_%d", waiting for the all-in-one writer.
    QVDictionary* pages_ = nullptr;
    // QVExcelRelationships elements.
    QVArray* relationships_ = nullptr;
    QVArray* media_ = nullptr;
    // QVString elements: the worksheets' relationship ids in sheet order.
    QVArray* sheetRIds_ = nullptr;
    QVExcelAIOSWriter* aiosWriter_ = nullptr;
    int sheetCount_ = 0;
    int pageCount_ = 0;
    int writtenPages_ = 0;
    int mergedPages_ = 0;
    // The order in which stored pages reach the all-in-one writer, under mutex_.
    QVPDFOrderedMerge merge_;
    // Fixed for the document's life: read from any thread without a lock.
    const QVExcelOptionValues options_;
    bool isXlsx_ = false;
    bool allInOne_ = false;
    bool addToRow_ = true;
    // By sheet number (index 0 unused), under mutex_.
    std::vector<SheetState> sheetStates_;
    std::atomic<bool> limitExceeded_{false};
    std::mutex mutex_;
};
