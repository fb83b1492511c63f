/*
 * Checks how a path is built from moves, lines, quadratics, cubics and closes, and what is derived
 * from it: bounds, transforms, shape tests, direction, subpaths, text and curve lengths. Most
 * tests keep tables of short scripts that a helper plays into a heap path, which the test then
 * releases. Strings and arrays returned by the path are released by the test too. The shape kind
 * and the direction are remembered between calls, so some checks ask twice or change the path in
 * between.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"

namespace {

// A path from a compact script: "M x y", "L x y", "Q cx cy x y", "C ...", "Z".
QVPath* makePath(const std::vector<std::vector<float>>& script)
{
    // The path starts with one reference, which passes to the caller. The return values of the
    // building calls are ignored, so a script may hold steps the path refuses or folds into an
    // earlier one.
    QVPath* path = new QVPath();
    for (const auto& op : script) {
        // The letter was stored as a float; character codes are small whole numbers, so the cast
        // gives back the exact code.
        switch (static_cast<int>(op[0])) {
        case 'M':
            path->moveTo(op[1], op[2]);
            break;
        case 'L':
            path->lineTo(op[1], op[2]);
            break;
        case 'Q':
            path->quadCurveTo(op[1], op[2], op[3], op[4]);
            break;
        case 'C':
            path->curveTo(op[1], op[2], op[3], op[4], op[5], op[6]);
            break;
        // Every other letter closes the path, so a mistyped letter in a script becomes a close and
        // raises no error.
        default:
            path->close();
            break;
        }
    }
    return path;
}

// Letters kept as floats let an operation and its coordinates share one flat list, so {L, 3, 4} is
// simply three numbers.
constexpr float M = 'M', L = 'L', Q = 'Q', C = 'C', Z = 'Z';

// Takes over the caller's reference: the characters are copied first, because they belong to the
// string and may vanish with the release. The string itself must not be null, but null characters
// are read as empty text.
std::string take(QVString* s)
{
    std::string text = QVString::CharsOf(s) ? QVString::CharsOf(s) : "";
    s->release();
    return text;
}

// Compares the raw fields, so a box with the right area but a negative size would fail.
void expectRect(QVRect actual, QVRect expected, const std::string& what)
{
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x) << what;
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y) << what;
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width) << what;
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height) << what;
}

TEST(QVPathTest, BuildingRules)
{
    QVPath path;
    // Lines, curves and closes need a current point, so before the first move they are refused and
    // add no element.
    EXPECT_FALSE(path.lineTo(1, 1));
    EXPECT_FALSE(path.curveTo(1, 1, 2, 2, 3, 3));
    EXPECT_FALSE(path.quadCurveTo(1, 1, 2, 2));
    EXPECT_FALSE(path.close());
    EXPECT_EQ(path.elementCount(), 0);
    // The value -1 acts as a marker: it must survive the failed call, which shows that the outputs
    // are left alone when there is no current point.
    float x = -1, y = -1;
    EXPECT_FALSE(path.getCurrentPoint(&x, &y));
    EXPECT_EQ(x, -1);

    EXPECT_TRUE(path.moveTo(1, 1));
    EXPECT_FALSE(path.moveTo(2, 2)); // the first of two moves wins
    ASSERT_EQ(path.elementCount(), 1);
    EXPECT_FLOAT_EQ(path.elementAtIndex(0)->points[0].x, 1);
    EXPECT_TRUE(path.lineTo(5, 1));
    EXPECT_TRUE(path.close());
    // Closing a closed path still reports success but adds nothing, so the elements are move, line
    // and one close.
    EXPECT_TRUE(path.close());
    EXPECT_EQ(path.elementCount(), 3); // one close only
    EXPECT_EQ(path.elementAtIndex(2)->type, kQVPathElementTypeCloseSubpath);
    EXPECT_FLOAT_EQ(path.elementAtIndex(2)->points[0].x, 5); // copy of the previous element
    EXPECT_TRUE(path.lineTo(5, 5));                          // continues the subpath
    EXPECT_TRUE(path.moveTo(9, 9));
    // Elements 0 to 3 are move, line, close and line, so the new move sits at index 4 and the
    // subpath starts there.
    EXPECT_EQ(path.currentSubpathStart(), 4);
    EXPECT_TRUE(path.getCurrentPoint(&x, &y));
    EXPECT_FLOAT_EQ(x, 9);
    EXPECT_EQ(path.elementAtIndex(99), nullptr);

    // Growth from 32 by doubling keeps every element.
    QVPath big;
    big.moveTo(0, 0);
    // One move plus 999 lines make 1,000 elements, which takes five doublings: 32, 64, 128, 256,
    // 512, 1,024.
    for (int i = 1; i < 1000; ++i) {
        ASSERT_TRUE(big.lineTo(static_cast<float>(i), 0));
    }
    EXPECT_EQ(big.elementCount(), 1000);
    EXPECT_FLOAT_EQ(big.elementAtIndex(999)->points[0].x, 999);

    EXPECT_STREQ(QVPath::QVPathElementTypeString(3), "kQVPathElementTypeAddCurveToPoint");
    // A number outside the known element types gives an empty string, not null.
    EXPECT_STREQ(QVPath::QVPathElementTypeString(5), "");
}

TEST(QVPathTest, BoundingBoxes)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> script;
        // The box covers the control points, not the tighter extent of the drawn curve. In the
        // cubic row the controls at y = 10 and y = -5 give a height of 15; in the quadratic row
        // the control at y = 20 counts although the curve only climbs to 10. A lone move gives an
        // empty box at its own point.
        QVRect box;
    } cases[] = {
        {"empty", {}, QVRectZero},
        {"single move", {{M, 3, 4}}, QVRectMake(3, 4, 0, 0)},
        {"cubic control points count",
         {{M, 0, 0}, {C, 10, 10, 20, -5, 30, 0}},
         QVRectMake(0, -5, 30, 15)},
        {"quadratic", {{M, 0, 0}, {Q, 5, 20, 10, 0}}, QVRectMake(0, 0, 10, 20)},
        {"lines and close", {{M, -2, 1}, {L, 4, 1}, {L, 4, 7}, {Z}}, QVRectMake(-2, 1, 6, 6)},
        {"two subpaths",
         {{M, 0, 0}, {L, 1, 1}, {M, -5, 10}, {L, -4, 11}},
         QVRectMake(-5, 0, 6, 11)},
    };
    for (const Case& c : cases) {
        QVPath* path = makePath(c.script);
        expectRect(path->boundingBox(), c.box, c.name);
        path->release();
    }
}

TEST(QVPathTest, TransformsAndCopies)
{
    QVPath* path = makePath({{M, 1, 2}, {L, 3, 2}, {C, 4, 4, 5, 5, 6, 6}, {Z}});
    // Set to a value other than the default, so the check below shows that the transformed copy
    // carries it over.
    path->fillMode = 1;
    QVPath* moved = path->copyPathByApplyTransform(QVTransformMakeTranslation(10, 20));
    EXPECT_EQ(moved->fillMode, 1);
    expectRect(moved->boundingBox(), QVRectMake(11, 22, 5, 4), "translated");
    // The close follows the transformed element before it.
    EXPECT_FLOAT_EQ(moved->elementAtIndex(3)->points[2].x, 16);
    float x = 0, y = 0;
    moved->getCurrentPoint(&x, &y);
    // After a close, the reported point is the first of the points the close copied from the
    // curve: 4 + 10 = 14, not the curve's end at 16.
    EXPECT_FLOAT_EQ(x, 14);
    expectRect(path->boundingBox(), QVRectMake(1, 2, 5, 4), "original untouched");

    // Unlike the copying transform above, this moves the path in place: the origin (1, 2) becomes
    // (0, 0) and the size stays.
    path->offset(-1, -2);
    expectRect(path->boundingBox(), QVRectMake(0, 0, 5, 4), "offset");

    QVPath* sum = makePath({{M, 100, 100}, {L, 101, 100}});
    sum->append(moved);
    // The two elements of the sum and the four of the appended path make six, and the current
    // subpath now begins at the appended move, index 2.
    EXPECT_EQ(sum->elementCount(), 6);
    EXPECT_EQ(sum->currentSubpathStart(), 2);
    QVPath* copy = sum->copy();
    EXPECT_EQ(copy->elementCount(), 6);
    // The box spans both parts: x from 11 to 101 and y from 22 to 100, hence 90 by 78.
    expectRect(copy->boundingBox(), QVRectMake(11, 22, 90, 78), "appended copy");

    QVPath rect;
    rect.addRect(QVRectMake(1, 1, 4, 2));
    // A rectangle is added as a move and three lines without a close, and the rectangle test
    // accepts that open outline.
    EXPECT_EQ(rect.elementCount(), 4);
    EXPECT_TRUE(rect.isRectangle(0.1f));
    EXPECT_FALSE(rect.isHasCurve());
    EXPECT_TRUE(path->isHasCurve());

    copy->release();
    sum->release();
    moved->release();
    path->release();
}

TEST(QVPathTest, RectangleTests)
{
    // The rows run with a tolerance of 0.5. Points 0.2 apart merge into one corner and a drift of
    // 0.3 is forgiven, while a side that is off by 1 is not. Four corners are enough without a
    // close, but nine elements are refused even where the extra lines only repeat the start.
    struct Case {
        const char* name;
        std::vector<std::vector<float>> script;
        bool rectangle;
    } cases[] = {
        {"closed", {{M, 0, 0}, {L, 10, 0}, {L, 10, 5}, {L, 0, 5}, {Z}}, true},
        {"slanted side", {{M, 0, 0}, {L, 10, 0}, {L, 10, 5}, {L, 1, 5}, {Z}}, false},
        {"vertical first", {{M, 0, 0}, {L, 0, 5}, {L, 10, 5}, {L, 10, 0}}, true},
        {"near corners merge",
         {{M, 0, 0}, {L, 0.2f, 0}, {L, 10, 0}, {L, 10, 5}, {L, 0, 5}, {Z}},
         true},
        {"within tolerance", {{M, 0, 0}, {L, 10, 0.3f}, {L, 10.2f, 5}, {L, 0, 5}, {Z}}, true},
        {"three corners", {{M, 0, 0}, {L, 10, 0}, {L, 10, 5}, {Z}}, false},
        {"curve", {{M, 0, 0}, {L, 10, 0}, {C, 10, 1, 10, 2, 10, 5}, {L, 0, 5}, {Z}}, false},
        {"too few elements", {{M, 0, 0}, {L, 10, 0}, {L, 10, 5}}, false},
        {"too many elements",
         {{M, 0, 0},
          {L, 10, 0},
          {L, 10, 5},
          {L, 0, 5},
          {Z},
          {L, 0, 0},
          {L, 0, 0},
          {L, 0, 0},
          {L, 0, 0}},
         false},
        {"zero height", {{M, 0, 0}, {L, 10, 0}, {L, 10, 0}, {L, 0, 0}, {Z}}, false},
    };
    for (const Case& c : cases) {
        QVPath* path = makePath(c.script);
        EXPECT_EQ(path->isRectangle(0.5f), c.rectangle) << c.name;
        // The second call has to agree with the first, whether the answer is worked out again or
        // taken from what was kept.
        EXPECT_EQ(path->isRectangle(0.5f), c.rectangle) << c.name << " (kept)";
        if (c.rectangle) {
            EXPECT_FALSE(path->isTriangle(0, 0.5f)) << c.name; // the kept kind answers
        }
        path->release();
    }
}

TEST(QVPathTest, TriangleTests)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> script;
        // Sides shorter than this are dropped before counting: the step from (10, 0) to (10, 0.5)
        // is 0.5 long, below 1, so that outline still has three sides. With 20, the sides of 10
        // and about 9.43 are all too short. Unlike a rectangle, an open outline is refused.
        float minSide;
        bool triangle;
    } cases[] = {
        {"closed by close", {{M, 0, 0}, {L, 10, 0}, {L, 5, 8}, {Z}}, 1, true},
        {"closed by line", {{M, 0, 0}, {L, 10, 0}, {L, 5, 8}, {L, 0, 0}, {Z}}, 1, true},
        {"open", {{M, 0, 0}, {L, 10, 0}, {L, 5, 8}}, 1, false},
        {"flat", {{M, 0, 0}, {L, 10, 0}, {L, 20, 0}, {Z}}, 1, false},
        {"short side ignored", {{M, 0, 0}, {L, 10, 0}, {L, 10, 0.5f}, {L, 5, 8}, {Z}}, 1, true},
        {"four sides", {{M, 0, 0}, {L, 10, 0}, {L, 10, 5}, {L, 0, 5}, {Z}}, 1, false},
        {"curve", {{M, 0, 0}, {Q, 5, 5, 10, 0}, {Z}}, 1, false},
        {"sides too short", {{M, 0, 0}, {L, 10, 0}, {L, 5, 8}, {Z}}, 20, false},
    };
    for (const Case& c : cases) {
        QVPath* path = makePath(c.script);
        EXPECT_EQ(path->isTriangle(c.minSide, 0.1f), c.triangle) << c.name;
        // The reverse of the check in the rectangle test: once the path is known as a triangle,
        // the rectangle question must be answered with no.
        if (c.triangle) {
            EXPECT_FALSE(path->isRectangle(0.1f)) << c.name;
        }
        path->release();
    }

    struct ContainCase {
        const char* name;
        std::vector<std::vector<float>> script;
        bool contains;
    } contains[] = {
        {"closed triangle", {{M, 0, 0}, {L, 10, 0}, {L, 5, 8}, {Z}}, true},
        {"open outline", {{M, 0, 0}, {L, 10, 0}, {L, 5, 8}}, false},
        {"tiny triangle", {{M, 0, 0}, {L, 1, 0}, {L, 0.5f, 1}, {Z}}, false},
        {"curve", {{M, 0, 0}, {C, 1, 1, 2, 2, 10, 0}, {L, 5, 8}, {Z}}, false},
        {"rectangle", {{M, 0, 0}, {L, 10, 0}, {L, 10, 5}, {L, 0, 5}, {Z}}, false},
    };
    for (const ContainCase& c : contains) {
        QVPath* path = makePath(c.script);
        // The tiny triangle, with sides of 1 and about 1.12, is refused even though 0 is passed
        // here, so the argument alone does not set the size limit.
        EXPECT_EQ(path->isContainTriangle(0), c.contains) << c.name;
        path->release();
    }
}

TEST(QVPathTest, RoundCorners)
{
    // A corner counts as round when straight lines meet at something other than a right angle, as
    // in the cut from (8, 0) to (10, 2) with slope 1. A sideways drift of 0.005 is ignored, a path
    // with a real curve answers false, and two elements are too few to form a corner.
    struct Case {
        const char* name;
        std::vector<std::vector<float>> script;
        bool round;
    } cases[] = {
        {"right angles", {{M, 0, 0}, {L, 10, 0}, {L, 10, 10}, {L, 0, 10}, {Z}}, false},
        {"chamfered corner",
         {{M, 0, 0}, {L, 8, 0}, {L, 10, 2}, {L, 10, 10}, {L, 0, 10}, {Z}},
         true},
        {"small wobble within tolerance",
         {{M, 0, 0}, {L, 10, 0}, {L, 10.005f, 0.5f}, {L, 10, 10}, {L, 0, 10}, {Z}},
         false},
        {"curve", {{M, 0, 0}, {L, 10, 0}, {Q, 12, 0, 12, 2}, {L, 12, 10}}, false},
        {"two elements", {{M, 0, 0}, {L, 8, 5}}, false},
    };
    for (const Case& c : cases) {
        QVPath* path = makePath(c.script);
        EXPECT_EQ(path->isHasRoundCorner(1), c.round) << c.name;
        path->release();
    }
    // Carrying straight on through (5, 0) is not a slanted angle, and the turn at (10, 0) is a
    // right one, so nothing is reported.
    const QVPoint straight[] = {{0, 0}, {5, 0}, {10, 0}, {10, 5}};
    EXPECT_FALSE(_hasNonPerpendicularAngle(straight, 4, 1));
    EXPECT_FLOAT_EQ(_calculateSlope({0, 0}, {2, 1}), 0.5f);
    // The rise over run would be 1 / 0.05 = 20, but so narrow a run is treated as vertical and
    // gives 0, as a horizontal line would. The 2 by 1 step above it gives the plain 0.5.
    EXPECT_FLOAT_EQ(_calculateSlope({0, 0}, {0.05f, 1}), 0);
}

TEST(QVPathTest, Directions)
{
    const std::vector<std::vector<float>> clockwise = {{M, 0, 0}, {L, 0, 10}, {L, 10, 0}, {Z}};
    const std::vector<std::vector<float>> counter = {{M, 0, 0}, {L, 10, 0}, {L, 0, 10}, {Z}};
    QVPath* a = makePath(clockwise);
    QVPath* b = makePath(counter);
    // The answers are 1 for the first winding, 2 for the opposite one and 3 when subpaths
    // disagree. The sums of the corner cross products are -100 for the first outline and +100 for
    // the second.
    EXPECT_EQ(a->getPathDirection(), 1);
    EXPECT_EQ(b->getPathDirection(), 2);
    std::vector<std::vector<float>> both = clockwise;
    both.insert(both.end(), counter.begin(), counter.end());
    QVPath* mixed = makePath(both);
    EXPECT_EQ(mixed->getPathDirection(), 3);
    QVPath empty;
    // A path without points has no winding and falls back to 2, as does a null point list, so 2
    // alone does not prove that an outline exists.
    EXPECT_EQ(empty.getPathDirection(), 2);
    // The kept answer is forgotten when the path changes.
    a->applyTransform(QVTransformMakeScale(-1, 1));
    // Scaling x by -1 mirrors the corner (10, 0) to (-10, 0) and reverses the winding, so a
    // remembered 1 would fail here.
    EXPECT_EQ(a->getPathDirection(), 2);
    EXPECT_EQ(getSubPathDirection(nullptr, 0), 2);
    a->release();
    b->release();
    mixed->release();
}

TEST(QVPathTest, SubpathSplitting)
{
    QVPath* path = makePath(
        {{M, 0, 0}, {L, 10, 0}, {Q, 15, 5, 10, 10}, {Z}, {M, 20, 20}, {C, 21, 21, 22, 22, 23, 20}});
    // Both properties differ from their defaults, so the first piece shows whether splitting
    // passes them on.
    path->fillMode = 1;
    path->transform = QVTransformMakeScale(2, 2);
    QVArray* parts = path->getSubPaths();
    // Fatal checks are used here because the lines below read through this pointer and take the
    // elements by index.
    ASSERT_NE(parts, nullptr);
    ASSERT_EQ(parts->count(), 2);
    QVPath* first = static_cast<QVPath*>(parts->objectAtIndex(0));
    ASSERT_EQ(first->elementCount(), 4);
    EXPECT_EQ(first->fillMode, 1);
    EXPECT_FLOAT_EQ(first->transform.a, 2);
    const QVPathElement* curve = first->elementAtIndex(2);
    EXPECT_EQ(curve->type, kQVPathElementTypeAddCurveToPoint); // quadratic as cubic
    // The control at x = 15 is carried over unchanged as the first cubic control, and the second
    // control shares the end's x of 10. The VML text converts differently, placing its controls
    // two thirds of the way.
    EXPECT_FLOAT_EQ(curve->points[0].x, 15);
    EXPECT_FLOAT_EQ(curve->points[1].x, 10);
    EXPECT_FLOAT_EQ(curve->points[2].y, 10);
    EXPECT_EQ(first->elementAtIndex(3)->type, kQVPathElementTypeCloseSubpath);
    EXPECT_EQ(static_cast<QVPath*>(parts->objectAtIndex(1))->elementCount(), 2);
    EXPECT_EQ(parts->objectAtIndex(1)->retainCount(), 1); // owned by the array only
    // Drops the only reference to the pieces, so they must not be used after this line.
    parts->release();
    path->release();

    struct Case {
        const char* name;
        std::vector<std::vector<float>> script;
        // Asks for a close on pieces ended by a following move. In the table the first of two
        // pieces gains one, while the last piece stays as drawn, even when it is the only one.
        bool closeEach;
        // A null result means the path was refused, because of a slanted line or any curve, even
        // one that runs straight up. Drifts of 0.005 and 0.009 still count as parallel to an axis.
        long parts; // -1: null
        bool firstClosed;
        bool lastClosed;
    } cases[] = {
        {"two rectangles, closing",
         {{M, 0, 0}, {L, 10, 0}, {L, 10, 5}, {L, 0, 5}, {M, 20, 0}, {L, 30, 0}, {L, 30, 5}},
         true,
         2,
         true,
         false},
        {"two rectangles, as drawn",
         {{M, 0, 0}, {L, 10, 0}, {L, 10, 5}, {L, 0, 5}, {M, 20, 0}, {L, 30, 0}, {L, 30, 5}},
         false,
         2,
         false,
         false},
        {"explicit close kept", {{M, 0, 0}, {L, 10, 0}, {L, 10, 5}, {Z}}, false, 1, true, true},
        {"diagonal line", {{M, 0, 0}, {L, 10, 0}, {L, 5, 5}}, true, -1, false, false},
        {"nearly axis-parallel",
         {{M, 0, 0}, {L, 10, 0.005f}, {L, 10.009f, 5}},
         true,
         1,
         false,
         false},
        {"curve", {{M, 0, 0}, {C, 0, 1, 0, 2, 0, 3}}, false, -1, false, false},
    };
    for (const Case& c : cases) {
        QVPath* source = makePath(c.script);
        QVArray* pieces = source->getSubPathsByRightAngle(c.closeEach);
        if (c.parts < 0) {
            EXPECT_EQ(pieces, nullptr) << c.name;
        } else {
            ASSERT_NE(pieces, nullptr) << c.name;
            EXPECT_EQ(pieces->count(), c.parts) << c.name;
            // Looks only at the last element, so it needs a piece with at least one element; index
            // -1 would be meaningless.
            auto closed = [](QVObject* o) {
                QVPath* p = static_cast<QVPath*>(o);
                return p->elementAtIndex(p->elementCount() - 1)->type ==
                       kQVPathElementTypeCloseSubpath;
            };
            EXPECT_EQ(closed(pieces->firstObject()), c.firstClosed) << c.name;
            EXPECT_EQ(closed(pieces->lastObject()), c.lastClosed) << c.name;
            pieces->release();
        }
        source->release();
    }
}

TEST(QVPathTest, VMLAndSVGText)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> script;
        // Multiplies the coordinates before they are written. VML then rounds to whole numbers
        // with halves going to the even one, so 1.25 * 10 = 12.5 becomes 12 and -1.5 becomes -2,
        // while SVG lines keep four decimals.
        float scale;
        // A move is written only once a line or curve follows it, so a dangling move leaves no
        // text and the move before a second close is missing from "xx". In the quadratic row the
        // first control is two thirds of (30, 60), which is (20, 40).
        const char* vml;
        const char* svg;
    } cases[] = {
        {"line and close",
         {{M, 1, 2}, {L, 3, 4}, {Z}},
         1,
         "m1,2l3,4x",
         "M 1.0000 2.0000 L 3.0000 4.0000 Z "},
        {"cubic",
         {{M, 1, 2}, {C, 3, 4, 5, 6, 7, 8}},
         1,
         "m1,2c3,4,5,6,7,8",
         "M 1.0000 2.0000C 3.0000 4.0000 5.0000 6.0000 7.0000 8.0000 "},
        // VML has no quadratic: the exact cubic (controls at two thirds towards the control).
        {"quadratic",
         {{M, 0, 0}, {Q, 30, 60, 60, 0}},
         1,
         "m0,0c20,40,40,40,60,0",
         "M 0.0000 0.0000 Q 30 60 60 0 "},
        {"scaled",
         {{M, 0.5f, 1.25f}, {L, 2, 3}},
         10,
         "m5,12l20,30",
         "M 5.0000 12.5000 L 20.0000 30.0000 "},
        {"dangling move", {{M, 1, 1}}, 1, "", ""},
        {"close keeps a move pending",
         {{M, 1, 1}, {L, 2, 2}, {Z}, {M, 5, 5}, {Z}},
         1,
         "m1,1l2,2xx",
         "M 1.0000 1.0000 L 2.0000 2.0000 Z Z "},
        {"second subpath",
         {{M, 0, 0}, {L, 1, 0}, {M, 5, 5}, {L, 6, 5}},
         1,
         "m0,0l1,0m5,5l6,5",
         "M 0.0000 0.0000 L 1.0000 0.0000 M 5.0000 5.0000 L 6.0000 5.0000 "},
        {"negative",
         {{M, -1.5f, -0.25f}, {L, -3, 4}},
         1,
         "m-2,-0l-3,4",
         "M -1.5000 -0.2500 L -3.0000 4.0000 "},
    };
    for (const Case& c : cases) {
        QVPath* path = makePath(c.script);
        // The comparison is exact to the byte, so the trailing space in the SVG text and the
        // missing space before its "C" are part of the expected form.
        EXPECT_EQ(take(path->textString(c.scale)), c.vml) << c.name;
        EXPECT_EQ(take(path->svgString(c.scale)), c.svg) << c.name;
        path->release();
    }
}

TEST(QVPathTest, TextUsesPointInEveryLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // Comes before the path is created, so leaving the test at this point leaks nothing.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is needed for this test";
    QVPath* path = makePath({{M, 0.5f, 1}, {L, 2.25f, 3}});
    const std::string svg = take(path->svgString(1));
    const std::string description = path->pathDescription();
    // Both texts are already copied, so the locale can go back before the path is released and the
    // comparisons run.
    std::setlocale(LC_ALL, saved.c_str());
    path->release();
    EXPECT_EQ(svg, "M 0.5000 1.0000 L 2.2500 3.0000 ");
    EXPECT_EQ(description, "moveTo(0.500000, 1.000000) lineTo(2.250000, 3.000000) fillMode(Normal) "
                           "boundingBox(0.500000, 1.000000, "
                           "1.750000, 2.000000)");
}

TEST(QVPathTest, Description)
{
    QVPath empty;
    empty.fillMode = 1;
    EXPECT_STREQ(empty.pathDescription(),
                 "(null path) fillMode(EO) boundingBox(0.000000, 0.000000, 0.000000, 0.000000)");
    QVPath* path = makePath({{M, 0, 0}, {Q, 1, 1, 2, 0}, {C, 3, 3, 4, 4, 5, 0}, {Z}});
    // A curve lists its controls first and its end point last. The box height of 4 comes from the
    // control at (4, 4), not from a point on the curve.
    EXPECT_STREQ(path->pathDescription(), "moveTo(0.000000, 0.000000) quadCurveTo(1.000000, "
                                          "1.000000)(2.000000, 0.000000) curveTo(3.000000, "
                                          "3.000000)(4.000000, 4.000000)(5.000000, 0.000000) "
                                          "close() fillMode(Normal) boundingBox(0.000000, "
                                          "0.000000, 5.000000, 4.000000)");
    path->release();
    // A long path stops listing elements once the text passes 9,216 bytes and stays in its buffer.
    QVPath big;
    big.moveTo(0, 0);
    // One such line takes 37 characters of text, so 2,000 of them would need about 74,000 bytes,
    // far beyond the limit.
    for (int i = 0; i < 2000; ++i) {
        big.lineTo(123456.5f, 654321.25f);
    }
    const std::string text = big.pathDescription();
    EXPECT_LT(text.size(), 10240u);
    EXPECT_GT(text.size(), 9216u);
    // The closing part must still be there after the listing was cut short, which is why the
    // listing stops below 10,240 bytes and leaves room for it.
    EXPECT_NE(text.find("fillMode(Normal) boundingBox("), std::string::npos);
}

TEST(QVPathTest, BezierPointsAndCurveLength)
{
    // At 0.5 the weights are 1/4, 1/2 and 1/4, so x is 0.5 + 0.5 = 1 and y is half of 2.
    const QVPoint p = QVPath::quardaticBezier(0.5f, {0, 0}, {1, 2}, {2, 0});
    EXPECT_FLOAT_EQ(p.x, 1);
    EXPECT_FLOAT_EQ(p.y, 1);
    // At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8: x is 3/8 + 1/8 = 0.5 and y is 3/8 + 3/8 =
    // 0.75.
    const QVPoint c = QVPath::cubicBezier(0.5f, {0, 0}, {0, 1}, {1, 1}, {1, 0});
    EXPECT_FLOAT_EQ(c.x, 0.5f);
    EXPECT_FLOAT_EQ(c.y, 0.75f);
    EXPECT_FLOAT_EQ(QVPath::GeneratePoint(0.25f, {0, 0}, {4, 8}).y, 2);
    EXPECT_FLOAT_EQ(QVPath::GeneratePoint3(1, {0, 0}, {0, 1}, {1, 1}, {1, 0}).x, 1);

    // In the second and third rows p0 - 2 * p1 + p2 is zero, and the usual closed formula for the
    // length would divide by it. In the last row the curve turns at 20/3 and comes back to 5, so
    // the length is 6.667 + 1.667 = 8.333, more than the distance between its ends.
    struct Case {
        QVPoint p0, p1, p2;
        float length;
    } cases[] = {
        {{0, 0}, {1, 2}, {2, 0}, 2.9578857f}, // a symmetric arch
        {{0, 0}, {5, 0}, {10, 0}, 10},        // evenly spaced: a straight line
        {{0, 0}, {0, 0}, {0, 0}, 0},          // a point
        {{0, 0}, {10, 0}, {5, 0}, 8.333333f}, // out to 20/3 and back to 5
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(GetCurveLenght(c.p0, c.p1, c.p2), c.length, 1e-3f) << c.p1.x << "," << c.p1.y;
    }
}

} // namespace
