// Run and paragraph properties: the exact w:rPr, w:pPr and blank paragraph for the edge cases
// of each rule, in the "C" and a decimal-comma locale.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"
#include "tests/support/LogCapture.h"

namespace {

using docxtest::captureXml;

// The name goes in exactly as given, so a case whose font needs escaping must pass the escaped
// form, such as A&amp;B. All four slots are expected to hold the same name.
std::string fonts(const std::string& name)
{
    return "<w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\" w:cs=\"" + name +
           "\" w:eastAsia=\"" + name + "\"/>";
}

// The argument is in half-points, as w:sz requires: 12 points are "24" and 10.5 points are "21".
// The complex-script size always repeats the ordinary one.
std::string size(const std::string& halfPoints)
{
    return "<w:sz w:val=\"" + halfPoints + "\"/><w:szCs w:val=\"" + halfPoints + "\"/>";
}

std::string color(const std::string& hex = "000000")
{
    return "<w:color w:val=\"" + hex + "\"/>";
}

// The element name of one empty element "<w:name .../>".
std::string elementName(const std::string& element)
{
    // The search starts at 1 to pass the opening bracket and stops at the first space or slash.
    // For "<w:b/>" it finds 4, and substr(1, 3) gives "w:b".
    const size_t end = element.find_first_of(" /", 1);
    return element.substr(1, end - 1);
}

// The whole w:rPr in the schema's order: fonts, the switches of `rest` (b, bCs, i, strike),
// w:noProof, colour, spacing and scale of `rest`, size, then its highlight, underline, shading
// and position. `rest` lists empty elements, each in its own group's order.
std::string rpr(const std::string& font, const std::string& halfPoints, const std::string& rest,
                const std::string& hex = "000000")
{
    std::string switches;
    std::string widths;
    std::string marks;
    // Walks `rest` one element at a time, each ending just past its "/>". The text must therefore
    // consist of whole empty elements; a trailing piece without "/>" would make find return npos
    // and break the position arithmetic.
    for (size_t at = 0; at < rest.size();) {
        const size_t end = rest.find("/>", at) + 2;
        const std::string element = rest.substr(at, end - at);
        const std::string name = elementName(element);
        // Whole names are compared, so "w:w" does not catch other elements that begin with the
        // same letters.
        if (name == "w:spacing" || name == "w:w") {
            widths += element;
        } else if (name == "w:b" || name == "w:bCs" || name == "w:i" || name == "w:strike") {
            switches += element;
        } else {
            // Whatever is not a switch or a width lands after the size: highlight, underline,
            // shading and vertAlign. A new element that belongs elsewhere needs a branch of its
            // own above.
            marks += element;
        }
        at = end;
    }
    // Only the groups are put in place here. Inside a group the elements keep the order in which
    // the case lists them, so a wrong order there shows up as a mismatch.
    return "<w:rPr>" + fonts(font) + switches + "<w:noProof/>" + color(hex) + widths +
           size(halfPoints) + marks + "</w:rPr>";
}

// The expected output of an untouched default record, 12 points being 24 half-points. The
// paragraph cases use it as well, because they pass a default run record.
const std::string kDefaultRPr = rpr("Times New Roman", "24", "");

// `edit` changes a fresh default record and `expected` is the complete w:rPr, so an element
// written without need fails the case just like a missing one.
struct RunCase {
    const char* name;
    std::function<void(QVDocx_RPr&)> edit;
    std::string expected;
};

// The numeric cases fix what happens at the edges. A size of NaN gives 0 and a huge one stops at
// 3276 half-points. Character spacing is held between -1585 and 1585, so 100 points and -1e30
// still produce a valid number, while NaN leaves the element out. Underline codes without a word
// are still drawn as "single", but a negative code means no underline.
std::vector<RunCase> runCases()
{
    return {
        {"defaults", [](QVDocx_RPr&) {}, kDefaultRPr},
        {"empty bold italic font is Arial in all four slots",
         [](QVDocx_RPr& r) {
             // Only the first byte is cleared, which is enough to make the name empty. The
             // fallback is Arial, not the Times New Roman of the default record. Bold writes two
             // elements, w:b and w:bCs, and italic just w:i.
             r.fontName[0] = '\0';
             r.bold = r.italic = true;
         },
         rpr("Arial", "24", "<w:b/><w:bCs/><w:i/>")},
        {"empty plain font", [](QVDocx_RPr& r) { r.fontName[0] = '\0'; }, rpr("Arial", "24", "")},
        {"bold style word removed",
         [](QVDocx_RPr& r) {
             // The style word and the space before it go because w:b already carries the weight;
             // kept in the name, they would ask for a font called "Times New Roman Bold".
             qv_utf8_copy(r.fontName, sizeof r.fontName, "Times New Roman Bold");
             r.bold = true;
         },
         rpr("Times New Roman", "24", "<w:b/><w:bCs/>")},
        {"comma bold removed",
         [](QVDocx_RPr& r) {
             // The comma before the style word is removed with it. The next case has the same name
             // without the bold flag and keeps it whole, since nothing else in the output would
             // then tell of the weight.
             qv_utf8_copy(r.fontName, sizeof r.fontName, "Arial,Bold");
             r.bold = true;
         },
         rpr("Arial", "24", "<w:b/><w:bCs/>")},
        {"bold word kept for a regular run",
         [](QVDocx_RPr& r) { qv_utf8_copy(r.fontName, sizeof r.fontName, "Arial,Bold"); },
         rpr("Arial,Bold", "24", "")},
        {"italic removal ignores case inside words",
         [](QVDocx_RPr& r) {
             // The match is not tied to word boundaries: the letters "ital" are found inside
             // "Capital" and only "Cap" is left. The case records this behaviour, so a stricter
             // match would change the expected text.
             qv_utf8_copy(r.fontName, sizeof r.fontName, "Capital");
             r.italic = true;
         },
         rpr("Cap", "24", "<w:i/>")},
        {"regular always removed",
         [](QVDocx_RPr& r) { qv_utf8_copy(r.fontName, sizeof r.fontName, "Garamond Regular"); },
         rpr("Garamond", "24", "")},
        {"font name escaped",
         [](QVDocx_RPr& r) { qv_utf8_copy(r.fontName, sizeof r.fontName, "A&B \"Sans\""); },
         rpr("A&amp;B &quot;Sans&quot;", "24", "")},
        {"small superscript written at 8 points",
         [](QVDocx_RPr& r) {
             // 6 points would be 12 half-points, but a raised run this small is written as 16,
             // which is 8 points. The next case shows that a baseline run of the same size keeps
             // its 12.
             r.fontSize = 6.0f;
             r.script = 1;
         },
         rpr("Times New Roman", "16", "<w:vertAlign w:val=\"superscript\"/>")},
        {"small baseline run keeps its size", [](QVDocx_RPr& r) { r.fontSize = 6.0f; },
         rpr("Times New Roman", "12", "")},
        {"subscript", [](QVDocx_RPr& r) { r.script = 2; },
         rpr("Times New Roman", "24", "<w:vertAlign w:val=\"subscript\"/>")},
        {"script without a word writes no vertAlign", [](QVDocx_RPr& r) { r.script = 3; },
         kDefaultRPr},
        {"half-point size", [](QVDocx_RPr& r) { r.fontSize = 10.5f; },
         rpr("Times New Roman", "21", "")},
        {"size NaN", [](QVDocx_RPr& r) { r.fontSize = NAN; }, rpr("Times New Roman", "0", "")},
        {"size huge", [](QVDocx_RPr& r) { r.fontSize = 1e30f; },
         rpr("Times New Roman", "3276", "")},
        {"spacing 1 point", [](QVDocx_RPr& r) { r.characterSpacing = 1.0f; },
         rpr("Times New Roman", "24", "<w:spacing w:val=\"20\"/>")},
        {"spacing -1 point rounds down", [](QVDocx_RPr& r) { r.characterSpacing = -1.0f; },
         rpr("Times New Roman", "24", "<w:spacing w:val=\"-20\"/>")},
        {"spacing 100 points clamped", [](QVDocx_RPr& r) { r.characterSpacing = 100.0f; },
         rpr("Times New Roman", "24", "<w:spacing w:val=\"1585\"/>")},
        {"spacing -1e30 clamped", [](QVDocx_RPr& r) { r.characterSpacing = -1e30f; },
         rpr("Times New Roman", "24", "<w:spacing w:val=\"-1585\"/>")},
        {"spacing NaN not written", [](QVDocx_RPr& r) { r.characterSpacing = NAN; }, kDefaultRPr},
        {"highlight near red is a highlight name",
         [](QVDocx_RPr& r) {
             // Highlights have a fixed set of names, so the colour is first matched by
             // NameFromColorValue, which takes 253, 1, 2 as red.
             r.highlighted = true;
             r.highlightColor = {253, 1, 2, 255};
         },
         rpr("Times New Roman", "24", "<w:highlight w:val=\"red\"/>")},
        {"highlight without a name is shading",
         [](QVDocx_RPr& r) {
             // 250 is too far from 255 to count as red, so no highlight name fits. The colour is
             // kept as the fill of a shading instead, with its exact value FA0000.
             r.highlighted = true;
             r.highlightColor = {250, 0, 0, 255};
         },
         rpr("Times New Roman", "24",
             "<w:shd w:fill=\"FA0000\" w:color=\"auto\" w:val=\"clear\"/>")},
        {"highlight colour without the flag",
         [](QVDocx_RPr& r) {
             // The flag decides, not the colour: a record may hold a highlight colour that is
             // never written.
             r.highlightColor = {255, 0, 0, 255};
         },
         kDefaultRPr},
        {"underline single in the text colour",
         [](QVDocx_RPr& r) {
             // The underline has no colour field in this case and takes that of the text, so
             // 0080FF is expected twice, once in w:color and once in w:u. Zero components keep
             // both digits.
             r.underline = 1;
             r.color = {0, 0x80, 0xFF, 255};
         },
         rpr("Times New Roman", "24", "<w:u w:val=\"single\" w:color=\"0080FF\"/>", "0080FF")},
        {"underline double", [](QVDocx_RPr& r) { r.underline = 2; },
         rpr("Times New Roman", "24", "<w:u w:val=\"double\" w:color=\"000000\"/>")},
        {"underline dotted", [](QVDocx_RPr& r) { r.underline = 4; },
         rpr("Times New Roman", "24", "<w:u w:val=\"dotted\" w:color=\"000000\"/>")},
        {"underline dash", [](QVDocx_RPr& r) { r.underline = 6; },
         rpr("Times New Roman", "24", "<w:u w:val=\"dash\" w:color=\"000000\"/>")},
        {"underline 3 has no word: single", [](QVDocx_RPr& r) { r.underline = 3; },
         rpr("Times New Roman", "24", "<w:u w:val=\"single\" w:color=\"000000\"/>")},
        {"underline 5 has no word: single", [](QVDocx_RPr& r) { r.underline = 5; },
         rpr("Times New Roman", "24", "<w:u w:val=\"single\" w:color=\"000000\"/>")},
        {"underline out of range: single", [](QVDocx_RPr& r) { r.underline = 77; },
         rpr("Times New Roman", "24", "<w:u w:val=\"single\" w:color=\"000000\"/>")},
        {"negative underline is none", [](QVDocx_RPr& r) { r.underline = -1; }, kDefaultRPr},
        {"strike", [](QVDocx_RPr& r) { r.strike = 1; },
         rpr("Times New Roman", "24", "<w:strike w:val=\"true\"/>")},
        {"scale", [](QVDocx_RPr& r) { r.scale = 80.0f; },
         rpr("Times New Roman", "24", "<w:w w:val=\"80\"/>")},
        {"colour components outside 0..255 keep six digits",
         [](QVDocx_RPr& r) {
             // Each component is limited before it is printed: 300 becomes FF, -5 becomes 00 and
             // 16 becomes 10. Printed as they are, they would give more than two digits or a sign
             // and spoil the six-digit value.
             r.color = {300, -5, 16, 255};
         },
         rpr("Times New Roman", "24", "", "FF0010")},
        {"order of everything",
         [](QVDocx_RPr& r) {
             // The expected text is spelled out instead of being built by rpr, so the order of the
             // elements is checked against a literal and not against the sorting of the helper.
             // Half a point of spacing gives 10.
             r.bold = r.italic = true;
             r.highlighted = true;
             r.highlightColor = {255, 255, 0, 255};
             r.underline = 1;
             r.strike = 1;
             r.script = 1;
             r.characterSpacing = 0.5f;
             r.scale = 90.0f;
         },
         "<w:rPr>" + fonts("Times New Roman") +
             "<w:b/><w:bCs/><w:i/><w:strike w:val=\"true\"/><w:noProof/>" + color() +
             "<w:spacing w:val=\"10\"/><w:w w:val=\"90\"/>" + size("24") +
             "<w:highlight w:val=\"yellow\"/><w:u w:val=\"single\" w:color=\"000000\"/>"
             "<w:vertAlign w:val=\"superscript\"/></w:rPr>"},
    };
}

// Lengths are written in twips, twenty to the point, so the default line spacing of 12 points
// gives 240.
const std::string kDefaultSpacing =
    "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>";
// The right indent is missing on purpose: it is written only when it is positive, whereas first
// line and left are written even when they are zero or negative.
const std::string kDefaultInd = "<w:ind w:firstLine=\"1\" w:left=\"0\"/>";
const std::string kLeft = "<w:jc w:val=\"left\"/>";

// The run properties come last and are those of the run record passed to WritePProperty. The
// default markRProperty, with 8 points and no font name, does not show in these cases.
std::string ppr(const std::string& body)
{
    return "<w:pPr>" + body + kDefaultRPr + "</w:pPr>";
}

// Built like RunCase, with the whole w:pPr as the expected text.
struct ParagraphCase {
    const char* name;
    std::function<void(QVDocx_PPr&)> edit;
    std::string expected;
};

std::vector<ParagraphCase> paragraphCases()
{
    return {
        {"defaults: first line 1, left 0, no right", [](QVDocx_PPr&) {},
         ppr(kDefaultSpacing + kDefaultInd + kLeft)},
        {"auto spacing is whole 240ths",
         [](QVDocx_PPr& p) {
             // With the rule "auto" the value is a ratio in 240ths of a line: 14.4 / 12 * 240 =
             // 288. A reference height is needed to form it.
             qv_utf8_copy(p.lineRule, sizeof p.lineRule, "auto");
             p.lineSpacing = 14.4f;
             p.lineReference = 12.0f;
         },
         ppr("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"288\" w:lineRule=\"auto\"/>" +
             kDefaultInd + kLeft)},
        {"auto spacing of a non-whole ratio",
         [](QVDocx_PPr& p) {
             // 13 / 12 is not a finite decimal, yet the result must be the whole number 260 with
             // no fraction left from float arithmetic.
             qv_utf8_copy(p.lineRule, sizeof p.lineRule, "auto");
             p.lineSpacing = 13.0f;
             p.lineReference = 12.0f;
         },
         ppr("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"260\" w:lineRule=\"auto\"/>" +
             kDefaultInd + kLeft)},
        {"auto without reference is exact",
         [](QVDocx_PPr& p) {
             // Without a reference there is no ratio to form, so the rule falls back to "exact"
             // and the spacing is in twips: 14.4 * 20 = 288. The number equals that of the first
             // auto case by coincidence; only w:lineRule tells them apart.
             qv_utf8_copy(p.lineRule, sizeof p.lineRule, "auto");
             p.lineSpacing = 14.4f;
         },
         ppr("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"288\" w:lineRule=\"exact\"/>" +
             kDefaultInd + kLeft)},
        {"rule must be exactly auto",
         [](QVDocx_PPr& p) {
             // The whole word must match. If a prefix were enough, 12 / 12 would also give 240, so
             // the case depends on the lineRule attribute to show the difference.
             qv_utf8_copy(p.lineRule, sizeof p.lineRule, "autoX");
             p.lineReference = 12.0f;
         },
         ppr(kDefaultSpacing + kDefaultInd + kLeft)},
        {"negative space before is 0, after in twips",
         [](QVDocx_PPr& p) {
             // Negative space before becomes 0, while 6 points after become 6 * 20 = 120.
             p.spaceBefore = -5.0f;
             p.spaceAfter = 6.0f;
         },
         ppr("<w:spacing w:before=\"0\" w:after=\"120\" w:line=\"240\" w:lineRule=\"exact\"/>" +
             kDefaultInd + kLeft)},
        {"indents rounded half away from zero",
         [](QVDocx_PPr& p) {
             // 0.125 * 20 is 2.5 and rounds to 3, 36 * 20 is 720 and 7.2 * 20 is 144.
             p.firstLine = 0.125f;
             p.leftIndent = 36.0f;
             p.rightIndent = 7.2f;
         },
         ppr(kDefaultSpacing + "<w:ind w:firstLine=\"3\" w:left=\"720\" w:right=\"144\"/>" +
             kLeft)},
        {"negative first line and left, negative right left out",
         [](QVDocx_PPr& p) {
             // -2.5 rounds to -3, away from zero, mirroring the positive case. A negative left
             // indent is kept as -20, but a negative right indent drops the whole attribute.
             p.firstLine = -0.125f;
             p.leftIndent = -1.0f;
             p.rightIndent = -4.0f;
         },
         ppr(kDefaultSpacing + "<w:ind w:firstLine=\"-3\" w:left=\"-20\"/>" + kLeft)},
        {"center", [](QVDocx_PPr& p) { p.justification = 2; },
         ppr(kDefaultSpacing + kDefaultInd + "<w:jc w:val=\"center\"/>")},
        {"distribute", [](QVDocx_PPr& p) { p.justification = 4; },
         ppr(kDefaultSpacing + kDefaultInd + "<w:jc w:val=\"distribute\"/>")},
        {"justification without a word is left", [](QVDocx_PPr& p) { p.justification = 9; },
         ppr(kDefaultSpacing + kDefaultInd + kLeft)},
        {"negative justification is left", [](QVDocx_PPr& p) { p.justification = -1; },
         ppr(kDefaultSpacing + kDefaultInd + kLeft)},
        {"outline level and numbering",
         [](QVDocx_PPr& p) {
             // Numbering goes before the spacing and the outline level after the justification,
             // though both are set together here. The numbering id is what brings w:numPr out: the
             // next case sets only a level and expects none.
             p.outlineLevel = 2;
             p.numberingLevel = 1;
             p.numberingId = 3;
         },
         ppr("<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"3\"/></w:numPr>" + kDefaultSpacing +
             kDefaultInd + kLeft + "<w:outlineLvl w:val=\"2\"/>")},
        {"numbering level alone is not written", [](QVDocx_PPr& p) { p.numberingLevel = 4; },
         ppr(kDefaultSpacing + kDefaultInd + kLeft)},
        {"NaN lengths are 0",
         [](QVDocx_PPr& p) {
             // NaN must not reach the output as text or as an undefined integer conversion; both
             // lengths come out as 0.
             p.spaceAfter = NAN;
             p.lineSpacing = NAN;
         },
         ppr("<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"0\" w:lineRule=\"exact\"/>" +
             kDefaultInd + kLeft)},
    };
}

} // namespace

