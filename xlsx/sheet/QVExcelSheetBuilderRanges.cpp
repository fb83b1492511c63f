// The sheet members of QVExcelSheetBuilder: cells from string items, merged ranges without
// crossings, and the alignment of every column's cells.
#include <vector>

#include "foundation/containers/QVArray.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelColumn.h"
#include "xlsx/cells/QVExcelMergedCell.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/sheet/QVExcelSheetBuilder.h"

QVExcelCell* QVExcelSheetBuilder::NewCellWithStringItem(QVExcelStringItem* item)
{
    if (item == nullptr) {
        return nullptr;
    }
    auto* cell = new QVExcelCell();
    cell->setStringItem(item);
    return cell;
}

bool QVExcelSheetBuilder::IsHaveCrossMergedCells(QVArray* merged)
{
    if (merged == nullptr) {
        return false;
    }
    const long count = static_cast<long>(merged->count());
    for (long i = 0; i < count; ++i) {
        QVExcelMergedCell* range = merged->objectAtIndexAs<QVExcelMergedCell>(i);
        if (range && range->isCrossCells(merged)) {
            return true;
        }
    }
    return false;
}

QVExcelMergedCell* QVExcelSheetBuilder::FindTopOneMergedCells(QVArray* merged)
{
    if (merged == nullptr) {
        return nullptr;
    }
    QVExcelMergedCell* top = nullptr;
    int topCount = 0;
    const long count = static_cast<long>(merged->count());
    for (long i = 0; i < count; ++i) {
        QVExcelMergedCell* range = merged->objectAtIndexAs<QVExcelMergedCell>(i);
        const int crossing = range ? range->numbOfCrossCells(merged) : 0;
        if (crossing > topCount) {
            top = range;
            topCount = crossing;
        }
    }
    return top;
}

// Removing the range that crosses the most others, one at a time, until nothing crosses.
// The crossing counts are kept up to date on each removal instead of being recounted, so a
// page with many spans costs a square, not a cube, of their number; the ranges removed are
// those FindTopOneMergedCells would name one after the other.
QVArray* QVExcelSheetBuilder::FixedCrossMergedCells(QVArray* merged)
{
    if (merged == nullptr) {
        return nullptr;
    }
    const long count = static_cast<long>(merged->count());
    std::vector<QVObject*> entries(static_cast<size_t>(count));
    std::vector<QVExcelMergedCell*> ranges(static_cast<size_t>(count));
    std::vector<int> crossing(static_cast<size_t>(count), 0);
    std::vector<bool> removed(static_cast<size_t>(count), false);
    for (long i = 0; i < count; ++i) {
        entries[i] = merged->objectAtIndex(i);
        ranges[i] = merged->objectAtIndexAs<QVExcelMergedCell>(i);
    }
    for (long i = 0; i < count; ++i) {
        if (ranges[i] == nullptr) {
            continue;
        }
        for (long j = i + 1; j < count; ++j) {
            if (ranges[j] && ranges[j] != ranges[i] && ranges[i]->isCross(ranges[j])) {
                ++crossing[i];
                ++crossing[j];
            }
        }
    }
    for (;;) {
        long top = -1;
        for (long i = 0; i < count; ++i) {
            if (!removed[i] && crossing[i] > 0 && (top < 0 || crossing[i] > crossing[top])) {
                top = i;
            }
        }
        if (top < 0) {
            break;
        }
        // A range listed twice goes with all its entries, as a removal by identity does.
        QVExcelMergedCell* gone = ranges[top];
        for (long k = 0; k < count; ++k) {
            if (removed[k] || ranges[k] != gone) {
                continue;
            }
            removed[k] = true;
            for (long i = 0; i < count; ++i) {
                if (!removed[i] && ranges[i] && ranges[i] != gone && ranges[i]->isCross(gone)) {
                    --crossing[i];
                }
            }
        }
    }
    auto* result = new QVArray();
    for (long i = 0; i < count; ++i) {
        if (!removed[i]) {
            result->addObject(entries[i]);
        }
    }
    return result;
}

void QVExcelSheetBuilder::UpdateAllColumnsCellAlignment(QVArray* columns)
{
    if (columns == nullptr) {
        return;
    }
    const long count = static_cast<long>(columns->count());
    for (long i = 0; i < count; ++i) {
        auto* column = columns->objectAtIndexAs<QVExcelColumn>(i);
        if (column) {
            QVExcelUtilities::UpdateColumnCellsAlignment(column->cells);
        }
    }
}
