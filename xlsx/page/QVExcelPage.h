#pragma once
// One page of a spreadsheet conversion: the runs a page parser collected, their layout into
// rows, columns and spans, the sheet model built from them, and the writers of the page's own
// worksheet part or CSV file. Members are spread over sources by topic: QVExcelPage.cpp (life
// cycle), QVExcelPageLayout.cpp (rows, columns, spans, string items), QVExcelPageSheet.cpp
// (the sheet model) and QVExcelPageWriters.cpp (worksheet and CSV).
//
// Geometry: points of the page's display space, origin at the top left, y growing downwards.
//
// The page is a holder: the sheet builder and the sheet part writer (xlsx/sheet/) do the work,
// and the page's members delegate to them. It knows its workbook only as the narrow catalog of
// options, shared strings and cell formats (QVExcelSheetCatalog), never as the document above
// it. The layout, the sheet and the writers follow the page's `options`, which it takes from
// the catalog it is given.
//
// Concurrency: a page belongs to the worker thread that parses it; only the workbook's shared
// strings and styles (reached through `document`) are shared, each behind its own lock.
//
// Ownership: reference-counted. The page owns its arrays and retains the work folder; the
// catalog is borrowed. Getters and fields never hand out a reference.
#include <memory>

#include "foundation/core/QVObject.h"
#include "xlsx/layout/QVExcelRules.h"
#include "xlsx/options/QVExcelOptionValues.h"

class QVArray;
class QVExcelCell;
class QVExcelMergedCell;
class QVExcelPendingValues;
class QVExcelRunText;
class QVExcelSheetCatalog;
class QVExcelSheetTurns;
class QVExcelStringItem;
class QVString;
struct QVExcelSheetModel;

class QVExcelPage : public QVObject {
public:
    // Empty arrays, parsing on, no document. The work folder is retained and sheetNumber stored
    // only when a folder is given (else the number stays 0).
    QVExcelPage(int sheetNumber, QVString* workFolder);
    ~QVExcelPage() override;

    QVExcelPage* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // ---- Layout (QVExcelPageLayout.cpp) ----
    // Removes text drawn twice, merges the runs of one cell, numbers rows and columns and
    // computes the spans of allRunTextArray, keeping to the page's rules.
    void layoutAllRunTexts();
    // One string item per (row, column) of the laid-out runs, without items whose runs hold
    // only white space or no text at all, in the order of their first runs. The caller
    // releases the new list; null for null.
    static QVArray* CreateStringItemsFromRuns(QVArray* runs);
    // The runs to remove so that of each group of duplicates only the last one made stays.
    // A new list the caller releases.
    static QVArray* FindDuplicateRunTexts(QVArray* runs);
    void creatTempRowsByY();
    // The runs of the given groups after their merging, depth first. A new list.
    QVArray* getAllRunTextsFromArray(QVArray* groups);
    void calculateRowNumber();
    void correctColumnNumber(int unused = 0);
    void mergeColumnArrayLoop();
    void calculateRunTextMergeLength();
    // Runs grouped by rowIndex (columnIndex), ascending; new lists of new lists.
    QVArray* creatRowArray();
    QVArray* creatColumnArray();
    // The first run with that row and column, or null. Borrowed.
    QVExcelRunText* getRunTextAtRow(int row, int column);

    // ---- Sheet model (QVExcelPageSheet.cpp) ----
    // Lays the runs out and fills sheetRows, sheetColumns and sheetMergeCells, collecting shared
    // strings and styles through the catalog.
    void createPageSheet();
    // Fills sheetRows, sheetColumns and sheetMergeCells from string items whose rows and
    // columns are already numbered (QVExcelSheetBuilder::BuildSheet); null items: an empty sheet.
    void buildSheet(QVArray* items);
    // Replaces the contents of the page's sheet lists with the model's, and keeps its values
    // step when the build deferred it.
    void holdSheet(QVExcelSheetModel& sheet);
    // Whether the sheet built by createPageSheet still waits for its turn to fill its values.
    bool hasPendingValues() const { return pendingValues_ != nullptr; }
    // Whether the page holds a turn of the workbook's turns: the document then hands the
    // built page to the turns (arrival) before writing it.
    bool holdsTurn() const { return turns_ != nullptr; }
    // Fills the cells' values and formats from the catalog (the sheet's turn has come), with
    // the workbook's fonts counted for this sheet; then the page holds its turn no more. Does
    // nothing when no values wait.
    void fillSheetValues();
    // The members below delegate to QVExcelSheetBuilder.
    // A new cell holding the item, or null for a null item. The caller owns the cell.
    QVExcelCell* createCellWithStringItem(QVExcelStringItem* item);
    // A new list without crossing ranges, or null for null. The caller releases it.
    static QVArray* FixedCrossMergedCells(QVArray* merged);
    static bool IsHaveCrossMergedCells(QVArray* merged);
    // The range crossing the most others (the first of equal counts); null when none crosses.
    // Borrowed from the list.
    static QVExcelMergedCell* FindTopOneMergedCells(QVArray* merged);
    static void UpdateAllColumnsCellAlignment(QVArray* columns);

    // ---- Writers (QVExcelPageWriters.cpp) ----
    // workFolder/xl/worksheets/sheet<sheetNumber>.xml. False when the part could not be
    // written completely.
    bool writePageSheet();
    // workFolder/Sheet <sheetNumber>.csv in UTF-16LE with a byte order mark. False when the file
    // could not be written.
    bool writePageCSV();

    // The workbook's catalog (the document), borrowed; null: cells keep no value. A catalog
    // also gives the page its options; null leaves them as they are. A page with a sheet number
    // announces its sheet to the catalog's turns and holds its turn until the catalog fills its
    // values in that turn (fillSheetValues), or until it is let go or given another catalog.
    void setDocument(QVExcelSheetCatalog* newDocument);
    void setParsing(bool parsing) { isParsing = parsing; }

    QVString* workFolder = nullptr;
    // QVExcelColumn elements. Never null.
    QVArray* sheetColumns = nullptr;
    // QVExcelRow elements. Never null.
    QVArray* sheetRows = nullptr;
    // QVExcelMergedCell elements. Never null.
    QVArray* sheetMergeCells = nullptr;
    // QVExcelRunText elements. Never null.
    QVArray* allRunTextArray = nullptr;
    // QVExcelTempRow elements. Never null.
    QVArray* allTempRowArray = nullptr;
    // The rules the page draws, in display space; the page parser collects them.
    QVExcelRules rules;
    bool isParsing = true;
    int sheetNumber = 0;
    QVExcelSheetCatalog* document = nullptr;
    // The options the page is laid out, built and written under; the defaults until a catalog
    // is set.
    QVExcelOptionValues options;

private:
    // Gives back a turn not taken.
    void releaseTurn();

    // Retained while the page holds a turn of its sheet.
    QVExcelSheetTurns* turns_ = nullptr;
    // The values step of the built sheet, waiting for the sheet's turn.
    std::unique_ptr<QVExcelPendingValues> pendingValues_;
    // The extents of the page's group headers from its rules, by run of allRunTextArray; made
    // by layoutAllRunTexts once rows are numbered, read by the column numbering and spans.
    QVExcelRules::HeaderExtents headerExtents_;
};
