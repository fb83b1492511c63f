/*
 * Checks 2D affine matrix arithmetic and the breakdown of a text matrix into a font box, angle and
 * size, by comparing computed floats with fixed expected values. A matrix {a, b, c, d, tx, ty}
 * sends (x, y) to (a*x + c*y + tx, b*x + d*y + ty), and the expected numbers rest on that layout.
 * Several tests run a local table through one loop and stream a label into the assertions, so a
 * failure tells which row broke. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVTransform.h"
#include "foundation/text/QVString.h"

namespace {

// Compares the six components one by one with non-fatal checks, so a single run reports all the
// components that differ. The tolerance is absolute, so callers with larger or much smaller values
// pass their own.
void expectTransform(QVTransform actual, QVTransform expected, const std::string& what,
                     float tol = 1e-6f)
{
    EXPECT_NEAR(actual.a, expected.a, tol) << what;
    EXPECT_NEAR(actual.b, expected.b, tol) << what;
    EXPECT_NEAR(actual.c, expected.c, tol) << what;
    EXPECT_NEAR(actual.d, expected.d, tol) << what;
    EXPECT_NEAR(actual.tx, expected.tx, tol) << what;
    EXPECT_NEAR(actual.ty, expected.ty, tol) << what;
}

void expectRect(QVRect actual, QVRect expected, const std::string& what, float tol = 1e-4f)
{
    EXPECT_NEAR(actual.origin.x, expected.origin.x, tol) << what;
    EXPECT_NEAR(actual.origin.y, expected.origin.y, tol) << what;
    EXPECT_NEAR(actual.size.width, expected.size.width, tol) << what;
    EXPECT_NEAR(actual.size.height, expected.size.height, tol) << what;
}

// Order matters when a translation meets a scale. Translating by (1, 2) and then scaling by (2, 3)
// also scales the offset to (2, 6), while scaling first leaves it at (1, 2). The Translate and
// Scale builders put their step before the given matrix, so translating a scale gives (2, 6)
// again. From rect maps 0..10 to 5..25 in x, hence a = 20 / 10 = 2 and tx = 5.
TEST(QVTransformTest, ConcatenationAndBuilders)
{
    struct Case {
        const char* name;
        QVTransform actual;
        QVTransform expected;
    } cases[] = {
        {"translate then scale",
         QVTransformConcat(QVTransformMakeTranslation(1, 2), QVTransformMakeScale(2, 3)),
         {2, 0, 0, 3, 2, 6}},
        {"scale then translate",
         QVTransformConcat(QVTransformMakeScale(2, 3), QVTransformMakeTranslation(1, 2)),
         {2, 0, 0, 3, 1, 2}},
        {"translate before scale",
         QVTransformTranslate(QVTransformMakeScale(2, 3), 1, 2),
         {2, 0, 0, 3, 2, 6}},
        {"scale before translate",
         QVTransformScale(QVTransformMakeTranslation(1, 2), 2, 3),
         {2, 0, 0, 3, 1, 2}},
        {"rotate a quarter",
         QVTransformRotate(QVTransformIdentity, 1.5707964f),
         {0, 1, -1, 0, 0, 0}},
        {"rotation", QVTransformMakeRotation(1.5707964f), {0, 1, -1, 0, 0, 0}},
        {"from rect",
         QVTransformFromRect(QVRectMake(0, 0, 10, 20), QVRectMake(5, 5, 20, 10)),
         {2, 0, 0, 0.5f, 5, 5}},
    };
    for (const Case& c : cases) {
        expectTransform(c.actual, c.expected, c.name);
    }

    // Concatenation applies the first transform first.
    const QVTransform t1 = QVTransformMake(0.5f, 0.2f, -0.3f, 1.5f, 7, -2);
    const QVTransform t2 = QVTransformMake(2, -1, 0.25f, 3, -4, 5);
    // Traced by hand, (3, -7) goes through t1 to (10.6, -11.9) and through t2 to (14.225, -41.3).
    // Both matrices have shear and offset, so swapping the operands would change the result.
    const QVPoint p = {3, -7};
    const QVPoint viaBoth = QVPointApplyAffineTransform(QVPointApplyAffineTransform(p, t1), t2);
    const QVPoint viaConcat = QVPointApplyAffineTransform(p, QVTransformConcat(t1, t2));
    EXPECT_NEAR(viaConcat.x, viaBoth.x, 1e-4f);
    EXPECT_NEAR(viaConcat.y, viaBoth.y, 1e-4f);

    EXPECT_TRUE(QVTransformIsIdentity(QVTransformIdentity));
    // The identity test is exact: an offset of 1e-7, which expectTransform would let pass at its
    // default tolerance, already makes it false.
    EXPECT_FALSE(QVTransformIsIdentity(QVTransformMakeTranslation(0, 1e-7f)));
    EXPECT_TRUE(QVTransformEqualToTransform(QVTransformMakeScale(1, 1), QVTransformIdentity));
    const float floats[6] = {1, 2, 3, 4, 5, 6};
    const double doubles[6] = {1.1, 2, 3, 4, 5, 6.5};
    expectTransform(QVTransformFromCTM(floats), {1, 2, 3, 4, 5, 6}, "floats");
    expectTransform(QVTransformFromCTM(doubles), {1.1f, 2, 3, 4, 5, 6.5f}, "doubles");
    // The cast selects the double overload, since a bare nullptr would fit both pointer types. A
    // null source yields identity.
    expectTransform(QVTransformFromCTM(static_cast<const double*>(nullptr)), QVTransformIdentity,
                    "null");
}

TEST(QVTransformTest, Inversion)
{
    // The inverse offset is the old offset negated and divided by the scale: -1 / 2 = -0.5 and -1
    // / 4 = -0.25.
    expectTransform(QVTransformInvert({2, 0, 0, 4, 1, 1}), {0.5f, 0, 0, 0.25f, -0.5f, -0.25f},
                    "diagonal");
    const QVTransform samples[] = {
        QVTransformConcat(QVTransformMakeRotation(0.5f), QVTransformMakeTranslation(3, 4)),
        {1, 0, 0.5f, -1, 100, 200},
        {-3, 1, 2, 5, -7, 11},
    };
    // Both orders are checked because matrix products do not commute. The tolerance is wider than
    // the default since offsets such as 100 and 200 magnify the rounding of the inverse.
    for (const QVTransform& t : samples) {
        expectTransform(QVTransformConcat(t, QVTransformInvert(t)), QVTransformIdentity,
                        "t * inverse", 1e-5f);
        expectTransform(QVTransformConcat(QVTransformInvert(t), t), QVTransformIdentity,
                        "inverse * t", 1e-5f);
    }
    // The determinant is 1 * 4 - 2 * 2 = 0. Such a matrix yields non-finite components instead of
    // an error or identity, so callers have to test for it themselves.
    const QVTransform singular = QVTransformInvert({1, 2, 2, 4, 0, 0});
    EXPECT_FALSE(std::isfinite(singular.a));
}

TEST(QVTransformTest, RectThroughTransform)
{
    // This matrix sends (x, y) to (-y, x), so the span 0..1 in y becomes -1..0 in x. The result is
    // the bounding box of the moved corners, with a positive size.
    const QVTransform quarter = {0, 1, -1, 0, 0, 0};
    expectRect(QVRectApplyAffineTransform(QVRectMake(0, 0, 2, 1), quarter), QVRectMake(-1, 0, 1, 2),
               "quarter");
    // Origin (2, 1) with size (-2, -1) covers the same area as (0, 0, 2, 1), so the result has to
    // match the case above.
    expectRect(QVRectApplyAffineTransform(QVRectMake(2, 1, -2, -1), quarter),
               QVRectMake(-1, 0, 1, 2), "negative");
    // With d = -2 and ty = 10 the edges y = 1 and y = 2 land on 8 and 6. The smaller one becomes
    // the origin, giving y = 6 and height 2.
    expectRect(QVRectApplyAffineTransform(QVRectMake(1, 1, 1, 1), {2, 0, 0, -2, 0, 10}),
               QVRectMake(2, 6, 2, 2), "flip");
}

TEST(QVTransformTest, PageTransformForRotations)
{
    const QVSize size = {600, 800};
    // Angles are reduced to a full turn first: 450 acts as 90, -90 as 270 and -720 as 0. An angle
    // that is no multiple of 90, such as 45, is treated as 0. For 0 the page is only flipped, y' =
    // 800 - y.
    struct Case {
        int rotation;
        QVTransform expected;
    } cases[] = {
        {0, {1, 0, 0, -1, 0, 800}},
        {45, {1, 0, 0, -1, 0, 800}},
        {90, {-4.371139e-8f, 1, 1, 4.371139e-8f, 0, 0}},
        {450, {-4.371139e-8f, 1, 1, 4.371139e-8f, 0, 0}},
        {180, {-1, 8.742278e-8f, 8.742278e-8f, 1, 600, 0}},
        {270, {-4.371139e-8f, -1, -1, 4.371139e-8f, 600, 800}},
        {-90, {-4.371139e-8f, -1, -1, 4.371139e-8f, 600, 800}},
        {-720, {1, 0, 0, -1, 0, 800}},
    };
    for (const Case& c : cases) {
        const QVTransform t = QVPDFTransformGetTransfromForRotatedPage(size, c.rotation);
        // The tolerance is this tight so that the residues near 4.37e-8, left by float sine and
        // cosine at right angles, are part of the expected result. At the default 1e-6 a plain 0
        // would pass too.
        expectTransform(t, c.expected, std::to_string(c.rotation), 1e-12f);
        EXPECT_TRUE(QVTransformEqualToTransform(t, FTransfromFromSizeRotated(size, c.rotation)));
    }
}

TEST(QVTransformTest, DecompositionTable)
{
    // Expected breakdown of M at font size 10 with ascent 0.8 and descent -0.2. The top point is M
    // applied to (0, 8) and the bottom point M applied to (0, -2). For the skewed row that gives x
    // = 100 + 0.5 * 8 = 104 and 100 - 0.5 * 2 = 99. In this table flip is true just where a*d -
    // b*c is positive, because upright text in top-down space has d = -1.
    struct Case {
        const char* name;
        QVTransform M;
        bool flip;
        float rotation;
        QVSize fontSize;
        // The origin takes the y of the text's top edge even when that is the larger value. In the
        // 180 row the top is 208 and the bottom 198, yet the frame starts at 208 with height 10.
        QVRect frame;
        QVPoint topLeft;
        QVPoint bottomLeft;
        float xRight;
    } cases[] = {
        // Upright text in top-down space, then the same text turned, mirrored and slanted.
        {"0",
         {1, 0, 0, -1, 100, 200},
         false,
         0,
         {10, 10},
         QVRectMake(100, 192, 1, 10),
         {100, 192},
         {100, 202},
         101},
        {"90",
         {0, 1, 1, 0, 100, 200},
         false,
         90,
         {10, 10},
         QVRectMake(100, 200, 1, 10),
         {108, 200},
         {98, 200},
         100},
        {"180",
         {-1, 0, 0, 1, 100, 200},
         false,
         180,
         {10, 10},
         QVRectMake(100, 208, 1, 10),
         {100, 208},
         {100, 198},
         99},
        {"270",
         {0, -1, -1, 0, 100, 200},
         false,
         270,
         {10, 10},
         QVRectMake(100, 200, 1, 10),
         {92, 200},
         {102, 200},
         100},
        {"30",
         {0.8660254f, 0.5f, 0.5f, -0.8660254f, 100, 200},
         false,
         30,
         {10, 10},
         QVRectMake(100, 193.0718f, 0.8660254f, 8.660254f),
         {104, 193.0718f},
         {99, 201.73205f},
         100.8660254f},
        {"mirrored left-right",
         {-1, 0, 0, -1, 100, 200},
         true,
         180,
         {10, 10},
         QVRectMake(100, 192, 1, 10),
         {100, 192},
         {100, 202},
         99},
        {"mirrored upside down",
         {1, 0, 0, 1, 100, 200},
         true,
         0,
         {10, 10},
         QVRectMake(100, 208, 1, 10),
         {100, 208},
         {100, 198},
         101},
        {"skewed",
         {1, 0, 0.5f, -1, 100, 200},
         false,
         0,
         {10, 11.18034f},
         QVRectMake(100, 192, 1, 10),
         {104, 192},
         {99, 202},
         101},
        {"degenerate",
         {0, 0, 0, 0, 0, 0},
         false,
         0,
         {3, 3},
         QVRectMake(0, 0, 0, 0),
         {0, 0},
         {0, 0},
         0},
    };
    for (const Case& c : cases) {
        const QVPDFCTMInfo info = QVPDFTransformGetFontCTMInfo(c.M, 10, 0.8f, -0.2f);
        EXPECT_EQ(info.flip, c.flip) << c.name;
        // The single-value getters have to agree with the full breakdown. Rotation is asked for
        // with zero size and metrics, which shows that it depends on the matrix alone.
        EXPECT_EQ(QVPDFTransformGetFlip(c.M, 10, 0.8f, -0.2f), c.flip) << c.name;
        EXPECT_NEAR(info.rotation, c.rotation, 1e-3f) << c.name;
        EXPECT_NEAR(QVPDFTransformGetRotation(c.M, 0, 0, 0), c.rotation, 1e-3f) << c.name;
        EXPECT_NEAR(info.fontSize.width, c.fontSize.width, 1e-4f) << c.name;
        EXPECT_NEAR(info.fontSize.height, c.fontSize.height, 1e-4f) << c.name;
        expectRect(info.frame, c.frame, c.name);
        EXPECT_NEAR(info.topLeft.x, c.topLeft.x, 1e-4f) << c.name;
        EXPECT_NEAR(info.topLeft.y, c.topLeft.y, 1e-4f) << c.name;
        EXPECT_NEAR(info.bottomLeft.x, c.bottomLeft.x, 1e-4f) << c.name;
        EXPECT_NEAR(info.bottomLeft.y, c.bottomLeft.y, 1e-4f) << c.name;
        EXPECT_NEAR(info.xRight, c.xRight, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(info.xLeft, c.M.tx) << c.name;
        EXPECT_FLOAT_EQ(info.yBase, c.M.ty) << c.name;
        // Some values are stored in more than one field. They are compared exactly, so code that
        // changes one of them must update its twin as well.
        EXPECT_EQ(info.yTop, info.yTopCopy);
        EXPECT_EQ(info.yBottom, info.yBottomCopy);
        EXPECT_EQ(info.xTop, info.topLeft.x);
        EXPECT_EQ(info.xBottomCopy, info.bottomLeft.x);
    }
}

TEST(QVTransformTest, DecompositionMetrics)
{
    // Only x is stretched, by 10. The top is 500 - 0.8 * 12 = 490.4 and the bottom 500 + 0.2 * 12
    // = 502.4. The right edge is tx + a = 110 without the font size, while fontSize.width does
    // include it: 10 * 12 = 120.
    const QVTransform M = {10, 0, 0, -1, 100, 500};
    const QVPDFCTMInfo info = QVPDFTransformGetFontCTMInfo(M, 12, 0.8f, -0.2f);
    EXPECT_NEAR(info.yTop, 490.4f, 1e-4f);
    EXPECT_FLOAT_EQ(info.yBase, 500);
    EXPECT_NEAR(info.yBottom, 502.4f, 1e-4f);
    EXPECT_FLOAT_EQ(info.xLeft, 100);
    EXPECT_FLOAT_EQ(info.xRight, 110);
    expectRect(info.frame, QVRectMake(100, 490.4f, 10, 12), "frame");
    EXPECT_NEAR(info.fontSize.width, 120, 1e-4f);
    EXPECT_NEAR(info.fontSize.height, 12, 1e-4f);
    EXPECT_FLOAT_EQ(info.rotation, 0);

    // Font units are brought to fractions of the em.
    const QVPDFCTMInfo units = QVPDFTransformGetFontCTMInfo(M, 12, 900, -300);
    EXPECT_NEAR(units.yTop, 491, 1e-4f);
    EXPECT_NEAR(units.yBottom, 503, 1e-4f);
    expectRect(units.frame, QVRectMake(100, 491, 10, 12), "units frame");

    // A broken font without any extent gives a finite box, not NaN.
    const QVPDFCTMInfo flat = QVPDFTransformGetFontCTMInfo(M, 12, 0, 0);
    EXPECT_TRUE(std::isfinite(flat.frame.size.height));
    EXPECT_FLOAT_EQ(flat.yTop, 500);

    // A tiny em box is raised to 3 x 3; GetFontSize has no floor and no normalisation.
    const QVPDFCTMInfo tiny = QVPDFTransformGetFontCTMInfo({1, 0, 0, -1, 0, 0}, 1, 0.8f, -0.2f);
    EXPECT_FLOAT_EQ(tiny.fontSize.width, 3);
    EXPECT_FLOAT_EQ(tiny.fontSize.height, 3);
    // The raw height is 1 * (900 + 300) = 1200, because the metrics are used as given.
    const QVSize raw = QVPDFTransformGetFontSize({1, 0, 0, -1, 0, 0}, 1, 900, -300);
    EXPECT_FLOAT_EQ(raw.width, 1);
    EXPECT_FLOAT_EQ(raw.height, 1200);

    // The two matrices mark the start and end of a run: the width is 140 - 100 = 40, and the
    // vertical extent follows from size and metrics as before.
    const QVRect frame = QVPDFTransformGetFontFrame({1, 0, 0, -1, 100, 500},
                                                    {1, 0, 0, -1, 140, 500}, 12, 0.8f, -0.2f);
    expectRect(frame, QVRectMake(100, 490.4f, 40, 12), "font frame");
    // A negative size turns the text round, so the origin comes from the second matrix and the top
    // lies below the baseline at 500 + 9.6 = 509.6. Width and height stay positive.
    const QVRect swapped = QVPDFTransformGetFontFrame({1, 0, 0, -1, 100, 500},
                                                      {1, 0, 0, -1, 140, 500}, -12, 0.8f, -0.2f);
    expectRect(swapped, QVRectMake(140, 509.6f, 40, 12), "negative size takes the second matrix");
    EXPECT_TRUE(QVTransformEqualToTransform(_QVPDFTransformGetFontTransform(M, 3), M));
}

TEST(QVTransformTest, WidthChanges)
{
    const QVPDFCTMInfo info =
        QVPDFTransformGetFontCTMInfo({10, 0, 0, -1, 100, 500}, 12, 0.8f, -0.2f);
    // The new width is the total, not the increase. Going from 10 to 14 moves the fields on the
    // left edge back by 4, from 100 to 96, and keeps the right edge at 110.
    const QVPDFCTMInfo front =
        QVPDFCTMInfo_UpdateWithNewTextWidthFront(info, info.frame.size.width + 4);
    EXPECT_FLOAT_EQ(front.xLeft, 96);
    EXPECT_FLOAT_EQ(front.frame.origin.x, 96);
    EXPECT_FLOAT_EQ(front.topLeft.x, 96);
    EXPECT_FLOAT_EQ(front.bottomLeft.x, 96);
    EXPECT_FLOAT_EQ(front.frame.size.width, 14);
    EXPECT_FLOAT_EQ(front.xRight, 110);
    EXPECT_FLOAT_EQ(info.xLeft, 100); // argument unchanged
    // Here the argument is the extra space. The left edge stays and the right edge moves from 110
    // to 113.
    const QVPDFCTMInfo behind = QVPDFCTMInfo_AddSpaceBehind(info, 3);
    EXPECT_FLOAT_EQ(behind.frame.size.width, 13);
    EXPECT_FLOAT_EQ(behind.xRight, behind.xLeft + behind.frame.size.width);
    EXPECT_FLOAT_EQ(behind.xLeft, 100);
}

TEST(QVTransformTest, DirectionsAndShear)
{
    // Directions come out as whole degrees: atan(0.5) = 26.57 gives 27. A direction just below the
    // x axis is about 359.94 and gives 360, so the result can reach 360 and is not wrapped to 0.
    struct Case {
        QVPoint p, q;
        float degrees;
    } cases[] = {
        {{0, 0}, {1, -0.001f}, 360}, {{0, 0}, {1, 0}, 0},    {{0, 0}, {0, 1}, 90},
        {{0, 0}, {-1, 0}, 180},      {{0, 0}, {0, -1}, 270}, {{2, 2}, {3, 3}, 45},
        {{0, 0}, {1, 0.5f}, 27},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(QVPDFTwoPointDirectionAngle(c.p, c.q), c.degrees) << c.q.x << "," << c.q.y;
    }

    // The base value is the angle of (-c, -d), brought into positive degrees. For c = 0 and d = 1
    // that is 270, and the last argument is subtracted, so 90 leaves 180. An infinite argument
    // comes back as a non-finite result.
    EXPECT_FLOAT_EQ(QVPDFTransformGetShear({1, 0, 0, 1, 0, 0}, 0, 0), 270);
    EXPECT_FLOAT_EQ(QVPDFTransformGetShear({1, 0, 0, -1, 0, 0}, 0, 0), 90);
    EXPECT_FLOAT_EQ(QVPDFTransformGetShear({1, 0, 0, 1, 0, 0}, 0, 90), 180);
    EXPECT_FLOAT_EQ(QVPDFTransformGetShear({1, 0, 0.5f, 1, 0, 0}, 0, 0), 243); // atan2(-1, -0.5)
    EXPECT_FALSE(std::isfinite(QVPDFTransformGetShear({1, 0, 0, 1, 0, 0}, 0, INFINITY)));

    // Indices run 0 to 3 by the signs of x and y relative to the first point. A zero difference
    // counts as positive, so the point itself gives 0 and (-1, 0) gives 3.
    struct Quadrant {
        QVPoint q;
        int index;
    } quadrants[] = {{{1, 1}, 0},   {{0, 0}, 0},  {{1, -1}, 1},
                     {{-1, -1}, 2}, {{-1, 1}, 3}, {{-1, 0}, 3}};
    for (const Quadrant& c : quadrants) {
        EXPECT_EQ(RectPointIndex({0, 0}, c.q), c.index) << c.q.x << "," << c.q.y;
    }
}

TEST(QVTransformTest, TextForm)
{
    QVAutoReleasePoolScope pool;
    EXPECT_STREQ(QVString::CharsOf(QVStringFromQVTransform({1, 0, 0, -1, 2.5f, 3})),
                 "[1.000000, 0.000000, 0.000000, -1.000000, 2.500000, 3.000000]");
    // Only writing is supported by this pair. Reading a matrix text gives identity, whatever
    // numbers it holds, so a round trip through text loses the transform.
    EXPECT_TRUE(
        QVTransformIsIdentity(QVTransformFromQVString(_QVStringFromChar("[2, 0, 0, 2, 0, 0]"))));
}

} // namespace

namespace {

// The geometry getters of a string return zeros even for well-formed text, and the transform
// getter returns identity, not a zero matrix. One field is sampled from each zero result.
TEST(QVStringGeometryTest, ValuesAreNotParsed)
{
    QVString s(-1, "{{1, 2}, {3, 4}}");
    EXPECT_FLOAT_EQ(s.QVRectValue().size.width, 0);
    EXPECT_FLOAT_EQ(s.QVPointValue().x, 0);
    EXPECT_FLOAT_EQ(s.QVSizeValue().height, 0);
    EXPECT_FLOAT_EQ(s.QVVectorValue().y, 0);
    EXPECT_FLOAT_EQ(s.QVEdgeInsetsValue().left, 0);
    QVString matrix(-1, "[2, 0, 0, 2, 5, 5]");
    EXPECT_TRUE(QVTransformIsIdentity(matrix.QVTransformValue()));
}

} // namespace
