// The tool's run, paragraph and blank-paragraph writers.
#include "docx/writers/text2docx/QVText2DocxUtilities.h"

#include <cmath>
#include <cstring>
#include <string>

#include "docx/writers/properties/QVDocxNames.h"
#include "docx/writers/utilities/QVDocxNumbers.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Font names are looked at through at most this many bytes before the style words go.
constexpr size_t kLongestFontName = 1023;
// Proportional line spacing is written in 240ths of a line.
constexpr double kAutoLineUnits = 240.0;

void valueElement(QVXMLFileWriter* writer, const char* name, const char* value)
{
    writer->writeStartElement(name);
    writer->writeAttribute("w:val", value);
    writer->writeEndElement();
}

void removeEvery(std::string& text, const char* word)
{
    const size_t length = std::strlen(word);
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
        text.erase(at, length);
    }
}

bool isText(const char* field, size_t size, const char* text)
{
    return strnlen(field, size) == std::strlen(text) && std::strncmp(field, text, size) == 0;
}

} // namespace

void QVText2DocxUtilities::CopyAtCharacterBoundary(char* out, size_t size, const char* text)
{
    if (out == nullptr || size == 0) {
        return;
    }
    size_t length = text ? strnlen(text, size) : 0;
    if (length >= size) {
        length = size - 1;
        // Step back over continuation bytes so the cut never splits a character.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    if (length > 0) {
        std::memcpy(out, text, length);
    }
    out[length] = '\0';
}

void QVText2DocxUtilities::WrittenFontName(const QVDocx_RPr& rPr, char* out, size_t size)
{
    char field[kQVDocxFontNameSize];
    CopyAtCharacterBoundary(field, sizeof field, rPr.fontName);
    std::string name = field[0] != '\0' ? field : "Arial";
    if (name.size() > kLongestFontName) {
        name.resize(kLongestFontName);
    }
    if (rPr.bold) {
        removeEvery(name, " Bold");
    }
    if (rPr.italic) {
        removeEvery(name, " Italic");
        removeEvery(name, " Oblique");
    }
    CopyAtCharacterBoundary(out, size, name.c_str());
}

double QVText2DocxUtilities::CharacterSpacingValue(float spacing)
{
    const double scaled = QVDocxFiniteValue(static_cast<double>(spacing) * 20.0);
    return scaled < 0.0 ? std::floor(scaled) : std::floor(scaled + 0.5);
}

void QVText2DocxUtilities::WriteRProperty(QVDocx_RPr rPr, QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    char fontName[kQVDocxFontNameSize];
    WrittenFontName(rPr, fontName, sizeof fontName);
    const bool spaced = rPr.characterSpacing != 0.0f && !std::isnan(rPr.characterSpacing);
    _WriteRPropertyWith(rPr, fontName, spaced,
                        spaced ? CharacterSpacingValue(rPr.characterSpacing) : 0.0, writer);
}

void QVText2DocxUtilities::WritePProperty(QVDocx_PPr pPr, QVDocx_RPr rPr, QVDocx_SectPr sectPr,
                                          QVDocx_Tabs tabs, int, QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("w:pPr");
    if (pPr.numberingId > 0) {
        writer->writeStartElement("w:numPr");
        writer->writeStartElement("w:ilvl");
        writer->writeAttributeFormat("w:val", "%d", pPr.numberingLevel);
        writer->writeEndElement();
        writer->writeStartElement("w:numId");
        writer->writeAttributeFormat("w:val", "%d", pPr.numberingId);
        writer->writeEndElement();
        writer->writeEndElement();
    }
    if (tabs.count > 0 && tabs.tabs) {
        writer->writeStartElement("w:tabs");
        for (int64_t i = 0; i < tabs.count; ++i) {
            const QVDocx_Tab& tab = tabs.tabs[i];
            char kind[kQVDocxShortTextSize];
            QVDocxCopyField(kind, sizeof kind, tab.kind, sizeof tab.kind);
            writer->writeStartElement("w:tab");
            writer->writeAttribute("w:val", kind);
            QVDocxWriteTwips(writer, "w:pos", tab.position);
            writer->writeEndElement();
        }
        writer->writeEndElement();
    }
    valueElement(writer, "w:wordWrap", "0");

    writer->writeStartElement("w:spacing");
    QVDocxWriteTwips(writer, "w:before", pPr.spaceBefore < 0.0f ? 0.0f : pPr.spaceBefore);
    QVDocxWriteTwips(writer, "w:after", pPr.spaceAfter < 0.0f ? 0.0f : pPr.spaceAfter);
    if (isText(pPr.lineRule, sizeof pPr.lineRule, "auto") && pPr.lineReference > 0.0f) {
        const double lines = static_cast<double>(pPr.lineSpacing) * kAutoLineUnits /
                             static_cast<double>(pPr.lineReference);
        QVDocxWriteWholeNumber(writer, "w:line", lines);
        writer->writeAttribute("w:lineRule", "auto");
    } else {
        QVDocxWriteTwips(writer, "w:line", pPr.lineSpacing);
        writer->writeAttribute("w:lineRule", "exact");
    }
    writer->writeEndElement();

    writer->writeStartElement("w:ind");
    if (pPr.firstLine == 0.0f) {
        writer->writeAttribute("w:firstLine", "1");
    } else {
        QVDocxWriteWholeNumber(writer, "w:firstLine",
                               QVDocxRoundHalfAway(static_cast<double>(pPr.firstLine) * 20.0));
    }
    if (pPr.leftIndent == 0.0f) {
        writer->writeAttribute("w:left", "0");
    } else {
        QVDocxWriteWholeNumber(writer, "w:left",
                               QVDocxRoundHalfAway(static_cast<double>(pPr.leftIndent) * 20.0));
    }
    if (pPr.rightIndent > 0.0f) {
        QVDocxWriteWholeNumber(writer, "w:right",
                               QVDocxRoundHalfAway(static_cast<double>(pPr.rightIndent) * 20.0));
    }
    writer->writeEndElement();

    const char* justification = TextAlignString(pPr.justification);
    valueElement(writer, "w:jc", justification ? justification : "left");
    if (pPr.outlineLevel > 0) {
        writer->writeStartElement("w:outlineLvl");
        writer->writeAttributeFormat("w:val", "%d", pPr.outlineLevel);
        writer->writeEndElement();
    }
    WriteRProperty(rPr, writer);
    if (QVDocxSectPrIsPresent(sectPr)) {
        WriteSectProperty(sectPr, writer);
    }
    writer->writeEndElement();
}

void QVText2DocxUtilities::Write1BlankParagraphWithProperty(QVDocx_PPr pPr, QVDocx_RPr rPr,
                                                            QVDocx_SectPr sectPr,
                                                            QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("w:p");
    WritePProperty(pPr, rPr, sectPr, QVDocx_Tabs{0, nullptr}, 0, writer);
    writer->writeEndElement();
}
