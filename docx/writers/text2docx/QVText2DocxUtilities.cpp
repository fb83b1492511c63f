// The tool's run, paragraph and blank-paragraph writers.
#include "docx/writers/text2docx/QVText2DocxUtilities.h"

#include <cmath>
#include <cstring>
#include <string>

#include "docx/writers/properties/QVDocxNames.h"
#include "docx/writers/utilities/QVDocxNumbers.h"
#include "foundation/text/QVCharString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Font names are looked at through at most this many bytes before the style words go.
constexpr size_t kLongestFontName = 1023;

void removeEvery(std::string& text, const char* word)
{
    const size_t length = std::strlen(word);
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at)) {
        text.erase(at, length);
    }
}

} // namespace

void QVText2DocxUtilities::WrittenFontName(const QVDocx_RPr& rPr, char* out, size_t size)
{
    char field[kQVDocxFontNameSize];
    qv_utf8_copy(field, sizeof field, rPr.fontName);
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
    qv_utf8_copy(out, size, name.c_str());
}

double QVText2DocxUtilities::CharacterSpacingValue(float spacing)
{
    const double scaled = QVDocxFiniteValue(static_cast<double>(spacing) * 20.0);
    return scaled < 0.0 ? std::floor(scaled) : std::floor(scaled + 0.5);
}

void QVText2DocxUtilities::WriteRProperty(const QVDocx_RPr& rPr, QVXMLFileWriter* writer)
{
    _WriteRPropertyBy(rPr, &QVText2DocxUtilities::WrittenFontName,
                      &QVText2DocxUtilities::CharacterSpacingValue, writer);
}

void QVText2DocxUtilities::WritePProperty(const QVDocx_PPr& pPr, const QVDocx_RPr& rPr,
                                          const QVDocx_SectPr& sectPr, const QVDocx_Tabs& tabs, int,
                                          QVXMLFileWriter* writer)
{
    _PPropertyForm form;
    form.noWordWrap = true;
    form.writeRProperty = &QVText2DocxUtilities::WriteRProperty;
    _WritePPropertyWith(pPr, rPr, sectPr, tabs, form, writer);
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
