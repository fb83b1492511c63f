/*
 * Builds up one run of slide text and writes it as a DrawingML a:r element. setText and appendText
 * fill the owned text_, textChars hands it out as a C string that is never null, and
 * writeRunWithXMLWriter joins it with the values of rProperty. descriptionN keeps its last result
 * in description_, so that buffer lives until the next call or the destructor.
 */
#include "pptx/text/QVPPTXRunText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <utility>

#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"

QVPPTXRunText::QVPPTXRunText() : rProperty(QVPPTXUtilities::defaultRunProperty())
{ }

QVPPTXRunText::~QVPPTXRunText()
{
    QVReleaseAndClear(text_);
    // Pairs with the malloc in descriptionN; free accepts null, so a run that was never described
    // needs no test.
    std::free(description_);
}

QVPPTXRunText* QVPPTXRunText::retain()
{
    // The base does the counting; this override only narrows the return type.
    QVObject::retain();
    return this;
}

const char* QVPPTXRunText::idClassName()
{
    return typeid(QVPPTXRunText*).name();
}

const char* QVPPTXRunText::className()
{
    return "QVPPTXRunText";
}

const char* QVPPTXRunText::descriptionN(int)
{
    const QVRect& f = ctmInfo.frame;
    const char* format = "[pdfScanIndex:%d][yBase:%0.2f][bottomLeft:{%g, %g}][xRight:%f]"
                         "[frame:{{%g, %g}, {%g, %g}}][fontSize:{%g, %g}][textWidth=%f]"
                         "[spaceWidth=%f][Text=%s][rProperty.sz=%f]";
    // Called twice with the same arguments: first without a buffer to measure the line, then to
    // fill it.
    auto print = [&](char* out, size_t size) {
        return std::snprintf(out, size, format, pdfScanIndex, ctmInfo.yBase, ctmInfo.bottomLeft.x,
                             ctmInfo.bottomLeft.y, ctmInfo.xRight, f.origin.x, f.origin.y,
                             f.size.width, f.size.height, ctmInfo.fontSize.width,
                             ctmInfo.fontSize.height, textWidth, spaceWidth, textChars(),
                             rProperty.sz);
    };
    const int length = print(nullptr, 0);
    std::free(description_);
    // Cleared at once, because the early returns below would otherwise leave a freed pointer for
    // the destructor to free again.
    description_ = nullptr;
    if (length < 0) {
        return "";
    }
    description_ = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (description_ == nullptr) {
        return "";
    }
    print(description_, static_cast<size_t>(length) + 1);
    return description_;
}

void QVPPTXRunText::setText(const char* text)
{
    QVReleaseAndClear(text_);
    // Only null leaves text_ null; an empty string still makes a text object of length 0.
    if (text != nullptr) {
        text_ = new QVString(static_cast<long>(std::strlen(text)), text);
    }
}

void QVPPTXRunText::appendText(const char* text)
{
    if (text == nullptr) {
        return;
    }
    if (text_ == nullptr) {
        setText(text);
        return;
    }
    text_->appendChars(text, static_cast<long>(std::strlen(text)));
}

const char* QVPPTXRunText::textChars() const
{
    const char* chars = QVString::CharsOf(text_);
    return chars != nullptr ? chars : "";
}

void QVPPTXRunText::writeRunWithXMLWriter(QVXMLFileWriter* w)
{
    const QVPPTX_RunPr& p = rProperty;
    w->writeStartElement("a:r");
    w->writeStartElement("a:rPr");
    // The sz attribute counts hundredths of a point: 12 points is written as 1200 and 10.5 as
    // 1050.
    w->writeAttributeFormat("sz", "%0.0f", static_cast<double>(p.sz) * 100.0);
    w->writeAttributeFormat("dirty", "%d", p.dirty ? 1 : 0);
    w->writeAttributeFormat("b", "%d", p.b ? 1 : 0);
    w->writeAttributeFormat("i", "%d", p.i ? 1 : 0);
    w->writeAttributeFormat("smtClean", "%d", p.smtClean ? 1 : 0);
    if (p.color[0] != 0) {
        w->writeStartElement("a:solidFill");
        w->writeStartElement("a:srgbClr");
        w->writeAttribute("val", p.color);
        w->writeEndElement();
        w->writeEndElement();
    }
    // The schema fixes the order of the children of a:rPr: the fill first, then latin, then cs.
    for (const auto& [name, font] : {std::pair{"a:latin", &p.latin}, std::pair{"a:cs", &p.cs}}) {
        w->writeStartElement(name);
        w->writeAttribute("typeface", font->typeface);
        w->writeAttribute("pitchFamily", font->pitchFamily);
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeStartElement("a:t");
    // An empty text still gets its start and end tags: a:t holds text, never nothing.
    w->writeCloseStartElement();
    w->writeCharacters(textChars());
    w->writeEndElement();
    w->writeEndElement();
}
