/*
 * Pins the results of the rectangle, point, triangle, unit and text helpers, and of two boxed
 * reference-counted objects, mostly through tables of inputs with expected outputs. A loop feeds
 * the rows to the function under test and attaches the inputs to the failure message. The text
 * helpers hand back QVString objects that are not released by hand here, so tests using them open
 * an autorelease pool scope first. One test switches the locale of the whole process and has to
 * restore it before it compares anything.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstring>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVPointClass.h"
#include "foundation/graphics/QVRectClass.h"
#include "foundation/text/QVString.h"

namespace {

// Copies the characters into a std::string, so the result stays valid after the pool drops the
// QVString. A null pointer becomes "<null>", because building a std::string from null is
// undefined.
std::string text(QVString* s)
{
    const char* chars = QVString::CharsOf(s);
    return chars ? chars : "<null>";
}

// Compares the fields one by one without normalising, so (10, 0, -4, 5) and (6, 0, 4, 5) count as
// different although they cover the same area. EXPECT_FLOAT_EQ allows only a few units in the last
// place.
void expectRect(QVRect actual, QVRect expected, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x) << what;
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y) << what;
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width) << what;
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height) << what;
}

TEST(QVGeometryTest, MinMaxNormaliseNegativeSizes)
{
    // A width of -4 from x = 10 covers 6 to 10, so the minimum is 10 - 4 = 6 and the maximum is
    // the origin itself. The width getter still reports the raw -4.
    const QVRect r = QVRectMake(10, 0, -4, 5);
    EXPECT_FLOAT_EQ(QVRectGetMinX(r), 6);
    EXPECT_FLOAT_EQ(QVRectGetMaxX(r), 10);
    EXPECT_FLOAT_EQ(QVRectGetWidth(r), -4);
    EXPECT_FLOAT_EQ(QVRectGetMinY(QVRectMake(0, 3, 0, -5)), -2);
    EXPECT_FLOAT_EQ(QVRectGetMaxY(QVRectMake(0, 3, 0, -5)), 3);
    // The middle is the origin plus half the signed size: 1 + 1.5 = 2.5, and 1 - 1.5 = -0.5.
    EXPECT_FLOAT_EQ(QVRectGetMidX(QVRectMake(1, 0, 3, 0)), 2.5f);
    EXPECT_FLOAT_EQ(QVRectGetMidY(QVRectMake(0, 1, 0, -3)), -0.5f);
    EXPECT_FLOAT_EQ(QVMinF(2, 1), 1);
    EXPECT_FLOAT_EQ(QVMaxF(2, 1), 2);
}

TEST(QVGeometryTest, UnionTable)
{
    QVAutoReleasePoolScope pool;
    // Negative sizes are normalised before the union: (4, 4, -2, -2) covers 2 to 4, and with the
    // bare point (10, 10) the result runs from 2 to 10, a size of 8. Neither the zero nor the null
    // rectangle is neutral; the null one pulls the minimum down to -1.
    struct Case {
        QVRect a, b, expected;
    } cases[] = {
        // The zero rectangle takes in (0, 0).
        {QVRectZero, QVRectMake(5, 5, 1, 1), QVRectMake(0, 0, 6, 6)},
        {QVRectMake(0, 0, 2, 2), QVRectMake(3, 3, -1, -1), QVRectMake(0, 0, 3, 3)},
        {QVRectMake(1, 1, 2, 2), QVRectMake(1, 1, 2, 2), QVRectMake(1, 1, 2, 2)},
        {QVRectMake(4, 4, -2, -2), QVRectMake(10, 10, 0, 0), QVRectMake(2, 2, 8, 8)},
        {QVRectNull, QVRectMake(1, 1, 1, 1), QVRectMake(-1, -1, 3, 3)},
        {QVRectMake(-5, 2, 1, 1), QVRectMake(0, -3, 2, 0), QVRectMake(-5, -3, 7, 6)},
    };
    for (const Case& c : cases) {
        expectRect(QVRectUnion(c.a, c.b), c.expected,
                   text(QVStringFromQVRect(c.a)) + " u " + text(QVStringFromQVRect(c.b)));
        // Swapping the arguments must not change the result, since callers may pass the rectangles
        // in either order.
        expectRect(QVRectUnion(c.b, c.a), c.expected, "commuted");
    }
}

TEST(QVGeometryTest, IntersectionTable)
{
    QVAutoReleasePoolScope pool;
    struct Case {
        QVRect a, b, expected;
        // Kept apart from the expected rectangle because the two can disagree: a shared edge gives
        // a zero overlap but still counts as intersecting. For a positive overlap, (8, 12, 4, -8)
        // covers x 8 to 12 and y 4 to 12, which the first rectangle cuts down to (8, 4, 2, 6).
        bool intersects;
    } cases[] = {
        {QVRectMake(0, 0, 10, 10), QVRectMake(5, 5, 10, 10), QVRectMake(5, 5, 5, 5), true},
        // Shared edge: no area, yet the second origin lies on the first's edge.
        {QVRectMake(0, 0, 10, 10), QVRectMake(10, 0, 5, 5), QVRectZero, true},
        // Touching only at a corner, origins outside each other.
        {QVRectMake(0, 0, 10, 10), QVRectMake(10, -5, 5, 5), QVRectZero, false},
        {QVRectMake(0, 0, 10, 10), QVRectMake(20, 20, 1, 1), QVRectZero, false},
        // Negative sizes are normalised.
        {QVRectMake(10, 10, -10, -10), QVRectMake(2, 2, 3, 3), QVRectMake(2, 2, 3, 3), true},
        {QVRectMake(0, 0, 10, 10), QVRectMake(8, 12, 4, -8), QVRectMake(8, 4, 2, 6), true},
        // A zero-sized rectangle inside another: its origin lies in it, but no area.
        {QVRectMake(0, 0, 10, 10), QVRectMake(3, 3, 0, 0), QVRectZero, true},
        // Crossing bars: no origin inside the other, but a positive overlap.
        {QVRectMake(0, 4, 10, 2), QVRectMake(4, 0, 2, 10), QVRectMake(4, 4, 2, 2), true},
    };
    for (const Case& c : cases) {
        const std::string what =
            text(QVStringFromQVRect(c.a)) + " n " + text(QVStringFromQVRect(c.b));
        expectRect(QVRectIntersection(c.a, c.b), c.expected, what);
        EXPECT_EQ(QVRectIntersectsRect(c.a, c.b), c.intersects) << what;
        // The reversed call matters for the shared edge and for the zero-sized rectangle, where
        // just one of the two origins lies in the other rectangle.
        EXPECT_EQ(QVRectIntersectsRect(c.b, c.a), c.intersects) << what;
    }
}

TEST(QVGeometryTest, ContainmentTable)
{
    QVAutoReleasePoolScope pool;
    struct Case {
        QVRect a, b;
        // True when b lies within a, with touching edges allowed: the empty rectangle at (10, 10)
        // is inside 0 to 10, while 8 + 3 = 11 sticks out. A negative size is accepted for the
        // inner rectangle, yet one with width -3 is expected not to contain itself.
        bool contains;
    } cases[] = {
        {QVRectMake(1, 2, 3, 4), QVRectMake(1, 2, 3, 4), true},
        {QVRectMake(1, 2, -3, 4), QVRectMake(1, 2, -3, 4), false},
        {QVRectMake(0, 0, 10, 10), QVRectMake(2, 2, 3, 3), true},
        {QVRectMake(0, 0, 10, 10), QVRectMake(8, 8, 3, 3), false},
        {QVRectMake(0, 0, 10, 10), QVRectMake(10, 10, 0, 0), true},
        {QVRectMake(0, 0, 10, 10), QVRectMake(5, 5, -2, -2), true},
        {QVRectMake(1, 1, 5, 5), QVRectZero, false},
        {QVRectZero, QVRectZero, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVRectContainsRect(c.a, c.b), c.contains)
            << text(QVStringFromQVRect(c.a)) << " > " << text(QVStringFromQVRect(c.b));
    }

    // Points on the minimum and maximum edges both count as inside, so even the zero rectangle
    // contains its own origin. Here a container with negative sizes does work: (10, 10, -10, -10)
    // holds (5, 5).
    struct PointCase {
        QVRect r;
        QVPoint p;
        bool contains;
    } points[] = {
        {QVRectMake(0, 0, 10, 10), {10, 10}, true},
        {QVRectMake(0, 0, 10, 10), {0, 0}, true},
        {QVRectMake(0, 0, 10, 10), {10.01f, 5}, false},
        {QVRectMake(10, 10, -10, -10), {5, 5}, true},
        {QVRectZero, {0, 0}, true},
        {QVRectZero, {0, 0.5f}, false},
    };
    for (const PointCase& c : points) {
        EXPECT_EQ(QVRectContainsPoint(c.r, c.p), c.contains) << c.p.x << "," << c.p.y;
    }
}

TEST(QVGeometryTest, TestsAndAdjustments)
{
    // Empty and null are separate properties: (0, 0, -1, -1) is null but not empty, (0, 0, 5, 0)
    // is empty but not null, and the zero rectangle is both.
    EXPECT_FALSE(QVRectIsEmpty(QVRectMake(0, 0, -1, -1)));
    EXPECT_TRUE(QVRectIsNull(QVRectMake(0, 0, -1, -1)));
    EXPECT_TRUE(QVRectIsEmpty(QVRectZero));
    EXPECT_TRUE(QVRectIsNull(QVRectZero));
    EXPECT_TRUE(QVRectIsEmpty(QVRectMake(0, 0, 5, 0)));
    EXPECT_FALSE(QVRectIsNull(QVRectMake(0, 0, 5, 0)));
    EXPECT_TRUE(QVRectIsNull(QVRectNull));
    EXPECT_TRUE(QVRectIsInfinite(QVRectInfinite));
    EXPECT_FALSE(QVRectIsInfinite(QVRectMake(0, 0, 1e38f, 1)));
    // An inset moves the origin by the given amounts and takes twice as much off the size. The
    // width becomes 10 - 2 = 8; the height would be 4 - 6 = -2 and is held at 0, while the origin
    // still moves to y = 3.
    expectRect(QVRectInset(QVRectMake(0, 0, 10, 4), 1, 3), QVRectMake(1, 3, 8, 0), "inset");
    expectRect(QVRectInset(QVRectMake(0, 0, 10, 4), -1, -1), QVRectMake(-1, -1, 12, 6), "outset");
    // The four fields are rounded separately, halves going away from zero, so 0.5 becomes 1 and
    // -2.5 becomes -3. The result is not the smallest whole-number rectangle around the input.
    expectRect(QVRectIntegral(QVRectMake(0.5f, -0.5f, 2.49f, -2.5f)), QVRectMake(1, -1, 2, -3),
               "integral");
    expectRect(QVRectStandardize(QVRectMake(3, 4, -1, -2)), QVRectMake(3, 4, 1, 2), "standardize");
    expectRect(QVRectOffset(QVRectMake(3, 4, -1, -2), 1, -1), QVRectMake(4, 3, -1, -2), "offset");
    QVRect slice = QVRectMake(1, 1, 1, 1), remainder = QVRectMake(2, 2, 2, 2);
    QVRectDivide(QVRectMake(0, 0, 10, 10), &slice, &remainder, 3, 0);
    expectRect(slice, QVRectMake(1, 1, 1, 1), "slice unchanged");
    expectRect(remainder, QVRectMake(2, 2, 2, 2), "remainder unchanged");
    // The tolerance is inclusive and applies per coordinate: a difference of exactly 0.5 passes,
    // 0.6 fails.
    EXPECT_TRUE(IsAlmostEqualPoint({1, 1}, {1.5f, 0.5f}, 0.5f));
    EXPECT_FALSE(IsAlmostEqualPoint({1, 1}, {1.6f, 1}, 0.5f));
    EXPECT_TRUE(IsAlmostEqualRect(QVRectMake(0, 0, 1, 1), QVRectMake(0.1f, 0, 1, 0.9f), 0.11f));
    EXPECT_FALSE(IsAlmostEqualRect(QVRectMake(0, 0, 1, 1), QVRectMake(0, 0, 1, 1.2f), 0.11f));
}

TEST(QVGeometryTest, Triangles)
{
    struct Case {
        QVPoint p0, p1, p2;
        // The smallest side length that counts as long enough. The 4 by 0.5 row has sides 4, 0.5
        // and about 4.03, so one side is below 1 and the row passes; with 0.9, the two sides of
        // about 0.51 make the fifth row fail.
        float tol;
        bool expected;
    } cases[] = {
        {{0, 0}, {1, 0}, {2, 0}, 0, true},  // collinear passes the non-strict test
        {{0, 0}, {1, 0}, {2, 0}, 2, false}, // side p0 p1 shorter than tol
        {{0, 0}, {4, 0}, {0, 3}, 1, true},
        {{0, 0}, {4, 0}, {4, 0.5f}, 1, true},        // one short side is allowed
        {{0, 0}, {1, 0}, {0.5f, 0.1f}, 0.9f, false}, // both other sides short
        {{0, 0}, {0, 0}, {3, 3}, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVIsTriangle(c.p0, c.p1, c.p2, c.tol), c.expected)
            << c.p2.x << "," << c.p2.y << " tol " << c.tol;
    }

    const QVPoint closedTriangle[] = {{0, 0}, {10, 0}, {5, 8}, {0, 0}};
    EXPECT_TRUE(QVIsContainTriangle(closedTriangle, 4, 1.5f, true));
    EXPECT_FALSE(QVIsContainTriangle(closedTriangle, 3, 1.5f, true));
    const QVPoint notReturning[] = {{0, 0}, {10, 0}, {5, 8}, {1, 1}};
    // With the flag set, the last point has to return to the first. The point (1, 1) is about 1.41
    // away, less than the 1.5 passed as side limit, and still does not count as a return.
    EXPECT_FALSE(QVIsContainTriangle(notReturning, 4, 1.5f, true));
    EXPECT_TRUE(QVIsContainTriangle(notReturning, 4, 1.5f, false));
    // The sides are 1 and about 1.12, all below the limit of 1.5.
    const QVPoint tiny[] = {{0, 0}, {1, 0}, {0.5f, 1}, {0, 0}};
    EXPECT_FALSE(QVIsContainTriangle(tiny, 4, 1.5f, true));
    EXPECT_FALSE(QVIsContainTriangle(nullptr, 4, 1.5f, false));
}

TEST(QVGeometryTest, TextForms)
{
    QVAutoReleasePoolScope pool;
    // Numbers are printed with six decimals, and a rectangle nests its origin and its size as two
    // pairs in outer braces.
    EXPECT_EQ(text(QVStringFromQVRect(QVRectMake(1, 2, 3, 4))),
              "{{1.000000, 2.000000}, {3.000000, 4.000000}}");
    EXPECT_EQ(text(QVStringFromQVPoint({1.5f, -2})), "{1.500000, -2.000000}");
    EXPECT_EQ(text(QVStringFromQVVector({0, 0.25f})), "{0.000000, 0.250000}");
    EXPECT_EQ(text(QVStringFromQVSize({7, 8})), "{7.000000, 8.000000}");
    EXPECT_EQ(text(QVStringFromQVEdgeInsets({1, 2, 3, 4})),
              "{1.000000, 2.000000, 3.000000, 4.000000}");
    QVString* s = _QVStringFromChar("{{1, 2}, {3, 4}}");
    expectRect(QVRectFromQVString(s), QVRectZero, "parse");
    EXPECT_FLOAT_EQ(QVPointFromQVString(s).x, 0);
    EXPECT_FLOAT_EQ(QVSizeFromQVString(s).width, 0);
    EXPECT_FLOAT_EQ(QVVectorFromQVString(s).y, 0);
    EXPECT_FLOAT_EQ(QVEdgeInsetsFromQVString(s).right, 0);
}

TEST(QVGeometryTest, UnitLengths)
{
    struct Case {
        double value;
        QVUnitType unit;
        // The capacity handed to the function, terminator included: with 6, only five characters
        // of the rem text for 123456 fit, giving "12345". A unit outside the enumeration must give
        // an empty string.
        size_t size;
        const char* expected;
    } cases[] = {
        {15, kQVUnitTypeRem, 16, "1.50rem"},       {15, kQVUnitTypePixel, 16, "15.00px"},
        {15, kQVUnitTypePoint, 16, "15.00pt"},     {15, QVUnitType(7), 16, ""},
        {-3.456, kQVUnitTypePixel, 16, "-3.46px"}, {123456, kQVUnitTypeRem, 6, "12345"},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // Fills the buffer with a visible letter, so an output that was never written or
        // terminated cannot pass by way of zeros left on the stack.
        std::memset(buffer, 'Z', sizeof buffer);
        QVPixel2UnitString(c.value, c.unit, buffer, c.size);
        EXPECT_STREQ(buffer, c.expected);
    }
    char untouched[4] = "abc";
    // With a capacity of 0 there is no room even for a terminator, so nothing may be written.
    QVPixel2UnitString(1, kQVUnitTypePixel, untouched, 0);
    QVPixel2RemString(1, untouched, 0);
    EXPECT_STREQ(untouched, "abc");
    // There is no result to compare; the test passes this line by returning from the call without
    // touching the null buffer.
    QVPixel2UnitString(1, kQVUnitTypePixel, nullptr, 10);
    char rem[16];
    QVPixel2RemString(25, rem, sizeof rem);
    EXPECT_STREQ(rem, "2.50rem");
    EXPECT_DOUBLE_EQ(QVPixel2Point(7), 7);
    EXPECT_DOUBLE_EQ(QVPixel2Point(300, 144), 150);
    // A rem is 10 pixels unless a second argument says otherwise: 25 / 10 = 2.5 and 25 / 5 = 5. A
    // divisor of 0 gives 0 instead of infinity.
    EXPECT_DOUBLE_EQ(QVPixel2Rem(25), 2.5);
    EXPECT_DOUBLE_EQ(QVPixel2Rem(25, 5), 5);
    EXPECT_DOUBLE_EQ(QVPixel2Rem(25, 0), 0);
    EXPECT_DOUBLE_EQ(QVPixel2UnitType(25, kQVUnitTypeRem), 2.5);
    EXPECT_DOUBLE_EQ(QVPixel2UnitType(25, kQVUnitTypePoint), 25);
}

TEST(QVGeometryTest, UnitStringUsesPointInEveryLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so leaving the test here needs no restoring.
    // German writes a decimal comma, which plain printf formatting would turn into "1,50rem".
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is needed for this test";
    char buffer[16];
    QVPixel2UnitString(15, kQVUnitTypeRem, buffer, sizeof buffer);
    const std::string rem = buffer;
    QVPixel2UnitString(1.25, kQVUnitTypePoint, buffer, sizeof buffer);
    const std::string pt = buffer;
    QVAutoReleasePoolScope pool;
    const std::string rect = text(QVStringFromQVRect(QVRectMake(0.5f, 0, 0, 0)));
    // Restored before the comparisons, so that neither they nor later tests run under the German
    // locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(rem, "1.50rem");
    EXPECT_EQ(pt, "1.25pt");
    EXPECT_EQ(rect, "{{0.500000, 0.000000}, {0.000000, 0.000000}}");
}

TEST(QVGeometryTest, BoxedRectAndPoint)
{
    QVAutoReleasePoolScope pool;
    QVRectClass* r = new QVRectClass(1, 2, 3, 4);
    EXPECT_FLOAT_EQ(r->Width(), 3);
    EXPECT_FLOAT_EQ(r->Height(), 4);
    // The girth is the perimeter, 2 * (3 + 4) = 14.
    EXPECT_FLOAT_EQ(r->Girth(), 14);
    EXPECT_FLOAT_EQ(r->Area(), 12);
    EXPECT_STREQ(r->className(), "QVRectClass");
    const std::string description = r->descriptionN(1);
    EXPECT_NE(description.find(">{{1.000000, 2.000000}, {3.000000, 4.000000}}"), std::string::npos)
        << description;
    EXPECT_NE(description.find(r->idClassName()), std::string::npos);
    // The copy is a separate object with its own reference, which is why it gets its own release
    // at the end.
    QVRectClass* copy = r->copy();
    EXPECT_NE(copy, r);
    expectRect(copy->rect, r->rect, "copy");
    EXPECT_FLOAT_EQ(QVRectClass().Area(), 0);

    QVPointClass* p = new QVPointClass(QVPointMake(5, 6));
    EXPECT_STREQ(p->className(), "QVPointClass");
    EXPECT_NE(std::string(p->descriptionN(0)).find(">{5.000000, 6.000000}"), std::string::npos);
    QVPointClass* pc = p->copy();
    EXPECT_FLOAT_EQ(pc->point.y, 6);
    EXPECT_FLOAT_EQ(QVPointClass().point.x, 0);

    QVArray* array = new QVArray();
    array->addObject(r);
    array->addObject(p);
    // The array adds one reference of its own to the one from new. Releasing the array gives it
    // back, so the count returns to 1 and the test still has to release the object itself.
    EXPECT_EQ(r->retainCount(), 2);
    array->release();
    EXPECT_EQ(r->retainCount(), 1);
    r->release();
    copy->release();
    p->release();
    pc->release();
}

} // namespace
