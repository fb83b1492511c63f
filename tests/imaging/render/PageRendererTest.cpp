// What the page renderer paints, pixel by pixel on a 100 x 50 point page at 72 dpi (one pixel
// per point, rows from the top): fills and their rules, clips and their end, dashes (hostile
// patterns included) and caps,
// constant opacity, images with masks and palettes, shadings, tiling patterns, forms, Type 3
// glyphs, text clips, blend modes, soft masks and transparency groups.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "imaging/render/PageRenderer.h"
#include "tests/imaging/render/RenderTestSupport.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/BundleConfigTest.h"
#include "tests/support/ReadFile.h"

using rendertest::MemoryPdf;
using rendertest::onePagePdf;
using rendertest::Rendered;
using rendertest::streamObject;

namespace {

// Resources every case may use; objects from 5 on.
const char* kResources =
    "<< /Pattern << /T 11 0 R >> "
    "/Shading << /Sa 13 0 R >> /ExtGState << /G0 14 0 R /Mul 17 0 R /Scr 18 0 R /Lum 19 0 R "
    "/Sl 23 0 R /Sa2 25 0 R /Sn 27 0 R /St 29 0 R >> /Font << /F3 15 0 R /F1 26 0 R >> "
    "/XObject << /M 5 0 R /K 6 0 R /S 8 0 R /I 9 0 R /Fm 10 0 R /Ko 20 0 R /Gr 21 0 R /Gu 28 0 R "
    "/Rd 30 0 R /Ed 31 0 R >> >>";

std::vector<std::string> resourceObjects()
{
    const std::string image = "/Type /XObject /Subtype /Image /Width 2 /Height 1 ";
    return {
        // 5: stencil mask, first sample 0 (paints), second 1.
        streamObject(image + "/ImageMask true", std::string("\x40", 1)),
        // 6: red and blue pixels; the colour key masks out the blue one.
        streamObject(image + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 0 0 0 255 255]",
                     std::string("\xff\x00\x00\x00\x00\xff", 6)),
        // 7: soft mask, opaque then transparent.
        streamObject(image + "/ColorSpace /DeviceGray /BitsPerComponent 8",
                     std::string("\xff\x00", 2)),
        // 8: two black pixels under the soft mask.
        streamObject(image + "/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 7 0 R",
                     std::string("\x00\x00", 2)),
        // 9: palette indexes 0 (red) and 1 (green).
        streamObject(image + "/ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] "
                             "/BitsPerComponent 8",
                     std::string("\x00\x01", 2)),
        // 10: a form whose box clips its fill to 20 x 20.
        streamObject("/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "0 0 1 rg 0 0 50 50 re f"),
        // 11: a 10-point cell with a black 5-point square at its origin.
        streamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                     "/YStep 10 /Resources << >>",
                     "0 g 0 0 5 5 re f"),
        // 12, 13: red to blue along x.
        "<< /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>",
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function 12 0 R "
        "/Extend [true true] >>",
        // 14: half opacity.
        "<< /Type /ExtGState /ca 0.5 /CA 0.5 >>",
        // 15, 16: a Type 3 font whose "A" is a square of its whole 100-unit box.
        "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] /FontBBox [0 0 100 100] "
        "/CharProcs << /A 16 0 R >> /Encoding << /Type /Encoding /Differences [65 /A] >> "
        "/FirstChar 65 /LastChar 65 /Widths [50] /Resources << >> >>",
        streamObject("", "700 0 d0 0 0 100 100 re f"),
        // 17-19: blend modes.
        "<< /Type /ExtGState /BM /Multiply >>",
        "<< /Type /ExtGState /BM /Screen >>",
        "<< /Type /ExtGState /BM /Luminosity >>",
        // 20: a knockout group of two half-opaque rectangles overlapping from x 40 to 60.
        streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 50] "
                     "/Group << /S /Transparency /K true >> /Resources << /ExtGState << /H 14 0 R "
                     ">> >>",
                     "/H gs 1 0 0 rg 0 0 60 50 re f 0 0 1 rg 40 0 60 50 re f"),
        // 21: a transparency group of the same rectangles, opaque.
        streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 50] "
                     "/Group << /S /Transparency >>",
                     "1 0 0 rg 0 0 60 50 re f 0 0 1 rg 40 0 60 50 re f"),
        // 22, 23: a luminosity soft mask, white over the left half (black backdrop elsewhere).
        streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 50] "
                     "/Group << /S /Transparency /CS /DeviceGray >>",
                     "1 g 0 0 50 50 re f"),
        "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 22 0 R >> >>",
        // 24, 25: an alpha soft mask of half opacity over the page.
        streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 50] "
                     "/Group << /S /Transparency >> /Resources << /ExtGState << /H 14 0 R >> >>",
                     "/H gs 0 g 0 0 100 50 re f"),
        "<< /Type /ExtGState /SMask << /Type /Mask /S /Alpha /G 24 0 R >> >>",
        // 26: Helvetica with its width of "I" (the stem spans x 3.8 to 7.4 at 40 points).
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 73 /LastChar 73 "
        "/Widths [278] >>",
        // 27: no soft mask.
        "<< /Type /ExtGState /SMask /None >>",
        // 28: a transparency group that leaves a saved state open.
        // 29: the luminosity mask of 22 through an inverting transfer function.
        streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 50] "
                     "/Group << /S /Transparency >>",
                     "q 0 0 100 50 re W n 1 0 0 rg 0 0 10 50 re f"),
        "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 22 0 R /TR << /FunctionType "
        "2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >> >>",
        // 30: red then green pixels whose Decode turns red round: black then yellow.
        streamObject(image + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [1 0 0 1 0 1]",
                     std::string("\xff\x00\x00\x00\xff\x00", 6)),
        // 31: 30 x 6 gray samples, black left of x 15 and white from it: an edge to reduce.
        streamObject("/Type /XObject /Subtype /Image /Width 30 /Height 6 /ColorSpace /DeviceGray "
                     "/BitsPerComponent 8",
                     [] {
                         std::string row = std::string(15, '\x00') + std::string(15, '\xff');
                         std::string all;
                         for (int y = 0; y < 6; ++y) {
                             all += row;
                         }
                         return all;
                     }()),
    };
}

