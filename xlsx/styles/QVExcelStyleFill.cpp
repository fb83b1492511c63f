#include "xlsx/styles/QVExcelStyleFill.h"

#include <cstring>
#include <typeinfo>

#include "foundation/graphics/QVColor.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/styles/QVExcelStyleFont.h"

QVExcelStyleFill::QVExcelStyleFill(const char* pattern)
{
    std::strncpy(patternType, pattern ? pattern : "none", sizeof(patternType) - 1);
}

QVExcelStyleFill::~QVExcelStyleFill()
{
    QVReleaseAndClear(foregroundColor);
}

QVExcelStyleFill* QVExcelStyleFill::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelStyleFill::idClassName()
{
    return typeid(QVExcelStyleFill*).name();
}

const char* QVExcelStyleFill::className()
{
    return "QVExcelStyleFill";
}

void QVExcelStyleFill::setForegroundColor(QVColor* color)
{
    if (color) {
        color->retain();
    }
    QVReleaseAndClear(foregroundColor);
    foregroundColor = color;
}

void QVExcelStyleFill::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("fill");
    writer->writeStartElement("patternFill");
    writer->writeAttribute("patternType", patternType);
    if (foregroundColor) {
        char argb[9];
        QVExcelStyleColorARGB(foregroundColor, argb);
        writer->writeStartElement("fgColor");
        writer->writeAttribute("rgb", argb);
        writer->writeEndElement();
    }
    writer->writeEndElement();
    writer->writeEndElement();
}
