// Slide shapes: the exact p:sp of a text box (placement by rotation, ids, the text body) and
// the p:pic of a picture (blip, opacity, placement), and the image placement taken from the
// transform of the image's unit square.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/text/QVString.h"
#include "pptx/shapes/QVPPTXImageInfo.h"
#include "pptx/shapes/QVPPTXPicture.h"
#include "pptx/shapes/QVPPTXTextBoxInfo.h"
#include "pptx/shapes/QVPPTXTextbox.h"
#include "pptx/text/QVPPTXParagraph.h"
#include "tests/pptx/PptxTestSupport.h"

namespace {

using pptxtest::captureXml;

// Slide XML measures in EMU, 12700 to a point, so 72 points become "914400". The "%.0f" format
// prints whole digits with no decimal point, so the expected text cannot change with the process
// locale.
std::string emu(double points)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", points * 12700.0);
    return text;
}

std::string shapeXml(QVPPTXShape* shape)
{
    return captureXml([&](QVXMLFileWriter* w) { shape->writeShapeWith(w); });
}

// Each object is released as soon as it is handed to its owner, and the XML is taken only
// afterwards, so the box has to hold on to its info and paragraph by itself. The XML is captured
// before the box's own release.
std::string textboxXml(int number, float X, float Y, float W, float H, float rotation,
                       bool withParagraph = true)
{
    auto* box = new QVPPTXTextbox(number);
    auto* info = new QVPPTXTextBoxInfo();
    info->origin = {X, Y};
    info->size = {W, H};
    info->rotation = rotation;
    box->setBoxInfo(info);
    info->release();
    if (withParagraph) {
        auto* paragraph = new QVPPTXParagraph();
        // A line spacing of 12 points is expected back as spcPts val="1200", in hundredths of a
        // point.
        paragraph->pProperty.lnSpc = 12;
        QVPPTXRunText* run = pptxtest::makeRun("T");
        paragraph->addRun(run);
        run->release();
        box->addParagraph(paragraph);
        paragraph->release();
    }
    const std::string xml = shapeXml(box);
    box->release();
    return xml;
}

// The a:xfrm of a text box.
std::string xfrm(const std::string& rot, double x, double y, double cx, double cy)
{
    // An empty rot leaves the attribute out altogether instead of writing rot="0". Otherwise rot
    // is in 60000ths of a degree: 90 degrees is 5400000 and 178 degrees is 10680000.
    return "<a:xfrm" + (rot.empty() ? std::string() : " rot=\"" + rot + "\"") + "><a:off x=\"" +
           emu(x) + "\" y=\"" + emu(y) + "\"/><a:ext cx=\"" + emu(cx) + "\" cy=\"" + emu(cy) +
           "\"/></a:xfrm>";
}

// Returns the first stretch including both markers. If either marker is absent the result is
// "(missing)", so a comparison fails with a readable value instead of substr throwing on a bad
// start.
std::string between(const std::string& xml, const std::string& from, const std::string& to)
{
    const size_t start = xml.find(from);
    const size_t end = xml.find(to, start);
    if (start == std::string::npos || end == std::string::npos) {
        return "(missing)";
    }
    return xml.substr(start, end + to.size() - start);
}

TEST(QVPPTXShapesTest, ATextBoxIsExact)
{
    // The whole shape is compared as one string, so a change in attribute order or an added
    // element fails here. Number 0 gives id 2.
    const std::string expected =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"TextBox 2\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/>"
        "</p:nvSpPr><p:spPr>" +
        xfrm("", 72, 36, 100, 12) +
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody>"
        "<a:bodyPr wrap=\"none\" lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\" rtlCol=\"0\">"
        "<a:spAutoFit/></a:bodyPr><a:lstStyle/><a:p><a:pPr><a:lnSpc><a:spcPts val=\"1200\"/>"
        "</a:lnSpc><a:spcBef><a:spcPts val=\"0\"/></a:spcBef></a:pPr>" +
        pptxtest::defaultRunXml("T") + "</a:p></p:txBody></p:sp>";
    for (const char* locale : pptxtest::kLocales) {
        pptxtest::ProcessLocale scope(locale);
        // A locale that cannot be set fails the test; otherwise the comparison would quietly run
        // again under the previous locale.
        ASSERT_TRUE(scope.ok()) << locale;
        EXPECT_EQ(textboxXml(0, 72, 36, 100, 12, 0), expected) << locale;
    }
}