// A decimal comma or another grouping from the process locale would change numbers inside
// attributes, so the full table runs once for each locale and is compared with the same strings.
TEST(QVDocxUtilitiesRunsTest, RunPropertiesAreExactInEveryLocale)
{
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        // Stops the test if the locale cannot be set; going on would repeat the checks in the
        // wrong locale and prove nothing.
        ASSERT_TRUE(scope.ok()) << locale;
        for (const RunCase& c : runCases()) {
            // The record is made anew for every case because `edit` changes it in place and sets
            // only the fields it is about.
            QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
            c.edit(rPr);
            EXPECT_EQ(
                captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteRProperty(rPr, w); }),
                c.expected)
                << c.name << " in " << locale;
        }
    }
}

TEST(QVDocxUtilitiesRunsTest, ParagraphPropertiesAreExactInEveryLocale)
{
    const QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
    // A section that is not present, so that no w:sectPr appears at the end of the expected text.
    const QVDocx_SectPr hidden = QVDocxUtilities::defaultSectPropertyHidden();
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const ParagraphCase& c : paragraphCases()) {
            QVDocx_PPr pPr = QVDocxUtilities::defaultPProperty();
            c.edit(pPr);
            EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) {
                          // Only pPr varies. With no tab stops, both flags false and the hidden
                          // section, the optional parts stay out and the expected text holds just
                          // what the case edits.
                          QVDocxUtilities::WritePProperty(pPr, rPr, hidden,
                                                          QVDocxUtilities::defaultTabsProperty(),
                                                          false, false, 0, w);
                      }),
                      c.expected)
                << c.name << " in " << locale;
        }
    }
}

