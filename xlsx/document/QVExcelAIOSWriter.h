#pragma once
// All pages in one sheet: collects the sheet models of the pages (columns, rows, merged
// ranges), appending each page below the rows collected so far or to the right of the
// columns, and at the end writes the one worksheet part or the one CSV file.
//
// Appending renumbers the page's rows (or columns) in place, and through them the positions of
// their cells' items and of the page's merged ranges. The offset is the highest row (column)
// number used so far, so pages never share a row even when a page's numbers have gaps.
//
// Concurrency: none of its own. The document calls it under its mutex, or while packaging
// after the page workers have ended.
//
// Ownership: reference-counted. The writer retains its path and the collected objects (the
// pages' own objects, not copies). createStringItems answers a new list the caller releases.
#include "foundation/core/QVObject.h"

class QVArray;
class QVExcelPage;
class QVString;

class QVExcelAIOSWriter : public QVObject {
public:
    // Retains the path; three empty lists.
    explicit QVExcelAIOSWriter(QVString* sheetPath);
    ~QVExcelAIOSWriter() override;

    QVExcelAIOSWriter* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Appends the page below the collected rows; null is ignored.
    void collectPageXMLToRow(QVExcelPage* page);
    // Appends the page to the right of the collected columns; null is ignored.
    void collectPageXMLToColumn(QVExcelPage* page);
    // The string items of every cell of every collected row, row by row in list order and
    // within a row in cell order. A new list the caller releases.
    QVArray* createStringItems();
    // The worksheet part at sheetPath. False when it could not be written completely.
    bool writePageSheet();
    // The CSV file at sheetPath; nothing is written without items (answers true). False when
    // the file could not be written.
    bool writePageCSV();
    // Whether the last write left out rows, columns or cells beyond the sheet limits.
    bool isLimitExceeded() const { return limitExceeded_; }

    // The highest row / column number used by the collected objects (0 when none).
    int highestRowNumber();
    int highestColumnNumber();

    // Borrowed; never null.
    QVString* sheetPath = nullptr;
    // QVExcelColumn elements. Never null.
    QVArray* columns = nullptr;
    // QVExcelRow elements. Never null.
    QVArray* rows = nullptr;
    // QVExcelMergedCell elements. Never null.
    QVArray* mergedCells = nullptr;

private:
    void noteAppendedPage(QVExcelPage* page);

    bool limitExceeded_ = false;
    int highestRow_ = 0;
    int highestColumn_ = 0;
};
