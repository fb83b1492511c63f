// Run and paragraph properties as WordprocessingML: w:rPr, w:pPr and the blank paragraph.
#include <cmath>
#include <cstring>

#include "docx/writers/properties/QVDocxNames.h"
#include "docx/writers/utilities/QVDocxFontsUsed.h"
#include "docx/writers/utilities/QVDocxNumbers.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Character spacing is written as spacing x this, not x 20.
constexpr double kCharacterSpacingFactor = 19.8125;
// w:spacing of a run holds at most this many twentieths of a point either way.
constexpr double kLargestCharacterSpacing = 1585.0;
// Superscript and subscript runs below this size (points) are written at 8 points.
constexpr float kSmallestScriptSize = 8.0f;
constexpr double kSmallScriptHalfPoints = 16.0;
// The largest font size a document holds, in half points (1,638 points).
constexpr double kLargestHalfPoints = 3276.0;
// Proportional line spacing is written in 240ths of a line.
constexpr double kAutoLineUnits = 240.0;

// Writes an element with neither attributes nor content. For on/off run and paragraph properties
// such as w:b or w:bidi, the bare element already means "on", so callers use this only after
// testing the flag; a property that is off is left out altogether.
void emptyElement(QVXMLFileWriter* writer, const char* name)
{
    writer->writeStartElement(name);
    writer->writeEndElement();
}

void valueElement(QVXMLFileWriter* writer, const char* name, const char* value)
{
    writer->writeStartElement(name);
    writer->writeAttribute("w:val", value);
    writer->writeEndElement();
}

// Font size in half points, 12 points giving 24. A superscript or subscript below 8 points returns
// 16 whatever its size, so a 5 point superscript is written as 8 points, while 5 point baseline
// text stays at 10 half points. Other sizes are held within 0 to 3,276.
double halfPoints(const QVDocx_RPr& rPr)
{
    if (rPr.script > 0 && rPr.fontSize < kSmallestScriptSize) {
        return kSmallScriptHalfPoints;
    }
    // The value goes through QVDocxFiniteValue before the range checks because a NaN fails both
    // comparisons and would be returned as it is.
    double half = QVDocxFiniteValue(static_cast<double>(rPr.fontSize) * 2.0);
    if (half < 0.0) {
        half = 0.0;
    }
    return half > kLargestHalfPoints ? kLargestHalfPoints : half;
}

// Spacing x 19.8125, halves away from zero for values of 0 and above, downwards for negative
// ones, within +-1,585.
double characterSpacingValue(float spacing)
{
    // A spacing of 1 gives 19.8125 and is written as 20; 2 gives 39.625 and becomes 40; -0.5 gives
    // -9.90625 and becomes -10. A spacing of 80 lands exactly on the limit of 1,585, so larger
    // values are logged and clamped with their sign kept.
    const double scaled = QVDocxFiniteValue(static_cast<double>(spacing) * kCharacterSpacingFactor);
    double value = scaled >= 0.0 ? std::floor(scaled + 0.5) : std::floor(scaled);
    if (value > kLargestCharacterSpacing || value < -kLargestCharacterSpacing) {
        QV_LOG("严重错误: 数据超出范围!");
        value = value > 0.0 ? kLargestCharacterSpacing : -kLargestCharacterSpacing;
    }
    return value;
}

// Compares a fixed-size field with a literal without reading past the field, even when it has no
// NUL. The length test comes first so that a field filled to its end cannot match a longer text of
// which it is only the beginning.
bool isText(const char* field, size_t size, const char* text)
{
    return strnlen(field, size) == std::strlen(text) && std::strncmp(field, text, size) == 0;
}

} // namespace

void QVDocxUtilities::WriteRProperty(const QVDocx_RPr& rPr, QVXMLFileWriter* writer)
{
    // The standard form of a run: the font name with its style words removed and the spacing rule
    // above. Callers needing another name or spacing rule go to _WriteRPropertyBy with their own
    // functions, and the element order stays in one place.
    _WriteRPropertyBy(rPr, &WrittenFontName, &characterSpacingValue, writer);
}

// Turns the two rules into plain values, then hands over to _WriteRPropertyWith, which does the
// writing. Both function pointers are called without a null test, the spacing one only for a run
// that has spacing, so they must be valid.
void QVDocxUtilities::_WriteRPropertyBy(const QVDocx_RPr& rPr,
                                        void (*writtenFontName)(const QVDocx_RPr&, char*, size_t),
                                        double (*spacingValue)(float), QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    char fontName[kQVDocxFontNameSize];
    writtenFontName(rPr, fontName, sizeof fontName);
    // NaN compares unequal to 0, so it needs its own test or it would count as spacing. Zero,
    // negative zero and NaN all leave w:spacing out.
    const bool spaced = rPr.characterSpacing != 0.0f && !std::isnan(rPr.characterSpacing);
    _WriteRPropertyWith(rPr, fontName, spaced, spaced ? spacingValue(rPr.characterSpacing) : 0.0,
                        writer);
}

