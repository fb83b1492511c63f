#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/canvas/Agg2D.h"
#include "tests/imaging/canvas/CanvasTestSupport.h"

using canvastest::clipTo;
using canvastest::fillRect;
using canvastest::rectPath;
using canvastest::reversedRectPath;
using canvastest::Rgba;
using canvastest::TestCanvas;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

const Rgba kClear{0, 0, 0, 0};
const Rgba kRed{255, 0, 0, 255};

struct Box {
    double x1, y1, x2, y2;
};

void expectBox(const Agg2D& gr, Box expected)
{
    const agg::rect_base<double> box = gr.clipBoundingBox();
    EXPECT_NEAR(box.x1, expected.x1, 1e-9);
    EXPECT_NEAR(box.y1, expected.y1, 1e-9);
    EXPECT_NEAR(box.x2, expected.x2, 1e-9);
    EXPECT_NEAR(box.y2, expected.y2, 1e-9);
}

// --- Intersection of clip paths --------------------------------------------------------------

struct IntersectionCase {
    const char* name;
    agg::trans_affine ctm;
    std::vector<Box> clips; // user units, clipped in turn
    Box paintable;          // device pixels left paintable, every one of them fully
};

void PrintTo(const IntersectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasClipIntersection : public ::testing::TestWithParam<IntersectionCase> { };

TEST_P(CanvasClipIntersection, OnlyTheIntersectionIsPaintedAndFully)
{
    const IntersectionCase& c = GetParam();
    TestCanvas canvas(16, 12);
    canvas.gr.concatTransformCTM(c.ctm);
    for (const Box& b : c.clips) {
        clipTo(canvas.gr, rectPath(b.x1, b.y1, b.x2, b.y2));
    }
    expectBox(canvas.gr, c.paintable);
    EXPECT_FALSE(canvas.gr.clipIsEmpty());
    canvas.gr.resetTransformCTM();
    canvas.gr.setFillColor(255, 0, 0, 255);
    fillRect(canvas.gr, -5, -5, 30, 30);
    for (unsigned y = 0; y < 12; ++y) {
        for (unsigned x = 0; x < 16; ++x) {
            const bool inside = x >= c.paintable.x1 && x < c.paintable.x2 && y >= c.paintable.y1 &&
                                y < c.paintable.y2;
            ASSERT_EQ(canvas.pixel(x, y), inside ? kRed : kClear) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, CanvasClipIntersection,
    ::testing::Values(
        IntersectionCase{"one_rectangle", agg::trans_affine(), {{2, 3, 9, 8}}, {2, 3, 9, 8}},
        IntersectionCase{"two_overlapping_rectangles",
                         agg::trans_affine(),
                         {{2, 3, 9, 8}, {5, 1, 14, 6}},
                         {5, 3, 9, 6}},
        IntersectionCase{"three_rectangles",
                         agg::trans_affine(),
                         {{0, 0, 12, 12}, {3, 0, 16, 10}, {0, 4, 10, 12}},
                         {3, 4, 10, 10}},
        IntersectionCase{"under_the_ctm",
                         agg::trans_affine_scaling(2),
                         {{1, 1, 5, 4}, {2, 0, 8, 8}},
                         {4, 2, 10, 8}},
        IntersectionCase{"reaching_past_the_canvas",
                         agg::trans_affine(),
                         {{-100, -100, 6, 100}},
                         {0, 0, 6, 12}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Coverage arithmetic ---------------------------------------------------------------------

struct CoverageCase {
    const char* name;
    double clipRight; // the clip is (0, 0, clipRight, 4)
    double fillRight; // the fill is (0, 0, fillRight, 4)
    int edge;         // expected alpha of pixel column 4
};

void PrintTo(const CoverageCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasClipCoverage : public ::testing::TestWithParam<CoverageCase> { };

TEST_P(CanvasClipCoverage, CoveragesOfClipAndPaintMultiply)
{
    const CoverageCase& c = GetParam();
    TestCanvas canvas(8, 4);
    clipTo(canvas.gr, rectPath(0, 0, c.clipRight, 4));
    canvas.gr.setFillColor(255, 0, 0, 255);
    fillRect(canvas.gr, 0, 0, c.fillRight, 4);
    for (unsigned y = 0; y < 4; ++y) {
        // A solid span inside a solid clip stays solid.
        EXPECT_EQ(canvas.pixel(3, y), kRed);
        const Rgba edge = canvas.pixel(4, y);
        EXPECT_NEAR(edge[3], c.edge, 2);
        EXPECT_EQ(edge[0], edge[3]);
        EXPECT_EQ(canvas.pixel(5, y), kClear);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CanvasClipCoverage,
    ::testing::Values(CoverageCase{"clip_edge_inside_a_solid_fill", 4.5, 8, 128},
                      CoverageCase{"fill_edge_inside_a_solid_clip", 8, 4.5, 128},
                      CoverageCase{"shared_half_pixel_edge_gives_a_quarter", 4.5, 4.5, 64},
                      CoverageCase{"quarter_clip_and_half_fill", 4.25, 4.5, 32}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Fill rules ------------------------------------------------------------------------------

struct RuleCase {
    const char* name;
    bool innerReversed;
    Agg2D::FillRule rule;
    bool holeOpen;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasClipRule : public ::testing::TestWithParam<RuleCase> { };

TEST_P(CanvasClipRule, NestedSquaresLeaveTheRingOrTheOuterSquare)
{
    const RuleCase& c = GetParam();
    TestCanvas canvas(10, 10);
    agg::path_storage p = rectPath(1, 1, 9, 9);
    agg::path_storage inner = c.innerReversed ? reversedRectPath(3, 3, 7, 7) : rectPath(3, 3, 7, 7);
    p.concat_path(inner);
    clipTo(canvas.gr, p, c.rule);
    canvas.gr.setFillColor(255, 0, 0, 255);
    fillRect(canvas.gr, 0, 0, 10, 10);
    for (unsigned y = 0; y < 10; ++y) {
        for (unsigned x = 0; x < 10; ++x) {
            const bool inOuter = x >= 1 && x < 9 && y >= 1 && y < 9;
            const bool inInner = x >= 3 && x < 7 && y >= 3 && y < 7;
            const bool painted = inOuter && !(inInner && c.holeOpen);
            ASSERT_EQ(canvas.pixel(x, y), painted ? kRed : kClear) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CanvasClipRule,
    ::testing::Values(RuleCase{"even_odd_same_direction", false, Agg2D::FillEvenOdd, true},
                      RuleCase{"non_zero_same_direction", false, Agg2D::FillNonZero, false},
                      RuleCase{"non_zero_opposite_direction", true, Agg2D::FillNonZero, true},
                      RuleCase{"even_odd_opposite_direction", true, Agg2D::FillEvenOdd, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Clips that leave nothing ----------------------------------------------------------------

struct EmptyCase {
    const char* name;
    std::vector<agg::path_storage> clips;
    Box box; // the clip bounding box afterwards
};

void PrintTo(const EmptyCase& c, std::ostream* os)
{
    *os << c.name;
}

agg::path_storage straightLine(double x1, double y1, double x2, double y2)
{
    agg::path_storage p;
    p.move_to(x1, y1);
    p.line_to(x2, y2);
    return p;
}

agg::path_storage triangle(double x1, double y1, double x2, double y2, double x3, double y3)
{
    agg::path_storage p;
    p.move_to(x1, y1);
    p.line_to(x2, y2);
    p.line_to(x3, y3);
    p.close_polygon();
    return p;
}

class CanvasEmptyClip : public ::testing::TestWithParam<EmptyCase> { };

TEST_P(CanvasEmptyClip, LaterPaintsChangeNothing)
{
    const EmptyCase& c = GetParam();
    TestCanvas canvas(10, 10);
    for (const agg::path_storage& p : c.clips) {
        clipTo(canvas.gr, p);
    }
    expectBox(canvas.gr, c.box);
    EXPECT_TRUE(canvas.gr.clipIsEmpty());

    // Every kind of paint, then a clip over the whole canvas, which cannot bring pixels back.
    for (int round = 0; round < 2; ++round) {
        canvas.gr.setFillColor(255, 0, 0, 255);
        canvas.gr.setStrokeColor(0, 255, 0, 255);
        canvas.gr.setLineWidth(3);
        agg::path_storage all = rectPath(-1, -1, 11, 11);
        canvas.gr.resetPath();
        canvas.gr.addPath(all);
        canvas.gr.drawPath(Agg2D::FillAndStroke);
        unsigned char pixel[4] = {0, 0, 255, 255};
        canvas.gr.drawImage(Agg2D::Image(pixel, 1, 1, 4), 0, 0, 10, 10);
        canvas.gr.setFillColorLinearGradient(0, 0, 10, 0, Agg2D::Color(255, 0, 0),
                                             Agg2D::Color(0, 0, 255), 1);
        fillRect(canvas.gr, 0, 0, 10, 10);
        EXPECT_EQ(canvas.paintedCount(), 0) << "round " << round;
        clipTo(canvas.gr, rectPath(0, 0, 10, 10));
        EXPECT_TRUE(canvas.gr.clipIsEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, CanvasEmptyClip,
    ::testing::Values(
        EmptyCase{"first_clip_without_area", {straightLine(1, 2, 7, 8)}, {1, 2, 7, 8}},
        // Triangles x + y < 6 and x + y > 12: their boxes overlap in (3, 3)–(6, 6).
        EmptyCase{"two_disjoint_clips_whose_boxes_overlap",
                  {triangle(0, 0, 6, 0, 0, 6), triangle(9, 9, 9, 3, 3, 9)},
                  {3, 3, 6, 6}},
        EmptyCase{"clips_meeting_at_an_edge",
                  {rectPath(0, 0, 4, 10), rectPath(4, 0, 10, 10)},
                  {4, 0, 4, 10}},
        EmptyCase{"first_clip_outside_the_canvas", {rectPath(20, 20, 30, 30)}, {20, 20, 10, 10}},
        EmptyCase{"clip_without_vertices", {agg::path_storage()}, {1, 1, 0, 0}},
        // Each intersection multiplies the half cover of the column by itself: after eight,
        // nothing is left of it.
        EmptyCase{"soft_edge_clipped_until_it_fades",
                  std::vector<agg::path_storage>(9, rectPath(0, 0, 0.5, 10)),
                  {0, 0, 0.5, 10}},
        EmptyCase{"clip_with_a_corrupt_vertex",
                  {rectPath(0, 0, 10, 10), triangle(0, 0, kNaN, 0, 0, 10)},
                  {1, 1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The clip under every paint --------------------------------------------------------------

struct PaintCase {
    const char* name;
    void (*paint)(Agg2D& gr); // paints the whole 8 × 8 canvas
};

void PrintTo(const PaintCase& c, std::ostream* os)
{
    *os << c.name;
}

struct OpaqueSpans {
    void prepare() { }
    void generate(Agg2D::Color* span, int, int, unsigned len)
    {
        for (unsigned i = 0; i < len; ++i) {
            span[i] = Agg2D::Color(10, 20, 30, 255);
        }
    }
};

class CanvasClippedPaint : public ::testing::TestWithParam<PaintCase> { };

TEST_P(CanvasClippedPaint, PaintsOnlyInsideTheClip)
{
    TestCanvas canvas(8, 8);
    clipTo(canvas.gr, rectPath(2, 3, 6, 7));
    GetParam().paint(canvas.gr);
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
            ASSERT_EQ(canvas.pixel(x, y)[3], inside ? 255 : 0) << x << "," << y;
        }
    }
}

unsigned char gTile[4] = {40, 50, 60, 255};

INSTANTIATE_TEST_SUITE_P(
    Paints, CanvasClippedPaint,
    ::testing::Values(PaintCase{"solid_fill", [](Agg2D& gr) { fillRect(gr, 0, 0, 8, 8); }},
                      PaintCase{"stroke",
                                [](Agg2D& gr) {
                                    gr.setLineWidth(8);
                                    agg::path_storage p;
                                    p.move_to(-1, 4);
                                    p.line_to(9, 4);
                                    gr.resetPath();
                                    gr.addPath(p);
                                    gr.drawPath(Agg2D::StrokeOnly);
                                }},
                      PaintCase{"gradient",
                                [](Agg2D& gr) {
                                    gr.setFillColorLinearGradient(0, 0, 8, 0,
                                                                  Agg2D::Color(255, 0, 0),
                                                                  Agg2D::Color(0, 0, 255), 1);
                                    fillRect(gr, 0, 0, 8, 8);
                                }},
                      PaintCase{"pattern",
                                [](Agg2D& gr) {
                                    Agg2D::Pattern pattern;
                                    pattern.tile.attach(gTile, 1, 1, 4);
                                    gr.setFillColorPattern(pattern);
                                    fillRect(gr, 0, 0, 8, 8);
                                }},
                      PaintCase{"image",
                                [](Agg2D& gr) {
                                    gr.drawImage(Agg2D::Image(gTile, 1, 1, 4), 0, 0, 8, 8);
                                }},
                      PaintCase{"painter_spans",
                                [](Agg2D& gr) {
                                    agg::path_storage p = rectPath(0, 0, 8, 8);
                                    gr.resetPath();
                                    gr.addPath(p);
                                    OpaqueSpans spans;
                                    gr.drawPathWithSpans(spans, Agg2D::BlendPremultiplied);
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Clip levels -----------------------------------------------------------------------------

// The painted pixels of a whole-canvas fill as a grid of '#' (opaque), '?' (partial), '.'.
std::string paintedGrid(TestCanvas& canvas)
{
    canvas.gr.clearAll(0, 0, 0, 0);
    canvas.gr.resetTransformCTM();
    canvas.gr.setFillColor(255, 0, 0, 255);
    fillRect(canvas.gr, -1, -1, canvas.width + 1.0, canvas.height + 1.0);
    std::string grid;
    for (unsigned y = 0; y < canvas.height; ++y) {
        for (unsigned x = 0; x < canvas.width; ++x) {
            const int a = canvas.pixel(x, y)[3];
            grid += a == 255 ? '#' : a == 0 ? '.' : '?';
        }
        grid += '\n';
    }
    return grid;
}

TEST(CanvasClipLevels, PopGoesBackToTheClipOfTheMatchingPush)
{
    TestCanvas canvas(6, 2);
    const std::string whole = paintedGrid(canvas);
    canvas.gr.popClip(); // without a push: nothing happens
    EXPECT_EQ(paintedGrid(canvas), whole);

    canvas.gr.pushClip();
    clipTo(canvas.gr, rectPath(1, 0, 5, 2));
    canvas.gr.pushClip();
    clipTo(canvas.gr, rectPath(3, 0, 6, 2));
    clipTo(canvas.gr, rectPath(0, 1, 6, 2)); // a second clip of the same level
    EXPECT_EQ(paintedGrid(canvas), "......\n...##.\n");
    expectBox(canvas.gr, {3, 1, 5, 2});
    canvas.gr.pushClip();
    canvas.gr.clipToNothing();
    EXPECT_TRUE(canvas.gr.clipIsEmpty());
    EXPECT_EQ(paintedGrid(canvas), "......\n......\n");

    canvas.gr.popClip();
    EXPECT_EQ(paintedGrid(canvas), "......\n...##.\n");
    canvas.gr.popClip();
    EXPECT_EQ(paintedGrid(canvas), ".####.\n.####.\n");
    expectBox(canvas.gr, {1, 0, 5, 2});
    canvas.gr.popClip();
    EXPECT_EQ(paintedGrid(canvas), whole);
    EXPECT_FALSE(canvas.gr.clipIsEmpty());
    EXPECT_EQ(canvas.gr.clipDepth(), 0u);
    EXPECT_EQ(canvas.gr.clipBytes(), 0u);
}

// Levels that clip to what they already have (a page's box around a form's clip, a clip drawn
// again) hold no coverage of their own, so thousands of them cost nothing, and their edges keep
// their cover instead of losing a little of it to each intersection.
struct SameClipCase {
    const char* name;
    agg::path_storage first;  // the clip under the levels
    agg::path_storage nested; // clipped again at every level
};

void PrintTo(const SameClipCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasSameClip : public ::testing::TestWithParam<SameClipCase> { };

TEST_P(CanvasSameClip, NestedLevelsHoldNothingAndKeepTheEdges)
{
    const SameClipCase& c = GetParam();
    TestCanvas canvas(10, 8);
    clipTo(canvas.gr, c.first);
    const std::string once = paintedGrid(canvas);
    const unsigned char edge = canvas.at(4, 4)[3];
    const uint64_t bytes = canvas.gr.clipBytes();
    EXPECT_GT(bytes, 0u);
    for (int level = 0; level < 3000; ++level) {
        canvas.gr.pushClip();
        clipTo(canvas.gr, c.nested);
    }
    EXPECT_EQ(canvas.gr.clipBytes(), bytes);
    EXPECT_EQ(paintedGrid(canvas), once);
    EXPECT_EQ(canvas.at(4, 4)[3], edge);
    for (int level = 0; level < 3000; ++level) {
        canvas.gr.popClip();
    }
    EXPECT_EQ(canvas.gr.clipBytes(), bytes);
    EXPECT_EQ(paintedGrid(canvas), once);
}

INSTANTIATE_TEST_SUITE_P(Clips, CanvasSameClip,
                         ::testing::Values(
                             // The edge column 4 is half covered.
                             SameClipCase{"buffer_rectangle_over_a_soft_edge",
                                          rectPath(1, 1, 4.5, 7), rectPath(0, 0, 10, 8)},
                             SameClipCase{"larger_rectangle_walked_the_other_way",
                                          rectPath(1, 1, 4.5, 7), reversedRectPath(-50, 1, 5, 90)},
                             SameClipCase{"triangle_around_a_pixel_aligned_clip",
                                          rectPath(2, 2, 6, 6), triangle(-20, -20, 40, 0, 0, 40)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasClipLevels, EachNarrowingLevelHoldsOneCoverage)
{
    TestCanvas canvas(40, 40);
    std::vector<uint64_t> held;
    for (int level = 0; level < 10; ++level) {
        canvas.gr.pushClip();
        // Two clips per level, the second narrowing the first: the level keeps only the last
        // coverage, which is no larger than the first.
        clipTo(canvas.gr, rectPath(level + 0.5, 0, 40, 40));
        const uint64_t afterFirst = canvas.gr.clipBytes();
        clipTo(canvas.gr, rectPath(0, level + 0.5, 40, 40));
        EXPECT_LE(canvas.gr.clipBytes(), afterFirst) << level;
        held.push_back(canvas.gr.clipBytes());
    }
    for (int level = 9; level >= 0; --level) {
        EXPECT_EQ(canvas.gr.clipBytes(), held[size_t(level)]) << level;
        EXPECT_GT(held[size_t(level)], level > 0 ? held[size_t(level) - 1] : 0) << level;
        canvas.gr.popClip();
    }
    EXPECT_EQ(canvas.gr.clipBytes(), 0u);
}

// --- Clip bounding box and path ---------------------------------------------------------------

TEST(CanvasClipBox, FollowsAttachAndTheClipPathsNotThePaints)
{
    Agg2D fresh;
    expectBox(fresh, {0, 0, 0, 0});

    std::vector<unsigned char> memory(200 * 100 * 4);
    Agg2D gr;
    gr.attachBuffer(memory.data(), 200, 100, 200 * 4);
    expectBox(gr, {0, 0, 200, 100});

    // Curves are flattened before the box is taken.
    agg::path_storage circle = canvastest::circlePath(50, 40, 20);
    gr.concatTransformCTM(agg::trans_affine_translation(10, 0));
    gr.resetPath();
    gr.addPath(circle);
    gr.clip(Agg2D::FillNonZero);
    const agg::rect_base<double> box = gr.clipBoundingBox();
    EXPECT_NEAR(box.x1, 40, 0.01);
    EXPECT_NEAR(box.y1, 20, 0.01);
    EXPECT_NEAR(box.x2, 80, 0.01);
    EXPECT_NEAR(box.y2, 60, 0.01);

    fillRect(gr, 0, 0, 200, 100);
    const agg::rect_base<double> after = gr.clipBoundingBox();
    EXPECT_EQ(after.x1, box.x1);
    EXPECT_EQ(after.x2, box.x2);
}

TEST(CanvasClipPath, ClipEmptiesThePath)
{
    TestCanvas canvas(8, 8);
    agg::path_storage p = rectPath(0, 0, 8, 8);
    canvas.gr.resetPath();
    canvas.gr.addPath(p);
    canvas.gr.clip(Agg2D::FillNonZero);
    canvas.gr.drawPath(Agg2D::FillAndStroke);
    EXPECT_EQ(canvas.paintedCount(), 0);
}

// --- Scanline storages -----------------------------------------------------------------------

// Renders a storage's coverage as alphas of an 8 × 1 row.
std::string coverageRow(Agg2D::ScanlineStorage& storage)
{
    std::vector<unsigned char> memory(8 * 4, 0);
    agg::rendering_buffer rbuf(memory.data(), 8, 1, 32);
    Agg2D::PixFormat pixf(rbuf);
    Agg2D::RendererBase ren(pixf);
    agg::scanline_u8 sl;
    agg::render_scanlines_aa_solid(storage, sl, ren, Agg2D::Color(0, 0, 0, 255));
    std::string row;
    for (int x = 0; x < 8; ++x) {
        const int a = memory[4 * x + 3];
        row += a == 255 ? '#' : a == 0 ? '.' : '?';
    }
    return row;
}

void rasterize(Agg2D::Rasterizer& ras, double x1, double x2)
{
    agg::path_storage p = rectPath(x1, 0, x2, 1);
    ras.reset();
    ras.add_path(p);
}

TEST(CanvasScanlineStorage, KindsSweepAlikeAndAnUnknownKindLeavesTheOutputAlone)
{
    Agg2D::Rasterizer ras;
    for (int kind : {0, 1}) {
        Agg2D::ScanlineStorage out;
        rasterize(ras, 1, 3);
        Agg2D::BooleanScanlineStroage(ras, out, kind);
        EXPECT_EQ(coverageRow(out), ".##.....") << kind;
    }
    Agg2D::ScanlineStorage kept;
    rasterize(ras, 5, 7);
    Agg2D::BooleanScanlineStroage(ras, kept, 0);
    rasterize(ras, 1, 3);
    Agg2D::BooleanScanlineStroage(ras, kept, 2);
    EXPECT_EQ(coverageRow(kept), ".....##.");
}

TEST(CanvasScanlineStorage, CombineAppliesTheOperationWithTheStorageFirst)
{
    struct OpCase {
        Agg2D::SBoolType op;
        const char* row;
    };
    const OpCase cases[] = {{Agg2D::SBoolAnd, "...##..."},
                            {Agg2D::SBoolOr, ".######."},
                            {Agg2D::SBoolAMinusB, ".##....."},
                            {Agg2D::SBoolBMinusA, ".....##."}};
    Agg2D::Rasterizer ras;
    for (const OpCase& c : cases) {
        for (int kind : {0, 1}) {
            Agg2D::ScanlineStorage a;
            rasterize(ras, 1, 5);
            Agg2D::BooleanScanlineStroage(ras, a, 0);
            rasterize(ras, 3, 7);
            Agg2D::ScanlineStorage out;
            Agg2D::BooleanCombineScanlineStroage(a, ras, out, c.op, kind);
            EXPECT_EQ(coverageRow(out), c.row) << int(c.op) << " kind " << kind;
            EXPECT_EQ(coverageRow(a), ".####...") << "the first operand is left as it was";
        }
    }
}

} // namespace
