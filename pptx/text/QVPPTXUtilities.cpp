/*
 * Builds the default run, paragraph and text body records, compares run records and writes lengths
 * in EMU. Each default starts zeroed and then sets only the fields that differ from zero or empty,
 * so a field added to a record is zero until a line here sets it.
 */
#include "pptx/text/QVPPTXUtilities.h"

#include <cstring>

#include "foundation/text/QVCharString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// N is deduced from the array itself, so the bound always matches the field; a plain pointer does
// not compile here.
template <size_t N> void set(char (&field)[N], const char* text)
{
    qv_utf8_copy(field, N, text);
}

void setFont(QVPPTX_RunPr_Font& font, const char* face, const char* pitch, const char* charset)
{
    set(font.typeface, face);
    set(font.altTypeface, face);
    set(font.pitchFamily, pitch);
    set(font.charset, charset);
}

bool sameFont(const QVPPTX_RunPr_Font& a, const QVPPTX_RunPr_Font& b)
{
    return std::strcmp(a.typeface, b.typeface) == 0 &&
           std::strcmp(a.pitchFamily, b.pitchFamily) == 0 && std::strcmp(a.charset, b.charset) == 0;
}

} // namespace

QVPPTX_RunPr QVPPTXUtilities::defaultRunProperty()
{
    // The zeroed color is an empty string, which makes the run writer leave out the fill.
    QVPPTX_RunPr property = {};
    set(property.lang, "en-US");
    set(property.altLang, "zh-CN");
    property.sz = 12.0f;
    setFont(property.latin, "Arial", "18", "0");
    setFont(property.cs, "Arial", "18", "0");
    setFont(property.ea, "SimSun", "49", "-122");
    return property;
}

QVPPTX_PPr QVPPTXUtilities::defaultPProperty()
{
    QVPPTX_PPr property = {};
    set(property.tabAlgn, "l");
    set(property.algn, "ctr");
    set(property.lang, "en-US");
    set(property.altLang, "zh-CN");
    return property;
}

QVPPTX_BodyPr QVPPTXUtilities::defaultTextBodyProperty()
{
    QVPPTX_BodyPr property = {};
    set(property.wrap, "none");
    set(property.anchor, "ctr");
    return property;
}

void QVPPTXUtilities::WriteEmuAttribute(QVXMLFileWriter* writer, const char* name, double points)
{
    // An inch is 72 points or 914400 EMU, hence 12700 a point: 1.5 points is written as 19050.
    writer->writeAttributeFormat(name, "%0.0f", points * kEmuPerPoint);
}

bool QVPPTX_IsEqualRPr(const QVPPTX_RunPr& a, const QVPPTX_RunPr& b)
{
    return std::strcmp(a.lang, b.lang) == 0 && std::strcmp(a.altLang, b.altLang) == 0 &&
           a.sz == b.sz && a.dirty == b.dirty && a.smtClean == b.smtClean &&
           std::strcmp(a.color, b.color) == 0 && sameFont(a.latin, b.latin) && sameFont(a.cs, b.cs);
}
