#include "xlsx/cells/QVExcelRow.h"

#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

// Points of the page become row-height points of the sheet with this factor, which leaves
// room above and below the text.
constexpr double kRowHeightScale = 1.2;

int columnOf(const void* slot)
{
    auto* cell = dynamic_cast<QVExcelCell*>(*static_cast<QVObject* const*>(slot));
    return cell && cell->stringItem ? cell->stringItem->columnIndex : 0;
}

int compareColumns(const void* a, const void* b)
{
    const int left = columnOf(a);
    const int right = columnOf(b);
    return left < right ? -1 : (left > right ? 1 : 0);
}

} // namespace

QVExcelRow::QVExcelRow() : cells(new QVArray()), spans(new QVString(3, "1:1"))
{ }

QVExcelRow::QVExcelRow(const QVExcelOptionValues& options) : QVExcelRow()
{
    defaultHeight = options.needDefaultRowHeight;
}

QVExcelRow::~QVExcelRow()
{
    QVReleaseAndClear(cells);
    QVReleaseAndClear(spans);
}

QVExcelRow* QVExcelRow::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelRow::idClassName()
{
    return typeid(QVExcelRow*).name();
}

const char* QVExcelRow::className()
{
    return "QVExcelRow";
}

void QVExcelRow::addCell(QVExcelCell* cell)
{
    cells->addObject(cell);
}

void QVExcelRow::setAllRowIndex(int index)
{
    rowIndex = index;
    updateAllCellsIndex();
}

void QVExcelRow::updateAllCellsIndex()
{
    const long count = static_cast<long>(cells->count());
    for (long i = 0; i < count; ++i) {
        QVExcelCell* cell = cells->objectAtIndexAs<QVExcelCell>(i);
        if (cell && cell->stringItem) {
            cell->stringItem->rowIndex = rowIndex;
        }
    }
}

void QVExcelRow::sortCellsByColumnIndex()
{
    cells->sortUsingComparator(compareColumns);
}

void QVExcelRow::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writeStartWithXMLWriter(writer);
    const long count = static_cast<long>(cells->count());
    for (long i = 0; i < count; ++i) {
        if (QVExcelCell* cell = cells->objectAtIndexAs<QVExcelCell>(i)) {
            cell->writeWithXMLWriter(writer);
        }
    }
    writer->writeEndElement();
}

void QVExcelRow::writeStartWithXMLWriter(QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("row");
    writer->writeAttributeFormat("r", "%d", rowIndex);
    writer->writeAttribute("spans", static_cast<const char*>(*spans));
    if (defaultHeight) {
        writer->writeAttribute("ht", "13.5");
    } else {
        writer->writeAttributeFormat("ht", "%0.2f", static_cast<double>(height) * kRowHeightScale);
    }
    writer->writeAttribute("customHeight", customHeight ? "1" : "0");
}
