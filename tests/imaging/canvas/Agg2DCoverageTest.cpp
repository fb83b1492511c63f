// A shape's coverage recorded once and painted at whole-pixel shifts (how glyphs are painted)
// against the same shape filled by drawPath at the shifted place: the pixels must be the same,
// byte for byte, wherever the shape lands on or off the buffer and whatever paints it (opaque
// or translucent colour, a clip, a blend mode, a mask, a bottom-up buffer) and whether it is
// painted from the coverage's dense raster or from its spans. The path is filled
// on a buffer with a wide margin, so that no edge of the buffer cuts it, and the window of the
// painted buffer is compared.
#include <gtest/gtest.h>

#include <agg2/agg_scanline_p.h>
#include <agg2/agg_trans_affine.h>

#include <cstring>
#include <iterator>
#include <ostream>
#include <vector>

#include "imaging/canvas/Agg2D.h"
#include "imaging/canvas/ScanlineCoverage.h"
#include "tests/imaging/canvas/CanvasTestSupport.h"

using canvastest::circlePath;
using canvastest::clipTo;
using canvastest::fillRect;
using canvastest::rectPath;
using canvastest::Rgba;
using canvastest::TestCanvas;

namespace {

constexpr int kSide = 40;
// Beyond any shift of the table, so that the margin holds the whole shape.
constexpr int kMargin = 64;

// A disc with a soft rim and a solid middle, and a bar of one half-covered row and solid rows
// at fractional places: both kinds of recorded span, and partial solid runs.
agg::path_storage shape()
{
    agg::path_storage path = circlePath(8.3, 8.6, 6.2);
    agg::path_storage bar = rectPath(2.25, 17.5, 19.75, 20);
    path.concat_path(bar);
    return path;
}

enum class Paint { Opaque, Translucent, Clipped, Multiply, Masked };

struct ShiftCase {
    const char* name;
    int dx, dy;
    Paint paint;
    bool bottomUp;
};

void PrintTo(const ShiftCase& c, std::ostream* os)
{
    *os << c.name;
}

// The window's mask value at (x, y), in device rows.
unsigned char maskAt(int x, int y)
{
    return static_cast<unsigned char>((y * kSide + x) * 37 % 256);
}

// A mask for a buffer of side `side` whose window starts at `offset`; 0 outside the window.
std::vector<unsigned char> makeMask(int side, int offset, bool bottomUp)
{
    std::vector<unsigned char> mask(size_t(side) * side, 0);
    for (int y = 0; y < kSide; ++y) {
        const int row = bottomUp ? side - 1 - (y + offset) : y + offset;
        for (int x = 0; x < kSide; ++x) {
            mask[size_t(row) * side + x + offset] = maskAt(x, y);
        }
    }
    return mask;
}

// The backdrop (opaque, translucent and empty pixels, so that every blend has something to
// mix) and the paint state of the case, with the window at `offset`.
void prepare(TestCanvas& canvas, int offset, const ShiftCase& c,
             const std::vector<unsigned char>& mask)
{
    Agg2D& gr = canvas.gr;
    gr.setTransformCTM(agg::trans_affine_translation(offset, offset));
    gr.setFillColor(0, 0, 255, 255);
    fillRect(gr, 0, 0, kSide, kSide / 2);
    gr.setFillColor(0, 200, 0, 100);
    fillRect(gr, kSide / 2, 0, kSide, kSide);
    gr.setFillColor(220, 30, 10, c.paint == Paint::Translucent ? 140 : 255);
    if (c.paint == Paint::Clipped) {
        clipTo(gr, circlePath(20.4, 20.2, 14.7));
    } else if (c.paint == Paint::Multiply) {
        gr.setBlendMode(agg2dblend::Multiply);
    } else if (c.paint == Paint::Masked) {
        gr.setAlphaMask(mask.data());
    }
}

class CanvasCoverage : public ::testing::TestWithParam<ShiftCase> { };

TEST_P(CanvasCoverage, ShiftedCoveragePaintsWhatTheShiftedPathPaints)
{
    const ShiftCase& c = GetParam();
    const int wide = kSide + 2 * kMargin;
    const std::vector<unsigned char> wideMask = makeMask(wide, kMargin, c.bottomUp);
    TestCanvas expected(wide, wide, c.bottomUp);
    prepare(expected, kMargin, c, wideMask);
    agg::path_storage moved = shape();
    moved.transform_all_paths(agg::trans_affine_translation(c.dx, c.dy));
    expected.gr.resetPath();
    expected.gr.addPath(moved);
    expected.gr.drawPath(Agg2D::FillOnly);

    const std::vector<unsigned char> mask = makeMask(kSide, 0, c.bottomUp);
    ScanlineCoverage coverage;
    {
        TestCanvas recorder(kSide, kSide, c.bottomUp);
        agg::path_storage recorded = shape();
        ASSERT_TRUE(recorder.gr.recordFillCoverage(recorded, agg::trans_affine(), coverage));
    }
    ASSERT_FALSE(coverage.empty());
    ASSERT_NE(coverage.raster(), nullptr);
    // The same coverage without its dense raster: painted from its spans.
    ScanlineCoverage spansOnly;
    agg::scanline_p8 line;
    agg::render_scanlines(coverage, line, spansOnly);
    ASSERT_TRUE(spansOnly.sameAs(coverage));
    ASSERT_EQ(spansOnly.raster(), nullptr);

    for (ScanlineCoverage* form : {&coverage, &spansOnly}) {
        const char* formName = form == &coverage ? "raster" : "spans";
        TestCanvas painted(kSide, kSide, c.bottomUp);
        prepare(painted, 0, c, mask);
        painted.gr.drawFillCoverage(*form, c.dx, c.dy);
        int differing = 0;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                differing += painted.pixel(x, y) != expected.pixel(x + kMargin, y + kMargin);
            }
        }
        EXPECT_EQ(differing, 0) << formName;
        // The coverage stays where it was recorded, for the next place it is painted at.
        EXPECT_EQ(form->min_x(), 2) << formName;
        EXPECT_EQ(form->min_y(), 2) << formName;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, CanvasCoverage,
    ::testing::Values(ShiftCase{"inside", 9, 7, Paint::Opaque, false},
                      ShiftCase{"across_the_left_edge", -6, 7, Paint::Opaque, false},
                      ShiftCase{"across_the_right_edge", 30, 7, Paint::Opaque, false},
                      ShiftCase{"across_the_top_edge", 9, -5, Paint::Opaque, false},
                      ShiftCase{"across_the_bottom_edge", 9, 28, Paint::Opaque, false},
                      ShiftCase{"wholly_outside", 60, -50, Paint::Opaque, false},
                      ShiftCase{"translucent_colour", 12, 9, Paint::Translucent, false},
                      ShiftCase{"translucent_across_a_corner", -5, 30, Paint::Translucent, false},
                      ShiftCase{"translucent_across_the_right_edge", 25, 3, Paint::Translucent,
                                false},
                      ShiftCase{"bottom_up_buffer", 17, 3, Paint::Opaque, true},
                      ShiftCase{"through_a_clip", 11, 10, Paint::Clipped, false},
                      ShiftCase{"under_a_blend_mode", 14, 8, Paint::Multiply, false},
                      ShiftCase{"through_a_mask", 8, 12, Paint::Masked, false},
                      ShiftCase{"through_a_mask_bottom_up", 8, 12, Paint::Masked, true}),
    [](const ::testing::TestParamInfo<ShiftCase>& info) { return info.param.name; });

