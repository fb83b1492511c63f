/*
 * Exercises Agg2D, a canvas that paints through agg into caller-supplied pixel memory, by drawing
 * small scenes and comparing the resulting pixels with values worked out by hand. Most tests
 * follow one path: build a TestCanvas, set transform and paints, load a path with resetPath and
 * addPath, draw, then read pixels or count painted ones. Table-driven suites pair a case struct,
 * whose name field becomes the test name, with a TEST_P body that holds the checks. Order matters
 * throughout: the transform in force when a gradient is set or a path is added counts, and
 * drawPath uses up the path. Several tests feed NaN, infinite or enormous numbers and expect
 * nothing painted, a solid stroke or a quick finish.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/canvas/Agg2D.h"
#include "tests/imaging/canvas/CanvasTestSupport.h"

using canvastest::fillRect;
using canvastest::rectPath;
using canvastest::Rgba;
using canvastest::TestCanvas;

namespace {

// Untouched canvas pixels read as four zero bytes, so this is the expected value wherever a test
// claims that nothing was painted.
const Rgba kClear{0, 0, 0, 0};
const Rgba kRed{255, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// NaN fails every ordered comparison, so a check such as "width < 0" lets it through. Cases using
// it show that the canvas accepts only values proven to be in range.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- Buffers and attaching -------------------------------------------------------------------

struct SizeCase {
    const char* name;
    double width;
    double height;
    // Expected byte count, four per pixel; 0 stands for a refused size.
    uint64_t bytes;
};

// gtest finds this overload by argument-dependent lookup and prints the case name in failure
// messages. Without it the struct would be dumped as raw bytes. The other case structs have the
// same kind of overload, each of which must stay in the namespace of its struct.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture holds no state; it only ties the parameter type to the TEST_P body and to the
// instantiation below.
class CanvasBufferSize : public ::testing::TestWithParam<SizeCase> { };

TEST_P(CanvasBufferSize, BytesAreCountedIn64BitsUnderTheLimit)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(Agg2D::bufferByteCount(c.width, c.height), c.bytes);
    // The range test comes before the casts because converting a negative, NaN or too large double
    // to unsigned is undefined behaviour. 4e9 lies just below 2^32 = 4294967296, so whatever
    // passes fits a 32-bit unsigned. NaN, infinite, huge and negative sizes therefore check the
    // byte count only.
    if (c.bytes == 0 && c.width >= 0 && c.width < 4e9 && c.height >= 0 && c.height < 4e9) {
        // A refused size is never allocated.
        EXPECT_EQ(Agg2D::allocateBuffer(unsigned(c.width), unsigned(c.height), 0xFF), nullptr);
    }
}

// The limits are probed from both sides. 16384 × 16384 × 4 is exactly 2^30 bytes and accepted,
// while one more row adds 65536 bytes and is refused. A side of 32000 passes and 32001 does not,
// although 32001 × 1 needs little memory, so side and byte limits are separate rules. gtest allows
// only letters, digits and underscores in the generated test names, and they must be unique within
// the suite.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CanvasBufferSize,
    ::testing::Values(
        SizeCase{"one_pixel", 1, 1, 4}, SizeCase{"letter_at_300_dpi", 2550, 3300, 33660000},
        SizeCase{"exactly_the_byte_limit", 16384, 16384, uint64_t(1) << 30},
        SizeCase{"one_row_past_the_byte_limit", 16384, 16385, 0},
        SizeCase{"widest_side", 32000, 1, 128000}, SizeCase{"side_past_the_limit", 32001, 1, 0},
        // 32000 × 32000 × 4 is past a signed 32-bit product and the byte limit.
        SizeCase{"widest_square", 32000, 32000, 0},
        SizeCase{"two_hundred_inch_page", 60000, 60000, 0}, SizeCase{"zero_width", 0, 10, 0},
        SizeCase{"negative", -5, 10, 0}, SizeCase{"not_a_number", kNaN, 10, 0},
        SizeCase{"infinite", 10, kInf, 0}, SizeCase{"huge", 1e300, 1e300, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasBuffer, AllocatedBufferHasEveryByteFilled)
{
    unsigned char* buf = Agg2D::allocateBuffer(3, 2, 0xFF);
    // An assertion that ends the test is needed here, since the loop below reads through the
    // pointer.
    ASSERT_NE(buf, nullptr);
    for (int i = 0; i < 3 * 2 * 4; ++i) {
        EXPECT_EQ(buf[i], 0xFF) << i;
    }
    // The caller owns the buffer and gives it back with free, so allocateBuffer has to stay with
    // the malloc family; memory from new[] would not match.
    free(buf);
}

struct AttachCase {
    const char* name;
    // False passes a null pointer in place of the pixel memory, with the other arguments left
    // valid.
    bool withBuffer;
    unsigned width;
    unsigned height;
    // Bytes from one device row to the next; negative when the rows run upwards in memory. Its
    // magnitude must cover a whole row of width × 4 bytes.
    int stride;
    bool attached;
};

void PrintTo(const AttachCase& c, std::ostream* os)
{
    *os << c.name;
}

// Instantiated, this suite is called Buffers/CanvasAttach, which keeps it apart from the plain
// TEST(CanvasAttach, ...) cases below. gtest rejects a suite that mixes two fixture classes under
// one name.
class CanvasAttach : public ::testing::TestWithParam<AttachCase> { };

TEST_P(CanvasAttach, RefusedBufferIsNeverTouched)
{
    const AttachCase& c = GetParam();
    // 256 bytes hold exactly the 8 × 8 canvas of the accepted cases. The refused cases may claim
    // far more, such as 1 × 60000 pixels, so attachBuffer has to decide from the numbers alone.
    // The filler 0xAB differs from the bytes that clearAll writes below, so a stray write shows.
    std::vector<unsigned char> memory(64 * 4, 0xAB);
    Agg2D gr;
    EXPECT_EQ(gr.attachBuffer(c.withBuffer ? memory.data() : nullptr, c.width, c.height, c.stride),
              c.attached);
    // Both paint calls run on refused canvases too: after a failed attach, drawing must be a
    // harmless no-op and callers need not guard each call.
    gr.clearAll(1, 2, 3, 4);
    fillRect(gr, -100, -100, 100, 100);
    // After a successful attach the clip box spans the whole canvas; after a refusal it is empty
    // at the origin, which leaves nothing to paint into.
    const agg::rect_base<double> box = gr.clipBoundingBox();
    if (c.attached) {
        EXPECT_EQ(box.x2, double(c.width));
        EXPECT_EQ(box.y2, double(c.height));
        return;
    }
    EXPECT_EQ(box.x2, 0.0);
    EXPECT_EQ(box.y2, 0.0);
    // Compares every byte, not just the alpha bytes, so that even a partial write to the refused
    // memory is caught.
    for (unsigned char b : memory) {
        ASSERT_EQ(b, 0xAB);
    }
}

// A row of 8 pixels needs 8 × 4 = 32 bytes, so a stride of 28 is one pixel short in either
// direction and rows would overlap. The two side-limit cases have a correct stride, 4 for width 1
// and 160000 for width 40000, so that only the side length can be the reason for refusing them.
INSTANTIATE_TEST_SUITE_P(
    Buffers, CanvasAttach,
    ::testing::Values(AttachCase{"top_down", true, 8, 8, 32, true},
                      AttachCase{"bottom_up", true, 8, 8, -32, true},
                      AttachCase{"null_pixels", false, 8, 8, 32, false},
                      AttachCase{"stride_shorter_than_a_row", true, 8, 8, 28, false},
                      AttachCase{"negative_stride_shorter_than_a_row", true, 8, 8, -28, false},
                      AttachCase{"zero_height", true, 8, 0, 32, false},
                      AttachCase{"height_past_the_side_limit", true, 1, 60000, 4, false},
                      AttachCase{"side_past_the_limit", true, 40000, 1, 160000, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasAttach, NegativeStridePaintsDeviceRowZeroIntoTheLastRowInMemory)
{
    // The third argument asks for a bottom-up canvas, whose device rows are stored in reverse
    // order.
    TestCanvas canvas(4, 3, true);
    fillRect(canvas.gr, 0, 0, 4, 1);
    // Device row 0 of a bottom-up canvas is the last row of the memory.
    const unsigned char* lastRow = canvas.memory.data() + 2 * 4 * 4;
    // Reads the alpha bytes straight from memory, since the point is where the row is stored. Each
    // row takes 4 × 4 = 16 bytes, so the painted one starts at byte 32 and the first row in memory
    // must stay at zero.
    for (unsigned x = 0; x < 4; ++x) {
        EXPECT_EQ(lastRow[4 * x + 3], 255) << x;
        EXPECT_EQ(canvas.memory[4 * x + 3], 0) << x;
    }
}

TEST(CanvasAttach, WidestCanvasIsPaintedToItsLastPixel)
{
    // agg's scanlines keep x in 16 bits: the widest canvas allowed must still paint whole rows.
    TestCanvas canvas(Agg2D::kMaxBufferSide, 2);
    // The clip keeps row 0 only. Its right edge lies on the widest allowed coordinate, so the
    // clip's own scanlines are tested at that width as well.
    canvastest::clipTo(canvas.gr, rectPath(0, 0, Agg2D::kMaxBufferSide, 1));
    canvas.gr.setFillColor(255, 0, 0, 255);
    // The rectangle runs to x = 1e6, far beyond what 16 bits hold, so it has to be cut to the
    // canvas before it becomes scanlines; a wrapped coordinate would leave gaps in the row.
    fillRect(canvas.gr, -10, -10, 1e6, 10);
    EXPECT_EQ(canvas.pixel(0, 0), kRed);
    EXPECT_EQ(canvas.pixel(Agg2D::kMaxBufferSide - 1, 0), kRed);
    // Exactly one full row: a higher count means the clip leaked into row 1, a lower one that
    // pixels between the two checked ends were missed.
    EXPECT_EQ(canvas.paintedCount(), int(Agg2D::kMaxBufferSide));
}

TEST(CanvasAttach, ClearAllReachesPixelsOutsideTheClipBoxAndTheClip)
{
    TestCanvas canvas(6, 4);
    // The clip box leaves a 2 × 2 area and the clip path a single pixel of it, yet clearAll must
    // still write all 24 pixels.
    canvas.gr.setClipBox(1, 1, 3, 3);
    canvastest::clipTo(canvas.gr, rectPath(2, 2, 3, 3));
    canvas.gr.clearAll(10, 20, 30, 40);
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < 6; ++x) {
            ASSERT_EQ(canvas.pixel(x, y), (Rgba{10, 20, 30, 40})) << x << "," << y;
        }
    }
}

// --- Transforms ------------------------------------------------------------------------------

struct TransformCase {
    const char* name;
    std::vector<agg::trans_affine> concatenated;    // in call order
    int paintedX1, paintedY1, paintedX2, paintedY2; // device pixels the unit square covers
};

void PrintTo(const TransformCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasTransform : public ::testing::TestWithParam<TransformCase> { };

// Checks all 1024 pixels, so a square in the wrong place fails both where it is missing and where
// it landed. ASSERT stops at the first mismatch and saves a flood of messages.
TEST_P(CanvasTransform, LaterConcatenationAppliesFirst)
{
    const TransformCase& c = GetParam();
    TestCanvas canvas(32, 32);
    for (const agg::trans_affine& m : c.concatenated) {
        canvas.gr.concatTransformCTM(m);
    }
    canvas.gr.setFillColor(255, 0, 0, 255);
    fillRect(canvas.gr, 0, 0, 1, 1);
    for (unsigned y = 0; y < 32; ++y) {
        for (unsigned x = 0; x < 32; ++x) {
            const bool inside = int(x) >= c.paintedX1 && int(x) < c.paintedX2 &&
                                int(y) >= c.paintedY1 && int(y) < c.paintedY2;
            ASSERT_EQ(canvas.pixel(x, y), inside ? kRed : kClear) << x << "," << y;
        }
    }
}

// Traced for the unit square: with scaling concatenated first, the translation reaches the point
// first, giving (2,1)-(3,2), and the scaling then makes (8,4)-(12,8). In the other order the
// square grows to 4 × 4 and then moves by (2,1), ending at (2,1)-(6,5). The flip maps y to 32 - y,
// so the scaled rows 0 to 3 land on 29 to 32.
INSTANTIATE_TEST_SUITE_P(
    Transforms, CanvasTransform,
    ::testing::Values(
        TransformCase{"identity", {}, 0, 0, 1, 1},
        TransformCase{"scale_then_translate_in_call_order",
                      {agg::trans_affine_scaling(4), agg::trans_affine_translation(2, 1)},
                      8,
                      4,
                      12,
                      8},
        TransformCase{"translate_then_scale_in_call_order",
                      {agg::trans_affine_translation(2, 1), agg::trans_affine_scaling(4)},
                      2,
                      1,
                      6,
                      5},
        TransformCase{"flip_of_a_bottom_up_page",
                      {agg::trans_affine(1, 0, 0, -1, 0, 32), agg::trans_affine_scaling(3)},
                      0,
                      29,
                      3,
                      32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasTransform, SavedTransformIsRestored)
{
    TestCanvas canvas(16, 16);
    canvas.gr.concatTransformCTM(agg::trans_affine_scaling(2));
    // A copy, not a reference: it has to keep its value while the canvas's own matrix goes on
    // changing.
    const agg::trans_affine saved = canvas.gr.transformCTM();
    canvas.gr.concatTransformCTM(agg::trans_affine_translation(5, 5));
    canvas.gr.setTransformCTM(saved);
    // With only the scale in force the unit square covers the 2 × 2 pixels at the origin. Had the
    // translation survived, they would lie at (10,10) instead.
    fillRect(canvas.gr, 0, 0, 1, 1);
    EXPECT_EQ(canvas.pixel(1, 1)[3], 255);
    EXPECT_EQ(canvas.paintedCount(), 4);
}

// --- Fills and strokes -----------------------------------------------------------------------

struct EdgeCase {
    const char* name;
    double right; // right edge of the filled rectangle; the pixel at x = 4 is partly covered
    int coverage; // expected coverage of that pixel, 0..255
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasEdgePixels : public ::testing::TestWithParam<EdgeCase> { };

// The canvas stores colour multiplied by alpha. Opaque red at partial coverage over a transparent
// pixel must therefore give equal red and alpha, about (128, 0, 0, 128) for half coverage, where
// unmultiplied storage would keep red at 255.
TEST_P(CanvasEdgePixels, StraightAlphaOverTransparentScalesColourAndAlphaAlike)
{
    const EdgeCase& c = GetParam();
    TestCanvas canvas(8, 4);
    canvas.gr.setFillColor(255, 0, 0, 255);
    fillRect(canvas.gr, 1, 0, c.right, 4);
    for (unsigned y = 0; y < 4; ++y) {
        EXPECT_EQ(canvas.pixel(0, y), (Rgba{0, 0, 0, 0}));
        for (unsigned x = 1; x < 4; ++x) {
            EXPECT_EQ(canvas.pixel(x, y), (Rgba{255, 0, 0, 255}));
        }
        const Rgba edge = canvas.pixel(4, y);
        EXPECT_EQ(edge[0], edge[3]) << "colour and alpha scale alike";
        EXPECT_EQ(edge[1], 0);
        EXPECT_EQ(edge[2], 0);
        // The tolerance absorbs the rounding of agg's coverage steps and of the blend; the
        // neighbours on both sides are compared exactly.
        EXPECT_NEAR(edge[3], c.coverage, 2);
        EXPECT_EQ(canvas.pixel(5, y), (Rgba{0, 0, 0, 0}));
    }
}

// The right edge cuts pixel 4, which spans x = 4 to 5, so its coverage is the fraction past 4
// times 255: 0.25 × 255 = 63.75, rounded to 64.
INSTANTIATE_TEST_SUITE_P(Edges, CanvasEdgePixels,
                         ::testing::Values(EdgeCase{"quarter", 4.25, 64},
                                           EdgeCase{"half", 4.5, 128},
                                           EdgeCase{"three_quarters", 4.75, 191}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasFill, TranslucentColourBlendsSourceOverOpaque)
{
    TestCanvas canvas(2, 2);
    canvas.gr.clearAll(0, 0, 255, 255);
    canvas.gr.setFillColor(255, 0, 0, 128);
    fillRect(canvas.gr, 0, 0, 2, 2);
    const Rgba p = canvas.pixel(0, 0);
    // Source over with alpha 128 / 255, about 0.502: red becomes 255 × 0.502 = 128, blue keeps the
    // remaining 127, and alpha stays 255 because the backdrop is opaque.
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_NEAR(p[2], 127, 1);
    EXPECT_EQ(p[3], 255);
}

struct NothingCase {
    const char* name;
    void (*prepare)(Agg2D& gr); // sets paints; the path is the canvas-wide square
    Agg2D::DrawPathFlag flag;
};

void PrintTo(const NothingCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasPaintsNothing : public ::testing::TestWithParam<NothingCase> { };

// Two promises are checked: the useless paint leaves the canvas untouched, and drawPath still
// empties the path. A path kept by an early return would be joined to whatever the caller draws
// next.
TEST_P(CanvasPaintsNothing, PathIsEmptiedAllTheSame)
{
    const NothingCase& c = GetParam();
    TestCanvas canvas(8, 8);
    c.prepare(canvas.gr);
    agg::path_storage p = rectPath(1, 1, 7, 7);
    canvas.gr.resetPath();
    canvas.gr.addPath(p);
    canvas.gr.drawPath(c.flag);
    EXPECT_EQ(canvas.paintedCount(), 0);
    // The path went with the paint that did nothing.
    canvas.gr.setFillColor(255, 255, 255, 255);
    // Now both paints are opaque and the width is valid, so in the cases that leave a usable
    // transform a surviving path would become visible.
    canvas.gr.setStrokeColor(255, 255, 255, 255);
    canvas.gr.setLineWidth(1);
    canvas.gr.drawPath(Agg2D::FillAndStroke);
    EXPECT_EQ(canvas.paintedCount(), 0);
}

// Each case spoils one thing that drawPath needs. An alpha of 256 counts as 0 because only the low
// 8 bits are kept (256 & 255 = 0). DrawPathFlag(3) is cast from a number the switch over flags
// must not take for a fill or a stroke.
INSTANTIATE_TEST_SUITE_P(
    Paints, CanvasPaintsNothing,
    ::testing::Values(
        NothingCase{"fill_alpha_zero", [](Agg2D& gr) { gr.setFillColor(255, 0, 0, 0); },
                    Agg2D::FillOnly},
        NothingCase{"fill_alpha_counts_low_8_bits",
                    [](Agg2D& gr) { gr.setFillColor(255, 0, 0, 256); }, Agg2D::FillOnly},
        NothingCase{"stroke_alpha_zero",
                    [](Agg2D& gr) {
                        // The fill is made invisible as well, so that FillAndStroke can show only
                        // what the stroke does.
                        gr.setFillColor(255, 0, 0, 0);
                        gr.setStrokeColor(255, 0, 0, 0);
                    },
                    Agg2D::FillAndStroke},
        NothingCase{"stroke_width_zero", [](Agg2D& gr) { gr.setLineWidth(0); }, Agg2D::StrokeOnly},
        NothingCase{"stroke_width_negative", [](Agg2D& gr) { gr.setLineWidth(-2); },
                    Agg2D::StrokeOnly},
        NothingCase{"stroke_width_not_a_number", [](Agg2D& gr) { gr.setLineWidth(kNaN); },
                    Agg2D::StrokeOnly},
        NothingCase{"stroke_width_infinite", [](Agg2D& gr) { gr.setLineWidth(kInf); },
                    Agg2D::StrokeOnly},
        NothingCase{"stroke_with_a_pattern",
                    [](Agg2D& gr) {
                        // Static, because the pattern refers to these bytes by address and is
                        // drawn with after the lambda has returned.
                        static unsigned char tile[4] = {255, 0, 0, 255};
                        Agg2D::Pattern pattern;
                        pattern.tile.attach(tile, 1, 1, 4);
                        // The tile and the width are valid, so it is the pattern itself that keeps
                        // the stroke from painting: patterns apply to fills only.
                        gr.setStrokeColorPattern(pattern);
                        gr.setLineWidth(2);
                    },
                    Agg2D::StrokeOnly},
        NothingCase{"fill_pattern_without_tile",
                    [](Agg2D& gr) { gr.setFillColorPattern(Agg2D::Pattern()); }, Agg2D::FillOnly},
        NothingCase{"gradient_set_under_a_flat_transform",
                    [](Agg2D& gr) {
                        // Scaling x by 0 squashes the gradient axis and leaves a matrix without an
                        // inverse. The transform is reset before drawing, so the path itself is
                        // sound and the gradient has to remember that it was set under a flat
                        // transform.
                        gr.concatTransformCTM(agg::trans_affine_scaling(1, 0));
                        gr.setFillColorLinearGradient(0, 0, 8, 0, Agg2D::Color(255, 0, 0),
                                                      Agg2D::Color(0, 0, 255), 1);
                        gr.resetTransformCTM();
                    },
                    Agg2D::FillOnly},
        NothingCase{"transform_that_flattens",
                    [](Agg2D& gr) { gr.concatTransformCTM(agg::trans_affine_scaling(0, 1)); },
                    Agg2D::FillAndStroke},
        NothingCase{
            "transform_not_finite",
            [](Agg2D& gr) { gr.concatTransformCTM(agg::trans_affine(kNaN, 0, 0, 1, 0, 0)); },
            Agg2D::FillAndStroke},
        NothingCase{"unknown_flag", [](Agg2D&) {}, Agg2D::DrawPathFlag(3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasFill, CorruptPathPaintsNothingAndEndsQuickly)
{
    // steady_clock does not jump when the system time is adjusted, so the limit at the end
    // measures real elapsed time.
    const auto started = std::chrono::steady_clock::now();
    struct Corrupt {
        double x;
        double y;
    };
    // Covers NaN, infinity and a finite number far out of range, in different coordinates of the
    // same control point.
    for (const Corrupt bad : {Corrupt{kNaN, 1}, Corrupt{1, kInf}, Corrupt{1e40, 2}}) {
        TestCanvas canvas(8, 8);
        agg::path_storage p;
        p.move_to(1, 1);
        // Only the first control point is bad. The remaining points outline a visible shape on the
        // canvas, so the zero count below shows that the whole path is dropped, not just the
        // broken segment.
        p.curve4(bad.x, bad.y, 6, 7, 7, 1);
        p.line_to(1, 7);
        p.close_polygon();
        canvas.gr.resetPath();
        canvas.gr.addPath(p);
        canvas.gr.drawPath(Agg2D::FillAndStroke);
        EXPECT_EQ(canvas.paintedCount(), 0) << bad.x << "," << bad.y;
    }
    // A bound on hanging, not a speed target: curve subdivision whose flatness test never succeeds
    // on NaN could go on practically without end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(CanvasFill, HugeCurvesAreFlattenedCoarselyNotForever)
{
    // A circle far larger than any page, around the canvas, and a curve bulging 1e15 units
    // out: at the CTM's precision agg would subdivide the latter into billions of points.
    const auto started = std::chrono::steady_clock::now();
    TestCanvas canvas(16, 16);
    canvas.gr.setFillColor(0, 255, 0, 255);
    agg::path_storage circle = canvastest::circlePath(8, 8, 1e9);
    canvas.gr.resetPath();
    canvas.gr.addPath(circle);
    canvas.gr.drawPath(Agg2D::FillOnly);
    // The canvas lies deep inside the circle, so however coarse the flattening is, all 256 pixels
    // must be covered.
    EXPECT_EQ(canvas.paintedCount(), 16 * 16);

    TestCanvas second(16, 16);
    agg::path_storage bulge;
    bulge.move_to(0, 0);
    // The curve leaves (0,0) to the right and returns at (0, 1e15), and closing it runs back along
    // x = 0. At y = 15 the curve is already some 2e8 units to the right, so pixel (0,15) is well
    // inside the shape.
    bulge.curve4(1e15, 0, 1e15, 1e15, 0, 1e15);
    bulge.close_polygon();
    second.gr.setFillColor(0, 255, 0, 255);
    second.gr.setLineWidth(1e6);
    second.gr.resetPath();
    second.gr.addPath(bulge);
    second.gr.drawPath(Agg2D::FillOnly);
    EXPECT_EQ(second.pixel(0, 15), (Rgba{0, 255, 0, 255}));
    second.gr.resetPath();
    // The path is loaded afresh before each operation because the previous one used it up.
    second.gr.addPath(bulge);
    // The stroke and the clip have no pixel expectation; they are here because each handles the
    // curve in its own way and must also finish within the time limit.
    second.gr.drawPath(Agg2D::StrokeOnly);
    second.gr.resetPath();
    second.gr.addPath(bulge);
    second.gr.clip(Agg2D::FillNonZero);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(CanvasStroke, WidthScalesWithTheTransform)
{
    TestCanvas canvas(16, 16);
    canvas.gr.concatTransformCTM(agg::trans_affine_scaling(2));
    // Butt caps end the line exactly at x = 2 and x = 14 in device pixels. Round or square caps
    // would add half the width, here one device pixel, at either end.
    canvas.gr.setLineCap(Agg2D::CapButt);
    canvas.gr.setLineWidth(1);
    agg::path_storage p;
    p.move_to(1, 4);
    p.line_to(7, 4);
    canvas.gr.resetPath();
    canvas.gr.addPath(p);
    canvas.gr.setStrokeColor(0, 0, 255, 255);
    canvas.gr.drawPath(Agg2D::StrokeOnly);
    // User line y = 4 ± 0.5 is device rows 7 and 8, from x = 2 to 14.
    for (unsigned x = 0; x < 16; ++x) {
        const bool inside = x >= 2 && x < 14;
        EXPECT_EQ(canvas.pixel(x, 7), inside ? kBlue : kClear) << x;
        EXPECT_EQ(canvas.pixel(x, 8), inside ? kBlue : kClear) << x;
        EXPECT_EQ(canvas.pixel(x, 6), (Rgba{0, 0, 0, 0})) << x;
        EXPECT_EQ(canvas.pixel(x, 9), (Rgba{0, 0, 0, 0})) << x;
    }
}

// --- Dashes ----------------------------------------------------------------------------------

// Strokes the row y = 0.5 from x = 0 to 64 with butt caps; answers the painted columns as a
// string of '#' and '.'.
std::string dashedRow(void (*dashes)(Agg2D&), double length = 64)
{
    // One row high, and the stroke is centred on y = 0.5, so the default line width of 1 covers it
    // fully. Neither colour nor width is set here, so the result leans on an opaque default
    // stroke.
    TestCanvas canvas(64, 1);
    canvas.gr.setLineCap(Agg2D::CapButt);
    // Runs before the path is added, because a case may change the transform too; length is in
    // user units, so 8 units under a scale of 8 span the 64 columns.
    dashes(canvas.gr);
    agg::path_storage p;
    p.move_to(0, 0.5);
    p.line_to(length, 0.5);
    canvas.gr.resetPath();
    canvas.gr.addPath(p);
    canvas.gr.drawPath(Agg2D::StrokeOnly);
    std::string row;
    for (unsigned x = 0; x < 64; ++x) {
        const int a = canvas.pixel(x, 0)[3];
        // A partly covered pixel becomes '?', so a dash edge that falls off the pixel grid fails
        // the comparison instead of being rounded to painted or empty.
        row += a == 255 ? '#' : a == 0 ? '.' : '?';
    }
    return row;
}

struct DashCase {
    const char* name;
    void (*dashes)(Agg2D&);
    // Length of the line in user units, which may run past the 64 columns looked at in order to
    // raise the number of dashes.
    double length;
    const char* row;
};

void PrintTo(const DashCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasDashes : public ::testing::TestWithParam<DashCase> { };

TEST_P(CanvasDashes, RowIsCutAsThePatternSays)
{
    EXPECT_EQ(dashedRow(GetParam().dashes, GetParam().length), GetParam().row);
}

// pairsBefore pairs of (2, 2), then one pair (dash, gap).
void sixteenPairsThen(Agg2D& gr, int pairsBefore, double dash, double gap)
{
    // This call supplies the first pair, which is why the loop starts at 1 and adds only
    // pairsBefore - 1 more.
    gr.setLineDash(2, 2);
    for (int i = 1; i < pairsBefore; ++i) {
        gr.addLineDash(2, 2);
    }
    gr.addLineDash(dash, gap);
}

// Both strings are 64 characters long, one per column; the second repeats its 4-column period 16
// times.
const char* const kSolid = "################################################################";
const char* const kTwoTwo = "##..##..##..##..##..##..##..##..##..##..##..##..##..##..##..##..";

// Some rows worked out: fifteen (2,2) pairs take 60 columns, so a sixteenth pair (4,0) paints
// columns 60 to 63. With dashes of 1 and gaps of 1, a line of 2 × kMaxDashCount units makes
// exactly kMaxDashCount dashes and is still cut, while two units more make one dash too many and
// the line is stroked solid. Falling back to solid keeps an unusable pattern visible and its cost
// bounded.
INSTANTIATE_TEST_SUITE_P(
    Patterns, CanvasDashes,
    ::testing::Values(
        DashCase{"continuous", [](Agg2D&) {}, 64, kSolid},
        DashCase{"one_pair", [](Agg2D& gr) { gr.setLineDash(4, 4); }, 64,
                 "####....####....####....####....####....####....####....####...."},
        DashCase{"two_pairs",
                 [](Agg2D& gr) {
                     gr.setLineDash(3, 1);
                     // Adding a pair lengthens the period instead of replacing it: 3 on, 1 off, 1
                     // on, 3 off gives a period of 8.
                     gr.addLineDash(1, 3);
                 },
                 64, "###.#...###.#...###.#...###.#...###.#...###.#...###.#...###.#..."},
        DashCase{"set_replaces_the_pattern",
                 [](Agg2D& gr) {
                     gr.setLineDash(9, 9);
                     gr.setLineDash(2, 2);
                 },
                 64, kTwoTwo},
        DashCase{"sixteenth_pair_counts", [](Agg2D& gr) { sixteenPairsThen(gr, 15, 4, 0); }, 64,
                 "##..##..##..##..##..##..##..##..##..##..##..##..##..##..##..####"},
        DashCase{"seventeenth_pair_is_ignored", [](Agg2D& gr) { sixteenPairsThen(gr, 16, 40, 0); },
                 64, kTwoTwo},
        DashCase{"removed_dashes_stroke_continuously",
                 [](Agg2D& gr) {
                     gr.setLineDash(2, 2);
                     gr.removeAllLineDashes();
                 },
                 64, kSolid},
        DashCase{"phase_within_the_period",
                 [](Agg2D& gr) {
                     gr.setLineDash(4, 4);
                     // Starting 2 units into the 4-unit dash leaves "##" before the first gap.
                     gr.setLineDashStart(2);
                 },
                 64, "##....####....####....####....####....####....####....####....##"},
        DashCase{"negative_phase_counts_back_from_the_start",
                 [](Agg2D& gr) {
                     gr.setLineDash(4, 4);
                     // Two units before the start of the pattern is the end of its gap, so two
                     // empty columns come first.
                     gr.setLineDashStart(-2);
                 },
                 64, "..####....####....####....####....####....####....####....####.."},
        // agg steps through a phase dash by dash: this one would take 10^15 steps.
        DashCase{"phase_of_many_periods",
                 [](Agg2D& gr) {
                     gr.setLineDash(4, 4);
                     // 8e15 is a multiple of the period 8, leaving a phase of 2 and the same row
                     // as the short phase above. The sum is below 2^53, about 9.007e15, so a
                     // double holds it exactly and the remainder is not blurred.
                     gr.setLineDashStart(8e15 + 2);
                 },
                 64, "##....####....####....####....####....####....####....####....##"},
        // A period of exactly one pixel is still drawn as dashes: half of every pixel.
        DashCase{"period_of_one_pixel_under_the_ctm",
                 [](Agg2D& gr) {
                     gr.concatTransformCTM(agg::trans_affine_scaling(8, 1));
                     // 0.0625 × 8 is half a device pixel for the dash and the same for the gap, so
                     // the period is measured after the transform. The same pattern size judged in
                     // user units would look far too short to draw.
                     gr.setLineDash(0.0625, 0.0625);
                 },
                 8, "????????????????????????????????????????????????????????????????"},
        DashCase{"period_of_pixels_under_the_ctm",
                 [](Agg2D& gr) {
                     gr.concatTransformCTM(agg::trans_affine_scaling(8, 1));
                     // 0.25 × 8 = 2 device pixels each, though without the scale the same numbers
                     // give a period of half a pixel and stroke solid, as a case below shows.
                     gr.setLineDash(0.25, 0.25);
                 },
                 8, kTwoTwo},
        DashCase{"as_many_dashes_as_allowed", [](Agg2D& gr) { gr.setLineDash(1, 1); },
                 2 * Agg2D::kMaxDashCount,
                 "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#."},
        // Patterns agg would loop on forever, or cut into billions of dashes, stroke solid.
        DashCase{"zero_length_pattern", [](Agg2D& gr) { gr.setLineDash(0, 0); }, 64, kSolid},
        DashCase{"zero_length_pattern_with_a_phase",
                 [](Agg2D& gr) {
                     gr.setLineDash(0, 0);
                     gr.setLineDashStart(1);
                 },
                 64, kSolid},
        DashCase{"phase_without_a_pattern", [](Agg2D& gr) { gr.setLineDashStart(5); }, 64, kSolid},
        DashCase{"period_within_a_pixel", [](Agg2D& gr) { gr.setLineDash(0.25, 0.25); }, 64,
                 kSolid},
        DashCase{"negative_dash", [](Agg2D& gr) { gr.setLineDash(-1, 3); }, 64, kSolid},
        DashCase{"dash_not_a_number", [](Agg2D& gr) { gr.setLineDash(kNaN, 3); }, 64, kSolid},
        DashCase{"infinite_dash_is_clamped_to_one_long_dash",
                 [](Agg2D& gr) { gr.setLineDash(kInf, 3); }, 64, kSolid},
        DashCase{"infinite_gap_is_clamped_to_one_long_gap",
                 [](Agg2D& gr) { gr.setLineDash(3, kInf); }, 64,
                 "###............................................................."},
        DashCase{"one_dash_more_than_allowed", [](Agg2D& gr) { gr.setLineDash(1, 1); },
                 2 * Agg2D::kMaxDashCount + 2, kSolid},
        DashCase{"too_many_dashes", [](Agg2D& gr) { gr.setLineDash(1, 1); }, 1e12, kSolid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasDashes, EverySubpathStartsAtTheBeginningOfThePattern)
{
    TestCanvas canvas(16, 2);
    canvas.gr.setLineCap(Agg2D::CapButt);
    canvas.gr.setLineDash(3, 3);
    agg::path_storage p;
    p.move_to(0, 0.5);
    p.line_to(16, 0.5);
    // The second line starts one pixel further right, so an equal pattern shows up shifted by one
    // column. Had the dashes carried on from the first line, 16 units at a period of 6 would put
    // its start 4 units in, inside a gap.
    p.move_to(1, 1.5);
    p.line_to(16, 1.5);
    canvas.gr.resetPath();
    canvas.gr.addPath(p);
    canvas.gr.drawPath(Agg2D::StrokeOnly);
    // Stops at 14 because row 1 is read at x + 1, which must stay within the 16 columns.
    for (unsigned x = 0; x < 15; ++x) {
        EXPECT_EQ(canvas.pixel(x, 0)[3], canvas.pixel(x + 1, 1)[3]) << x;
    }
}

// A path longer than one rasteriser pass is stroked in passes: the row it paints is the row of
// the same line drawn with two vertices, dashes going on across the cuts.
struct PassesCase {
    const char* name;
    double dash; // 0: solid
    // Whether the path is a closed outline, whose last corner must be joined to its start even
    // though the two fall into different passes.
    bool closed;
};

void PrintTo(const PassesCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasStrokePasses : public ::testing::TestWithParam<PassesCase> { };

TEST_P(CanvasStrokePasses, LongPathPaintsAsItsShortTwin)
{
    const PassesCase& c = GetParam();
    // One vertex per pixel, so that every cut falls on a pixel edge.
    const unsigned n = 3 * Agg2D::kMaxStrokeVerticesPerPass + 17;
    auto draw = [&](TestCanvas& canvas, bool everyPixel) {
        canvas.gr.setLineCap(Agg2D::CapButt);
        canvas.gr.setLineWidth(2);
        if (c.dash > 0) {
            canvas.gr.setLineDash(c.dash, c.dash);
        }
        agg::path_storage p;
        p.move_to(0, 2);
        for (unsigned x = 1; x < n; ++x) {
            // Without everyPixel only the last x is added, which gives the same line from 0 to n -
            // 1 with two vertices.
            if (everyPixel || x + 1 == n) {
                p.line_to(x, 2);
            }
        }
        if (c.closed) {
            // Down one row and back: the close draws the way home along x = 0.
            p.line_to(n - 1, 6);
            p.line_to(0, 6);
            p.close_polygon();
        }
        canvas.gr.resetPath();
        canvas.gr.addPath(p);
        canvas.gr.drawPath(Agg2D::StrokeOnly);
    };
    // Both canvases get the same settings and geometry; they differ only in the number of vertices
    // and so in the number of passes.
    TestCanvas many(n, 8);
    TestCanvas two(n, 8);
    draw(many, true);
    draw(two, false);
    for (unsigned y = 0; y < 8; ++y) {
        for (unsigned x = 0; x < n; ++x) {
            // Exact equality is wanted: if two passes overlapped, or left a gap at a cut, a pixel
            // there would differ from the line drawn in one go.
            ASSERT_EQ(many.pixel(x, y), two.pixel(x, y)) << "x " << x << " y " << y;
        }
    }
    // Guards against success by default, since two blank canvases would also compare equal.
    EXPECT_GT(many.paintedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CanvasStrokePasses,
                         ::testing::Values(PassesCase{"solid", 0, false},
                                           PassesCase{"dashed", 7, false},
                                           PassesCase{"closed", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Linear gradient -------------------------------------------------------------------------

struct GradientCase {
    const char* name;
    // In force only while the gradient is set; the fill itself is done in device coordinates.
    agg::trans_affine ctm;
    double x1, y1, x2, y2;
    int lastC1;  // device column of the last pixel painted exactly c1
    int firstC2; // device column of the first pixel painted exactly c2
};

void PrintTo(const GradientCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasGradient : public ::testing::TestWithParam<GradientCase> { };

// Sorts each column into start colour, ramp or end colour by the two limits of the case. Within
// the ramp blue must rise strictly; over 10 columns it climbs by roughly 25 levels each, so
// rounding cannot produce equal neighbours.
TEST_P(CanvasGradient, EndsTakeTheEndColoursAndTheRampClimbsBetween)
{
    const GradientCase& c = GetParam();
    TestCanvas canvas(40, 2);
    canvas.gr.concatTransformCTM(c.ctm);
    canvas.gr.setFillColorLinearGradient(c.x1, c.y1, c.x2, c.y2, Agg2D::Color(255, 0, 0, 255),
                                         Agg2D::Color(0, 0, 255, 255), 1);
    // A later transform does not move the gradient.
    canvas.gr.resetTransformCTM();
    fillRect(canvas.gr, 0, 0, 40, 2);
    // Below every possible channel value, so the first comparison holds even if the ramp begins at
    // column 0.
    int previousBlue = -1;
    for (unsigned x = 0; x < 40; ++x) {
        const Rgba p = canvas.pixel(x, 1);
        EXPECT_EQ(p, canvas.pixel(x, 0)) << "constant across the axis at " << x;
        EXPECT_EQ(p[3], 255) << x;
        // Red falls as blue rises, so the sum stays at 255 apart from the rounding of the two
        // channels.
        EXPECT_NEAR(p[0] + p[2], 255, 1) << x;
        if (int(x) <= c.lastC1) {
            EXPECT_EQ(p, (Rgba{255, 0, 0, 255})) << x;
        } else if (int(x) >= c.firstC2) {
            EXPECT_EQ(p, (Rgba{0, 0, 255, 255})) << x;
        } else {
            EXPECT_GT(p[2], 0) << x;
            EXPECT_LT(p[2], 255) << x;
            EXPECT_GT(p[2], previousBlue) << x;
        }
        previousBlue = p[2];
    }
}

// All axes but the last end up as device x = 10 to 20: the scale turns 5 and 10 into 10 and 20,
// and the mirror maps x to 40 - x, so 30 and 20 become 10 and 20. For the zero-length axis at 15,
// column 14 has its centre at 14.5 and column 15 at 15.5, so the ramp branch is never entered.
INSTANTIATE_TEST_SUITE_P(
    Axes, CanvasGradient,
    ::testing::Values(
        // Centres left of x = 10 take c1, centres at 20 or beyond c2.
        GradientCase{"axis_10_to_20", agg::trans_affine(), 10, 0, 20, 0, 9, 20},
        GradientCase{"axis_under_a_scale", agg::trans_affine_scaling(2), 5, 0, 10, 0, 9, 20},
        GradientCase{"reversed_axis_mirrored", agg::trans_affine(-1, 0, 0, 1, 40, 0), 30, 0, 20, 0,
                     9, 20},
        // A zero-length axis splits at its point: c1 up to it, c2 beyond.
        GradientCase{"zero_length_axis", agg::trans_affine(), 15, 0, 15, 0, 14, 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasGradient, SettingAColourMakesTheFillSolidAgain)
{
    TestCanvas canvas(4, 1);
    canvas.gr.setFillColorLinearGradient(0, 0, 4, 0, Agg2D::Color(255, 0, 0, 255),
                                         Agg2D::Color(0, 0, 255, 255), 1);
    // The colour call has to switch the fill away from the gradient, not merely store a colour
    // that the gradient goes on hiding.
    canvas.gr.setFillColor(0, 255, 0, 255);
    fillRect(canvas.gr, 0, 0, 4, 1);
    for (unsigned x = 0; x < 4; ++x) {
        EXPECT_EQ(canvas.pixel(x, 0), (Rgba{0, 255, 0, 255}));
    }
}

// --- Patterns --------------------------------------------------------------------------------

TEST(CanvasPattern, TileRepeatsOpaquelyUnderItsTransform)
{
    // A 2 × 2 tile of translucent and transparent colours, its origin moved to x = 1.
    unsigned char tile[16] = {255, 0, 0, 128, 0, 255, 0, 128, 0, 0, 255, 128, 255, 255, 0, 0};
    Agg2D::Pattern pattern;
    // The stride is 2 pixels × 4 bytes = 8.
    pattern.tile.attach(tile, 2, 2, 8);
    pattern.tileTransform = agg::trans_affine_translation(1, 0);
    // The tile's colours with alpha raised to 255: tile alpha is ignored, so even the yellow pixel
    // with alpha 0 is painted in full.
    const Rgba colours[2][2] = {{{255, 0, 0, 255}, {0, 255, 0, 255}},
                                {{0, 0, 255, 255}, {255, 255, 0, 255}}};
    TestCanvas canvas(9, 6);
    canvas.gr.setFillColorPattern(pattern);
    fillRect(canvas.gr, 0, 0, 9, 6);
    // Pixel centres fall on tile-pixel centres, so each pixel shows one tile pixel, opaque
    // (within the rounding of agg's 2 × 2 filter weights).
    for (unsigned y = 0; y < 6; ++y) {
        for (unsigned x = 0; x < 9; ++x) {
            const Rgba p = canvas.pixel(x, y);
            // With the origin at x = 1, canvas column x shows tile column (x - 1) mod 2. Writing
            // it as x + 1 gives the same result without going below zero in unsigned arithmetic.
            const Rgba& expected = colours[y % 2][(x + 1) % 2];
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(p[i], expected[i], 1) << x << "," << y << " channel " << i;
            }
            EXPECT_EQ(p[3], 255) << x << "," << y;
        }
    }
}

// --- Images ----------------------------------------------------------------------------------

TEST(CanvasImage, CornersLandWhereTheRectangleSays)
{
    // Image rows top to bottom in memory: red green / blue white.
    unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    struct Placement {
        const char* name;
        // Opposite corners of the target rectangle; giving them in reverse order along an axis
        // mirrors the image along that axis.
        double x1, y1, x2, y2;
        bool negativeStride;
        Rgba topLeft; // device pixel (0, 0)
        Rgba topRight;
        Rgba bottomLeft;
    };
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    const Rgba white{255, 255, 255, 255};
    // Three corners are enough to tell the orientations apart, as the four image pixels all have
    // different colours. For "mirrored" the rows read green red and white blue, so the bottom left
    // is white.
    const Placement placements[] = {
        {"as_is", 0, 0, 2, 2, false, red, green, blue},
        {"mirrored", 2, 0, 0, 2, false, green, red, white},
        {"upside_down", 0, 2, 2, 0, false, blue, white, red},
        {"first_row_last_in_memory", 0, 0, 2, 2, true, blue, white, red},
    };
    for (const Placement& p : placements) {
        TestCanvas canvas(2, 2);
        // Both variants pass the start of the memory; a negative stride only reverses the order in
        // which the rows are taken.
        Agg2D::Image img =
            p.negativeStride ? Agg2D::Image(pixels, 2, 2, -8) : Agg2D::Image(pixels, 2, 2, 8);
        canvas.gr.drawImage(img, p.x1, p.y1, p.x2, p.y2);
        EXPECT_EQ(canvas.pixel(0, 0), p.topLeft) << p.name;
        EXPECT_EQ(canvas.pixel(1, 0), p.topRight) << p.name;
        EXPECT_EQ(canvas.pixel(0, 1), p.bottomLeft) << p.name;
    }
}

TEST(CanvasImage, TransparentSamplesLeaveThePixelAndTheRectangleStaysThePath)
{
    // The first sample is fully transparent and must leave the backdrop as it is; the second is
    // opaque white.
    unsigned char pixels[8] = {0, 0, 0, 0, 255, 255, 255, 255};
    TestCanvas canvas(2, 1);
    canvas.gr.clearAll(9, 8, 7, 255);
    canvas.gr.drawImage(Agg2D::Image(pixels, 2, 1, 8), 0, 0, 2, 1);
    EXPECT_EQ(canvas.pixel(0, 0), (Rgba{9, 8, 7, 255}));
    EXPECT_EQ(canvas.pixel(1, 0), (Rgba{255, 255, 255, 255}));
    canvas.gr.setFillColor(1, 2, 3, 255);
    // No path is added here: the fill paints the rectangle that drawImage left behind as the
    // current path. Code that draws after an image has to reset the path if it does not want that
    // rectangle.
    canvas.gr.drawPath(Agg2D::FillOnly);
    EXPECT_EQ(canvas.pixel(0, 0), (Rgba{1, 2, 3, 255}));
}

// Premultiplied samples placed one to one: w x h at (left, top), transparent elsewhere.
struct AlignedSamples {
    const unsigned char* pixels;
    int width;
    int height;
    int left;
    int top;
    // Part of the interface agg expects from a span generator; there is nothing to set up.
    void prepare() { }
    // Fills len colours for device row y, starting at column x. Positions outside the sample block
    // become transparent, so the generator is valid for whatever span the rasteriser asks for.
    void generate(Agg2D::Color* span, int x, int y, unsigned len)
    {
        for (unsigned i = 0; i < len; ++i) {
            // Signed arithmetic on purpose: left of the block the column is negative, which the
            // range test below has to be able to see.
            const int column = x + int(i) - left;
            const int row = y - top;
            span[i] = Agg2D::Color(0, 0, 0, 0);
            if (column >= 0 && column < width && row >= 0 && row < height) {
                const unsigned char* p =
                    pixels + (size_t(row) * size_t(width) + size_t(column)) * 4;
                span[i] = Agg2D::Color(p[0], p[1], p[2], p[3]);
            }
        }
    }
};

// Copying aligned samples paints what filling their rectangle with them paints: opaque samples
// replace the pixel, translucent ones blend, transparent ones leave it, and the canvas's edge
// cuts them. Under a clip the copy declines and paints nothing.
TEST(CanvasImage, AlignedSamplesPaintAsTheirRectangleFilledWithThem)
{
    // Premultiplied samples, so no colour channel exceeds its alpha. They include opaque,
    // half-transparent and fully transparent pixels, one for each way a sample can meet the
    // backdrop.
    const unsigned char pixels[3 * 2 * 4] = {255, 0,  0,  255, 64, 32, 0,   128, 0,  0,  0,  0,
                                             10,  20, 30, 255, 0,  0,  100, 100, 50, 50, 50, 255};
    // At 1 the block of 3 columns fits the 6-pixel canvas; at 4 it would cover columns 4 to 6, so
    // its last column is cut off.
    for (const int left : {1, 4}) {
        TestCanvas copied(6, 4);
        TestCanvas filled(6, 4);
        copied.gr.clearAll(9, 8, 7, 255);
        filled.gr.clearAll(9, 8, 7, 255);
        // ASSERT, because a declined copy paints nothing and the comparison would then only repeat
        // that failure.
        ASSERT_TRUE(copied.gr.blendAlignedImage(pixels, 3, 2, left, 1));
        AlignedSamples spans{pixels, 3, 2, left, 1};
        agg::path_storage box = rectPath(left, 1, left + 3, 3);
        filled.gr.resetPath();
        filled.gr.addPath(box);
        filled.gr.drawPathWithSpans(spans, Agg2D::BlendPremultiplied);
        // Compares all bytes of both canvases, so pixels outside the block must match as well.
        EXPECT_EQ(copied.memory, filled.memory) << "at " << left;
        EXPECT_EQ(copied.pixel(unsigned(left), 1), (Rgba{255, 0, 0, 255}));
    }
    TestCanvas clipped(6, 4);
    clipped.gr.clearAll(9, 8, 7, 255);
    agg::path_storage clip = rectPath(0.5, 0, 3, 4);
    clipped.gr.resetPath();
    clipped.gr.addPath(clip);
    clipped.gr.clip(Agg2D::FillNonZero);
    // A false result tells the caller that nothing was painted and that the image has to be drawn
    // another way, such as with spans. Pixel (1,1) lies inside the clip and would have turned red
    // had the copy gone ahead.
    EXPECT_FALSE(clipped.gr.blendAlignedImage(pixels, 3, 2, 1, 1));
    EXPECT_EQ(clipped.pixel(1, 1), (Rgba{9, 8, 7, 255}));
}

// One fault per call: a rectangle of zero height, an image without memory, an image of zero width,
// and a NaN corner. All four share one canvas, since none may leave a mark.
TEST(CanvasImage, RectangleWithoutAreaOrImageWithoutPixelsDrawsNothing)
{
    unsigned char pixels[4] = {255, 0, 0, 255};
    TestCanvas canvas(4, 4);
    canvas.gr.drawImage(Agg2D::Image(pixels, 1, 1, 4), 0, 2, 4, 2);
    canvas.gr.drawImage(Agg2D::Image(nullptr, 1, 1, 4), 0, 0, 4, 4);
    canvas.gr.drawImage(Agg2D::Image(pixels, 0, 1, 4), 0, 0, 4, 4);
    canvas.gr.drawImage(Agg2D::Image(pixels, 1, 1, 4), 0, 0, kNaN, 4);
    EXPECT_EQ(canvas.paintedCount(), 0);
}

// Draws 1-pixel black and white columns (an image `imageWidth` wide) into 10 device pixels.
std::vector<unsigned char> stripesDrawn(Agg2D::ImageResample mode, unsigned imageWidth)
{
    std::vector<unsigned char> image(size_t(imageWidth) * 4 * 4);
    for (unsigned y = 0; y < 4; ++y) {
        for (unsigned x = 0; x < imageWidth; ++x) {
            unsigned char* p = image.data() + (y * imageWidth + x) * 4;
            // Even columns are black and odd ones white, the finest detail an image can hold, so
            // any averaging between columns shows at once.
            p[0] = p[1] = p[2] = (x % 2) ? 255 : 0;
            p[3] = 255;
        }
    }
    // The height equals the image's 4 rows, so only the horizontal direction is scaled.
    TestCanvas canvas(10, 4);
    canvas.gr.setImageResample(mode);
    canvas.gr.drawImage(Agg2D::Image(image.data(), imageWidth, 4, int(imageWidth) * 4), 0, 0, 10,
                        4);
    return canvas.memory;
}

struct ResampleCase {
    const char* name;
    unsigned imageWidth; // drawn into 10 pixels
    // Whether ResampleOnZoomOut is expected to give the same picture as ResampleAlways instead of
    // NoResample.
    bool onZoomOutResamples;
};

void PrintTo(const ResampleCase& c, std::ostream* os)
{
    *os << c.name;
}

class CanvasResample : public ::testing::TestWithParam<ResampleCase> { };

TEST_P(CanvasResample, ModeOneResamplesOnlyWhatIsShrunkPastTheThreshold)
{
    const ResampleCase& c = GetParam();
    const std::vector<unsigned char> never = stripesDrawn(Agg2D::NoResample, c.imageWidth);
    const std::vector<unsigned char> always = stripesDrawn(Agg2D::ResampleAlways, c.imageWidth);
    const std::vector<unsigned char> onZoomOut =
        stripesDrawn(Agg2D::ResampleOnZoomOut, c.imageWidth);
    // If both modes gave the same bytes, the comparison below could not tell which of them was
    // used.
    EXPECT_NE(never, always) << "resampling must show";
    EXPECT_EQ(onZoomOut, c.onZoomOutResamples ? always : never);
}

INSTANTIATE_TEST_SUITE_P(Scales, CanvasResample,
                         ::testing::Values(ResampleCase{"shrunk_3_times", 30, true},
                                           ResampleCase{"shrunk_1_2_times", 12, true},
                                           ResampleCase{"shrunk_1_1_times", 11, false},
                                           ResampleCase{"same_size", 10, false},
                                           ResampleCase{"enlarged", 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasResample, ShrunkStripesAverageToGreyWhenResampled)
{
    // Three image columns to a pixel: bilinear sampling hits single columns (black or white),
    // resampling averages them.
    const std::vector<unsigned char> never = stripesDrawn(Agg2D::NoResample, 30);
    const std::vector<unsigned char> always = stripesDrawn(Agg2D::ResampleAlways, 30);
    for (size_t i = 0; i < 10 * 4; ++i) {
        const int sampled = never[4 * i];
        const int averaged = always[4 * i];
        EXPECT_TRUE(sampled == 0 || sampled == 255) << i << ": " << sampled;
        // Three neighbouring columns hold one or two white ones, for a plain average of 85 or 170.
        // The bounds of 40 and 215 leave room for the weights of the filter while ruling out pure
        // black and white.
        EXPECT_GT(averaged, 40) << i;
        EXPECT_LT(averaged, 215) << i;
    }
}

// --- Painters outside the canvas -------------------------------------------------------------

// Colours each pixel from its device position, as a page renderer's shading would.
struct PositionSpans {
    void prepare() { }
    void generate(Agg2D::Color* span, int x, int y, unsigned len)
    {
        // x moves along with the counter, so each colour encodes its own device position; the
        // factor 10 keeps the values within 8 bits on an 8 × 8 canvas.
        for (unsigned i = 0; i < len; ++i, ++x) {
            *span++ = Agg2D::Color(x * 10, y * 10, 0, 255);
        }
    }
};

TEST(CanvasPainter, SpansArePaintedInDevicePixelsUnderTheCtm)
{
    TestCanvas canvas(8, 8);
    // Moves the 3 × 2 rectangle to columns 2 to 4 and rows 3 to 4, six pixels. The generator must
    // receive device positions, so pixel (2,3) reads (20, 30); with user coordinates it would read
    // (0, 0).
    canvas.gr.concatTransformCTM(agg::trans_affine_translation(2, 3));
    agg::path_storage p = rectPath(0, 0, 3, 2);
    canvas.gr.resetPath();
    canvas.gr.addPath(p);
    PositionSpans spans;
    canvas.gr.drawPathWithSpans(spans, Agg2D::BlendStraight);
    EXPECT_EQ(canvas.paintedCount(), 6);
    EXPECT_EQ(canvas.pixel(2, 3), (Rgba{20, 30, 0, 255}));
    EXPECT_EQ(canvas.pixel(4, 4), (Rgba{40, 40, 0, 255}));
    // The path went with the paint.
    canvas.gr.drawPathWithSpans(spans, Agg2D::BlendStraight);
    canvas.gr.setFillColor(255, 255, 255, 255);
    canvas.gr.drawPath(Agg2D::FillOnly);
    EXPECT_EQ(canvas.paintedCount(), 6);
}

} // namespace
