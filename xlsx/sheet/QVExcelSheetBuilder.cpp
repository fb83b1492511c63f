#include "xlsx/sheet/QVExcelSheetBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelColumn.h"
#include "xlsx/cells/QVExcelMergedCell.h"
#include "xlsx/cells/QVExcelRow.h"
#include "xlsx/numbers/QVExcelNumber.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/runs/QVExcelStringItemInfo.h"
#include "xlsx/sheet/QVExcelSheetCatalog.h"

namespace {

// Start of the smallest top edge of a row: below any page.
constexpr float kRowTopStart = 90000.0f;
// Rows and columns never get thinner than one line of default text.
constexpr float kMinRowHeight = 13.5f;
constexpr float kMinColumnWidth = 20.0f;
// Start of the largest right edge of a column, so that a column of spanning cells only gets
// the minimum width.
constexpr float kColumnRightStart = -1.0f;

double secondsSince(std::chrono::steady_clock::time_point started)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Keys are only read from cells that hold an item: the builder makes no other kind.
int rowOf(QVExcelCell* cell)
{
    return cell->stringItem->rowIndex;
}

int columnOf(QVExcelCell* cell)
{
    return cell->stringItem->columnIndex;
}

// The range an item spans, or null when its corners are no sheet cells. A negative span
// counts as none, so a range never runs backwards.
QVExcelMergedCell* newRangeOfItem(QVExcelStringItem* item)
{
    const int64_t lastRow = int64_t{item->rowIndex} + std::max(item->rowSpan, 0);
    const int64_t lastColumn = int64_t{item->columnIndex} + std::max(item->columnSpan, 0);
    if (item->rowIndex < 1 || item->columnIndex < 1 || lastRow > INT32_MAX ||
        lastColumn > INT32_MAX) {
        return nullptr;
    }
    return new QVExcelMergedCell(
        QVExcelPointMake(static_cast<unsigned>(item->rowIndex),
                         static_cast<unsigned>(item->columnIndex)),
        QVExcelPointMake(static_cast<unsigned>(lastRow), static_cast<unsigned>(lastColumn)));
}

// Positions in the cell list of the cells whose key (row or column number) is 1 or more,
// ordered by key and, within one key, by list position.
std::vector<long> orderByKey(QVArray* cells, int (*key)(QVExcelCell*))
{
    std::vector<long> order;
    const long count = static_cast<long>(cells->count());
    order.reserve(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        if (key(cells->objectAtIndexAs<QVExcelCell>(i)) >= 1) {
            order.push_back(i);
        }
    }
    std::stable_sort(order.begin(), order.end(), [cells, key](long a, long b) {
        return key(cells->objectAtIndexAs<QVExcelCell>(a)) <
               key(cells->objectAtIndexAs<QVExcelCell>(b));
    });
    return order;
}

// One row per row number that holds cells, ascending. A row's height is measured from the
// cells that stay within it; a cell spanning further rows only lifts its top.
void buildRows(QVArray* cells, QVArray* rows, const QVExcelOptionValues& options)
{
    const std::vector<long> order = orderByKey(cells, rowOf);
    size_t at = 0;
    while (at < order.size()) {
        const int number = rowOf(cells->objectAtIndexAs<QVExcelCell>(order[at]));
        auto* row = new QVExcelRow(options);
        row->rowIndex = number;
        float top = kRowTopStart;
        float bottom = 0.0f;
        for (; at < order.size(); ++at) {
            QVExcelCell* cell = cells->objectAtIndexAs<QVExcelCell>(order[at]);
            if (rowOf(cell) != number) {
                break;
            }
            row->addCell(cell);
            const QVRect box = cell->stringItem->info->rect;
            top = std::fmin(top, box.origin.y);
            if (cell->stringItem->rowSpan <= 0) {
                bottom = std::fmax(bottom, box.origin.y + box.size.height);
            }
        }
        row->setHeight(std::fmax(bottom - top, kMinRowHeight));
        row->sortCellsByColumnIndex();
        rows->addObject(row);
        row->release();
    }
}

// One column per column number that holds cells, ascending; text left of the page counts
// from its edge.
void buildColumns(QVArray* cells, QVArray* columns, int maxColumn)
{
    const std::vector<long> order = orderByKey(cells, columnOf);
    size_t at = 0;
    while (at < order.size()) {
        const int number = columnOf(cells->objectAtIndexAs<QVExcelCell>(order[at]));
        auto* column = new QVExcelColumn();
        column->columnIndex = number;
        float left = kRowTopStart;
        float right = kColumnRightStart;
        for (; at < order.size(); ++at) {
            QVExcelCell* cell = cells->objectAtIndexAs<QVExcelCell>(order[at]);
            if (columnOf(cell) != number) {
                break;
            }
            column->addCell(cell);
            const QVRect box = cell->stringItem->info->rect;
            const float x = std::fmax(box.origin.x, 0.0f);
            left = std::fmin(left, x);
            if (cell->stringItem->columnSpan <= 0) {
                right = std::fmax(right, x + box.size.width);
            }
        }
        column->setWidth(std::fmax(right - left, kMinColumnWidth));
        QV_LOG("columnWidth[%d/%d]=%f", number, maxColumn, column->width);
        columns->addObject(column);
        column->release();
    }
}

void setCellText(QVExcelCell* cell, const char* text, const char* type)
{
    auto* value = new QVString(-1, text);
    cell->setCellValue(value);
    value->release();
    auto* dataType = new QVString(-1, type);
    cell->setDataType(dataType);
    dataType->release();
}

// The number the cell's one run reads as under the options' separators (+1, the caller
// releases it), or null when the cell is not a number cell.
QVExcelNumber* newCellNumber(QVExcelCell* cell, const QVExcelOptionValues& options)
{
    QVExcelStringItem* item = cell->stringItem;
    if (!options.needValidNumbers || item->runs->count() != 1) {
        return nullptr;
    }
    auto* run = item->runs->objectAtIndexAs<QVExcelRunText>(0);
    if (run == nullptr) {
        return nullptr;
    }
    auto* number = new QVExcelNumber(run, options);
    if (!number->isNumber || number->realNumber == nullptr) {
        number->release();
        return nullptr;
    }
    return number;
}

void fillNumberCell(QVExcelSheetCatalog* catalog, QVExcelCell* cell, QVExcelNumber* number)
{
    QVExcelStringItem* item = cell->stringItem;
    auto* run = item->runs->objectAtIndexAs<QVExcelRunText>(0);
    const int fillId = catalog->fillIdForFrame(item->info->textBoxRect());
    cell->setCellValue(number->realNumber);
    auto* dataType = new QVString(-1, "n");
    cell->setDataType(dataType);
    dataType->release();
    cell->styleIndex = catalog->numberCellFormat(run, number, fillId, cell->horizontal);
}

// A text cell: the item enters the shared strings, and the index that same locked step gave
// it is the cell's value, so pages built at once never see each other's indices.
void fillTextCell(QVExcelSheetCatalog* catalog, QVExcelCell* cell)
{
    int index = -1;
    if (catalog->enterSharedString(cell->stringItem, &index)) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", index);
        setCellText(cell, text, "s");
    }
    cell->styleIndex = catalog->textCellFormat(cell->stringItem, cell->horizontal);
}

