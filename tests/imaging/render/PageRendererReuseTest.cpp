// What the renderer keeps for the rest of a page: an image XObject is decoded once and a tiling
// cell drawn once however often they are shown, and each later showing paints as the first
// would (its own size, colour and opacity). A page of 100 x 50 points at 72 dpi, rows from the
// top. How often a stream or a cell ran is read from the reader's messages: each decode of a
// broken stream, and each run of a cell with an unknown operator, says so once.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/imaging/render/RenderTestSupport.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/BundleConfigTest.h"

using rendertest::MemoryPdf;
using rendertest::onePagePdf;
using rendertest::Rendered;
using rendertest::streamObject;

namespace {

const char* kResources =
    "<< /XObject << /K 5 0 R /M 6 0 R /Bad 7 0 R /BadMask 8 0 R /Big 12 0 R /Twice 13 0 R >> "
    "/Pattern << /U 9 0 R /Huge 10 0 R /Odd 11 0 R /Sq 15 0 R >> /ColorSpace << /Cp [/Pattern "
    "/DeviceRGB] >> "
    "/ExtGState << /G0 14 0 R >> >>";

// A zlib header whose check bits are wrong: each decode of the stream reports it once.
const std::string kBrokenFlate("\x78\x02");

std::vector<std::string> resourceObjects()
{
    const std::string image = "/Type /XObject /Subtype /Image /Width 2 /Height 1 ";
    return {
        // 5: red and blue pixels; the colour key masks out the blue one.
        streamObject(image + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 0 0 0 255 255]",
                     std::string("\xff\x00\x00\x00\x00\xff", 6)),
        // 6: stencil mask, first sample 0 (paints), second 1.
        streamObject(image + "/ImageMask true", std::string("\x40", 1)),
        // 7, 8: an image and a stencil whose data cannot be inflated.
        streamObject(image + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                     kBrokenFlate),
        streamObject(image + "/ImageMask true /Filter /FlateDecode", kBrokenFlate),
        // 9: an uncoloured 10-point cell filled whole.
        streamObject("/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                     "/YStep 10 /Resources << >>",
                     "0 0 10 10 re f"),
        // 10: a cell of 100,000 points, red over its lower left quarter: larger than any page.
        streamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100000 100000] "
                     "/XStep 100000 /YStep 100000 /Resources << >>",
                     "1 0 0 rg 0 0 50000 50000 re f"),
        // 11: a black 10-point cell whose content also holds an unknown operator.
        streamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                     "/YStep 10 /Resources << >>",
                     "zz 0 g 0 0 10 10 re f"),
        // 12: 40 x 2 samples, red on the left half and blue on the right.
        streamObject("/Type /XObject /Subtype /Image /Width 40 /Height 2 /ColorSpace /DeviceRGB "
                     "/BitsPerComponent 8",
                     [] {
                         std::string s;
                         for (int y = 0; y < 2; ++y) {
                             for (int x = 0; x < 40; ++x) {
                                 s += x < 20 ? std::string("\xff\x00\x00", 3)
                                             : std::string("\x00\x00\xff", 3);
                             }
                         }
                         return s;
                     }()),
        // 13: a form at twice the page's scale painting the pattern with the odd content.
        streamObject("/Type /XObject /Subtype /Form /BBox [0 0 50 25] /Matrix [2 0 0 2 0 0] "
                     "/Resources << /Pattern << /Odd 11 0 R >> >>",
                     "/Pattern cs /Odd scn 0 0 50 25 re f"),
        // 14: half opacity.
        "<< /Type /ExtGState /ca 0.5 /CA 0.5 >>",
        // 15: a 10-point cell with a black 5-point square at its origin.
        streamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                     "/YStep 10 /Resources << >>",
                     "0 g 0 0 5 5 re f"),
    };
}

struct Probe {
    int x, y;
    const char* rgba;
};

struct ShowingCase {
    const char* name;
    const char* content;
    std::vector<Probe> probes;
};