// Every cover over backdrops of every kind, painted from a dense raster four pixels at a
// time (and the odd ones left at a row's end or cut by the buffer's edge), against agg's own
// solid scanline renderer.
TEST(CanvasCoverage, RasterPaintsEveryCoverAsAggBlendsIt)
{
    constexpr int kWidth = 262;
    constexpr int kCovers = 258; // the raster's rows end in two pixels of padding
    const Agg2D::Color backdrops[] = {{255, 255, 255, 255},
                                      {100, 150, 200, 255},
                                      {30, 60, 90, 128},
                                      {0, 0, 0, 0}};
    constexpr int kRows = int(std::size(backdrops));
    unsigned char covers[kCovers];
    for (int i = 0; i < kCovers; ++i) {
        covers[i] = static_cast<unsigned char>((i * 97 + 13) % 256);
    }
    ScanlineCoverage coverage;
    coverage.prepare();
    agg::scanline_p8 line;
    for (int y = 0; y < kRows; ++y) {
        line.reset(0, kWidth);
        line.add_cells(1, kCovers, covers);
        line.finalize(y);
        coverage.render(line);
    }
    coverage.keepRaster();
    ASSERT_NE(coverage.raster(), nullptr);

    for (int alpha : {255, 140}) {
        for (int dx : {2, 5}) {
            TestCanvas painted(kWidth, kRows);
            std::vector<unsigned char> expected(size_t(kWidth) * kRows * 4);
            agg::rendering_buffer rbuf(expected.data(), kWidth, kRows, kWidth * 4);
            Agg2D::PixFormat pixf(rbuf);
            Agg2D::RendererBase base(pixf);
            for (int y = 0; y < kRows; ++y) {
                base.copy_hline(0, y, kWidth - 1, backdrops[y]);
                std::memcpy(painted.memory.data() + size_t(y) * kWidth * 4,
                            expected.data() + size_t(y) * kWidth * 4, size_t(kWidth) * 4);
            }
            const Agg2D::Color colour(220, 30, 10, alpha);
            coverage.setShift(dx, 0);
            agg::render_scanlines_aa_solid(coverage, line, base, colour);
            coverage.setShift(0, 0);
            painted.gr.setFillColor(colour.r, colour.g, colour.b, colour.a);
            painted.gr.drawFillCoverage(coverage, dx, 0);
            int differing = 0;
            for (int y = 0; y < kRows; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const unsigned char* e = expected.data() + (size_t(y) * kWidth + x) * 4;
                    differing += painted.pixel(x, y) != Rgba{e[0], e[1], e[2], e[3]};
                }
            }
            EXPECT_EQ(differing, 0) << "alpha " << alpha << " shift " << dx;
        }
    }
}

} // namespace
