/*
 * Checks that ScanlineCoverage can record antialiased scanlines and play them back with the same
 * covers. Coverage goes in through a direct render(sl) call or through agg::render_scanlines, and
 * comes out when the same object is handed to agg::render_scanlines_aa_solid in the place of a
 * rasteriser. The reference alphas come from painting the shape straight from Agg2D::Rasterizer.
 * The bounding box, the storage size, the optional dense raster and the empty state after
 * prepare() are checked on the same recordings.
 */
#include <gtest/gtest.h>

#include <agg2/agg_path_storage.h>
#include <agg2/agg_scanline_p.h>
#include <agg2/agg_scanline_u.h>

#include <string>
#include <vector>

#include "imaging/canvas/Agg2D.h"
#include "imaging/canvas/ScanlineCoverage.h"

namespace {

// Alphas of a width × height canvas painted black through the coverage, one row a line.
template <class Scanline>
std::vector<int> alphasFrom(ScanlineCoverage& coverage, unsigned width, unsigned height)
{
    std::vector<unsigned char> memory(size_t(width) * height * 4, 0);
    agg::rendering_buffer rbuf(memory.data(), width, height, int(width) * 4);
    Agg2D::PixFormat pixf(rbuf);
    Agg2D::RendererBase ren(pixf);
    Scanline sl;
    agg::render_scanlines_aa_solid(coverage, sl, ren, Agg2D::Color(0, 0, 0, 255));
    std::vector<int> alphas;
    // Alpha is the fourth byte of a pixel. The buffer starts at zero and the paint is opaque, so
    // what lands there is the cover itself.
    for (size_t i = 3; i < memory.size(); i += 4) {
        alphas.push_back(memory[i]);
    }
    return alphas;
}

// What agg's own rasteriser renders for the same shape.
std::vector<int> alphasDirect(agg::path_storage& shape, unsigned width, unsigned height)
{
    std::vector<unsigned char> memory(size_t(width) * height * 4, 0);
    agg::rendering_buffer rbuf(memory.data(), width, height, int(width) * 4);
    Agg2D::PixFormat pixf(rbuf);
    Agg2D::RendererBase ren(pixf);
    Agg2D::Rasterizer ras;
    ras.add_path(shape);
    agg::scanline_u8 sl;
    agg::render_scanlines_aa_solid(ras, sl, ren, Agg2D::Color(0, 0, 0, 255));
    std::vector<int> alphas;
    for (size_t i = 3; i < memory.size(); i += 4) {
        alphas.push_back(memory[i]);
    }
    return alphas;
}

// Row 1 holds only zero covers, as cells and as a solid span, and must leave nothing behind. In
// row 3 the zero span goes, but the cells {0, 7} stay whole because one of them is non-zero, so
// the box starts at x 9 and not at 10.
TEST(ScanlineCoverage, SpansWithoutCoverAreLeftOut)
{
    ScanlineCoverage coverage;
    agg::scanline_p8 sl;
    sl.reset(0, 20);
    const unsigned char faded[3] = {0, 0, 0};
    const unsigned char kept[2] = {0, 7};
    sl.add_cells(2, 3, faded);
    sl.add_span(6, 4, 0);
    sl.finalize(1);
    coverage.render(sl);
    EXPECT_TRUE(coverage.empty()) << "a scanline of faded spans only";

    sl.reset_spans();
    sl.add_span(1, 2, 0);
    sl.add_cells(9, 2, kept);
    sl.finalize(3);
    coverage.render(sl);
    ASSERT_FALSE(coverage.empty());
    EXPECT_EQ(coverage.min_x(), 9);
    EXPECT_EQ(coverage.max_x(), 10);
    EXPECT_EQ(coverage.min_y(), 3);
    EXPECT_EQ(coverage.max_y(), 3);
    EXPECT_EQ((alphasFrom<agg::scanline_u8>(coverage, 12, 4)),
              (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, //
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0}));
}

