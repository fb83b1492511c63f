/*
 * Runs tables of cases through the functions that judge points, segments, line widths and paths.
 * Each table pairs a case struct with a parameterised test: INSTANTIATE_TEST_SUITE_P supplies the
 * rows, TEST_P reads one through GetParam, and the row's name ends up in the test's name. Many
 * rows sit exactly on a tolerance to pin down whether it is inclusive or strict, and several tests
 * repeat the call with swapped arguments because the order must not matter. The path tests also
 * check who owns the returned array and its points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/graphics/QVPointClass.h"
#include "imaging/geometry/QVPDFLineUtilities.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// GoogleTest prints a failing parameter through a PrintTo overload found by argument-dependent
// lookup, so each case struct has one that forwards here. Without it the report would show raw
// bytes.
template <typename Case> void printName(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// --- isHVLine ---

struct HVCase {
    // Becomes part of the test name, so it may hold only letters, digits and underscores and must
    // be unique within its suite.
    const char* name;
    QVPoint p;
    QVPoint q;
    bool expected;
};
void PrintTo(const HVCase& c, std::ostream* os)
{
    printName(c, os);
}

class HVLine : public ::testing::TestWithParam<HVCase> { };

// One difference strictly below 0.1 is enough: y_within passes on 0.099 although its x values are
// 7 apart. A NaN difference compares false, which leaves the other axis to decide; in the last row
// that is 1, so the answer is false.
TEST_P(HVLine, EitherAxisBelowOneTenth)
{
    const HVCase& c = GetParam();
    EXPECT_EQ(isHVLine(c.p, c.q), c.expected);
    EXPECT_EQ(isHVLine(c.q, c.p), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HVLine,
    ::testing::Values(HVCase{"x_within", {0, 0}, {0.05f, 7}, true},
                      HVCase{"y_within", {0, 0}, {7, 0.099f}, true},
                      HVCase{"exactly_one_tenth_is_not_below", {0, 0}, {0.1f, 0.1f}, false},
                      HVCase{"slanted", {0, 0}, {3, 4}, false},
                      HVCase{"tiny_segment", {3, 4}, {3, 4}, true},
                      HVCase{"not_a_number", {kNaN, 0}, {1, 1}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- IsAlmostPointOnRange ---

struct OnRangeCase {
    const char* name;
    QVPoint p;
    QVPoint a;
    QVPoint b;
    float t;
    bool expected;
};
void PrintTo(const OnRangeCase& c, std::ostream* os)
{
    printName(c, os);
}

class PointOnRange : public ::testing::TestWithParam<OnRangeCase> { };

TEST_P(PointOnRange, OnSegmentOrWithinToleranceOfAnEnd)
{
    const OnRangeCase& c = GetParam();
    EXPECT_EQ(IsAlmostPointOnRange(c.p, c.a, c.b, c.t), c.expected);
    // The segment's direction does not matter.
    EXPECT_EQ(IsAlmostPointOnRange(c.p, c.b, c.a, c.t), c.expected);
}

// The detour is the distance to a plus the distance to b, less the segment's length. For
// far_beside_middle it is about 1.8, and t 15 does not help because both ends are 500 away. For
// beyond_within_slack it is 0.4 + 100.4 - 100 = 0.8, which passes even with t 0. Three units past
// an end it is 6, so there t decides: 4 accepts and 2 refuses.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointOnRange,
    ::testing::Values(
        // A half unit beside the middle of a long segment: the detour is far below 1.
        OnRangeCase{"beside_middle_t0", {500, 0.5f}, {0, 0}, {1000, 0}, 0, true},
        OnRangeCase{"beside_middle_negative_t", {500, 0.5f}, {0, 0}, {1000, 0}, -5, true},
        OnRangeCase{"far_beside_middle", {500, 30}, {0, 0}, {1000, 0}, 15, false},
        OnRangeCase{"beyond_a_by_3_t4", {-3, 0}, {0, 0}, {100, 0}, 4, true},
        OnRangeCase{"beyond_a_by_3_t2", {-3, 0}, {0, 0}, {100, 0}, 2, false},
        OnRangeCase{"beyond_b_by_3_t4", {103, 0}, {0, 0}, {100, 0}, 4, true},
        OnRangeCase{"beyond_b_by_3_t2", {103, 0}, {0, 0}, {100, 0}, 2, false},
        OnRangeCase{"exactly_t_beyond_is_inclusive", {0, -4}, {0, 0}, {0, 100}, 4, true},
        // The end test measures slack in the triangle, not the direction: a point close to an
        // end counts even beside the extension.
        OnRangeCase{"near_end_beside_the_extension", {-3, 3}, {0, 0}, {100, 0}, 15, true},
        OnRangeCase{"near_end_beside_the_extension_t1", {-3, 3}, {0, 0}, {100, 0}, 1, false},
        OnRangeCase{"beyond_within_slack", {-0.4f, 0}, {0, 0}, {100, 0}, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// --- IsEqualRect ---

TEST(EqualRect, EachFieldWithinToleranceInclusive)
{
    const QVRect r = QVRectMake(10, 20, 30, 40);
    // The four fields differ by exactly 2, some up and some down, so this holds only if the limit
    // is inclusive and applies to the absolute difference.
    EXPECT_TRUE(IsEqualRect(r, QVRectMake(12, 18, 32, 38), 2));
    EXPECT_TRUE(IsEqualRect(r, r, 0));
    // Each rectangle changes one field by 2.5 and leaves the other three equal, so a field missing
    // from the comparison would show up at tolerance 2.
    const QVRect off[] = {QVRectMake(12.5f, 20, 30, 40), QVRectMake(10, 17.5f, 30, 40),
                          QVRectMake(10, 20, 32.5f, 40), QVRectMake(10, 20, 30, 37.5f)};
    for (const QVRect& s : off) {
        EXPECT_FALSE(IsEqualRect(r, s, 2));
        EXPECT_TRUE(IsEqualRect(r, s, 2.5f));
    }
}

// --- OverlapeOfLine and ParallelLineOverlapLength ---

struct RangeCase {
    const char* name;
    float a1, a2, b1, b2;
    float expected;
};
void PrintTo(const RangeCase& c, std::ostream* os)
{
    printName(c, os);
}

class RangeOverlap : public ::testing::TestWithParam<RangeCase> { };

TEST_P(RangeOverlap, CommonLength)
{
    const RangeCase& c = GetParam();
    EXPECT_FLOAT_EQ(OverlapeOfLine(c.a1, c.a2, c.b1, c.b2), c.expected);
    // Swaps the two ranges and reverses the ends of both at once; the common length must stay the
    // same.
    EXPECT_FLOAT_EQ(OverlapeOfLine(c.b2, c.b1, c.a2, c.a1), c.expected);
}

// The common length is the smaller upper end less the larger lower end, with zero as the floor:
// partial gives 10 - 5 = 5, while apart would come to 5 - 6 and is expected as 0.
INSTANTIATE_TEST_SUITE_P(Cases, RangeOverlap,
                         ::testing::Values(RangeCase{"touching", 0, 5, 5, 10, 0},
                                           RangeCase{"inside_reversed", 10, 0, 2, 4, 2},
                                           RangeCase{"apart", 0, 5, 6, 10, 0},
                                           RangeCase{"partial", 0, 10, 5, 20, 5},
                                           RangeCase{"same", 3, 8, 8, 3, 5},
                                           RangeCase{"point_inside", 0, 10, 4, 4, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ParallelCase {
    const char* name;
    QVPoint p1, p2, q1, q2;
    // The segments must be strictly closer than this: verticals 3 apart give 0 with d 3, and their
    // overlap with d 3.5.
    float d;
    float expected;
};
void PrintTo(const ParallelCase& c, std::ostream* os)
{
    printName(c, os);
}

class ParallelOverlap : public ::testing::TestWithParam<ParallelCase> { };

TEST_P(ParallelOverlap, OverlapOfCloseParallelSegments)
{
    const ParallelCase& c = GetParam();
    EXPECT_FLOAT_EQ(ParallelLineOverlapLength(c.p1, c.p2, c.q1, c.q2, c.d), c.expected);
    EXPECT_FLOAT_EQ(ParallelLineOverlapLength(c.q1, c.q2, c.p1, c.p2, c.d), c.expected);
}

// A segment counts as vertical while its x span is below 1, so a span of 0.9 qualifies and a span
// of 1 does not. The overlap of two verticals is measured along y: 0 to 50 and 20 to 90 share 20
// to 50, which gives 30. Horizontals are measured along x, where 30 to 40 gives 10. A slanted
// pair, or one vertical with one horizontal, gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelOverlap,
    ::testing::Values(
        ParallelCase{"verticals_3_apart_d3", {100, 0}, {100, 50}, {103, 20}, {103, 90}, 3, 0},
        ParallelCase{"verticals_3_apart_d3_5", {100, 0}, {100, 50}, {103, 20}, {103, 90}, 3.5f, 30},
        ParallelCase{"near_vertical_span_below_1",
                     {100, 0},
                     {100.9f, 50},
                     {101, 10},
                     {101, 20},
                     2,
                     10},
        ParallelCase{"span_of_1_is_not_vertical", {100, 0}, {101, 50}, {101, 10}, {101, 20}, 2, 0},
        ParallelCase{"horizontals", {0, 7}, {40, 7}, {30, 9}, {90, 9}, 5, 10},
        ParallelCase{"horizontals_too_far", {0, 7}, {40, 7}, {30, 19}, {90, 19}, 5, 0},
        ParallelCase{"vertical_and_horizontal", {0, 0}, {0, 50}, {0, 0}, {50, 0}, 10, 0},
        ParallelCase{"slanted", {0, 0}, {10, 10}, {1, 0}, {11, 10}, 10, 0},
        // Both short segments pass as vertical, with no pair of x values closer than d: the
        // horizontal reading, which would give their x overlap of 0.25, is not tried.
        ParallelCase{"vertical_reading_wins", {0, 0}, {0.75f, 0}, {0.5f, 0}, {1.25f, 0}, 0.25f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- LineWidthApplyTransform ---

struct WidthCase {
    const char* name;
    float w;
    QVTransform m;
    float expected;
};
void PrintTo(const WidthCase& c, std::ostream* os)
{
    printName(c, os);
}

class StrokeWidth : public ::testing::TestWithParam<WidthCase> { };

TEST_P(StrokeWidth, InPageSpaceNeverBelowOneTenth)
{
    const WidthCase& c = GetParam();
    EXPECT_FLOAT_EQ(QVPDFLineUtilities::LineWidthApplyTransform(c.w, c.m), c.expected);
}

// The expected widths follow from mapping the vector (w, w) without the translation and taking the
// mean of the two magnitudes, raised to 0.1 if smaller. scale_2_3 gives (2 + 3) / 2 = 2.5.
// rotated_quarter maps (4, 4) to (-4, 4), where a signed mean would cancel to 0 but the magnitudes
// keep 4. A NaN width also ends at 0.1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrokeWidth,
    ::testing::Values(WidthCase{"identity", 1, {1, 0, 0, 1, 0, 0}, 1},
                      WidthCase{"translation_ignored", 2, {1, 0, 0, 1, 500, -70}, 2},
                      WidthCase{"scale_0_01", 1, {0.01f, 0, 0, 0.01f, 0, 0}, 0.1f},
                      WidthCase{"zero_transform", 1, {0, 0, 0, 0, 0, 0}, 0.1f},
                      WidthCase{"scale_2_3", 1, {2, 0, 0, 3, 0, 0}, 2.5f},
                      WidthCase{"rotated_quarter", 4, {0, 1, -1, 0, 0, 0}, 4},
                      // (w, w) maps to (0, 0) here although the transform is not zero.
                      WidthCase{"antidiagonal_cancels", 3, {1, 1, -1, -1, 0, 0}, 0.1f},
                      WidthCase{"just_above", 0.2f, {0.55f, 0, 0, 0.55f, 0, 0}, 0.11f},
                      WidthCase{"not_a_number", kNaN, {1, 0, 0, 1, 0, 0}, 0.1f}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Point lists ---

struct ListCase {
    const char* name;
    std::vector<QVPoint> points;
    bool vertical;
    bool horizontal;
    // Expected answer of IsItaliclLine, which asks whether the points share one line at whatever
    // angle, not whether that line is slanted.
    bool collinear;
};
void PrintTo(const ListCase& c, std::ostream* os)
{
    printName(c, os);
}

class PointList : public ::testing::TestWithParam<ListCase> { };

TEST_P(PointList, Classified)
{
    const ListCase& c = GetParam();
    const int n = static_cast<int>(c.points.size());
    const QVPoint* points = c.points.data();
    EXPECT_EQ(QVPDFLineUtilities::IsVerticalLine(points, n), c.vertical);
    EXPECT_EQ(QVPDFLineUtilities::IsHorizontalLine(points, n), c.horizontal);
    EXPECT_EQ(QVPDFLineUtilities::IsItaliclLine(points, n), c.collinear);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointList,
    ::testing::Values(
        ListCase{"no_points", {}, false, false, true},
        ListCase{"one_point", {{1, 1}}, false, false, true},
        ListCase{"coincident_pair", {{5, 5}, {5, 5}}, true, true, true},
        ListCase{"vertical_run", {{5, 0}, {5.09f, 10}, {4.95f, 20}}, true, false, false},
        ListCase{"x_off_by_one_tenth", {{0, 0}, {0, 10}, {0.1f, 20}}, false, false, false},
        ListCase{"horizontal_run", {{0, 3}, {10, 3.05f}, {20, 3}}, false, true, false},
        ListCase{"slanted_exact", {{0, 0}, {1, 1}, {2, 2}, {-5, -5}}, false, false, true},
        // 0.001 off the line through two points one unit apart.
        ListCase{"third_point_off_by_0_001", {{0, 0}, {1, 0}, {2, 0.001f}}, false, true, false},
        // The product is exactly 0.0001: at the limit is still on the line.
        ListCase{"third_point_off_by_0_0001", {{0, 0}, {1, 0}, {2, 0.0001f}}, false, true, true},
        // The same offset is ten times the product for a first pair ten units apart.
        ListCase{"longer_first_pair_is_stricter",
                 {{0, 0}, {10, 0}, {20, 0.0001f}},
                 false,
                 true,
                 false},
        ListCase{"first_two_coincide", {{1, 1}, {1, 1}, {7, 3}}, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointList, NullListIsNoLine)
{
    EXPECT_FALSE(QVPDFLineUtilities::IsVerticalLine(nullptr, 4));
    EXPECT_FALSE(QVPDFLineUtilities::IsHorizontalLine(nullptr, 4));
    EXPECT_FALSE(QVPDFLineUtilities::IsItaliclLine(nullptr, 4));
    // A count below three settles the answer before the points matter, since there is no third
    // point that could be off the line.
    EXPECT_TRUE(QVPDFLineUtilities::IsItaliclLine(nullptr, 2));
    EXPECT_FALSE(QVPDFLineUtilities::IsHorizontalRectangle(nullptr, 4, 1));
}

struct RectangleCase {
    const char* name;
    std::vector<QVPoint> points;
    float t;
    bool expected;
};
void PrintTo(const RectangleCase& c, std::ostream* os)
{
    printName(c, os);
}

class AxisRectangle : public ::testing::TestWithParam<RectangleCase> { };

TEST_P(AxisRectangle, FirstFourPointsJudged)
{
    const RectangleCase& c = GetParam();
    EXPECT_EQ(QVPDFLineUtilities::IsHorizontalRectangle(c.points.data(),
                                                        static_cast<int>(c.points.size()), c.t),
              c.expected);
}

const std::vector<QVPoint> kBox = {{0, 0}, {50, 0}, {50, 20}, {0, 20}};

// Takes the list by value, so kBox stays unchanged for the other rows.
std::vector<QVPoint> withExtra(std::vector<QVPoint> points, std::vector<QVPoint> extra)
{
    points.insert(points.end(), extra.begin(), extra.end());
    return points;
}

// The fifth to seventh points do not influence the answer, as seven_with_junk_after shows, but
// eight points fail even when they repeat a valid box, and three are too few. Either winding is
// accepted. Each side may stray from its axis by less than t: 0.4 and 0.3 pass with 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, AxisRectangle,
    ::testing::Values(
        RectangleCase{"four_corners", kBox, 0.5f, true},
        RectangleCase{"other_winding", {{0, 0}, {0, 20}, {50, 20}, {50, 0}}, 0.5f, true},
        RectangleCase{"closed_five", withExtra(kBox, {{0, 0}}), 0.5f, true},
        RectangleCase{"seven_with_junk_after", withExtra(kBox, {{9, 9}, {-3, 70}, {1, 2}}), 0.5f,
                      true},
        RectangleCase{"eight_points", withExtra(kBox, {{0, 0}, {50, 0}, {50, 20}, {0, 20}}), 0.5f,
                      false},
        RectangleCase{"three_points", {{0, 0}, {50, 0}, {50, 20}}, 0.5f, false},
        RectangleCase{"skewed_within", {{0, 0}, {50, 0.4f}, {50.3f, 20}, {0, 20}}, 0.5f, true},
        // A side off by exactly the tolerance fails: the comparisons are strict.
        RectangleCase{"skewed_by_exactly_t", {{0, 0}, {50, 0.5f}, {50, 20}, {0, 20}}, 0.5f, false},
        RectangleCase{"diamond", {{25, 0}, {50, 10}, {25, 20}, {0, 10}}, 0.5f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- QVPointArrayFromQVPath_NoCurve ---

enum class Op { move, line, quad, cubic, close };
// One call on the path; x and y are the end point, and close ignores them.
struct PathStep {
    Op op;
    float x;
    float y;
};

struct PathCase {
    const char* name;
    std::vector<PathStep> steps;
    const char* expected;
};
void PrintTo(const PathCase& c, std::ostream* os)
{
    printName(c, os);
}

// Builds a path that the caller has to release. A step stores only its end point, so the control
// points of curves are derived from it by small offsets.
QVPath* buildPath(const std::vector<PathStep>& steps)
{
    auto* path = new QVPath();
    for (const PathStep& s : steps) {
        switch (s.op) {
        case Op::move:
            path->moveTo(s.x, s.y);
            break;
        case Op::line:
            path->lineTo(s.x, s.y);
            break;
        case Op::quad:
            path->quadCurveTo(s.x + 1, s.y + 1, s.x, s.y);
            break;
        case Op::cubic:
            path->curveTo(s.x + 1, s.y, s.x, s.y + 1, s.x, s.y);
            break;
        case Op::close:
            path->close();
            break;
        }
    }
    return path;
}

// Writes the points as text, so that a mismatch shows the points themselves. An element of another
// class ends the walk and is reported by its index instead of being dereferenced.
std::string describe(QVArray* points)
{
    std::string text;
    for (int64_t i = 0; i < points->count(); i++) {
        auto* point = points->objectAtIndexAs<QVPointClass>(i);
        if (point == nullptr) {
            return "not a point at " + std::to_string(i);
        }
        // %g drops trailing zeros, so 10 prints as 10 and matches the expected strings. A
        // coordinate takes at most 13 characters in this format, which leaves ample room in 64
        // bytes.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s(%g,%g)", i > 0 ? " " : "", point->point.x,
                      point->point.y);
        text += buffer;
    }
    return text;
}

class PathPoints : public ::testing::TestWithParam<PathCase> { };

TEST_P(PathPoints, StraightEdgesOnly)
{
    QVPath* path = buildPath(GetParam().steps);
    QVArray* points = QVPDFLineUtilities::QVPointArrayFromQVPath_NoCurve(path);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(describe(points), GetParam().expected);
    // The caller holds the only reference to the array, the array the only one to each point.
    EXPECT_EQ(points->retainCount(), 1);
    // With a count of 1, releasing the array frees its points as well. A higher count would mean
    // that a reference was left behind while the array was built.
    for (int64_t i = 0; i < points->count(); i++) {
        EXPECT_EQ(points->objectAtIndex(i)->retainCount(), 1);
    }
    points->release();
    path->release();
}

// A curve empties the whole list, including the points before it and those of earlier subpaths.
// Close adds no point, so the start is not repeated at the end. Subpaths are joined without a
// marker, and a move to the current point still adds one, which is why (10,0) appears twice in the
// last row.
INSTANTIATE_TEST_SUITE_P(
    Cases, PathPoints,
    ::testing::Values(
        PathCase{"empty", {}, ""},
        PathCase{"move_line_line_close",
                 {{Op::move, 0, 0}, {Op::line, 10, 0}, {Op::line, 10, 5}, {Op::close, 0, 0}},
                 "(0,0) (10,0) (10,5)"},
        PathCase{"cubic_empties",
                 {{Op::move, 0, 0}, {Op::line, 10, 0}, {Op::cubic, 20, 5}, {Op::line, 30, 0}},
                 ""},
        PathCase{"quadratic_empties", {{Op::move, 0, 0}, {Op::quad, 20, 5}}, ""},
        PathCase{"curve_in_a_later_subpath_empties",
                 {{Op::move, 0, 0}, {Op::line, 10, 0}, {Op::move, 50, 50}, {Op::cubic, 60, 60}},
                 ""},
        PathCase{"subpaths_concatenate",
                 {{Op::move, 0, 0},
                  {Op::line, 10, 0},
                  {Op::close, 0, 0},
                  {Op::move, 20, 20},
                  {Op::line, 30, 20}},
                 "(0,0) (10,0) (20,20) (30,20)"},
        PathCase{"move_repeating_the_last_point_counts",
                 {{Op::move, 0, 0}, {Op::line, 10, 0}, {Op::move, 10, 0}, {Op::line, 10, 10}},
                 "(0,0) (10,0) (10,0) (10,10)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A null path still yields an array, so a caller can count and release the result as usual.
TEST(PathPoints, NullPathGivesEmptyArray)
{
    QVArray* points = QVPDFLineUtilities::QVPointArrayFromQVPath_NoCurve(nullptr);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->count(), 0);
    points->release();
}

} // namespace