// Ends the caller's turn however the values step is left.
class TurnScope {
public:
    explicit TurnScope(const QVExcelCatalogTurn* turn) : turn_(turn)
    {
        if (turn_ != nullptr && turn_->begin) {
            turn_->begin();
        }
    }
    ~TurnScope()
    {
        if (turn_ != nullptr && turn_->end) {
            turn_->end();
        }
    }
    TurnScope(const TurnScope&) = delete;
    TurnScope& operator=(const TurnScope&) = delete;

private:
    const QVExcelCatalogTurn* turn_;
};

// The numbers the cells read as (null: a text cell), +1 each. Reading numbers needs no shared
// table: it runs before the turn, beside other pages.
std::vector<QVExcelNumber*> readNumbers(QVArray* cells, const QVExcelOptionValues& options)
{
    const long count = static_cast<long>(cells->count());
    std::vector<QVExcelNumber*> numbers(static_cast<size_t>(count), nullptr);
    try {
        for (long i = 0; i < count; ++i) {
            numbers[size_t(i)] = newCellNumber(cells->objectAtIndexAs<QVExcelCell>(i), options);
        }
    } catch (...) {
        for (QVExcelNumber* number : numbers) {
            QVReleaseAndClear(number);
        }
        throw;
    }
    return numbers;
}

