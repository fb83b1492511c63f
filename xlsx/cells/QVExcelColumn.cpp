#include "xlsx/cells/QVExcelColumn.h"

#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

// Column widths of a sheet count characters of the default font, about 5.5 points each, plus
// one character of padding.
constexpr double kPointsPerCharacter = 5.5;
constexpr double kWidthPadding = 1.0;

} // namespace

QVExcelColumn::QVExcelColumn() : cells(new QVArray())
{ }

QVExcelColumn::~QVExcelColumn()
{
    QVReleaseAndClear(cells);
}

QVExcelColumn* QVExcelColumn::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelColumn::idClassName()
{
    return typeid(QVExcelColumn*).name();
}

const char* QVExcelColumn::className()
{
    return "QVExcelColumn";
}

void QVExcelColumn::addCell(QVExcelCell* cell)
{
    cells->addObject(cell);
}

void QVExcelColumn::setAllColumnIndex(int index)
{
    columnIndex = index;
    updateAllCellsIndex();
}

void QVExcelColumn::updateAllCellsIndex()
{
    const long count = static_cast<long>(cells->count());
    for (long i = 0; i < count; ++i) {
        auto* cell = cells->objectAtIndexAs<QVExcelCell>(i);
        if (cell && cell->stringItem) {
            cell->stringItem->columnIndex = columnIndex;
        }
    }
}

void QVExcelColumn::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("col");
    writer->writeAttributeFormat("min", "%d", columnIndex);
    writer->writeAttributeFormat("max", "%d", columnIndex);
    writer->writeAttribute("bestFit", "1");
    writer->writeAttribute("customWidth", customWidth ? "1" : "0");
    writer->writeAttributeFormat("width", "%0.2f",
                                 static_cast<double>(width) / kPointsPerCharacter + kWidthPadding);
    writer->writeEndElement();
}