TEST(QVDocxUtilitiesRunsTest, TabsAutoSpaceAndSectionGoInTheirPlaces)
{
    // Zero-initialised, so fields that the test does not set have known values. The array must
    // outlive the write, since QVDocx_Tabs is given a pointer to it.
    QVDocx_Tab stops[2] = {};
    qv_utf8_copy(stops[0].kind, sizeof stops[0].kind, "left");
    stops[0].position = 36.0f;
    qv_utf8_copy(stops[1].kind, sizeof stops[1].kind, "right");
    stops[1].position = 100.5f;
    QVDocx_SectPr sectPr = QVDocxUtilities::defaultSectPropertyHidden();
    sectPr.present = 1;
    const std::string xml = captureXml([&](QVXMLFileWriter* w) {
        QVDocxUtilities::WritePProperty(QVDocxUtilities::defaultPProperty(),
                                        QVDocxUtilities::defaultRProperty(), sectPr,
                                        QVDocx_Tabs{2, stops}, true, true, 0, w);
    });
    // This fixes the places of the optional parts: tabs first, then the two autoSpace elements,
    // then spacing, indents and justification, the run properties, and the section last. Positions
    // and page sizes are twips: 36 points give 720, 100.5 give 2010, 578 give 11560 and the top
    // margin of 63 gives 1260.
    EXPECT_EQ(xml, "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/>"
                   "<w:tab w:val=\"right\" w:pos=\"2010\"/></w:tabs>"
                   "<w:autoSpaceDE w:val=\"0\"/><w:autoSpaceDN w:val=\"0\"/>" +
                       kDefaultSpacing + kDefaultInd + kLeft + kDefaultRPr +
                       "<w:sectPr><w:type w:val=\"continuous\"/>"
                       "<w:pgSz w:w=\"11560\" w:h=\"12800\"/>"
                       "<w:pgMar w:top=\"1260\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" "
                       "w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/></w:sectPr></w:pPr>");

    // A count without an array writes no tabs; only a first byte of 1 marks a present section.
    sectPr.present = 0x100;
    const std::string noTabs = captureXml([&](QVXMLFileWriter* w) {
        QVDocxUtilities::WritePProperty(QVDocxUtilities::defaultPProperty(),
                                        QVDocxUtilities::defaultRProperty(), sectPr,
                                        QVDocx_Tabs{3, nullptr}, false, false, 0, w);
    });
    EXPECT_EQ(noTabs, ppr(kDefaultSpacing + kDefaultInd + kLeft));
    // The value 2 is not zero, yet it does not mark the section as present either, so a plain test
    // for non-zero would write a w:sectPr here.
    sectPr.present = 2;
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) {
                  QVDocxUtilities::WritePProperty(
                      QVDocxUtilities::defaultPProperty(), QVDocxUtilities::defaultRProperty(),
                      sectPr, QVDocxUtilities::defaultTabsProperty(), false, false, 0, w);
              }),
              ppr(kDefaultSpacing + kDefaultInd + kLeft));
}