void fillCells(QVExcelSheetCatalog* catalog, QVArray* cells,
               const std::vector<QVExcelNumber*>& numbers)
{
    const long count = static_cast<long>(cells->count());
    for (long i = 0; i < count; ++i) {
        QVExcelCell* cell = cells->objectAtIndexAs<QVExcelCell>(i);
        if (numbers[size_t(i)] != nullptr) {
            fillNumberCell(catalog, cell, numbers[size_t(i)]);
        } else {
            fillTextCell(catalog, cell);
        }
    }
}

// The values step: now, inside the caller's turn, or kept in the sheet for later.
void fillValues(QVExcelSheetCatalog* catalog, QVArray* cells, const QVExcelOptionValues& options,
                const QVExcelCatalogTurn* turn, QVExcelSheetModel* sheet)
{
    if (catalog == nullptr) {
        QV_LOG("createPageSheet, Error, no document: cells keep no values");
        return;
    }
    std::vector<QVExcelNumber*> numbers = readNumbers(cells, options);
    if (turn != nullptr && turn->deferred) {
        cells->retain();
        sheet->pendingValues =
            std::make_unique<QVExcelPendingValues>(catalog, cells, std::move(numbers));
        return;
    }
    QVExcelPendingValues values(catalog, cells->retain(), std::move(numbers));
    TurnScope scope(turn);
    values.fill();
}

// Rows and columns 1, 2, 3 … in list order, the old numbers answered in the same order.
std::vector<int> renumberRows(QVArray* rows)
{
    std::vector<int> kept;
    const long count = static_cast<long>(rows->count());
    for (long i = 0; i < count; ++i) {
        auto* row = rows->objectAtIndexAs<QVExcelRow>(i);
        kept.push_back(row->rowIndex);
        row->setAllRowIndex(static_cast<int>(i + 1));
    }
    return kept;
}

std::vector<int> renumberColumns(QVArray* columns)
{
    std::vector<int> kept;
    const long count = static_cast<long>(columns->count());
    for (long i = 0; i < count; ++i) {
        auto* column = columns->objectAtIndexAs<QVExcelColumn>(i);
        kept.push_back(column->columnIndex);
        column->setAllColumnIndex(static_cast<int>(i + 1));
    }
    return kept;
}

// The new numbers (1-based) of the first kept number at or after `first` and of the last kept
// number at or before `last`; false when no kept number lies between them.
bool keptSpan(const std::vector<int>& kept, int64_t first, int64_t last, unsigned* newFirst,
              unsigned* newLast)
{
    const auto from =
        std::lower_bound(kept.begin(), kept.end(), first, [](int k, int64_t v) { return k < v; });
    const auto to =
        std::upper_bound(kept.begin(), kept.end(), last, [](int64_t v, int k) { return v < k; });
    if (from >= to) {
        return false;
    }
    *newFirst = static_cast<unsigned>(from - kept.begin()) + 1;
    *newLast = static_cast<unsigned>(to - kept.begin());
    return true;
}

} // namespace

QVArray* QVExcelSheetBuilder::RenumberMergedCells(QVArray* merged, const std::vector<int>& keptRows,
                                                  const std::vector<int>& keptColumns)
{
    if (merged == nullptr) {
        return nullptr;
    }
    std::vector<int> rows(keptRows);
    std::vector<int> columns(keptColumns);
    std::sort(rows.begin(), rows.end());
    std::sort(columns.begin(), columns.end());
    auto* result = new QVArray();
    const long count = static_cast<long>(merged->count());
    for (long i = 0; i < count; ++i) {
        auto* range = merged->objectAtIndexAs<QVExcelMergedCell>(i);
        if (range == nullptr) {
            continue;
        }
        unsigned firstRow = 0;
        unsigned lastRow = 0;
        unsigned firstColumn = 0;
        unsigned lastColumn = 0;
        if (!keptSpan(rows, range->start->row, range->end->row, &firstRow, &lastRow) ||
            !keptSpan(columns, range->start->column, range->end->column, &firstColumn,
                      &lastColumn)) {
            continue;
        }
        // Every other cell of the range was in a dropped row or column: nothing left to merge.
        if (firstRow == lastRow && firstColumn == lastColumn) {
            continue;
        }
        auto* start = new QVExcelPoint(firstRow, firstColumn);
        auto* end = new QVExcelPoint(lastRow, lastColumn);
        auto* renumbered = new QVExcelMergedCell(start, end);
        start->release();
        end->release();
        result->addObject(renumbered);
        renumbered->release();
    }
    return result;
}

