// The presentation page parser's graphics: generated pages parsed into slides, each shape read
// back (its box, its path's element count, its dash, its XML), with the media the document
// collected; and one PDF with a photo, a shape and a gradient converted by vellumcore-cli,
// whose package holds the pictures, the freeforms and the media parts they point to.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVPath.h"
#include "pptx/freeforms/QVPPTXFreeform.h"
#include "pptx/freeforms/QVPPTXFreeformInfo.h"
#include "pptx/package/QVPPTXDocument.h"
#include "pptx/parser/QVPPTXPDFPageParser.h"
#include "pptx/shapes/QVPPTXImageInfo.h"
#include "pptx/shapes/QVPPTXPicture.h"
#include "pptx/shapes/QVPPTXTextbox.h"
#include "pptx/slides/QVPPTXPage.h"
#include "tests/imaging/render/RenderTestSupport.h"
#include "tests/pptx/PptxTestSupport.h"
#include "tests/pptx/package/PptxPackageSupport.h"
#include "tests/support/EngineConfiguration.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ZipEntries.h"

namespace {

// A 2 × 2 RGB image as object 5, drawn as /Im1.
const std::string kImage = rendertest::streamObject(
    "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
    "/BitsPerComponent 8 /Filter /ASCIIHexDecode",
    "FF0000 00FF00 0000FF FFFFFF>");
// An axial shading from red to blue along x, as a shading (/Sh1) and as a pattern (/P1).
const std::string kAxial = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 400 0] "
                           "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] "
                           "/N 1 >> /Extend [true true] >>";
const std::string kResources = "<< /XObject << /Im1 5 0 R >> /Shading << /Sh1 " + kAxial +
                               " >> /Pattern << /P1 << /PatternType 2 /Shading " + kAxial +
                               " >> >> /ExtGState << /GS1 << /ca 0.5 /CA 0.25 >> >> /Font << /F1 "
                               "<< /Type /Font /Subtype /Type1 /BaseFont "
                               "/Helvetica >> >> >>";

struct Parsed {
    // "sp x y w h nN [dash ...]", "pic x y w h" or "text" per shape, in slide order.
    std::vector<std::string> shapes;
    // Each shape's XML.
    std::vector<std::string> xml;
    std::vector<QVPPTXDocument::Media> media;
    // The first bytes of each media file, read while the work folder stands.
    std::vector<std::string> mediaHeads;
    // The distinct relationship ids of the pictures.
    std::set<std::string> pictureIds;
};

std::string boxText(const char* kind, QVPoint origin, QVSize size)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s %.2f %.2f %.2f %.2f", kind, origin.x, origin.y, size.width,
                  size.height);
    return text;
}

std::string summaryOf(QVPPTXShape* shape, Parsed& parsed)
{
    if (auto* freeform = dynamic_cast<QVPPTXFreeform*>(shape)) {
        const QVPPTXFreeformInfo* info = freeform->info();
        std::string text = boxText("sp", info->origin, info->displaySize) + " n" +
                           std::to_string(freeform->path()->elementCount());
        if (!info->dashPattern.empty()) {
            std::ostringstream dash;
            dash << " dash";
            for (double v : info->dashPattern) {
                dash << " " << v;
            }
            text += dash.str();
        }
        return text;
    }
    if (auto* picture = dynamic_cast<QVPPTXPicture*>(shape)) {
        parsed.pictureIds.insert(picture->relationId()->UTF8String());
        const QVPPTXImageInfo* info = picture->imageInfo();
        return boxText("pic", info->displayOrigin, info->displaySize);
    }
    return dynamic_cast<QVPPTXTextbox*>(shape) != nullptr ? "text" : "?";
}

