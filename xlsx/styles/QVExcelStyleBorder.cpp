#include "xlsx/styles/QVExcelStyleBorder.h"

#include <typeinfo>

#include "foundation/writers/QVXMLFileWriter.h"

namespace {

void writeSide(QVXMLFileWriter* writer, const char* name, const QVExcelStyleBorder::Side& side)
{
    writer->writeStartElement(name);
    if (side.style[0]) {
        writer->writeAttribute("style", side.style);
    }
    if (side.color[0]) {
        writer->writeStartElement("color");
        writer->writeAttribute("rgb", side.color);
        writer->writeEndElement();
    }
    writer->writeEndElement();
}

} // namespace

QVExcelStyleBorder::QVExcelStyleBorder() = default;

QVExcelStyleBorder* QVExcelStyleBorder::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelStyleBorder::idClassName()
{
    return typeid(QVExcelStyleBorder*).name();
}

const char* QVExcelStyleBorder::className()
{
    return "QVExcelStyleBorder";
}

void QVExcelStyleBorder::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("border");
    writeSide(writer, "left", left);
    writeSide(writer, "right", right);
    writeSide(writer, "top", top);
    writeSide(writer, "bottom", bottom);
    writeSide(writer, "diagonal", diagonal);
    writer->writeEndElement();
}