void PrintTo(const ShowingCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* kRed = "255 0 0 255";
const char* kBlue = "0 0 255 255";
const char* kBlack = "0 0 0 255";
const char* kWhite = "255 255 255 255";

class LaterShowingTable : public BundleConfigTest,
                          public ::testing::WithParamInterface<ShowingCase> { };

TEST_P(LaterShowingTable, PaintsAsTheFirstWould)
{
    const ShowingCase& c = GetParam();
    MemoryPdf pdf(onePagePdf(c.content, "0 0 100 50", kResources, "", resourceObjects()));
    ASSERT_NE(pdf.page(), nullptr);
    Rendered r(pdf.page(), 72, false);
    ASSERT_FALSE(r.empty());
    for (const Probe& p : c.probes) {
        EXPECT_EQ(r.at(p.x, p.y), p.rgba) << "at " << p.x << "," << p.y;
    }
}

const ShowingCase kShowingCases[] = {
    {"FadedShowingLeavesTheKeptImageWhole",
     "q /G0 gs 100 0 0 25 0 25 cm /K Do Q q 100 0 0 25 0 0 cm /K Do Q",
     {{10, 10, "255 127 127 255"}, {10, 40, kRed}, {90, 40, kWhite}}},
    {"ShrunkShowingThenFullSize",
     "q 20 0 0 2 0 48 cm /Big Do Q q 100 0 0 20 0 0 cm /Big Do Q",
     {{2, 1, kRed}, {17, 1, kBlue}, {30, 1, kWhite}, {10, 40, kRed}, {90, 40, kBlue}}},
    {"StencilPaintsEachColourItIsShownIn",
     "1 0 0 rg q 100 0 0 25 0 25 cm /M Do Q 0 0 1 rg q 100 0 0 25 0 0 cm /M Do Q",
     {{10, 10, kRed}, {10, 40, kBlue}, {90, 10, kWhite}, {90, 40, kWhite}}},
    {"UncolouredCellPaintsEachColourItIsShownIn",
     "/Cp cs 1 0 0 /U scn 0 25 100 25 re f /Cp cs 0 0 1 /U scn 0 0 100 25 re f",
     {{50, 10, kRed}, {50, 40, kBlue}}},
    {"CellLargerThanThePageStillFillsIt",
     "/Pattern cs /Huge scn 0 0 100 50 re f",
     {{1, 1, kRed}, {98, 48, kRed}, {50, 25, kRed}}},
    {"ImageAtAVanishingScaleShowsNothing",
     "q 100 0 0 0.0000000001 0 25 cm /K Do Q 0 0 1 rg 0 0 10 10 re f",
     {{50, 24, kWhite}, {50, 25, kWhite}, {5, 45, kBlue}}},
};

INSTANTIATE_TEST_SUITE_P(Pages, LaterShowingTable, ::testing::ValuesIn(kShowingCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RunCase {
    const char* name;
    const char* content;
    const char* message;
    size_t times;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorkPerPageTable : public BundleConfigTest, public ::testing::WithParamInterface<RunCase> { };

TEST_P(WorkPerPageTable, RunsOncePerDifferentShowing)
{
    const RunCase& c = GetParam();
    MemoryPdf pdf(onePagePdf(c.content, "0 0 100 50", kResources, "", resourceObjects()));
    ASSERT_NE(pdf.page(), nullptr);
    ErrorCapture capture;
    Rendered r(pdf.page(), 72, false);
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(capture.count(c.message), c.times);
}

const char* kInflate = "Bad FCHECK in flate stream";
const char* kCellRun = "Unknown operator 'zz'";

const RunCase kRunCases[] = {
    {"ImageShownThriceIsDecodedOnce",
     "q 10 0 0 10 0 0 cm /Bad Do Q q 20 0 0 20 30 0 cm /Bad Do Q q 10 0 0 10 60 0 cm /Bad Do Q",
     kInflate, 1},
    {"InlineImageIsDecodedAtEachShowing",
     "q 10 0 0 10 0 0 cm BI /W 2 /H 1 /CS /G /BPC 8 /F /Fl ID \x78\x02 EI Q "
     "q 10 0 0 10 30 0 cm BI /W 2 /H 1 /CS /G /BPC 8 /F /Fl ID \x78\x02 EI Q",
     kInflate, 2},
    {"StencilIsDecodedOncePerColour",
     "0 g q 10 0 0 10 0 0 cm /BadMask Do Q q 10 0 0 10 20 0 cm /BadMask Do Q "
     "1 0 0 rg q 10 0 0 10 40 0 cm /BadMask Do Q",
     kInflate, 2},
    {"CellPaintedThriceRunsOnce",
     "/Pattern cs /Odd scn 0 0 30 50 re f 40 0 30 50 re f 0 0 100 10 re f", kCellRun, 1},
    {"CellAtAnotherSizeRunsAgain", "/Pattern cs /Odd scn 0 0 30 50 re f /Twice Do 0 0 100 10 re f",
     kCellRun, 2},
};

INSTANTIATE_TEST_SUITE_P(Pages, WorkPerPageTable, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The cell drawn once still paints every area it is shown over, each in its place: the third
// painting in a row copies the cell spread over the page.
TEST(PageRendererReuse, KeptCellPaintsEveryAreaInPlace)
{
    MemoryPdf pdf(onePagePdf("/Pattern cs /Sq scn 0 0 40 50 re f 50 0 50 25 re f 50 25 50 25 re f",
                             "0 0 100 50", kResources, "", resourceObjects()));
    Rendered r(pdf.page(), 72, false);
    ASSERT_FALSE(r.empty());
    const std::vector<Probe> probes = {{2, 47, kBlack},  {7, 47, kWhite},  {52, 47, kBlack},
                                       {57, 47, kWhite}, {52, 7, kBlack},  {57, 2, kWhite},
                                       {45, 25, kWhite}, {92, 17, kBlack}, {97, 12, kWhite}};
    for (const Probe& p : probes) {
        EXPECT_EQ(r.at(p.x, p.y), p.rgba) << "at " << p.x << "," << p.y;
    }
}

} // namespace