// Writes w:rPr from values already worked out: fontName goes out as given, and spacingValue is
// used only when spaced is true. A null writer or name writes nothing and notes no font.
void QVDocxUtilities::_WriteRPropertyWith(const QVDocx_RPr& rPr, const char* fontName, bool spaced,
                                          double spacingValue, QVXMLFileWriter* writer)
{
    if (!writer || !fontName) {
        return;
    }
    // The name noted is the one written below, after any style words were removed, not the raw
    // rPr.fontName.
    QVDocxFontsUsed::Note(fontName, rPr.serif);
    writer->writeStartElement("w:rPr");
    writer->writeStartElement("w:rFonts");
    // WordprocessingML picks a font by the class of each character. Naming the same font for all
    // four classes keeps Latin, complex-script and East Asian text in one run from falling back to
    // different theme or default fonts.
    writer->writeAttribute("w:ascii", fontName);
    writer->writeAttribute("w:hAnsi", fontName);
    writer->writeAttribute("w:cs", fontName);
    writer->writeAttribute("w:eastAsia", fontName);
    writer->writeEndElement();

    // Children follow the schema's run-property sequence (EG_RPrBase): strict readers refuse
    // any other order.
    if (rPr.bold) {
        emptyElement(writer, "w:b");
        emptyElement(writer, "w:bCs");
    }
    if (rPr.italic) {
        emptyElement(writer, "w:i");
    }
    if (rPr.strike > 0) {
        valueElement(writer, "w:strike", "true");
    }
    // Written for every run, so word processors do not mark its text for spelling or grammar.
    emptyElement(writer, "w:noProof");

    writer->writeStartElement("w:color");
    QVDocxWriteColor(writer, "w:val", rPr.color);
    writer->writeEndElement();

    if (spaced) {
        writer->writeStartElement("w:spacing");
        QVDocxWriteWholeNumber(writer, "w:val", spacingValue);
        writer->writeEndElement();
    }
    // The scale is a percentage and 100 is the normal width, so w:w appears only for a real
    // change. NaN also differs from 100 and is excluded separately.
    if (rPr.scale != 100.0f && !std::isnan(rPr.scale)) {
        writer->writeStartElement("w:w");
        QVDocxWriteWholeNumber(writer, "w:val", rPr.scale);
        writer->writeEndElement();
    }

    // Worked out once so that w:sz and w:szCs, the size for complex scripts, cannot differ.
    const double half = halfPoints(rPr);
    writer->writeStartElement("w:sz");
    QVDocxWriteWholeNumber(writer, "w:val", half);
    writer->writeEndElement();
    writer->writeStartElement("w:szCs");
    QVDocxWriteWholeNumber(writer, "w:val", half);
    writer->writeEndElement();

    // The lookup allows each component, alpha included, to be off by 4: 253, 2, 0 with alpha 255
    // is still "red". An orange such as 255, 128, 0 has no name and returns null, which leads to
    // the w:shd branch below. A run therefore gets w:highlight or w:shd, not both.
    const char* highlightName = rPr.highlighted ? NameFromColorValue(rPr.highlightColor) : nullptr;
    if (highlightName) {
        valueElement(writer, "w:highlight", highlightName);
    }
    // The test also guarantees a word: _underlineValue returns null only for codes of 0 or less.
    // The line takes the text colour.
    if (rPr.underline > 0) {
        writer->writeStartElement("w:u");
        writer->writeAttribute("w:val", _underlineValue(rPr.underline));
        QVDocxWriteColor(writer, "w:color", rPr.color);
        writer->writeEndElement();
    }
    // A highlight colour without a name of its own becomes run shading.
    if (rPr.highlighted && !highlightName) {
        writer->writeStartElement("w:shd");
        QVDocxWriteColor(writer, "w:fill", rPr.highlightColor);
        writer->writeAttribute("w:color", "auto");
        // "clear" means no pattern is drawn over the background, so the fill colour shows alone.
        writer->writeAttribute("w:val", "clear");
        writer->writeEndElement();
    }
    // Only the two real positions have a word; anything else stays on the baseline.
    if (rPr.script == QVDocx_RPr_Script_Superscript || rPr.script == QVDocx_RPr_Script_Subscript) {
        valueElement(writer, "w:vertAlign", _scriptValue(rPr.script));
    }
    if (rPr.rightToLeft) {
        emptyElement(writer, "w:rtl");
    }
    writer->writeEndElement();
}

