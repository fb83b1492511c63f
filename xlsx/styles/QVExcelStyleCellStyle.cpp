#include "xlsx/styles/QVExcelStyleCellStyle.h"

#include <typeinfo>

#include "foundation/writers/QVXMLFileWriter.h"

QVExcelStyleCellStyle::QVExcelStyleCellStyle(const char* styleName, int styleXfId, int builtin)
    : name(styleName != nullptr ? styleName : ""), xfId(styleXfId), builtinId(builtin)
{ }

QVExcelStyleCellStyle* QVExcelStyleCellStyle::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelStyleCellStyle::idClassName()
{
    return typeid(QVExcelStyleCellStyle*).name();
}

const char* QVExcelStyleCellStyle::className()
{
    return "QVExcelStyleCellStyle";
}

QVExcelStyleCellStyle* QVExcelStyleCellStyle::normalStyle()
{
    return new QVExcelStyleCellStyle("Normal", 0, kNormalBuiltinId);
}

void QVExcelStyleCellStyle::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("cellStyle");
    writer->writeAttribute("name", name.c_str());
    writer->writeAttributeFormat("xfId", "%d", xfId);
    if (builtinId >= 0) {
        writer->writeAttributeFormat("builtinId", "%d", builtinId);
    }
    writer->writeEndElement();
}
