// The presentation page parser on generated pages converted through the exporter: the page
// space (crop box, rotation, scale), and the rules that group text into boxes, paragraphs and
// runs, each shown by the slide it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "converter/base/driver/QVHalvernMultiThread.h"
#include "converter/base/options/QVPDFOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "pptx/exporter/QVPPTXPDFExporter.h"
#include "pptx/parser/QVPPTXPDFPageParser.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/pptx/PptxTestSupport.h"
#include "tests/pptx/package/PptxPackageSupport.h"
#include "tests/support/ZipEntries.h"

namespace {

using pptxtest::PageSpec;
using pptxtest::textAt;

// One text box of a slide: its a:xfrm and the text of each paragraph.
struct Box {
    std::string xfrm;
    std::vector<std::string> paragraphs;
    std::string xml;
};

struct Slide {
    std::string presentation;
    std::vector<Box> boxes;
    bool ok = false;
};

std::vector<std::string> all(const std::string& text, const std::regex& pattern, int group = 1)
{
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
        found.push_back((*it)[group].str());
    }
    return found;
}

// Converts a one-page PDF and reads its slide back.
Slide convert(const PageSpec& page)
{
    testsupport::TempFolder tmp("vc-pptx-parser");
    const std::string pdf = convtest::writeText(tmp / "in.pdf", pptxtest::textPdf({page}));
    const std::string out = tmp / "out.pptx";
    convtest::DriverRun run;
    QVPDFOptions options;
    options.threadCount = 1;
    QVPPTXPDFExporter exporter;
    Slide slide;
    {
        QVHalvernMultiThread driver(&run);
        QVAutoReleasePoolScope pool;
        auto* list = new QVArray();
        list->addObject(1);
        QVString* path = pptxtest::stringOf(pdf);
        QVString* code = pptxtest::stringOf("pptx");
        QVString* dest = pptxtest::stringOf(out);
        driver.convertPDFAtPath(&exporter, path, nullptr, list, code, dest, &options);
        for (QVObject* o : std::initializer_list<QVObject*>{path, code, dest, list}) {
            o->release();
        }
    }
    slide.ok = run.endOk;
    slide.presentation = testsupport::zipPart(out, "ppt/presentation.xml");
    const std::string xml = testsupport::zipPart(out, "ppt/slides/slide1.xml");
    static const std::regex shape("<p:sp>(.*?)</p:sp>");
    static const std::regex xfrm("(<a:xfrm.*?</a:xfrm>)");
    static const std::regex paragraph("<a:p>(.*?)</a:p>");
    static const std::regex text("<a:t>(.*?)</a:t>");
    for (const std::string& body : all(xml, shape)) {
        Box box;
        box.xml = body;
        const std::vector<std::string> transforms = all(body, xfrm);
        box.xfrm = transforms.empty() ? "" : transforms[0];
        for (const std::string& p : all(body, paragraph)) {
            std::string joined;
            for (const std::string& t : all(p, text)) {
                joined += t;
            }
            box.paragraphs.push_back(joined);
        }
        slide.boxes.push_back(box);
    }
    return slide;
}

PageSpec pageOf(const std::string& content)
{
    PageSpec page;
    page.content = content;
    return page;
}

// The text matrix of a text turned by degrees at (x, y).
std::string turnedAt(double degrees, double x, double y, const std::string& text, double size = 10)
{
    const double r = degrees * M_PI / 180.0;
    char line[256];
    std::snprintf(line, sizeof line, "BT /F1 %g Tf %.6f %.6f %.6f %.6f %g %g Tm (%s) Tj ET\n", size,
                  std::cos(r), std::sin(r), -std::sin(r), std::cos(r), x, y, text.c_str());
    return line;
}

long attribute(const std::string& xml, const std::string& name)
{
    const std::regex pattern(name + "=\"(-?\\d+)\"");
    std::smatch match;
    return std::regex_search(xml, match, pattern) ? std::stol(match[1].str()) : -1;
}