// The offset and extent describe the unturned rectangle, which is then rotated about its centre.
// At 90, an 80 x 20 box at (50, 230) has its centre at (90, 240) and so covers x 80 to 100 and y
// 200 to 280: X is the right edge there. At 270 the centre is (110, 160), covering x 100 to 120
// and y 120 to 200, so the box reaches upwards from Y.
TEST(QVPPTXShapesTest, TextBoxesArePlacedByTheirRotation)
{
    struct Case {
        float rotation;
        std::string xfrm;
    };
    // X = 100, Y = 200, W = 20, H = 80.
    const std::vector<Case> cases = {
        {0, xfrm("", 100, 200, 20, 80)},
        {90, xfrm("5400000", 50, 230, 80, 20)},
        {180, xfrm("10800000", 80, 200, 20, 80)},
        {270, xfrm("16200000", 70, 150, 80, 20)},
        // An angle outside the bands is placed unturned and rotated about its centre.
        {178, xfrm("10680000", 100, 200, 20, 80)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(between(textboxXml(0, 100, 200, 20, 80, c.rotation), "<a:xfrm", "</a:xfrm>"),
                  c.xfrm)
            << c.rotation;
    }
}

// The id is the number passed to the constructor plus 2, for text boxes and pictures alike, and
// the name repeats it: 2 gives "TextBox 4", 0 gives "Picture 2".
TEST(QVPPTXShapesTest, ShapeIdsFollowTheSlidesCount)
{
    const std::string third = textboxXml(2, 0, 0, 1, 1, 0);
    EXPECT_NE(third.find("<p:cNvPr id=\"4\" name=\"TextBox 4\"/>"), std::string::npos) << third;
    auto* picture = new QVPPTXPicture(0);
    EXPECT_NE(shapeXml(picture).find("<p:cNvPr id=\"2\" name=\"Picture 2\"/>"), std::string::npos);
    picture->release();
}

TEST(QVPPTXShapesTest, ATextBodyAlwaysHoldsAParagraph)
{
    // ECMA-376 CT_TextBody wants at least one a:p: a box without text still gets one.
    const std::string xml = textboxXml(0, 0, 0, 1, 1, 0, false);
    // The closing tag is part of the search, so the empty paragraph has to be the last thing in
    // the body, directly after the list style.
    EXPECT_NE(xml.find("<a:lstStyle/><a:p/></p:txBody>"), std::string::npos) << xml;
}

TEST(QVPPTXShapesTest, ImagesArePlacedByTheirTransform)
{
    struct Case {
        const char* name;
        QVTransform T;
        float rotation;
        float width, height;
        float x, y;
        bool flipV;
    };
    // Width is the length of (a, b), height that of (c, d), and the origin is the centre of the
    // transformed square less half of each. For {0, 50, 40, 0, 300, 100} the centre is (320, 125)
    // and the size 50 x 40, giving (295, 105). In these cases flipV is set exactly where a*d - b*c
    // is positive: -2000 for the plain quarter turn, +2000 for the mirrored one.
    const std::vector<Case> cases = {
        {"upright, y down", {40, 0, 0, -50, 300, 100}, 0, 40, 50, 300, 50, false},
        {"quarter turn", {0, 50, 40, 0, 300, 100}, 90, 50, 40, 295, 105, false},
        {"quarter turn, mirrored", {0, 50, -40, 0, 300, 100}, 90, 50, 40, 255, 105, true},
        {"half turn", {-40, 0, 0, 50, 300, 100}, 180, 40, 50, 260, 100, false},
        {"three quarters", {0, -50, 40, 0, 300, 100}, 270, 50, 40, 295, 55, true},
    };
    for (const Case& c : cases) {
        auto* info = new QVPPTXImageInfo(c.T, 1.0f);
        EXPECT_NEAR(info->rotation, c.rotation, 1e-4) << c.name;
        EXPECT_NEAR(info->displaySize.width, c.width, 1e-4) << c.name;
        EXPECT_NEAR(info->displaySize.height, c.height, 1e-4) << c.name;
        EXPECT_NEAR(info->displayOrigin.x, c.x, 1e-4) << c.name;
        EXPECT_NEAR(info->displayOrigin.y, c.y, 1e-4) << c.name;
        EXPECT_EQ(info->flipVertical, c.flipV) << c.name;
        EXPECT_FALSE(info->flipHorizontal) << c.name;
        // Corner 2 is where the transform puts the unit square's point (1, 1). It is a plain sum
        // of matrix entries, hence the exact comparison, while the values above are allowed a
        // small tolerance.
        EXPECT_EQ(info->corners[2].x, c.T.a + c.T.c + c.T.tx) << c.name;
        EXPECT_EQ(info->corners[2].y, c.T.b + c.T.d + c.T.ty) << c.name;
        info->release();
    }
}

// Number 1 makes the shape's id 3. As with the text box, the id string and the image info are
// released before the XML is written, so the picture must keep what it needs of them.
std::string pictureXml(float opacity, QVTransform T)
{
    auto* picture = new QVPPTXPicture(1);
    auto* id = new QVString(-1L, "rId_Ab12");
    picture->setRelationId(id);
    id->release();
    auto* info = new QVPPTXImageInfo(T, opacity);
    picture->setImageInfo(info);
    info->release();
    const std::string xml = shapeXml(picture);
    picture->release();
    return xml;
}

TEST(QVPPTXShapesTest, APictureIsExactInEveryLocale)
{
    // The transform is the mirrored quarter turn of the placement test, so offset (255, 105) and
    // size 50 x 40 are the same numbers. Opacity 0.5 is written as amt="50000", where 100000 would
    // be fully opaque.
    const std::string expected =
        "<p:pic><p:nvPicPr><p:cNvPr id=\"3\" name=\"Picture 3\"/><p:cNvPicPr><a:picLocks "
        "noChangeAspect=\"0\" noChangeArrowheads=\"0\"/></p:cNvPicPr><p:nvPr/></p:nvPicPr>"
        "<p:blipFill><a:blip r:embed=\"rId_Ab12\" cstate=\"print\"><a:alphaModFix "
        "amt=\"50000\"/></a:blip><a:srcRect/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
        "<p:spPr bwMode=\"auto\"><a:xfrm rot=\"5400000\" flipV=\"1\"><a:off x=\"" +
        emu(255) + "\" y=\"" + emu(105) + "\"/><a:ext cx=\"" + emu(50) + "\" cy=\"" + emu(40) +
        "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr>"
        "</p:pic>";
    for (const char* locale : pptxtest::kLocales) {
        pptxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        EXPECT_EQ(pictureXml(0.5f, {0, 50, -40, 0, 300, 100}), expected) << locale;
    }
    // Opaque: no alpha; upright and unflipped: neither rot nor flips.
    const std::string opaque = pictureXml(1.0f, {40, 0, 0, -50, 300, 100});
    EXPECT_EQ(opaque.find("alphaModFix"), std::string::npos) << opaque;
    // Finding the offset directly after a bare a:xfrm tag shows in one search that neither a
    // rotation nor a flip was written.
    EXPECT_NE(opaque.find("<a:xfrm><a:off"), std::string::npos) << opaque;
}

} // namespace