TEST(QVDocxUtilitiesRunsTest, BlankParagraphHasNoSpaceAfter)
{
    QVDocx_PPr pPr = QVDocxUtilities::defaultPProperty();
    // 12 points would be written as 240; the expected text has w:after="0", so the blank paragraph
    // overrides the field. The space before is kept, 3 * 20 = 60, and the paragraph holds no run.
    pPr.spaceAfter = 12.0f;
    pPr.spaceBefore = 3.0f;
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) {
                  QVDocxUtilities::Write1BlankParagraphWithProperty(
                      pPr, QVDocxUtilities::defaultRProperty(),
                      QVDocxUtilities::defaultSectPropertyHidden(), w);
              }),
              "<w:p>" +
                  ppr("<w:spacing w:before=\"60\" w:after=\"0\" w:line=\"240\" "
                      "w:lineRule=\"exact\"/>" +
                      kDefaultInd + kLeft) +
                  "</w:p>");
}

TEST(QVDocxUtilitiesRunsTest, ClampedSpacingIsLogged)
{
    QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
    rPr.characterSpacing = 100.0f;
    // The capture starts before the first write and covers both, so one log shows the message of
    // the clamped run and the silence of the one in range. The XML itself is ignored.
    testsupport::LogCapture capture;
    captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteRProperty(rPr, w); });
    rPr.characterSpacing = 80.0f; // 1,585 exactly: in range, not logged
    captureXml([&](QVXMLFileWriter* w) { QVDocxUtilities::WriteRProperty(rPr, w); });
    const std::string log = capture.finish();
    // The text must match the logged line byte for byte, including its newline.
    const std::string message = "严重错误: 数据超出范围!\n";
    const size_t first = log.find(message);
    EXPECT_NE(first, std::string::npos) << log;
    // The search resumes one past the first hit. If there was none, npos + 1 wraps to 0 and this
    // search finds nothing as well, so only the check above fails.
    EXPECT_EQ(log.find(message, first + 1), std::string::npos) << "logged once only: " << log;
}