struct Probe {
    int x, y;
    const char* rgba;
};

struct PaintCase {
    const char* name;
    const char* content;
    std::vector<Probe> probes;
};

void PrintTo(const PaintCase& c, std::ostream* os)
{
    *os << c.name;
}

class PaintTable : public BundleConfigTest, public ::testing::WithParamInterface<PaintCase> { };

const char* kRed = "255 0 0 255";
const char* kGreen = "0 255 0 255";
const char* kBlue = "0 0 255 255";
const char* kBlack = "0 0 0 255";
const char* kWhite = "255 255 255 255";

TEST_P(PaintTable, PaintsTheExpectedPixels)
{
    const PaintCase& c = GetParam();
    MemoryPdf pdf(onePagePdf(c.content, "0 0 100 50", kResources, "", resourceObjects()));
    ASSERT_NE(pdf.page(), nullptr);
    Rendered r(pdf.page(), 72, false);
    ASSERT_FALSE(r.empty());
    for (const Probe& p : c.probes) {
        EXPECT_EQ(r.at(p.x, p.y), p.rgba) << "at " << p.x << "," << p.y;
    }
}

const PaintCase kPaintCases[] = {
    {"EvenOddLeavesTheInnerRectangle",
     "0 0 1 rg 10 10 40 30 re 20 20 20 10 re f*",
     {{15, 35, kBlue}, {30, 25, kWhite}}},
    {"NonZeroFillsTheInnerRectangle",
     "0 0 1 rg 10 10 40 30 re 20 20 20 10 re f",
     {{15, 35, kBlue}, {30, 25, kBlue}}},
    {"ClipHoldsUntilRestore",
     "q 0 0 20 50 re W n 1 0 0 rg 0 0 100 50 re f Q 0 0 1 rg 60 0 40 50 re f",
     {{10, 25, kRed}, {40, 25, kWhite}, {80, 25, kBlue}}},
    {"EvenOddClip",
     "q 0 0 100 50 re 40 10 20 30 re W* n 0 1 0 rg 0 0 100 50 re f Q",
     {{10, 25, kGreen}, {50, 25, kWhite}}},
    {"DashesLeaveGaps",
     "0 G 4 w [10 10] 0 d 0 25 m 100 25 l S",
     {{5, 25, kBlack}, {15, 25, kWhite}, {25, 25, kBlack}}},
    {"DashPhaseShiftsThePattern",
     "0 G 4 w [10 10] 5 d 0 25 m 100 25 l S",
     {{2, 25, kBlack}, {7, 25, kWhite}, {17, 25, kBlack}}},
    // A pattern of length 0 and a phase of 10^11 periods: each once made the page run for ever.
    {"ZeroLengthDashPatternStrokesSolid",
     "0 G 4 w [0] 1 d 0 25 m 100 25 l S",
     {{5, 25, kBlack}, {15, 25, kBlack}, {50, 25, kBlack}}},
    {"DashPhaseOfManyPeriods",
     "0 G 4 w [10 10] 2000000000005.0 d 0 25 m 100 25 l S",
     {{2, 25, kBlack}, {7, 25, kWhite}, {17, 25, kBlack}}},
    {"ButtCapEndsAtTheEndPoint",
     "0 G 10 w 0 J 20 25 m 80 25 l S",
     {{17, 25, kWhite}, {22, 25, kBlack}}},
    {"SquareCapReachesPastIt",
     "0 G 10 w 2 J 20 25 m 80 25 l S",
     {{17, 25, kBlack}, {13, 25, kWhite}}},
    {"RgbImageKeepsItsChannelsThroughDecode",
     "q 100 0 0 50 0 0 cm /Rd Do Q",
     {{10, 25, kBlack}, {90, 25, "255 255 0 255"}}},
    {"ConstantOpacityBlends", "/G0 gs 0 0 1 rg 0 0 100 50 re f", {{50, 25, "127 127 255 255"}}},
    {"StencilMaskPaintsTheFillWhereZero",
     "1 0 0 rg q 100 0 0 50 0 0 cm /M Do Q",
     {{10, 25, kRed}, {90, 25, kWhite}}},
    {"ColourKeyMasksTheMatchingPixel",
     "q 100 0 0 50 0 0 cm /K Do Q",
     {{10, 25, kRed}, {90, 25, kWhite}}},
    {"SoftMaskedImage", "q 100 0 0 50 0 0 cm /S Do Q", {{10, 25, kBlack}, {90, 25, kWhite}}},
    {"IndexedImage", "q 100 0 0 50 0 0 cm /I Do Q", {{10, 25, kRed}, {90, 25, kGreen}}},
    {"AxialShadingRunsBetweenItsColours",
     "/Sa sh",
     // Pixel centres sit half a pixel inside the axis' ends.
     {{0, 25, "254 0 1 255"}, {50, 25, "126 0 129 255"}, {99, 25, "1 0 254 255"}}},
    {"TilingPatternRepeatsTheCell",
     "/Pattern cs /T scn 0 0 100 50 re f",
     {{2, 47, kBlack}, {7, 47, kWhite}, {52, 7, kBlack}, {57, 2, kWhite}}},
    {"FormIsClippedToItsBox", "q 1 0 0 1 10 10 cm /Fm Do Q", {{15, 35, kBlue}, {35, 35, kWhite}}},
    {"Type3GlyphIsDrawn",
     "0 g BT /F3 10 Tf 20 20 Td (A) Tj ET",
     {{25, 25, kBlack}, {35, 25, kWhite}}},
    {"TextRenderMode7ClipsToTheGlyphs",
     "q BT /F1 40 Tf 7 Tr 10 10 Td (I) Tj ET 0 0 1 rg 0 0 100 50 re f Q",
     {{15, 25, kBlue}, {30, 25, kWhite}}},
    {"TextClipLastsUntilRestore",
     "q BT /F1 40 Tf 7 Tr 10 10 Td (I) Tj ET Q 0 0 1 rg 0 0 100 50 re f",
     {{30, 25, kBlue}}},
    {"TextRenderMode4FillsAndClips",
     "q 1 0 0 rg BT /F1 40 Tf 4 Tr 10 10 Td (I) Tj ET 0 0 1 rg 20 0 80 50 re f Q",
     {{15, 25, kRed}, {30, 25, kWhite}}},
    // Each text object narrows the clip at its end: two apart leave nothing.
    {"EachTextObjectClipsAtItsEnd",
     "q BT /F1 40 Tf 7 Tr 10 10 Td (I) Tj ET BT /F1 40 Tf 7 Tr 60 10 Td (I) Tj ET "
     "0 0 1 rg 0 0 100 50 re f Q",
     {{15, 25, kWhite}, {65, 25, kWhite}}},
    // Filled glyphs are painted from coverage recorded once per glyph, size and quarter-pixel
    // position: each showing lands at its own place, inside the clip, blended by the mode.
    {"RepeatedGlyphsLandAtTheirOwnPlaces",
     "1 0 0 rg BT /F1 40 Tf 10 10 Td (I) Tj 30 0 Td (I) Tj 30.25 0 Td (I) Tj ET",
     {{15, 25, kRed},
      {30, 25, kWhite},
      {45, 25, kRed},
      {60, 25, kWhite},
      {76, 25, kRed},
      {80, 25, kWhite}}},
    {"RepeatedGlyphIsClipped",
     "q 0 0 30 50 re W n 1 0 0 rg BT /F1 40 Tf 10 10 Td (I) Tj 30 0 Td (I) Tj ET Q",
     {{15, 25, kRed}, {45, 25, kWhite}}},
    {"FilledGlyphBlendsWithTheBackdrop",
     "1 1 0 rg 0 0 100 50 re f /Mul gs 0 1 1 rg BT /F1 40 Tf 10 10 Td (I) Tj ET",
     {{15, 25, kGreen}, {30, 25, "255 255 0 255"}}},
    {"MultiplyBlendsWithTheBackdrop",
     "1 1 0 rg 0 0 100 50 re f /Mul gs 0 1 1 rg 0 0 100 50 re f",
     {{50, 25, kGreen}}},
    {"ScreenBlendsWithTheBackdrop",
     "1 0 0 rg 0 0 100 50 re f /Scr gs 0 0 1 rg 0 0 100 50 re f",
     {{50, 25, "255 0 255 255"}}},
    // Red at grey's luminosity leaves the cube and is brought back along its hue.
    {"LuminosityTakesTheSourceLightness",
     "1 0 0 rg 0 0 100 50 re f /Lum gs 0.5 g 0 0 100 50 re f",
     {{50, 25, "255 74 74 255"}}},
    {"BlendModeAppliesToImages",
     "0 1 0 rg 0 0 100 50 re f /Mul gs q 100 0 0 50 0 0 cm /I Do Q",
     {{10, 25, kBlack}, {90, 25, kGreen}}},
    {"KnockoutGroupObjectsReplaceEachOther",
     "/Ko Do",
     {{20, 25, "255 127 127 255"}, {50, 25, "127 127 255 255"}}},
    {"GroupOpacityFadesTheGroupWhole",
     "/G0 gs /Gr Do",
     {{20, 25, "255 127 127 255"}, {50, 25, "127 127 255 255"}}},
    // The states the group leaves open close with the group: the clip around it still holds.
    {"GroupLeavingAStateOpenKeepsTheClipAroundIt",
     "q 0 0 30 50 re W n /G0 gs /Gu Do 0 0 1 rg 0 0 100 50 re f Q",
     {{5, 25, "127 63 191 255"}, {20, 25, "127 127 255 255"}, {80, 25, kWhite}}},
    {"LuminositySoftMaskShowsWhereTheGroupIsLight",
     "q /Sl gs 1 0 0 rg 0 0 100 50 re f Q",
     {{20, 25, kRed}, {80, 25, kWhite}}},
    {"SoftMaskTransferFunctionMapsTheMask",
     "q /St gs 1 0 0 rg 0 0 100 50 re f Q",
     {{20, 25, kWhite}, {80, 25, kRed}}},
    {"SoftMaskEndsWithRestore", "q /Sl gs Q 1 0 0 rg 0 0 100 50 re f", {{80, 25, kRed}}},
    {"SoftMaskNoneClearsTheMask", "q /Sl gs /Sn gs 1 0 0 rg 0 0 100 50 re f Q", {{80, 25, kRed}}},
    // Drawn at a third of its size, the image is first reduced by 3 through a tent 6 samples
    // wide (weights 2 4 6 4 2 of 18): the edge falls between outputs 4 and 5, each taking the
    // share of the other side that its tent reaches, 2 / 18 and 16 / 18 of white.
    {"ImageReducedByWholeFactorsSoftensTheEdgeOverOnePixel",
     "q 10 0 0 2 20 20 cm /Ed Do Q",
     {{23, 29, kBlack},
      {24, 29, "28 28 28 255"},
      {25, 29, "227 227 227 255"},
      {26, 29, kWhite},
      {24, 28, "28 28 28 255"}}},
    {"AlphaSoftMaskFades", "q /Sa2 gs 0 0 1 rg 0 0 100 50 re f Q", {{50, 25, "127 127 255 255"}}},
};

