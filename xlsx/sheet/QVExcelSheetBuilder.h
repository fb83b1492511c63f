#pragma once
// The sheet model of one page from its string items: one cell per item, the rows with their
// heights, the columns with their widths, the merged ranges without crossings, every cell's
// alignment, value and format. QVExcelPage::createPageSheet lays the page out, makes the items
// and hands them here; tests hand in items whose rows and columns they set themselves.
// Members by topic: QVExcelSheetBuilder.cpp (the build) and QVExcelSheetBuilderRanges.cpp
// (cells, merged ranges, column alignment).
//
// Concurrency: runs on the page's worker thread. Only the workbook's shared strings and
// styles, reached through the catalog, are shared; each lookup takes their own lock, and all
// of them happen inside the caller's turn when one is given, or later, in the caller's own
// order, when the turn defers them. The options are the caller's values, only read.
//
// Ownership: the items stay the caller's; the model owns the new lists it holds.
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QVArray;
class QVExcelCell;
class QVExcelMergedCell;
class QVExcelNumber;
class QVExcelSheetCatalog;
class QVExcelStringItem;
struct QVExcelOptionValues;

// The values step of a build, kept for later: every cell's value and format, drawn from the
// catalog in cell order, exactly as the build would have done it. Holds its cells and the
// numbers read from them (retained) until it goes; fill runs the step once.
class QVExcelPendingValues {
public:
    // Takes over one reference of cells and of each number (null: not a number cell).
    QVExcelPendingValues(QVExcelSheetCatalog* catalog, QVArray* cells,
                         std::vector<QVExcelNumber*> numbers);
    ~QVExcelPendingValues();
    QVExcelPendingValues(const QVExcelPendingValues&) = delete;
    QVExcelPendingValues& operator=(const QVExcelPendingValues&) = delete;

    // Gives the cells their values and formats; later calls do nothing.
    void fill();

private:
    void releaseAll();

    QVExcelSheetCatalog* catalog_;
    QVArray* cells_;
    std::vector<QVExcelNumber*> numbers_;
};

// The sheet of one page. Owns its three lists (never null) and releases them when it goes;
// a moved-from model holds none.
struct QVExcelSheetModel {
    QVExcelSheetModel();
    QVExcelSheetModel(QVExcelSheetModel&& other) noexcept;
    QVExcelSheetModel(const QVExcelSheetModel&) = delete;
    QVExcelSheetModel& operator=(const QVExcelSheetModel&) = delete;
    QVExcelSheetModel& operator=(QVExcelSheetModel&&) = delete;
    ~QVExcelSheetModel();

    // QVExcelRow elements, ascending row numbers.
    QVArray* rows = nullptr;
    // QVExcelColumn elements, ascending column numbers.
    QVArray* columns = nullptr;
    // QVExcelMergedCell elements, no two crossing.
    QVArray* mergedCells = nullptr;
    // The values step, when the turn deferred it; null once the cells hold their values.
    std::unique_ptr<QVExcelPendingValues> pendingValues;
};

// Called around the one step of a build that draws on the catalog (values, shared strings,
// formats, fonts), so that the caller can give that step a place in an order of its own while
// the rest of the build runs beside other pages. end is called however the step is left, and
// neither is called when the sheet has no cell. Empty functions are skipped. With deferred
// set neither is called: the step is left in the model (pendingValues) for the caller to run
// when its turn comes, and the build itself never waits.
struct QVExcelCatalogTurn {
    std::function<void()> begin;
    std::function<void()> end;
    bool deferred = false;
};

class QVExcelSheetBuilder {
public:
    QVExcelSheetBuilder() = delete;

    // The sheet of the items (QVExcelStringItem, rows and columns numbered, 1-based) under
    // the options (merged ranges, renumbering with default column widths, number recognition
    // and its separators, default row heights). Text cells enter the catalog's shared strings;
    // without a catalog the cells keep no value and no format. Null or empty items give an
    // empty sheet. `started` is when the page's build began, for the timing lines of the log;
    // turn (may be null) is taken around the catalog step.
    static QVExcelSheetModel BuildSheet(QVArray* items, QVExcelSheetCatalog* catalog,
                                        const QVExcelOptionValues& options,
                                        std::chrono::steady_clock::time_point started,
                                        const QVExcelCatalogTurn* turn = nullptr);
    static QVExcelSheetModel BuildSheet(QVArray* items, QVExcelSheetCatalog* catalog,
                                        const QVExcelOptionValues& options)
    {
        return BuildSheet(items, catalog, options, std::chrono::steady_clock::now());
    }

    // A new list of the ranges (QVExcelMergedCell) renumbered for rows and columns that keep
    // only the given old numbers (ascending), which become 1, 2, 3 … in that order. A range
    // keeps the same kept cells: its first row (column) becomes the first kept one at or after
    // it, its last the last kept one at or before it. A range left with one cell or none is
    // dropped. The caller releases the list; null for a null list.
    static QVArray* RenumberMergedCells(QVArray* merged, const std::vector<int>& keptRows,
                                        const std::vector<int>& keptColumns);

    // ---- Cells and ranges (QVExcelSheetBuilderRanges.cpp) ----
    // A new cell holding the item, or null for a null item. The caller owns the cell.
    static QVExcelCell* NewCellWithStringItem(QVExcelStringItem* item);
    // A new list without crossing ranges, or null for null. The caller releases it.
    static QVArray* FixedCrossMergedCells(QVArray* merged);
    static bool IsHaveCrossMergedCells(QVArray* merged);
    // The range crossing the most others (the first of equal counts); null when none crosses.
    // Borrowed from the list.
    static QVExcelMergedCell* FindTopOneMergedCells(QVArray* merged);
    static void UpdateAllColumnsCellAlignment(QVArray* columns);
};
