#include "docx/analysis/runs/QVDocxRunText.h"

#include <cstring>
#include <string>
#include <typeinfo>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVTextFileWriter.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {
// The bytes of a string; empty for null or an empty string without a buffer.
std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

// An OCR run never shrinks below this size when its negative spacing is taken from it.
constexpr float kSmallestOcrFontSize = 6.0f;

void writeText(QVXMLFileWriter* writer, const char* text)
{
    writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "t");
    writer->writeCharacters(text);
    writer->writeEndElement();
}

} // namespace

// The run property is the default one already (QVDocxRun).
QVDocxRunText::QVDocxRunText() : Text(new QVString()), language(new QVString(5, "en-US"))
{ }

QVDocxRunText::~QVDocxRunText()
{
    QVReleaseAndClear(Text);
    QVReleaseAndClear(language);
}

QVDocxRunText* QVDocxRunText::copy()
{
    auto* copied = new QVDocxRunText();
    copied->rProperty = rProperty;
    copied->setRunText(Text);
    QVReleaseAndClear(copied->language);
    copied->language = new QVString(language);
    copied->spaceWidth = spaceWidth;
    copied->initialSpaceWidth = initialSpaceWidth;
    copied->textWidth = textWidth;
    copied->insideSpacing = insideSpacing;
    copied->outsideSpacing = outsideSpacing;
    copied->startsWithWhitespace = startsWithWhitespace;
    copied->endsWithWhitespace = endsWithWhitespace;
    copied->beginTextIndex = beginTextIndex;
    copied->ShowTextIndex = ShowTextIndex;
    copied->textScanIndex = textScanIndex;
    copied->textScanLength = textScanLength;
    copied->pieces = pieces;
    copied->isOCR = isOCR;
    copied->isOCRCJK = isOCRCJK;
    return copied;
}

QVDocxRunText* QVDocxRunText::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunText::idClassName()
{
    return typeid(QVDocxRunText*).name();
}

const char* QVDocxRunText::className()
{
    return "QVDocxRunText";
}

QVRect QVDocxRunText::displayRect() const
{
    return ctmInfo.frame;
}

void QVDocxRunText::setRunText(QVString* text)
{
    if (text != Text || Text == nullptr) {
        QVString* next = text != nullptr ? new QVString(text) : new QVString();
        QVReleaseAndClear(Text);
        Text = next;
    }
    if (Text->byteLength() > 0) {
        startsWithWhitespace = Text->isStartsWithWhitespace();
        endsWithWhitespace = Text->isEndsWithWhitespace();
    } else {
        startsWithWhitespace = false;
        endsWithWhitespace = false;
    }
}

void QVDocxRunText::setRunTextChars(const char* text)
{
    // The fresh string is the run's own: kept, not copied once more as setRunText would.
    QVString* string = new QVString(static_cast<long>(text != nullptr ? std::strlen(text) : 0),
                                    text != nullptr ? text : "");
    QVReleaseAndClear(Text);
    Text = string;
    setRunText(Text);
}

void QVDocxRunText::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (Text == nullptr || writer == nullptr) {
        return;
    }
    const char* w = gl_namespace_xmlns_w;
    writer->writeStartElementWithNamespace(w, "r");
    QVDocx_RPr property = rProperty;
    const int64_t length = Text->length();
    // The gap after the run is spread over its characters.
    property.characterSpacing =
        length >= 2 ? outsideSpacing / static_cast<float>(length) : outsideSpacing;
    if (isOCR && property.characterSpacing < 0) {
        // Recognised text narrows by a smaller font instead, never below a readable size.
        property.fontSize += property.characterSpacing;
        property.characterSpacing = 0;
        if (property.fontSize < kSmallestOcrFontSize) {
            property.fontSize = kSmallestOcrFontSize;
        }
    }
    QVDocxUtilities::WriteRProperty(property, writer);

    const std::string text = textOf(Text);
    if (!isOCR || text.find('\n') == std::string::npos) {
        writeText(writer, text.c_str());
        writer->writeEndElement();
        return;
    }
    // Recognised lines: the first line in this run, each further one after a line break.
    bool first = true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty()) {
            continue;
        }
        if (!first) {
            writer->writeStartElementWithNamespace(w, "r");
            writer->writeStartElementWithNamespace(w, "br");
            writer->writeEndElement();
            writer->writeEndElement();
            writer->writeStartElementWithNamespace(w, "r");
            QVDocxUtilities::WriteRProperty(property, writer);
        }
        writeText(writer, part.c_str());
        writer->writeEndElement();
        first = false;
    }
    if (first) {
        // No line held text: the open run ends with an empty text.
        writeText(writer, "");
        writer->writeEndElement();
    }
}

void QVDocxRunText::writeWithWriter_TXT(QVTextFileWriter* writer, bool)
{
    if (Text != nullptr && writer != nullptr) {
        writer->write(Text);
    }
}