INSTANTIATE_TEST_SUITE_P(Pages, PaintTable, ::testing::ValuesIn(kPaintCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An arithmetic-coded JPEG (which the DCT decoder does not read) is named in the buffer's
// message, and everything else on the page is drawn.
class RenderedPage : public BundleConfigTest { };

TEST_F(RenderedPage, UndecodableImageIsNamedAndTheRestDrawn)
{
    MemoryPdf pdf(
        testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/render/undecodable-image.pdf"));
    ASSERT_NE(pdf.page(), nullptr);
    const PageRenderBuffer buffer = PageRenderer::renderToBuffer(pdf.page(), 72, false);
    ASSERT_FALSE(buffer.isEmpty());
    EXPECT_TRUE(buffer.isComplete());
    EXPECT_EQ(buffer.message(), "The image Arith on page 1 could not be decoded and was left out.");
    // The blue rectangle at (10, 10)-(70, 50), rows from the top of the 144-point page.
    const unsigned char* p = buffer.pixels() + 110 * buffer.bytesPerRow() + 40 * 4;
    EXPECT_EQ(std::string(p, p + 4), std::string("\x00\x00\xff\xff", 4));
}

// Groups nested deeper than the renderer opens layers for are drawn straight: the page is drawn
// whole and says so once.
TEST_F(RenderedPage, GroupsNestedPastTheLayerLimitAreDrawnStraight)
{
    constexpr int kLevels = 12;
    std::vector<std::string> objects = {"<< /Type /ExtGState /BM /Multiply >>"}; // object 5
    for (int i = 0; i < kLevels; ++i) {
        const int self = 6 + i;
        const std::string content =
            i + 1 < kLevels ? "/M gs /N Do" : "1 0 0 rg 0 0 100 50 re f"; // the last one paints
        objects.push_back(streamObject(
            "/Type /XObject /Subtype /Form /BBox [0 0 100 50] /Group << /S /Transparency >> "
            "/Resources << /ExtGState << /M 5 0 R >> /XObject << /N " +
                std::to_string(self + 1) + " 0 R >> >>",
            content));
    }
    MemoryPdf pdf(onePagePdf("/M gs /F Do", "0 0 100 50",
                             "<< /ExtGState << /M 5 0 R >> /XObject << /F 6 0 R >> >>", "",
                             objects));
    ASSERT_NE(pdf.page(), nullptr);
    ErrorCapture capture;
    Rendered r(pdf.page(), 72, false);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.at(50, 25), kRed);
    EXPECT_EQ(capture.count("Page 1: transparency groups and soft masks past what the page "
                            "picture holds are drawn without their transparency"),
              1u);
}

// The page runs through Page::display, annotations included: an appearance is drawn once,
// over the contents, in its rectangle, with or without the reader's configuration.
TEST(PageRendererAnnotations, AppearanceIsDrawnOverTheContents)
{
    const std::vector<std::string> objects = {
        "<< /Type /Annot /Subtype /Square /Rect [50 0 100 50] /AP << /N 6 0 R >> >>",
        // Half opacity shows whether the appearance was drawn once or twice.
        streamObject("/Type /XObject /Subtype /Form /BBox [0 0 50 50] "
                     "/Resources << /ExtGState << /H << /ca 0.5 >> >> >>",
                     "/H gs 0 0 1 rg 0 0 50 25 re f"),
    };
    MemoryPdf pdf(
        onePagePdf("1 0 0 rg 0 0 100 50 re f", "0 0 100 50", "<< >>", "/Annots [5 0 R]", objects));
    Rendered r(pdf.page(), 72, false);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.at(25, 40), kRed);
    EXPECT_EQ(r.at(75, 10), kRed);
    EXPECT_EQ(r.at(75, 40), "127 0 128 255");
}

// The columns of a render that hold ink, gathered into runs: the first and last column of each
// run of inked columns.
std::vector<std::pair<int, int>> inkedColumnRuns(const Rendered& r)
{
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int x = 0; x < r.buffer.width; ++x) {
        bool ink = false;
        for (int y = 0; y < r.buffer.height && !ink; ++y) {
            const unsigned char* p =
                r.buffer.pixels + size_t(y) * size_t(r.buffer.bytesPerRow) + 4 * size_t(x);
            ink = p[0] < 128;
        }
        if (ink && !inRun) {
            runs.emplace_back(x, x);
        }
        if (ink) {
            runs.back().second = x;
        }
        inRun = ink;
    }
    return runs;
}

