// The canvas's blend modes and alpha mask on single pixels: a backdrop is filled, then a source
// over it under a mode, and the premultiplied result is read. The expected values follow the
// standard's formulas worked by hand (components in 0..1, then times 255, rounded).
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "imaging/canvas/Agg2D.h"
#include "tests/imaging/canvas/CanvasTestSupport.h"

using canvastest::fillRect;
using canvastest::Rgba;
using canvastest::TestCanvas;

namespace {

struct BlendCase {
    const char* name;
    Rgba backdrop; // straight colour and alpha filled first (alpha 0: left transparent)
    unsigned mode;
    Rgba source; // straight colour and alpha
    Rgba result; // premultiplied, as the pixels hold it
};

void PrintTo(const BlendCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasBlend : public ::testing::TestWithParam<BlendCase> { };

TEST_P(CanvasBlend, PixelFollowsTheFormula)
{
    const BlendCase& c = GetParam();
    TestCanvas canvas(4, 4);
    if (c.backdrop[3] > 0) {
        canvas.gr.setFillColor(c.backdrop[0], c.backdrop[1], c.backdrop[2], c.backdrop[3]);
        fillRect(canvas.gr, 0, 0, 4, 4);
    }
    canvas.gr.setBlendMode(c.mode);
    canvas.gr.setFillColor(c.source[0], c.source[1], c.source[2], c.source[3]);
    fillRect(canvas.gr, 0, 0, 4, 4);
    EXPECT_EQ(canvas.pixel(1, 1), c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CanvasBlend,
    ::testing::Values(
        // Over nothing, any mode paints the source itself.
        BlendCase{"MultiplyOverTransparentIsTheSource",
                  {0, 0, 0, 0},
                  agg2dblend::Multiply,
                  {0, 0, 255, 255},
                  {0, 0, 255, 255}},
        // Half the backdrop shows the source, half the blend (red x blue = black).
        BlendCase{"MultiplyOverHalfTransparentRed",
                  {255, 0, 0, 128},
                  agg2dblend::Multiply,
                  {0, 0, 255, 255},
                  {0, 0, 127, 255}},
        BlendCase{"MultiplyOfYellowAndCyanIsGreen",
                  {255, 255, 0, 255},
                  agg2dblend::Multiply,
                  {0, 255, 255, 255},
                  {0, 255, 0, 255}},
        BlendCase{"ScreenOfRedAndBlueIsMagenta",
                  {255, 0, 0, 255},
                  agg2dblend::Screen,
                  {0, 0, 255, 255},
                  {255, 0, 255, 255}},
        // A black backdrop stays black under a white dodge.
        BlendCase{"ColorDodgeKeepsBlack",
                  {0, 0, 0, 255},
                  agg2dblend::ColorDodge,
                  {255, 255, 255, 255},
                  {0, 0, 0, 255}},
        // D(0.25) = 0.5, so white soft light lifts 0.25 to 0.5.
        BlendCase{"SoftLightLiftsAQuarterToAHalf",
                  {64, 64, 64, 255},
                  agg2dblend::SoftLight,
                  {255, 255, 255, 255},
                  {128, 128, 128, 255}},
        BlendCase{"DifferenceOfWhiteInverts",
                  {255, 64, 0, 255},
                  agg2dblend::Difference,
                  {255, 255, 255, 255},
                  {0, 191, 255, 255}},
        // Blue's hue at red's saturation and luminosity 0.3, brought back into the cube.
        BlendCase{"HueOfBlueOverRed",
                  {255, 0, 0, 255},
                  agg2dblend::Hue,
                  {0, 0, 255, 255},
                  {54, 54, 255, 255}},
        // Half the source's alpha blends half-way.
        BlendCase{"HalfOpaqueMultiply",
                  {255, 255, 0, 255},
                  agg2dblend::Multiply,
                  {0, 255, 255, 128},
                  {127, 255, 0, 255}},
        // Knockout replaces the backdrop with the faded source.
        BlendCase{"KnockoutReplaces",
                  {255, 0, 0, 255},
                  agg2dblend::Knockout,
                  {0, 0, 255, 128},
                  {0, 0, 128, 128}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasAlphaMask, CoverageIsMultipliedByTheMaskAndRemovedByAttach)
{
    TestCanvas canvas(4, 1);
    canvas.gr.setFillColor(255, 0, 0, 255);
    fillRect(canvas.gr, 0, 0, 4, 1);
    const std::vector<unsigned char> mask = {0, 128, 255, 0};
    canvas.gr.setAlphaMask(mask.data());
    canvas.gr.setFillColor(0, 0, 255, 255);
    fillRect(canvas.gr, 0, 0, 4, 1);
    EXPECT_EQ(canvas.pixel(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(canvas.pixel(1, 0), (Rgba{127, 0, 128, 255}));
    EXPECT_EQ(canvas.pixel(2, 0), (Rgba{0, 0, 255, 255}));
    // Attaching again forgets the mask: the whole row paints.
    canvas.gr.attachBuffer(canvas.memory.data(), 4, 1, 16);
    canvas.gr.setFillColor(0, 255, 0, 255);
    fillRect(canvas.gr, 0, 0, 4, 1);
    EXPECT_EQ(canvas.pixel(3, 0), (Rgba{0, 255, 0, 255}));
}

} // namespace
