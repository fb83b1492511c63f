// The tool's three own property writers: font names, character spacing, w:wordWrap's place and
// the blank paragraph, exact bytes in the "C" and a decimal-comma locale.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"

namespace {

using docxtest::captureXml;

std::string fonts(const std::string& name)
{
    return "<w:rFonts w:ascii=\"" + name + "\" w:hAnsi=\"" + name + "\" w:cs=\"" + name +
           "\" w:eastAsia=\"" + name + "\"/>";
}

const std::string kSize = "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>";
const std::string kColor = "<w:color w:val=\"000000\"/>";

// w:rPr in schema order: fonts, switches, w:noProof, colour, spacing, size.
std::string rpr(const std::string& font, const std::string& switches = "",
                const std::string& spacing = "")
{
    return "<w:rPr>" + fonts(font) + switches + "<w:noProof/>" + kColor + spacing + kSize +
           "</w:rPr>";
}

std::string spacing(const char* value)
{
    return std::string("<w:spacing w:val=\"") + value + "\"/>";
}

struct RunCase {
    const char* name;
    std::function<void(QVDocx_RPr&)> edit;
    std::string expected;
};

void setFont(QVDocx_RPr& r, const char* name)
{
    qv_utf8_copy(r.fontName, sizeof r.fontName, name);
}

std::vector<RunCase> runCases()
{
    const std::string bold = "<w:b/><w:bCs/>";
    return {
        {"empty bold name is Arial",
         [](QVDocx_RPr& r) {
             r.fontName[0] = '\0';
             r.bold = true;
         },
         rpr("Arial", bold)},
        {"Helvetica Bold, bold", [](QVDocx_RPr& r) { setFont(r, "Helvetica Bold"), r.bold = true; },
         rpr("Helvetica", bold)},
        {"Helvetica Bold, regular", [](QVDocx_RPr& r) { setFont(r, "Helvetica Bold"); },
         rpr("Helvetica Bold")},
        {"Foo Bold Oblique, bold italic",
         [](QVDocx_RPr& r) {
             setFont(r, "Foo Bold Oblique");
             r.bold = r.italic = true;
         },
         rpr("Foo", bold + "<w:i/>")},
        {"Foo BOLD keeps its case", [](QVDocx_RPr& r) { setFont(r, "Foo BOLD"), r.bold = true; },
         rpr("Foo BOLD", bold)},
        {"Foo Demi stays", [](QVDocx_RPr& r) { setFont(r, "Foo Demi"), r.bold = true; },
         rpr("Foo Demi", bold)},
        {"Arial,Bold is not a style word here",
         [](QVDocx_RPr& r) { setFont(r, "Arial,Bold"), r.bold = true; }, rpr("Arial,Bold", bold)},
        {"spacing 1.02", [](QVDocx_RPr& r) { r.characterSpacing = 1.02f; },
         rpr("Times New Roman", "", spacing("20"))},
        {"spacing -1.02 rounds down", [](QVDocx_RPr& r) { r.characterSpacing = -1.02f; },
         rpr("Times New Roman", "", spacing("-21"))},
        {"spacing 100 is not clamped", [](QVDocx_RPr& r) { r.characterSpacing = 100.0f; },
         rpr("Times New Roman", "", spacing("2000"))},
        {"spacing 0 writes none", [](QVDocx_RPr& r) { r.characterSpacing = 0.0f; },
         rpr("Times New Roman")},
    };
}

const std::string kPprTail =
    "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>"
    "<w:ind w:firstLine=\"1\" w:left=\"0\"/><w:jc w:val=\"left\"/>" +
    rpr("Times New Roman");

} // namespace

TEST(QVText2DocxUtilitiesTest, RunPropertiesAreExactInEveryLocale)
{
    for (const char* locale : docxtest::kLocales) {
        docxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const RunCase& c : runCases()) {
            QVDocx_RPr rPr = QVText2DocxUtilities::defaultRProperty();
            c.edit(rPr);
            EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) {
                          QVText2DocxUtilities::WriteRProperty(rPr, w);
                      }),
                      c.expected)
                << c.name << " in " << locale;
        }
    }
}

TEST(QVText2DocxUtilitiesTest, FontNamePastTheFieldIsCutOnACharacterBoundary)
{
    // 94 ASCII bytes and then "é" (2 bytes): the name needs 97 bytes with its zero, past the
    // 96-byte field.
    static_assert(kQVDocxFontNameSize == 96);
    const std::string name = std::string(94, 'A') + "\xC3\xA9" + "Z";
    char field[kQVDocxFontNameSize];
    qv_utf8_copy(field, sizeof field, name.c_str());
    EXPECT_EQ(std::string(field), std::string(94, 'A'));
    qv_utf8_copy(field, sizeof field, "Courier");
    EXPECT_STREQ(field, "Courier");
}

TEST(QVText2DocxUtilitiesTest, WordWrapStandsBeforeSpacing)
{
    QVDocx_Tab stop{};
    qv_utf8_copy(stop.kind, sizeof stop.kind, "left");
    stop.position = 36.0f;
    const QVDocx_SectPr hidden = QVText2DocxUtilities::defaultSectPropertyHidden();
    struct Case {
        const char* name;
        int numbering;
        int outline;
        bool tab;
        std::string expected;
    } cases[] = {
        {"first when nothing precedes it", 0, 0, false,
         "<w:pPr><w:wordWrap w:val=\"0\"/>" + kPprTail + "</w:pPr>"},
        {"after numPr and tabs; outline level in its schema place", 3, 2, true,
         "<w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"3\"/></w:numPr>"
         "<w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs><w:wordWrap w:val=\"0\"/>"
         "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>"
         "<w:ind w:firstLine=\"1\" w:left=\"0\"/><w:jc w:val=\"left\"/>"
         "<w:outlineLvl w:val=\"2\"/>" +
             rpr("Times New Roman") + "</w:pPr>"},
    };
    for (const Case& c : cases) {
        QVDocx_PPr pPr = QVText2DocxUtilities::defaultPProperty();
        pPr.numberingId = c.numbering;
        pPr.outlineLevel = c.outline;
        const std::string xml = captureXml([&](QVXMLFileWriter* w) {
            QVText2DocxUtilities::WritePProperty(
                pPr, QVText2DocxUtilities::defaultRProperty(), hidden,
                QVDocx_Tabs{c.tab ? 1 : 0, c.tab ? &stop : nullptr}, 0, w);
        });
        EXPECT_EQ(xml, c.expected) << c.name;
        EXPECT_EQ(xml.find("autoSpace"), std::string::npos) << c.name;
    }
}

TEST(QVText2DocxUtilitiesTest, BlankParagraphKeepsItsSpaceAfter)
{
    QVDocx_PPr pPr = QVText2DocxUtilities::defaultPProperty();
    pPr.spaceAfter = 6.0f;
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) {
                  QVText2DocxUtilities::Write1BlankParagraphWithProperty(
                      pPr, QVText2DocxUtilities::defaultRProperty(),
                      QVText2DocxUtilities::defaultSectPropertyHidden(), w);
              }),
              "<w:p><w:pPr><w:wordWrap w:val=\"0\"/>"
              "<w:spacing w:before=\"0\" w:after=\"120\" w:line=\"240\" w:lineRule=\"exact\"/>"
              "<w:ind w:firstLine=\"1\" w:left=\"0\"/><w:jc w:val=\"left\"/>" +
                  rpr("Times New Roman") + "</w:pPr></w:p>");
}