// Parses the one page (400 × 300 unless the entries say otherwise) into a slide.
Parsed parse(const std::string& content, const std::string& pageEntries = "",
             const std::string& mediaBox = "0 0 400 300")
{
    testsupport::setUpEngineConfiguration();
    testsupport::TempFolder tmp("vc-pptx-graphics");
    rendertest::MemoryPdf pdf(
        rendertest::onePagePdf(content, mediaBox, kResources, pageEntries, {kImage}));
    Parsed parsed;
    QVAutoReleasePoolScope pool;
    QVPPTXDocument* document = pptxtest::newDocument(tmp / "out.pptx", 1);
    EXPECT_TRUE(document->writeDocumentBegin());
    {
        QVPPTXPDFPageParser parser(document, nullptr);
        EXPECT_TRUE(parser.convertPDFPage(pdf.page(), 1, true, true, false));
        if (QVPPTXPage* slide = parser.slide()) {
            for (QVPPTXShape* shape : slide->shapes()) {
                parsed.shapes.push_back(summaryOf(shape, parsed));
                parsed.xml.push_back(pptxtest::captureXml(
                    [shape](QVXMLFileWriter* w) { shape->writeShapeWith(w); }));
            }
        }
    }
    parsed.media = document->mediaSnapshot();
    for (const QVPPTXDocument::Media& entry : parsed.media) {
        parsed.mediaHeads.push_back(testsupport::readFile(entry.path).substr(0, 24));
    }
    document->dispose();
    return parsed;
}

// "[1 2 ... n]".
std::string dashArray(int n)
{
    std::string text = "[";
    for (int i = 1; i <= n; ++i) {
        text += std::to_string(i) + (i < n ? " " : "]");
    }
    return text;
}