TEST(QVPPTXPDFPageParserTest, PagesAreScaledIntoTheSlidesRange)
{
    struct Case {
        float w, h, scale;
    };
    const std::vector<Case> cases = {
        {3000, 1000, 1583.0f / 3000.0f},
        {1000, 3000, 1583.0f / 3000.0f},
        {5, 100, 7.0f / 5.0f},
        // The bounds themselves are not scaled (greater than 1583, smaller than 7).
        {1583, 500, 1.0f},
        {7, 100, 1.0f},
        {612, 792, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(QVCropBoxGeometryMake({{0, 0}, {c.w, c.h}}, 0).scale, c.scale)
            << c.w << " x " << c.h;
    }
}

TEST(QVPPTXPDFPageParserTest, AnglesFallIntoTheirBands)
{
    struct Case {
        float angle;
        bool with180;
        float band;
    };
    const std::vector<Case> cases = {
        {0, false, 0},        {4.9f, false, 0},  {5, false, 5},    {85.5f, false, 90},
        {95, false, 95},      {178, false, 178}, {178, true, 180}, {265.5f, true, 270},
        {274.9f, false, 270}, {359, true, 359},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVPPTXPDFPageParser::ClassifyRotation(c.angle, c.with180), c.band)
            << c.angle << (c.with180 ? " with 180" : "");
    }
}

TEST(QVPPTXPDFPageParserTest, ThePageSpaceFollowsCropBoxRotationAndScale)
{
    struct Case {
        const char* name;
        PageSpec page;
        const char* slideSize;
        double boxX, boxY; // the first box's offset, points
        const char* size;  // the first run's a:rPr sz
        const char* rot;   // the box's rotation: a page's /Rotate turns its text too
    };
    auto page = [](const char* media, const char* crop, int rotate, const std::string& content) {
        PageSpec spec;
        spec.mediaBox = media;
        spec.cropBox = crop;
        spec.rotate = rotate;
        spec.content = content;
        return spec;
    };
    const std::vector<Case> cases = {
        {"letter", page("0 0 612 792", "", 0, textAt(72, 700, "Hi")),
         "cx=\"7772400\" cy=\"10058400\"", 72, 792 - 700 - 12 * 0.718, "1200", ""},
        // The crop box's corner becomes the slide's origin.
        {"crop box", page("0 0 612 792", "100 100 400 500", 0, textAt(110, 480, "Hi")),
         "cx=\"3810000\" cy=\"5080000\"", 10, 500 - 480 - 12 * 0.718, "1200", ""},
        {"turned a quarter", page("0 0 612 792", "", 90, textAt(72, 700, "Hi")),
         "cx=\"10058400\" cy=\"7772400\"", -1, -1, "1200", "5400000"},
        // /Rotate -90 is 270.
        {"turned back a quarter", page("0 0 612 792", "", -90, textAt(72, 700, "Hi")),
         "cx=\"10058400\" cy=\"7772400\"", -1, -1, "1200", "16200000"},
        // 3000 × 1000 is scaled by 1583 / 3000 about the top-left corner (each side's single-
        // precision product in EMU is written, truncated).
        {"a wide page", page("0 0 3000 1000", "", 0, textAt(300, 900, "Hi", 24)),
         "cx=\"20104100\" cy=\"6701367\"", 300 * 1583.0 / 3000, -1, "1266", ""},
        // 7 × 140 points would be under ECMA-376's inch: the slide side is that inch.
        {"a narrow page", page("0 0 5 100", "", 0, textAt(1, 50, "Hi", 2)),
         "cx=\"914400\" cy=\"1778000\"", 1.4, -1, "300", ""},
    };
    for (const Case& c : cases) {
        const Slide slide = convert(c.page);
        ASSERT_TRUE(slide.ok) << c.name;
        EXPECT_NE(slide.presentation.find(c.slideSize), std::string::npos)
            << c.name << ": " << slide.presentation.substr(slide.presentation.find("<p:sldSz"), 60);
        ASSERT_EQ(slide.boxes.size(), 1u) << c.name;
        const Box& box = slide.boxes[0];
        EXPECT_EQ(box.paragraphs, std::vector<std::string>{"Hi"}) << c.name;
        const std::string rot = c.rot[0] != 0 ? "rot=\"" + std::string(c.rot) + "\"" : "";
        EXPECT_EQ(box.xfrm.find("rot="), rot.empty() ? std::string::npos : 8)
            << c.name << ": " << box.xfrm;
        EXPECT_TRUE(rot.empty() || box.xfrm.find(rot) != std::string::npos)
            << c.name << ": " << box.xfrm;
        if (c.boxX >= 0) {
            EXPECT_NEAR(attribute(box.xfrm, "x") / 12700.0, c.boxX, 0.5) << c.name;
        }
        if (c.boxY >= 0) {
            EXPECT_NEAR(attribute(box.xfrm, "y") / 12700.0, c.boxY, 1.0) << c.name;
        }
        EXPECT_NE(box.xml.find("sz=\"" + std::string(c.size) + "\""), std::string::npos)
            << c.name << ": " << box.xml;
    }
}