// Both scanline types record and both sweep back, four combinations against one reference. The
// inner rectangle runs the opposite way round to the outline, so under non-zero filling the
// windings cancel and leave the hole.
TEST(ScanlineCoverage, SweepsBackWhatWasRecordedWithEitherScanline)
{
    // A shape with solid spans, partial edges, a hole and two spans on some rows.
    agg::path_storage shape;
    shape.move_to(1.3, 0.5);
    shape.line_to(14.6, 2.2);
    shape.line_to(12.1, 9.7);
    shape.line_to(2.4, 8.8);
    shape.close_polygon();
    shape.move_to(5, 3);
    shape.line_to(5, 6);
    shape.line_to(9, 6);
    shape.line_to(9, 3);
    shape.close_polygon();
    const std::vector<int> expected = alphasDirect(shape, 16, 12);

    for (int recordWithPacked : {1, 0}) {
        Agg2D::Rasterizer ras;
        ras.add_path(shape);
        ScanlineCoverage coverage;
        if (recordWithPacked) {
            agg::scanline_p8 sl;
            agg::render_scanlines(ras, sl, coverage);
        } else {
            agg::scanline_u8 sl;
            agg::render_scanlines(ras, sl, coverage);
        }
        EXPECT_EQ((alphasFrom<agg::scanline_u8>(coverage, 16, 12)), expected) << recordWithPacked;
        EXPECT_EQ((alphasFrom<agg::scanline_p8>(coverage, 16, 12)), expected) << recordWithPacked;
        EXPECT_EQ(coverage.min_y(), 0);
        EXPECT_EQ(coverage.max_y(), 9);
        EXPECT_EQ(coverage.min_x(), 1);
        EXPECT_EQ(coverage.max_x(), 14);

        // The dense raster holds the same covers over the box, rows padded to whole groups.
        coverage.keepRaster();
        ASSERT_NE(coverage.raster(), nullptr);
        ASSERT_EQ(coverage.rasterStride(), 16);
        for (int y = 0; y <= 9; ++y) {
            // The box has 14 columns, x 1 to 14, padded to a stride of 16. Column x sits at offset
            // x - 1, and x 15 and 16 reach the two padding bytes, which must be zero.
            for (int x = 1; x <= 16; ++x) {
                const int cover = coverage.raster()[y * 16 + (x - 1)];
                EXPECT_EQ(cover, x <= 14 ? expected[size_t(y) * 16 + x] : 0) << x << "," << y;
            }
        }
        coverage.prepare();
        EXPECT_EQ(coverage.raster(), nullptr);
    }
}

// The edges fall on half pixels, so a middle row is a soft pixel, a long solid run and another
// soft pixel. The budget of 200000 bytes comes to about 60 for each of the 3300 rows.
TEST(ScanlineCoverage, PageSizedRectangleHoldsOneCoverPerSpanNotPerPixel)
{
    // A US-letter page at 300 dpi: agg's storage would keep a cover byte per pixel (8 MB).
    agg::path_storage page;
    page.move_to(0.5, 0.5);
    page.line_to(2549.5, 0.5);
    page.line_to(2549.5, 3299.5);
    page.line_to(0.5, 3299.5);
    page.close_polygon();
    Agg2D::Rasterizer ras;
    ras.clip_box(0, 0, 2550, 3300);
    ras.add_path(page);
    ScanlineCoverage coverage;
    agg::scanline_p8 sl;
    agg::render_scanlines(ras, sl, coverage);
    EXPECT_LT(coverage.byteSize(), size_t(200000));
    EXPECT_EQ(coverage.max_y(), 3299);
    // Nor a dense raster, which would take a byte per pixel.
    coverage.keepRaster();
    EXPECT_EQ(coverage.raster(), nullptr);
    EXPECT_LT(coverage.byteSize(), size_t(200000));
    coverage.prepare();
    EXPECT_TRUE(coverage.empty());
    EXPECT_FALSE(coverage.rewind_scanlines());
}

} // namespace