TEST(QVPPTXGraphicsEventsTest, GraphicsBecomePicturesAndFreeforms)
{
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> shapes;
        size_t media = 0;
        // Pieces of the last shape's XML.
        std::vector<std::string> xml = {};
        std::string pageEntries = "";
    };
    const std::string line = " 1 w 10 10 m 200 10 l S\n";
    const std::vector<Case> cases = {
        // The box of a horizontal line has no height: it takes the line's width, centred.
        {"a horizontal stroked line 100 long and 2 wide",
         "2 w 50 200 m 150 200 l S\n",
         {"sp 50.00 99.00 100.00 2.00 n2"}},
        {"a vertical stroked line takes the width across",
         "4 w 50 100 m 50 200 l S\n",
         {"sp 48.00 100.00 4.00 100.00 n2"}},
        {"a filled rectangle inside its clip rectangle stays whole",
         "0 0 400 300 re W n 100 100 50 40 re f\n",
         {"sp 100.00 160.00 50.00 40.00 n5"}},
        {"a clip rectangle halving a filled rectangle gives the intersection",
         "100 100 25 40 re W n 100 100 50 40 re f\n",
         {"sp 100.00 160.00 25.00 40.00 n5"}},
        {"a path wholly outside its clip is dropped", "0 0 50 50 re W n 100 100 50 40 re f\n", {}},
        // A shape drawn as a clip outline filled by its box keeps the outline.
        {"a triangle clip filled by its box gives the triangle",
         "100 100 m 150 100 l 125 150 l h W n 100 100 50 50 re f\n",
         {"sp 100.00 150.00 50.00 50.00 n4"}},
        {"a clipped shading covers its clip",
         "100 50 200 100 re W n /Sh1 sh\n",
         {"pic 100.00 150.00 200.00 100.00"},
         1},
        {"a pattern-filled rectangle becomes its picture",
         "/Pattern cs /P1 scn 100 100 50 50 re f\n",
         {"pic 100.00 149.00 51.00 51.00"},
         1},
        {"an image becomes a picture over its box",
         "q 100 0 0 50 20 30 cm /Im1 Do Q\n",
         {"pic 20.00 220.00 100.00 50.00"},
         1},
        {"an image drawn twice: two pictures, one media entry",
         "q 100 0 0 50 20 30 cm /Im1 Do Q q 100 0 0 50 200 30 cm /Im1 Do Q\n",
         {"pic 20.00 220.00 100.00 50.00", "pic 200.00 220.00 100.00 50.00"},
         1},
        {"an image off the crop box gives nothing", "q 100 0 0 50 500 30 cm /Im1 Do Q\n", {}, 0},
        // Re-rendered upright, cut to what the clip shows. (The kit reports a picture's box
        // from its painted pixels, to whole points outward: an edge between pixels takes one
        // point more.)
        {"an image cut by its clip is its visible half",
         "q 20 30 50 50 re W n 100 0 0 50 20 30 cm /Im1 Do Q\n",
         {"pic 20.00 220.00 50.00 51.00"},
         1},
        {"a dash array of 25 values keeps the first 20",
         dashArray(25) + " 0 d" + line,
         {"sp 10.00 289.50 190.00 1.00 n2 dash 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 "
          "19 20"}},
        {"an unstroked filled path writes no outline",
         "1 0 0 rg 100 100 50 40 re f\n",
         {"sp 100.00 160.00 50.00 40.00 n5"},
         0,
         {"<a:srgbClr val=\"FF0000\"><a:alpha val=\"100000\"/>",
          "<a:ln w=\"12700\" cap=\"flat\"><a:solidFill><a:srgbClr val=\"000000\"><a:alpha "
          "val=\"0\"/>"}},
        {"the fill and stroke opacities are the alphas",
         "/GS1 gs 0 0 1 RG 1 1 0 rg 100 100 50 40 re B\n",
         {"sp 100.00 160.00 50.00 40.00 n5"},
         0,
         {"<a:srgbClr val=\"FFFF00\"><a:alpha val=\"50000\"/>",
          "<a:srgbClr val=\"0000FF\"><a:alpha val=\"25000\"/>"}},
        // Text and shapes keep the order of the content.
        {"a shape between two texts closes the first box",
         "BT /F1 10 Tf 20 250 Td (Before) Tj ET 100 100 50 40 re f BT /F1 10 Tf 20 240 Td "
         "(After) Tj ET\n",
         {"text", "sp 100.00 160.00 50.00 40.00 n5", "text"}},
        {"a one-point path is dropped", "1 w 10 10 m S\n", {}},

        // --- Faults of the design text, built soundly ---
        // Without a clip an "sh" paints the whole page: a gradient background.
        {"an unclipped shading becomes a page-sized picture",
         "/Sh1 sh\n",
         {"pic 0.00 0.00 400.00 300.00"},
         1},
        {"an unclipped shading covers a cropped and turned page",
         "/Sh1 sh\n",
         {"pic 0.00 0.00 200.00 300.00"},
         1,
         {},
         "/CropBox [100 0 400 200] /Rotate 90"},
        // On a cropped, turned page the clip still decides where the picture lies: user
        // (100..300, 50..150) is display (50..150, 0..200) once the crop box (100, 0) is taken
        // off and the page is turned a quarter clockwise.
        {"a clipped shading on a cropped and turned page lies over its clip",
         "100 50 200 100 re W n /Sh1 sh\n",
         {"pic 50.00 0.00 100.00 200.00"},
         1,
         {},
         "/CropBox [100 0 400 200] /Rotate 90"},
        // a + c of a quarter turn is -1: the dash would vanish; the determinant keeps it.
        {"a dash under a quarter turn keeps its lengths",
         "0 1 -1 0 300 0 cm [3 3] 0 d" + line,
         {"sp 289.50 100.00 1.00 190.00 n2 dash 3 3"}},
        {"a dash under a scale of 2 doubles",
         "2 0 0 2 0 0 cm [3 3] 0 d" + line,
         {"sp 20.00 279.00 380.00 2.00 n2 dash 6 6"}},
        {"an all-zero dash draws solid", "[0 0] 0 d" + line, {"sp 10.00 289.50 190.00 1.00 n2"}},
        {"a path reaching past 2^24 points is dropped", "1 w 10 10 m 20000000 10 l S\n", {}},
        {"an image placed past 2^24 points is dropped",
         "q 1000000000 0 0 1000000000 -500000000 -500000000 cm /Im1 Do Q\n",
         {},
         0},
        // The clip outline is compared with the path where both stand: through the CTM each
        // was drawn under.
        {"a triangle clip under a scale is found by its box",
         "2 0 0 2 0 0 cm 50 50 m 75 50 l 62.5 75 l h W n 50 50 25 25 re f\n",
         {"sp 100.00 150.00 50.00 50.00 n4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Parsed parsed = parse(c.content, c.pageEntries);
        EXPECT_EQ(parsed.shapes, c.shapes);
        EXPECT_EQ(parsed.media.size(), c.media);
        // One file, one relationship, whatever number of pictures show it.
        EXPECT_EQ(parsed.pictureIds.size(), parsed.media.size());
        for (const std::string& piece : c.xml) {
            ASSERT_FALSE(parsed.xml.empty());
            EXPECT_NE(parsed.xml.back().find(piece), std::string::npos)
                << piece << " in " << parsed.xml.back();
        }
    }
}

TEST(QVPPTXGraphicsEventsTest, RenderedPicturesAreUprightAtThreeHundredDpi)
{
    const Parsed parsed = parse("100 50 200 100 re W n /Sh1 sh\n");
    ASSERT_EQ(parsed.xml.size(), 1u);
    // 200 × 100 points at 300 dpi; no rotation and no flip written.
    EXPECT_NE(parsed.xml[0].find("<a:xfrm><a:off x=\"1270000\" y=\"1905000\"/><a:ext "
                                 "cx=\"2540000\" cy=\"1270000\"/></a:xfrm>"),
              std::string::npos)
        << parsed.xml[0];
    ASSERT_EQ(parsed.media.size(), 1u);
    EXPECT_NE(parsed.media[0].name.find("_Shading_"), std::string::npos) << parsed.media[0].name;
    // A PNG of 200 × 100 points at 300 dpi: 833 × 417 pixels (IHDR width and height).
    const std::string& head = parsed.mediaHeads[0];
    ASSERT_EQ(head.size(), 24u);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    auto number = [&head](size_t at) {
        return (static_cast<unsigned char>(head[at]) << 24) |
               (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) |
               static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(number(16), 833);
    EXPECT_EQ(number(20), 417);
}

TEST(QVPPTXGraphicsEventsTest, APhotoAShapeAndAGradientReachThePackage)
{
    const std::string fixtures = std::string(VC_FIXTURES_DIR) + "/pptx-graphics";
    std::istringstream expected(testsupport::readFile(fixtures + "/expected.txt"));
    size_t pictures = 0, shapes = 0;
    ASSERT_TRUE(expected >> pictures >> shapes);

    testsupport::TempFolder tmp("vc-pptx-graphics-cli");
    const std::string out = tmp / "out.pptx";
    const testsupport::RunResult run =
        testsupport::runProgram({std::string(VC_BIN_DIR) + "/vellumcore-cli", "convert",
                                 fixtures + "/graphics.pdf", "--format", "pptx", "--out", out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testsupport::runProgram({"/usr/bin/unzip", "-t", out}).status, 0);

    const std::string slide = testsupport::zipPart(out, "ppt/slides/slide1.xml");
    auto count = [&slide](const std::string& piece) {
        size_t n = 0;
        for (size_t at = slide.find(piece); at != std::string::npos;
             at = slide.find(piece, at + 1)) {
            ++n;
        }
        return n;
    };
    EXPECT_EQ(count("<p:pic>"), pictures);
    EXPECT_EQ(count("<a:custGeom>"), shapes);
    EXPECT_NE(slide.find("<a:t>A photo, a shape and a gradient</a:t>"), std::string::npos);
    // The gradient, drawn first without a clip, lies under everything over the whole page.
    EXPECT_NE(slide.find("<p:pic><p:nvPicPr><p:cNvPr id=\"2\""), std::string::npos);
    EXPECT_NE(slide.find("<a:off x=\"0\" y=\"0\"/><a:ext cx=\"5080000\" cy=\"3810000\"/>"),
              std::string::npos);

    // Every picture's relationship leads to a media part in the package.
    const std::string rels = testsupport::zipPart(out, "ppt/slides/_rels/slide1.xml.rels");
    const std::vector<std::string> names = testsupport::zipNames(out);
    size_t media = 0;
    for (const std::string& name : names) {
        if (name.rfind("ppt/media/", 0) == 0) {
            ++media;
            EXPECT_NE(rels.find("../media/" + name.substr(10)), std::string::npos) << name;
        }
    }
    EXPECT_EQ(media, pictures);
    const testsupport::RunResult check = testsupport::runProgram(
        {"/usr/bin/python3", std::string(VC_FIXTURES_DIR) + "/../support/check_package.py", out});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

} // namespace