TEST(QVPPTXPDFPageParserTest, TextIsGroupedIntoBoxesParagraphsAndRuns)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::vector<std::string>> boxes; // paragraphs of each box, in order
    };
    // Helvetica 10: a blank is 2.78 points, "Home" 26.67 points wide. (A narrower glyph than
    // the blank, as "l", narrows the blank the font reports.)
    const double homeEnd = 72 + 26.67;
    const std::vector<Case> cases = {
        {"a next line 20 points down is a new paragraph",
         textAt(72, 700, "one", 10) + textAt(72, 680, "two", 10),
         {{"one", "two"}}},
        {"a next line 26 points down is a new box",
         textAt(72, 700, "one", 10) + textAt(72, 674, "two", 10),
         {{"one"}, {"two"}}},
        // floor(10 / 2.78) = 3 blanks fill a gap of 10 points (4 × 2.78 > 10).
        {"a gap of 10 points on the line becomes three blanks",
         textAt(72, 700, "Home", 10) + textAt(homeEnd + 10, 700, "Done", 10),
         {{"Home   Done"}}},
        {"a gap too wide for blanks is a new box",
         textAt(72, 700, "Home", 10) + textAt(homeEnd + 100, 700, "Done", 10),
         {{"Home"}, {"Done"}}},
        {"text that goes back on its line is a new box",
         textAt(300, 700, "late", 10) + textAt(72, 700, "early", 10),
         {{"late"}, {"early"}}},
        {"a line that goes up is a new box",
         textAt(72, 680, "low", 10) + textAt(72, 700, "high", 10),
         {{"low"}, {"high"}}},
        {"a next line that starts far right of the box is a new box",
         textAt(72, 700, "left", 10) + textAt(400, 688, "right", 10),
         {{"left"}, {"right"}}},
        {"a size jump on the next line is a new box",
         textAt(72, 700, "small", 10) + textAt(72, 680, "big", 14),
         {{"small"}, {"big"}}},
        {"a lone blank opens nothing", "BT /F1 10 Tf 72 700 Td ( ) Tj ET\n", {}},
        // At 178 degrees continuation classifies as 180, the box keeps 178: every piece
        // opens its own box.
        {"text at 178 degrees",
         turnedAt(178, 300, 400, "A") + turnedAt(178, 292, 400.3, "B"),
         {{"A"}, {"B"}}},
        {"a glyph box taller than any slide is dropped",
         textAt(72, 700, "kept", 10) + textAt(72, 300, "X", 5000),
         {{"kept"}}},
        {"a glyph box of 1584 points is dropped", textAt(72, 300, "X", 1584), {}},
        {"a glyph box of 1583 points is kept", textAt(72, 300, "X", 1583), {{"X"}}},
    };
    for (const Case& c : cases) {
        const Slide slide = convert(pageOf(c.content));
        ASSERT_TRUE(slide.ok) << c.name;
        std::vector<std::vector<std::string>> boxes;
        for (const Box& box : slide.boxes) {
            boxes.push_back(box.paragraphs);
        }
        EXPECT_EQ(boxes, c.boxes) << c.name;
    }
}

TEST(QVPPTXPDFPageParserTest, TurnedLinesFillTheirGapsAlongTheirDirection)
{
    // "Home" is 26.67 points long; the next word starts 6 points after it along the line:
    // floor(6 / 2.78) = 2 blanks.
    for (double degrees : {90.0, 270.0}) {
        const double r = degrees * M_PI / 180.0;
        const double along = 26.67 + 6;
        const std::string content =
            turnedAt(degrees, 300, 400, "Home") +
            turnedAt(degrees, 300 + along * std::cos(r), 400 + along * std::sin(r), "Done");
        const Slide slide = convert(pageOf(content));
        ASSERT_EQ(slide.boxes.size(), 1u) << degrees;
        EXPECT_EQ(slide.boxes[0].paragraphs, std::vector<std::string>{"Home  Done"}) << degrees;
        // Text turned a quarter in the PDF is turned the other way in y-down display space.
        EXPECT_NE(slide.boxes[0].xfrm.find(degrees == 90 ? "rot=\"16200000\"" : "rot=\"5400000\""),
                  std::string::npos)
            << degrees << ": " << slide.boxes[0].xfrm;
    }
}