QVExcelPendingValues::QVExcelPendingValues(QVExcelSheetCatalog* catalog, QVArray* cells,
                                           std::vector<QVExcelNumber*> numbers)
    : catalog_(catalog), cells_(cells), numbers_(std::move(numbers))
{ }

QVExcelPendingValues::~QVExcelPendingValues()
{
    releaseAll();
}

void QVExcelPendingValues::releaseAll()
{
    for (QVExcelNumber*& number : numbers_) {
        QVReleaseAndClear(number);
    }
    numbers_.clear();
    QVReleaseAndClear(cells_);
}

void QVExcelPendingValues::fill()
{
    if (cells_ == nullptr) {
        return;
    }
    if (catalog_ != nullptr && numbers_.size() == size_t(cells_->count())) {
        fillCells(catalog_, cells_, numbers_);
    }
    releaseAll();
}

QVExcelSheetModel::QVExcelSheetModel()
    : rows(new QVArray()), columns(new QVArray()), mergedCells(new QVArray())
{ }

QVExcelSheetModel::QVExcelSheetModel(QVExcelSheetModel&& other) noexcept
    : rows(other.rows), columns(other.columns), mergedCells(other.mergedCells),
      pendingValues(std::move(other.pendingValues))
{
    other.rows = nullptr;
    other.columns = nullptr;
    other.mergedCells = nullptr;
}

QVExcelSheetModel::~QVExcelSheetModel()
{
    QVReleaseAndClear(rows);
    QVReleaseAndClear(columns);
    QVReleaseAndClear(mergedCells);
}

QVExcelSheetModel QVExcelSheetBuilder::BuildSheet(QVArray* items, QVExcelSheetCatalog* catalog,
                                                  const QVExcelOptionValues& options,
                                                  std::chrono::steady_clock::time_point started,
                                                  const QVExcelCatalogTurn* turn)
{
    QVExcelSheetModel sheet;
    const bool mergeCells = options.needMergeCells;
    const bool renumber = options.needDefaultColumnWidth;
    const long itemCount = items ? static_cast<long>(items->count()) : 0;
    QV_LOG("stringItems:%ld", itemCount);

    auto* cells = new QVArray();
    auto* spanned = new QVArray();
    int maxRow = 0;
    int maxColumn = 0;
    for (long i = 0; i < itemCount; ++i) {
        auto* item = items->objectAtIndexAs<QVExcelStringItem>(i);
        if (item == nullptr) {
            continue;
        }
        item->calculatStringItemInfo();
        maxRow = std::max(maxRow, item->rowIndex);
        maxColumn = std::max(maxColumn, item->columnIndex);
        if (mergeCells && (item->rowSpan > 0 || item->columnSpan > 0)) {
            QVExcelMergedCell* range = newRangeOfItem(item);
            spanned->addObject(range);
            QVReleaseAndClear(range);
        }
        QVExcelCell* cell = NewCellWithStringItem(item);
        cells->addObject(cell);
        cell->release();
    }
    QVArray* merged = FixedCrossMergedCells(spanned);
    spanned->release();
    QV_LOG("spendTime2: %0.2f seconds", secondsSince(started));

    if (maxRow == 0 && maxColumn == 0) {
        // Nothing but blanks on the page: an empty sheet.
        merged->removeAllObjects();
    } else {
        buildRows(cells, sheet.rows, options);
        buildColumns(cells, sheet.columns, maxColumn);
        UpdateAllColumnsCellAlignment(sheet.columns);
        QV_LOG("spendTime3: %0.2f seconds", secondsSince(started));
        fillValues(catalog, cells, options, turn, &sheet);
        if (renumber) {
            // Rows and columns of blanks go away; the ranges move with the cells they merge.
            const std::vector<int> keptRows = renumberRows(sheet.rows);
            const std::vector<int> keptColumns = renumberColumns(sheet.columns);
            QVArray* renumbered = RenumberMergedCells(merged, keptRows, keptColumns);
            merged->release();
            merged = renumbered;
        }
    }
    sheet.mergedCells->addObjectsFromArray(merged);
    merged->release();
    cells->release();
    QV_LOG("spendTime4: %0.2f seconds", secondsSince(started));
    QV_LOG("sheetRows:%ld", static_cast<long>(sheet.rows->count()));
    QV_LOG("sheetColumns:%ld", static_cast<long>(sheet.columns->count()));
    QV_LOG("sheetMergeCells:%ld", static_cast<long>(sheet.mergedCells->count()));
    return sheet;
}
