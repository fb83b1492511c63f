#include "xlsx/styles/QVExcelStyleFont.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <typeinfo>

#include "foundation/graphics/QVColor.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "foundation/writers/QVXMLSafeText.h"

namespace {

int channel(float component)
{
    // A colour from a page may carry components outside 0..1 or NaN; two hex digits must
    // still come out.
    if (!(component > 0.0f)) {
        return 0;
    }
    if (component >= 1.0f) {
        return 255;
    }
    return static_cast<int>(component * 255.0f);
}

// A missing colour stands for black.
bool sameColor(QVColor* a, QVColor* b)
{
    static QVColor* const black = new QVColor();
    return (a ? a : black)->isEqual(b ? b : black);
}

} // namespace

void QVExcelStyleColorARGB(const QVColor* color, char out[9])
{
    int r = 0, g = 0, b = 0;
    if (color) {
        r = channel(color->components[0]);
        g = channel(color->components[1]);
        b = channel(color->components[2]);
    }
    std::snprintf(out, 9, "FF%02X%02X%02X", r, g, b);
}

QVExcelStyleFont::QVExcelStyleFont(const QVExcel_Font& record, QVColor* fontColor) : font(record)
{
    // The record may come from anywhere: make sure its name ends inside the array.
    font.name[sizeof(font.name) - 1] = '\0';
    if (fontColor) {
        color = fontColor->retain();
    }
}

QVExcelStyleFont::~QVExcelStyleFont()
{
    QVReleaseAndClear(color);
}

QVExcelStyleFont* QVExcelStyleFont::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelStyleFont::idClassName()
{
    return typeid(QVExcelStyleFont*).name();
}

const char* QVExcelStyleFont::className()
{
    return "QVExcelStyleFont";
}

bool QVExcelStyleFont::isEqualToFont(const QVExcelStyleFont* other) const
{
    if (other == nullptr) {
        return false;
    }
    // Cheap tests first: a workbook's font list is searched for every cell.
    return (font.bold != 0) == (other->font.bold != 0) &&
           (font.italic != 0) == (other->font.italic != 0) && sameColor(color, other->color) &&
           QVExcel_IsEqualFont(font, other->font);
}

void QVExcelStyleFont::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    char argb[9];
    QVExcelStyleColorARGB(color, argb);
    std::string storage;
    const char* name = font.name[0]
                           ? QVXMLSafeText::safeText(font.name, std::strlen(font.name), storage)
                           : QVExcelUtilities::defaultFontNameChars();
    writer->writeStartElement("font");
    writer->writeStartElement("sz");
    writer->writeAttributeFormat("val", "%0.0f", std::isfinite(font.size) ? font.size : 0.0);
    writer->writeEndElement();
    writer->writeStartElement("color");
    writer->writeAttribute("rgb", argb);
    writer->writeEndElement();
    writer->writeStartElement("name");
    writer->writeAttribute("val", name);
    writer->writeEndElement();
    writer->writeStartElement("b");
    writer->writeAttribute("val", font.bold ? "1" : "0");
    writer->writeEndElement();
    writer->writeStartElement("i");
    writer->writeAttribute("val", font.italic ? "1" : "0");
    writer->writeEndElement();
    writer->writeEndElement();
}