// The gaps of a line read as the word-processing road reads them (QVWordGap): words set as
// separate strings with no blank code between them (TeX) keep their word spaces, the kerning
// steps inside a word (LibreOffice places glyph after glyph) add none, and a thin space after
// a comma parts a sign from the list before it.
TEST(QVPPTXPDFPageParserTest, WordSpacesAsTheWordProcessingRoadReadsThem)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::vector<std::string>> boxes;
    };
    // /F4 names no blank: half an em (5 points at 10), the comma 0.278 em. "3.14159," is 37.78
    // points long, a thin space a sixth of an em, Symbol's minus 5.49.
    const double minusAt = 72 + 37.78 + 1.66;
    const std::vector<Case> cases = {
        {"TeX words a third of an em apart",
         "BT /F4 10 Tf 72 700 Td [(this)-333(is)-333(distributed)-333(in)]TJ ET\n",
         {{"this is distributed in"}}},
        {"TeX words as separate operators",
         textAt(72, 700, "bank", 10, "/F4") + textAt(72 + 20 + 3.3, 700, "for", 10, "/F4"),
         {{"bank for"}}},
        // "i" taught the page a blank of 1.6 points at 20: the kerning step of 1.8 inside the
        // word is narrower than a tenth of an em and no word space.
        {"a kerning step with a narrow blank",
         "BT /F4 20 Tf 72 600 Td (i) Tj ET\nBT /F4 20 Tf 72 700 Td [(Ite)-90(m)]TJ ET\n",
         {{"i"}, {"Item"}}},
        {"glyph by glyph",
         "BT /F1 10 Tf 72 700 Td [(S)-3(-)3(0)-3(0)-3(0)-3(1)]TJ ET\n",
         {{"S-0001"}}},
        {"a comma, a thin space and a minus",
         textAt(72, 700, "3.14159,", 10, "/F4") + textAt(minusAt, 700, "-", 10, "/F5") +
             textAt(minusAt + 5.49, 700, "42", 10, "/F4"),
         {{"3.14159, \u221242"}}},
    };
    for (const Case& c : cases) {
        const Slide slide = convert(pageOf(c.content));
        ASSERT_TRUE(slide.ok) << c.name;
        std::vector<std::vector<std::string>> boxes;
        for (const Box& box : slide.boxes) {
            boxes.push_back(box.paragraphs);
        }
        EXPECT_EQ(boxes, c.boxes) << c.name;
    }
}

TEST(QVPPTXPDFPageParserTest, RunPropertiesComeFromTheGraphicsState)
{
    struct Case {
        const char* name;
        PageSpec page;
        std::vector<std::string> wanted;
    };
    auto withState = [](const std::string& content, const std::string& resources) {
        PageSpec page;
        page.content = content;
        page.resources = resources;
        return page;
    };
    const std::string opacity = "/ExtGState << /Faint << /ca 0.1 >> /Light << /ca 0.2 >> >>";
    const std::vector<Case> cases = {
        // Only bold differs (fill and stroke draws bold): one run, with the first piece's look.
        {"bold by render mode joins the run",
         pageOf("BT /F1 10 Tf 72 700 Td (Hello ) Tj 2 Tr (World) Tj ET\n"),
         {"b=\"0\"", "<a:t>Hello World</a:t>"}},
        {"a bold font name", pageOf(textAt(72, 700, "Strong", 10, "/F2")), {"b=\"1\" i=\"0\""}},
        {"an italic font name", pageOf(textAt(72, 700, "Slanted", 10, "/F3")), {"b=\"0\" i=\"1\""}},
        {"a slanted matrix is italic",
         pageOf("BT /F1 10 Tf 1 0 0.3 1 72 700 Tm (Skew) Tj ET\n"),
         {"i=\"1\""}},
        {"the fill colour",
         pageOf("BT 1 0 0 rg /F1 10 Tf 72 700 Td (Red) Tj ET\n"),
         {"<a:srgbClr val=\"FF0000\"/>"}},
        // (int)(0.1 × 255) = 25 is nearly invisible: light grey; (int)(0.2 × 255) = 51 is kept.
        {"nearly transparent text is light grey",
         withState("BT 1 0 0 rg /Faint gs /F1 10 Tf 72 700 Td (Ghost) Tj ET\n", opacity),
         {"<a:srgbClr val=\"E6E6E6\"/>"}},
        {"faint but visible text keeps its colour",
         withState("BT 1 0 0 rg /Light gs /F1 10 Tf 72 700 Td (Pale) Tj ET\n", opacity),
         {"<a:srgbClr val=\"FF0000\"/>"}},
    };
    for (const Case& c : cases) {
        const Slide slide = convert(c.page);
        ASSERT_EQ(slide.boxes.size(), 1u) << c.name;
        for (const std::string& piece : c.wanted) {
            EXPECT_NE(slide.boxes[0].xml.find(piece), std::string::npos)
                << c.name << ": " << piece << " in " << slide.boxes[0].xml;
        }
    }
}

} // namespace
