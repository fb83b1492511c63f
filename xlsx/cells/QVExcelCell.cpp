#include "xlsx/cells/QVExcelCell.h"

#include <typeinfo>

#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

void replaceRetained(QVString*& slot, QVString* value)
{
    if (!value || slot == value) {
        return;
    }
    value->retain();
    QVReleaseAndClear(slot);
    slot = value;
}

} // namespace

QVExcelCell::QVExcelCell() : dataType(new QVString(1, "s")), value(new QVString(2, "-1"))
{ }

QVExcelCell::~QVExcelCell()
{
    QVReleaseAndClear(stringItem);
    QVReleaseAndClear(dataType);
    QVReleaseAndClear(value);
}

QVExcelCell* QVExcelCell::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelCell::idClassName()
{
    return typeid(QVExcelCell*).name();
}

const char* QVExcelCell::className()
{
    return "QVExcelCell";
}

void QVExcelCell::setStringItem(QVExcelStringItem* item)
{
    if (item == stringItem) {
        return;
    }
    if (item) {
        item->retain();
    }
    QVReleaseAndClear(stringItem);
    stringItem = item;
}

void QVExcelCell::setCellValue(QVString* newValue)
{
    replaceRetained(value, newValue);
}

void QVExcelCell::setDataType(QVString* newType)
{
    replaceRetained(dataType, newType);
}

void QVExcelCell::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (!writer || !stringItem) {
        return;
    }
    char letters[8];
    QVExcel_ColumnLetters(stringItem->columnIndex, letters);
    writer->writeStartElement("c");
    writer->writeAttributeFormat("r", "%s%d", letters, stringItem->rowIndex);
    if (styleIndex != -1) {
        writer->writeAttributeFormat("s", "%d", styleIndex);
    }
    writer->writeAttribute("t", static_cast<const char*>(*dataType));
    if (!value->isEqualToString("-1")) {
        writer->writeStartElement("v");
        writer->writeCharacters(static_cast<const char*>(*value));
        writer->writeEndElement();
    }
    writer->writeEndElement();
}