// A standard font named without /Widths takes its advances from the standard metrics: "HIHI" at
// 24 points from x 20 puts each glyph one advance (H 17.3, I 6.7) after the one before, not all
// four at the string's start. H inks about 1.9 to 15.4 of its advance, I 2.2 to 4.5.
void expectEachGlyphOneAdvanceOn()
{
    MemoryPdf pdf(testsupport::readFile(std::string(VC_FIXTURES_DIR) + "/render/no-widths.pdf"));
    ASSERT_NE(pdf.page(), nullptr);
    Rendered r(pdf.page(), 72, false);
    ASSERT_FALSE(r.empty());
    const std::vector<std::pair<int, int>> runs = inkedColumnRuns(r);
    const int expectedStarts[] = {22, 39, 46, 63};
    ASSERT_EQ(runs.size(), 4u);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(runs[i].first, expectedStarts[i], 2);
    }
}

TEST_F(RenderedPage, StandardFontWithoutWidthsAdvancesEachGlyph)
{
    expectEachGlyphOneAdvanceOn();
}

// The standard metrics do not wait for the reader's configuration: a page picture drawn without
// one still moves the pen by them (the fixture's codes map to text through its /ToUnicode).
TEST(PageRendererText, StandardFontWithoutWidthsAdvancesEachGlyphWithoutConfiguration)
{
    expectEachGlyphOneAdvanceOn();
}

} // namespace