namespace {

// A text box of one paragraph whose runs hold the texts, left to right as drawn.
std::string lineBoxXml(const std::vector<const char*>& texts)
{
    // No box info is set, because the tests using this look only at the paragraph. The line
    // spacing matters: their searches expect a:lnSpc right after the opening a:pPr tag.
    auto* box = new QVPPTXTextbox(0);
    auto* paragraph = new QVPPTXParagraph();
    paragraph->pProperty.lnSpc = 12;
    for (const char* text : texts) {
        QVPPTXRunText* run = pptxtest::makeRun(text);
        paragraph->addRun(run);
        run->release();
    }
    box->addParagraph(paragraph);
    paragraph->release();
    const std::string xml = shapeXml(box);
    box->release();
    return xml;
}

} // namespace

TEST(QVPPTXShapesTest, ARightToLeftLineIsWrittenInReadingOrder)
{
    // The pieces are given as they stand on the page from left to right, Hebrew letters included.
    // Writing them in reading order reverses the sequence of runs and the characters inside each
    // Hebrew run, while "world" keeps its letters. The last piece therefore comes first, and its
    // leading blank becomes a trailing one.
    const std::string xml = lineBoxXml({"םלוע ", "world", " םולש"});
    EXPECT_NE(xml.find("<a:p><a:pPr rtl=\"1\"><a:lnSpc>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(pptxtest::defaultRunXml("שלום ") + pptxtest::defaultRunXml("world") +
                       pptxtest::defaultRunXml(" עולם") + "</a:p>"),
              std::string::npos)
        << xml;
}

TEST(QVPPTXShapesTest, ALeftToRightLineWithAHebrewWordKeepsItsDirection)
{
    // Here the runs stay in drawn order and only the characters of the Hebrew run are reversed.
    // The bare a:pPr tag in the search proves that no rtl attribute was written.
    const std::string xml = lineBoxXml({"Hello ", "םולש", " friend"});
    EXPECT_NE(xml.find("<a:p><a:pPr><a:lnSpc>"), std::string::npos) << xml;
    EXPECT_NE(xml.find(pptxtest::defaultRunXml("Hello ") + pptxtest::defaultRunXml("שלום") +
                       pptxtest::defaultRunXml(" friend")),
              std::string::npos)
        << xml;
}
