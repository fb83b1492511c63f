#include "xlsx/document/QVExcelAIOSWriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelColumn.h"
#include "xlsx/cells/QVExcelMergedCell.h"
#include "xlsx/cells/QVExcelRow.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/sheet/QVExcelSheetPartWriter.h"

namespace {

long countOf(QVArray* list)
{
    return list ? static_cast<long>(list->count()) : 0;
}

// Numbers past the int range stay at its end: such rows lie beyond the sheet anyway and are
// left out when the part is written.
int shifted(int number, int offset)
{
    const int64_t sum = static_cast<int64_t>(number) + offset;
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

unsigned int shifted(unsigned int number, int offset)
{
    const uint64_t sum = static_cast<uint64_t>(number) + static_cast<uint64_t>(offset);
    return sum > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(sum);
}

// A width or height that is not a number gives way to the other one.
float larger(float collected, float page)
{
    if (std::isnan(collected)) {
        return page;
    }
    return std::max(collected, page);
}

QVExcelColumn* columnNumbered(QVArray* columns, int number)
{
    for (long i = 0; i < countOf(columns); ++i) {
        auto* column = columns->objectAtIndexAs<QVExcelColumn>(i);
        if (column != nullptr && column->columnIndex == number) {
            return column;
        }
    }
    return nullptr;
}

QVExcelRow* rowNumbered(QVArray* rows, int number)
{
    for (long i = 0; i < countOf(rows); ++i) {
        auto* row = rows->objectAtIndexAs<QVExcelRow>(i);
        if (row != nullptr && row->rowIndex == number) {
            return row;
        }
    }
    return nullptr;
}

// Inserts before the first element whose number is larger, so that the rows (columns) of the
// part stay ascending, which spreadsheet programs require.
template <typename T, typename Number> void insertInOrder(QVArray* list, T* object, Number numberOf)
{
    long at = countOf(list);
    while (at > 0) {
        auto* before = list->objectAtIndexAs<T>(at - 1);
        if (before == nullptr || numberOf(before) <= numberOf(object)) {
            break;
        }
        --at;
    }
    if (at == countOf(list)) {
        list->addObject(object);
    } else {
        list->insertObjectAtIndex(at, object);
    }
}

int rowNumberOf(QVExcelRow* row)
{
    return row->rowIndex;
}

int columnNumberOf(QVExcelColumn* column)
{
    return column->columnIndex;
}

} // namespace

QVExcelAIOSWriter::QVExcelAIOSWriter(QVString* path)
    : sheetPath(path ? path->retain() : new QVString()), columns(new QVArray()),
      rows(new QVArray()), mergedCells(new QVArray())
{ }

QVExcelAIOSWriter::~QVExcelAIOSWriter()
{
    QVReleaseAndClear(sheetPath);
    QVReleaseAndClear(columns);
    QVReleaseAndClear(rows);
    QVReleaseAndClear(mergedCells);
}

QVExcelAIOSWriter* QVExcelAIOSWriter::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelAIOSWriter::idClassName()
{
    return typeid(QVExcelAIOSWriter*).name();
}

const char* QVExcelAIOSWriter::className()
{
    return "QVExcelAIOSWriter";
}

int QVExcelAIOSWriter::highestRowNumber()
{
    return highestRow_;
}

int QVExcelAIOSWriter::highestColumnNumber()
{
    return highestColumn_;
}

// Raises the running highest numbers by what an appended page uses. Collected objects change
// only while their page is appended, so the running values equal a scan of everything
// collected, without rescanning every earlier page for each new one.
void QVExcelAIOSWriter::noteAppendedPage(QVExcelPage* page)
{
    int highRow = highestRow_;
    int highColumn = highestColumn_;
    for (long i = 0; i < countOf(page->sheetColumns); ++i) {
        auto* column = page->sheetColumns->objectAtIndexAs<QVExcelColumn>(i);
        if (column != nullptr) {
            highColumn = std::max(highColumn, column->columnIndex);
        }
    }
    for (long i = 0; i < countOf(page->sheetRows); ++i) {
        auto* row = page->sheetRows->objectAtIndexAs<QVExcelRow>(i);
        if (row == nullptr) {
            continue;
        }
        highRow = std::max(highRow, row->rowIndex);
        for (long j = 0; j < countOf(row->cells); ++j) {
            auto* cell = row->cells->objectAtIndexAs<QVExcelCell>(j);
            if (cell != nullptr && cell->stringItem != nullptr) {
                highRow = std::max(highRow, cell->stringItem->rowIndex);
                highColumn = std::max(highColumn, cell->stringItem->columnIndex);
            }
        }
    }
    for (long i = 0; i < countOf(page->sheetMergeCells); ++i) {
        auto* merged = page->sheetMergeCells->objectAtIndexAs<QVExcelMergedCell>(i);
        if (merged == nullptr) {
            continue;
        }
        const unsigned int lastRow = std::max(merged->start->row, merged->end->row);
        const unsigned int lastColumn = std::max(merged->start->column, merged->end->column);
        highRow = static_cast<int>(std::max<int64_t>(highRow, std::min<int64_t>(lastRow, INT_MAX)));
        highColumn =
            static_cast<int>(std::max<int64_t>(highColumn, std::min<int64_t>(lastColumn, INT_MAX)));
    }
    highestRow_ = highRow;
    highestColumn_ = highColumn;
}

void QVExcelAIOSWriter::collectPageXMLToRow(QVExcelPage* page)
{
    if (page == nullptr) {
        return;
    }
    const int offset = highestRowNumber();

    const bool firstColumns = countOf(columns) == 0;
    for (long i = 0; i < countOf(page->sheetColumns); ++i) {
        auto* column = page->sheetColumns->objectAtIndexAs<QVExcelColumn>(i);
        if (column == nullptr) {
            continue;
        }
        if (firstColumns) {
            columns->addObject(column);
        } else if (QVExcelColumn* same = columnNumbered(columns, column->columnIndex)) {
            same->width = larger(same->width, column->width);
        } else {
            insertInOrder(columns, column, columnNumberOf);
        }
    }

    for (long i = 0; i < countOf(page->sheetRows); ++i) {
        auto* row = page->sheetRows->objectAtIndexAs<QVExcelRow>(i);
        if (row == nullptr) {
            continue;
        }
        if (offset > 0) {
            row->setAllRowIndex(shifted(row->rowIndex, offset));
        }
        rows->addObject(row);
    }

    for (long i = 0; i < countOf(page->sheetMergeCells); ++i) {
        auto* merged = page->sheetMergeCells->objectAtIndexAs<QVExcelMergedCell>(i);
        if (merged == nullptr) {
            continue;
        }
        merged->start->row = shifted(merged->start->row, offset);
        merged->end->row = shifted(merged->end->row, offset);
        mergedCells->addObject(merged);
    }
    noteAppendedPage(page);
}

void QVExcelAIOSWriter::collectPageXMLToColumn(QVExcelPage* page)
{
    if (page == nullptr) {
        return;
    }
    const int offset = highestColumnNumber();

    for (long i = 0; i < countOf(page->sheetColumns); ++i) {
        auto* column = page->sheetColumns->objectAtIndexAs<QVExcelColumn>(i);
        if (column == nullptr) {
            continue;
        }
        if (offset > 0) {
            column->setAllColumnIndex(shifted(column->columnIndex, offset));
        }
        columns->addObject(column);
    }

    const bool firstRows = countOf(rows) == 0;
    for (long i = 0; i < countOf(page->sheetRows); ++i) {
        auto* row = page->sheetRows->objectAtIndexAs<QVExcelRow>(i);
        if (row == nullptr) {
            continue;
        }
        if (firstRows) {
            rows->addObject(row);
        } else if (QVExcelRow* same = rowNumbered(rows, row->rowIndex)) {
            same->height = larger(same->height, row->height);
            for (long j = 0; j < countOf(row->cells); ++j) {
                same->addCell(row->cells->objectAtIndexAs<QVExcelCell>(j));
            }
        } else {
            insertInOrder(rows, row, rowNumberOf);
        }
    }

    for (long i = 0; i < countOf(page->sheetMergeCells); ++i) {
        auto* merged = page->sheetMergeCells->objectAtIndexAs<QVExcelMergedCell>(i);
        if (merged == nullptr) {
            continue;
        }
        merged->start->column = shifted(merged->start->column, offset);
        merged->end->column = shifted(merged->end->column, offset);
        mergedCells->addObject(merged);
    }
    noteAppendedPage(page);
}

QVArray* QVExcelAIOSWriter::createStringItems()
{
    auto* items = new QVArray();
    for (long i = 0; i < countOf(rows); ++i) {
        auto* row = rows->objectAtIndexAs<QVExcelRow>(i);
        for (long j = 0; row != nullptr && j < countOf(row->cells); ++j) {
            auto* cell = row->cells->objectAtIndexAs<QVExcelCell>(j);
            if (cell != nullptr && cell->stringItem != nullptr) {
                items->addObject(cell->stringItem);
            }
        }
    }
    return items;
}

bool QVExcelAIOSWriter::writePageSheet()
{
    const QVExcelSheetPartWriter::Outcome outcome =
        QVExcelSheetPartWriter::WriteWorksheet(sheetPath, columns, rows, mergedCells);
    limitExceeded_ = outcome.limitExceeded;
    return outcome.written;
}

bool QVExcelAIOSWriter::writePageCSV()
{
    QVArray* items = createStringItems();
    const QVExcelSheetPartWriter::Outcome outcome =
        QVExcelSheetPartWriter::WriteCSV(sheetPath, items, true);
    items->release();
    limitExceeded_ = outcome.limitExceeded;
    return outcome.written;
}
