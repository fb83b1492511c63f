#pragma once
// The sheet model of one page from its string items: one cell per item, the rows with their
// heights, the columns with their widths, the merged ranges, every cell's alignment, value
// and format. QVExcelPage::createPageSheet lays the page out, makes the items and hands them
// here; tests hand in items whose rows and columns they set themselves.
//
// Concurrency: runs on the page's worker thread. Only the document's shared strings and
// styles are shared; each lookup takes their own lock. The options holder is only read.
//
// Ownership: the items stay the caller's; the page retains the rows, columns and ranges it
// receives. Nothing here keeps state.
#include <chrono>
#include <vector>

class QVArray;
class QVExcelPage;

class QVExcelSheetBuilder {
public:
    QVExcelSheetBuilder() = delete;

    // Fills the page's sheetRows, sheetColumns and sheetMergeCells from the items
    // (QVExcelStringItem, rows and columns numbered, 1-based). Text cells enter the document's
    // shared strings; without a document the cells keep no value and no format. A null page
    // does nothing; null or empty items leave the page's sheet lists empty. `started` is when
    // the page's build began, for the timing lines of the log.
    static void BuildSheet(QVExcelPage* page, QVArray* items,
                           std::chrono::steady_clock::time_point started);
    static void BuildSheet(QVExcelPage* page, QVArray* items)
    {
        BuildSheet(page, items, std::chrono::steady_clock::now());
    }

    // A new list of the ranges (QVExcelMergedCell) renumbered for rows and columns that keep
    // only the given old numbers (ascending), which become 1, 2, 3 … in that order. A range
    // keeps the same kept cells: its first row (column) becomes the first kept one at or after
    // it, its last the last kept one at or before it. A range left with one cell or none is
    // dropped. The caller releases the list; null for a null list.
    static QVArray* RenumberMergedCells(QVArray* merged, const std::vector<int>& keptRows,
                                        const std::vector<int>& keptColumns);
};