// Public entry for ordinary paragraphs. It puts the two spacing switches into a form and passes on
// the rest; the unnamed int has no effect on the output.
void QVDocxUtilities::WritePProperty(const QVDocx_PPr& pPr, const QVDocx_RPr& rPr,
                                     const QVDocx_SectPr& sectPr, const QVDocx_Tabs& tabs,
                                     bool noAutoSpaceDN, bool noAutoSpaceDE, int,
                                     QVXMLFileWriter* writer)
{
    _PPropertyForm form;
    form.noAutoSpaceDE = noAutoSpaceDE;
    form.noAutoSpaceDN = noAutoSpaceDN;
    _WritePPropertyWith(pPr, rPr, sectPr, tabs, form, writer);
}

void QVDocxUtilities::_WritePPropertyWith(const QVDocx_PPr& pPr, const QVDocx_RPr& rPr,
                                          const QVDocx_SectPr& sectPr, const QVDocx_Tabs& tabs,
                                          const _PPropertyForm& form, QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("w:pPr");
    // Children follow the schema's paragraph-property sequence (CT_PPrBase), then w:rPr and
    // w:sectPr.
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
            // The copy is bounded by the field's own size, since the field may be full without a
            // closing NUL while writeAttribute takes a plain string.
            qv_utf8_copy_n(kind, sizeof kind, tab.kind, sizeof tab.kind);
            writer->writeStartElement("w:tab");
            writer->writeAttribute("w:val", kind);
            QVDocxWriteTwips(writer, "w:pos", tab.position);
            writer->writeEndElement();
        }
        writer->writeEndElement();
    }
    if (form.noWordWrap) {
        valueElement(writer, "w:wordWrap", "0");
    }
    if (form.noAutoSpaceDE) {
        valueElement(writer, "w:autoSpaceDE", "0");
    }
    if (form.noAutoSpaceDN) {
        valueElement(writer, "w:autoSpaceDN", "0");
    }
    if (pPr.rightToLeft) {
        emptyElement(writer, "w:bidi");
    }

    writer->writeStartElement("w:spacing");
    // Negative space before or after is raised to 0, as these attributes hold unsigned lengths.
    QVDocxWriteTwips(writer, "w:before", pPr.spaceBefore < 0.0f ? 0.0f : pPr.spaceBefore);
    QVDocxWriteTwips(writer, "w:after", pPr.spaceAfter < 0.0f ? 0.0f : pPr.spaceAfter);
    // Proportional spacing needs a reference height above 0 to divide by. A lineSpacing of 18 with
    // a reference of 12 gives 18 x 240 / 12 = 360, one and a half lines. Any other rule, or a
    // missing reference, writes lineSpacing as an exact height in twentieths of a point.
    if (isText(pPr.lineRule, sizeof pPr.lineRule, "auto") && pPr.lineReference > 0.0f) {
        // w:line is an integer attribute: proportional spacing is written as whole 240ths.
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
    // A first-line indent of exactly 0 is written as 1, a twentieth of a point. Other values are
    // scaled by 20 and rounded, so 36 points become 720.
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

    // These properties format the paragraph mark, not the text of the runs. A form can supply its
    // own writer so that the mark follows the same rules as special runs.
    if (form.writeRProperty != nullptr) {
        form.writeRProperty(rPr, writer);
    } else {
        WriteRProperty(rPr, writer);
    }
    // A w:sectPr inside w:pPr makes this paragraph the last of its section, so a caller passes a
    // filled sectPr only for the paragraph that closes one.
    if (QVDocxSectPrIsPresent(sectPr)) {
        WriteSectProperty(sectPr, writer);
    }
    writer->writeEndElement();
}

// Writes a paragraph without runs, so its height comes from the paragraph mark's font size in rPr
// and from the line spacing. The properties are taken by value: clearing spaceAfter does not reach
// the caller's copy.
void QVDocxUtilities::Write1BlankParagraphWithProperty(QVDocx_PPr pPr, QVDocx_RPr rPr,
                                                       QVDocx_SectPr sectPr,
                                                       QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    pPr.spaceAfter = 0.0f;
    writer->writeStartElement("w:p");
    WritePProperty(pPr, rPr, sectPr, defaultTabsProperty(), false, false, 0, writer);
    writer->writeEndElement();
}
