// Path runs: their boxes and line types, the tests of one path against others and of groups of
// paths, copies, and the strict comparisons of the table and path code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxTolerance.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"
#include "tests/docx/tables/drawings/PathRunBuilder.h"

using docxtest::arrayOf;
using namespace pathtest;

namespace {

const Paint kBlackFill = {};
// The values are filled, stroked, red, green, blue and line width, in that order. The line width
// has no bearing on a fill.
const Paint kRedFill = {true, false, 1.0f, 0.0f, 0.0f, 1.0f};
const Paint kBlackStroke = {false, true, 0.0f, 0.0f, 0.0f, 2.0f};

QVRect rect(float x, float y, float width, float height)
{
    return QVRectMake(x, y, width, height);
}

// Compares with EXPECT_FLOAT_EQ, which allows a few units in the last place, because boxes come
// out of float arithmetic. A failure is reported at these lines and not at the caller's, so look
// at the values to find the box.
void expectRect(QVRect actual, QVRect expected)
{
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x);
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y);
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width);
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height);
}

} // namespace

// --- Comparisons ---

struct ToleranceCase {
    const char* name;
    // The comparison has already run when the table is built, so the loop only checks stored
    // answers.
    bool actual;
    bool expected;
};

// A difference equal to the tolerance is outside it. The limits used here, 0.5, 1 and 0.25, are
// exact in binary, so those cases really hit the boundary. Any comparison with NaN is false, so
// NaN is not even equal to itself, and a point needs both coordinates within the tolerance.
TEST(QVDocxTolerance, StrictAtTheTolerance)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ToleranceCase cases[] = {
        {"equal inside", isAlmostEqual(1.0f, 1.49f, 0.5f), true},
        {"equal on the tolerance", isAlmostEqual(1.0f, 1.5f, 0.5f), false},
        {"equal either order", isAlmostEqual(1.49f, 1.0f, 0.5f), true},
        {"equal NaN", isAlmostEqual(nan, 1.0f, 0.5f), false},
        {"smaller beyond", isAlmostSmaller(0.9f, 2.0f, 1.0f), true},
        {"smaller on the tolerance", isAlmostSmaller(1.0f, 2.0f, 1.0f), false},
        {"smaller when larger", isAlmostSmaller(3.0f, 2.0f, 0.0f), false},
        {"point inside", isAlmostEqualPoint({0, 0}, {0.4f, -0.4f}, 0.5f), true},
        {"point one side out", isAlmostEqualPoint({0, 0}, {0.4f, 0.5f}, 0.5f), false},
        {"min equal", isMinEqual(10.0f, 10.24f), true},
        {"min equal on a quarter", isMinEqual(10.0f, 10.25f), false},
        {"min equal NaN", isMinEqual(nan, nan), false},
    };
    for (const ToleranceCase& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
}

// --- Line types ---

struct LineTypeCase {
    const char* name;
    std::vector<QVPoint> points;
    QVRect box; // the path the parser gave before the points
    int32_t type;
};

// Points that nearly repeat their predecessor must not count for the type. In the case within 0.1,
// the heights 5.09 and 4.95 are each close to the first point's 5 but 0.14 apart, so a check
// between neighbours would reject it. Four corners are a small square at 6 x 3 but a rectangle
// from a side of exactly 7.1 on, whether or not the outline returns to its start.
TEST(QVDocxRunPath, LineTypeOfThePoints)
{
    const std::vector<LineTypeCase> cases = {
        {"nothing", {}, rect(0, 0, 0, 0), kQVDocxPathShape},
        {"horizontal after a repeated point",
         {{0, 0}, {0, 0.0005f}, {10, 0}},
         rect(0, 0, 10, 0),
         kQVDocxPathHorizontalLine},
        {"horizontal within 0.1",
         {{0, 5}, {10, 5.09f}, {20, 4.95f}},
         rect(0, 5, 20, 0.1f),
         kQVDocxPathHorizontalLine},
        {"vertical", {{5, 0}, {5.05f, 30}}, rect(5, 0, 0.05f, 30), kQVDocxPathVerticalLine},
        // The repeated start would tilt the line through the first two points.
        {"diagonal with a doubled start",
         {{0, 0}, {0.0005f, 0}, {10, 10}},
         rect(0, 0, 10, 10),
         kQVDocxPathItalicLine},
        {"diagonal collinear", {{0, 0}, {1, 1}, {5, 5}}, rect(0, 0, 5, 5), kQVDocxPathItalicLine},
        {"small square 6 x 3",
         {{0, 0}, {6, 0}, {6, 3}, {0, 3}, {0, 0}},
         rect(0, 0, 6, 3),
         kQVDocxPathSmallSquare},
        {"rectangle 8 x 3",
         {{0, 0}, {8, 0}, {8, 3}, {0, 3}, {0, 0}},
         rect(0, 0, 8, 3),
         kQVDocxPathRectangle},
        {"rectangle the other way round",
         {{0, 0}, {0, 30}, {8, 30}, {8, 0}},
         rect(0, 0, 8, 30),
         kQVDocxPathRectangle},
        {"rectangle 7.1 exactly",
         {{0, 0}, {7.1f, 0}, {7.1f, 3}, {0, 3}},
         rect(0, 0, 7.1f, 3),
         kQVDocxPathRectangle},
        {"triangle", {{0, 0}, {10, 0}, {5, 8}, {0, 0}}, rect(0, 0, 10, 8), kQVDocxPathShape},
        {"rectangle of eight points",
         {{0, 0}, {8, 0}, {8, 3}, {0, 3}, {0, 1}, {2, 1}, {2, 2}, {0, 2}},
         rect(0, 0, 8, 3),
         kQVDocxPathShape},
    };
    for (const LineTypeCase& c : cases) {
        // A pool for each case, so that autoreleased objects of one case are gone before the next
        // begins.
        QVAutoReleasePoolScope pool;
        Ref<QVDocxRunPath> run(new QVDocxRunPath());
        Ref<QVPath> path(
            rectPath(c.box.origin.x, c.box.origin.y, c.box.size.width, c.box.size.height));
        // The path goes in before the points, the same order as the parser's, so that the run has
        // its box when the type is worked out from the points.
        run->setRunQVPath(path.get());
        QVArray* points = pointArray(c.points);
        run->setRunLinePointArray(points);
        points->release();
        EXPECT_EQ(run->runLineType, c.type) << c.name;
        // Near repeats are skipped only for finding the type. Dropping them from the stored array
        // would change what later code reads.
        EXPECT_EQ(run->runLinePointArray->count(), static_cast<int64_t>(c.points.size()))
            << c.name << ": the run keeps the points as given";
    }
}

// Starts from a 20 x 10 rectangle to show that null points work the type out anew instead of
// leaving the old one. The array becomes an empty one, so callers can count it without a null
// check.
TEST(QVDocxRunPath, NullPointsGiveAShapeWithoutPoints)
{
    Ref<QVDocxRunPath> run(newRect(0, 0, 20, 10));
    ASSERT_EQ(run->runLineType, kQVDocxPathRectangle);
    run->setRunLinePointArray(nullptr);
    EXPECT_EQ(run->runLineType, kQVDocxPathShape);
    ASSERT_NE(run->runLinePointArray, nullptr);
    EXPECT_EQ(run->runLinePointArray->count(), 0);
}

// --- Boxes ---

TEST(QVDocxRunPath, StrokedLineHasTheThicknessOfItsStroke)
{
    // Half the stroke lies on each side of the line: width 2 around y 50 gives 49 to 51. The
    // length stays 100, as nothing is added at the ends.
    Ref<QVDocxRunPath> stroked(newRun(polyline({{10, 50}, {110, 50}}), kBlackStroke));
    expectRect(stroked->boundingBox, rect(10, 49, 100, 2));

    Paint vertical = kBlackStroke;
    vertical.lineWidth = 3.0f;
    // The same rule sideways: width 3 around x 10 gives 8.5 to 11.5.
    Ref<QVDocxRunPath> upright(newRun(polyline({{10, 0}, {10, 40}}), vertical));
    expectRect(upright->boundingBox, rect(8.5f, 0, 3, 40));

    // Unstroked the line has no height, and no overlap test finds anything in it.
    Ref<QVDocxRunPath> bare(newRun(polyline({{10, 50}, {110, 50}}), kBlackFill));
    expectRect(bare->boundingBox, rect(10, 50, 100, 0));
    bool adjacent = false;
    // Even the line tested against itself is no overlap, because its box has no area.
    EXPECT_FALSE(bare->isRectOverlapRunPath(bare.get(), &adjacent));
}

TEST(QVDocxRunPath, BoxOfAnEmptyPathIsZero)
{
    Ref<QVDocxRunPath> run(new QVDocxRunPath());
    // A null path is replaced by an empty one, so runQVPath can still be asked for its elements,
    // and both the box and any covered area are zero.
    run->setRunQVPath(nullptr);
    expectRect(run->boundingBox, QVRectZero);
    EXPECT_EQ(run->runQVPath->elementCount(), 0);
    EXPECT_FLOAT_EQ(run->areaIntersectionRect(rect(0, 0, 100, 100)), 0.0f);
}

// --- Copies ---

TEST(QVDocxRunPath, CopySharesTheInfoAndKeepsTheBox)
{
    // The copy has its own path object but the same info object. Box, line type and table flag
    // carry over, while the scan index and z number do not: the 7 and 9 set here come back as 0
    // and 1.
    QVAutoReleasePoolScope pool;
    Ref<QVDocxRunPath> run(newRun(polyline({{10, 50}, {110, 50}}), kBlackStroke, 7));
    run->isTableLine = true;
    run->pictZIndex = 9;
    Ref<QVDocxRunPath> copy(run->copy());
    EXPECT_EQ(copy->pictInfo, run->pictInfo);
    expectRect(copy->boundingBox, rect(10, 49, 100, 2));
    EXPECT_EQ(copy->runLineType, kQVDocxPathHorizontalLine);
    EXPECT_TRUE(copy->isTableLine);
    EXPECT_NE(copy->runQVPath, run->runQVPath);
    EXPECT_EQ(copy->runQVPath->elementCount(), 2);
    EXPECT_EQ(copy->pdfScanIndex, 0);
    EXPECT_EQ(copy->pictZIndex, 1);

    QVColor red(1.0f, 0.0f, 0.0f, 1.0f);
    // Because the info is shared, a colour set through the copy shows on the original as well.
    // Code that recolours a copy must give it its own info first.
    copy->pathInfo()->setStrokecolor(&red);
    EXPECT_STREQ(run->pathInfo()->strokecolorString(false), "FF0000");
}

// --- Tests on one path ---

struct OverlapCase {
    const char* name;
    QVRect other;
    Paint otherPaint;
    bool overlap;
    bool adjacent; // as left by the test; starts true
};

// The gap cases compare the common box with the area covered. With a gap of 1 the box is 21 x 5 =
// 105 against 50 + 50, so 5 are bare, and with a gap of 2 it is 110, so 10 are bare. The crossing
// pair has a box of 15 x 7 = 105 but shares 15, covers only 85 and leaves 20 bare; a plain sum of
// areas would make it look as good as the gap of 1.
TEST(QVDocxRunPath, RectanglesOverlapOrSitSideBySide)
{
    const OverlapCase cases[] = {
        {"touching", rect(10, 0, 10, 5), kBlackFill, true, true},
        {"gap of 1 costs 5 in area", rect(11, 0, 10, 5), kBlackFill, true, true},
        {"gap of 2 costs 10", rect(12, 0, 10, 5), kBlackFill, false, false},
        {"red beside black", rect(10, 0, 10, 5), kRedFill, false, true},
        {"red over black", rect(0, 0, 10, 5), kRedFill, false, true},
        // Containment within the reach of 1 leaves the side-by-side answer alone.
        {"inside grown by 1", rect(-0.5f, -0.5f, 10.5f, 6), kBlackFill, true, true},
        {"crossing", rect(5, 2, 10, 5), kBlackFill, false, false},
        {"paints nothing: takes the colour", rect(10, 0, 10, 5), {false, false}, true, true},
    };
    Ref<QVDocxRunPath> run(newRect(0, 0, 10, 5, kBlackFill));
    for (const OverlapCase& c : cases) {
        Ref<QVDocxRunPath> other(newRect(c.other.origin.x, c.other.origin.y, c.other.size.width,
                                         c.other.size.height, c.otherPaint));
        // Starting from true means an expected false proves that the call wrote the flag. An
        // expected true may be either written or left alone, so callers must set the flag before
        // the call.
        bool adjacent = true;
        EXPECT_EQ(run->isRectOverlapRunPath(other.get(), &adjacent), c.overlap) << c.name;
        EXPECT_EQ(adjacent, c.adjacent) << c.name;
    }
    // A null path is no overlap, and with it the flag pointer may be null too.
    EXPECT_FALSE(run->isRectOverlapRunPath(nullptr, nullptr));
}

TEST(QVDocxRunPath, ThinOutlinesMustLieCloser)
{
    // A box sticking out 0.45 on the left of a frame: within reach of outlines under a point
    // wide (0.5), beyond that of outlines under half a point (0.375), and too far from
    // filling the common box to sit side by side.
    for (const float width : {0.25f, 0.75f}) {
        const Paint outline = {false, true, 0, 0, 0, width};
        // Frame and box have the same line width, so the stroke does not change the 0.45 between
        // their left edges, and only the reach varies between the two rounds.
        Ref<QVDocxRunPath> frame(newRect(0, 0, 100, 100, outline));
        Ref<QVDocxRunPath> box(newRect(-0.45f, 10, 50, 50, outline));
        bool adjacent = true;
        // At 0.25 the reach of 0.375 is less than 0.45, so the answer is false, and at 0.75 the
        // reach of 0.5 covers it.
        EXPECT_EQ(frame->isRectOverlapRunPath(box.get(), &adjacent), width > 0.5f) << width;
        // Within reach the side-by-side answer is left as it was.
        EXPECT_EQ(adjacent, width > 0.5f) << width;
    }
}

struct ExtentCase {
    const char* name;
    std::vector<QVPoint> other;
    Paint otherPaint;
    // Whether the piece continues the black line from (0, 50) to (100, 50).
    bool extends;
};

// Two pieces belong together when they have the same direction, the same colour and the same
// height, and the gap is small: 3 still passes and 5 does not. One point of offset across the line
// is already too much, although strokes of width 2 would overlap there. A piece lying inside the
// line also counts.
TEST(QVDocxRunPath, LinePiecesContinueEachOther)
{
    const Paint redStroke = {false, true, 1.0f, 0.0f, 0.0f, 2.0f};
    const std::vector<ExtentCase> cases = {
        {"gap of 2", {{102, 50}, {150, 50}}, kBlackStroke, true},
        {"gap of 3", {{103, 50}, {150, 50}}, kBlackStroke, true},
        {"gap of 5", {{105, 50}, {150, 50}}, kBlackStroke, false},
        {"inside", {{20, 50}, {40, 50}}, kBlackStroke, true},
        {"other colour", {{102, 50}, {150, 50}}, redStroke, false},
        {"a line below", {{102, 51}, {150, 51}}, kBlackStroke, false},
        {"vertical", {{120, 0}, {120, 40}}, kBlackStroke, false},
    };
    Ref<QVDocxRunPath> run(newRun(polyline({{0, 50}, {100, 50}}), kBlackStroke));
    ASSERT_EQ(run->runLineType, kQVDocxPathHorizontalLine);
    for (const ExtentCase& c : cases) {
        Ref<QVPath> path(new QVPath());
        path->moveTo(c.other[0]);
        path->lineTo(c.other[1]);
        Ref<QVDocxRunPath> other(newRun(path.release(), c.otherPaint));
        EXPECT_EQ(run->isLineExtentsRunPath(other.get()), c.extends) << c.name;
    }
    // The same rule along y: the gap from 40 to 42 is 2.
    Ref<QVDocxRunPath> vertical(newRun(polyline({{0, 0}, {0, 40}}), kBlackStroke));
    Ref<QVDocxRunPath> below(newRun(polyline({{0, 42}, {0, 80}}), kBlackStroke));
    EXPECT_TRUE(vertical->isLineExtentsRunPath(below.get()));

    // A small square goes on a line; two small squares are no line at all.
    Ref<QVDocxRunPath> dot(newRect(101, 49, 2, 2, {true, true, 0, 0, 0, 2.0f}));
    ASSERT_EQ(dot->runLineType, kQVDocxPathSmallSquare);
    // The square spans x 101 to 103 and is centred on the line's y 50, so it can be taken as a dot
    // that continues the line.
    EXPECT_TRUE(run->isLineExtentsRunPath(dot.get()));
    Ref<QVDocxRunPath> dot2(newRect(104, 49, 2, 2, {true, true, 0, 0, 0, 2.0f}));
    // These squares are only 1 apart, yet neither has a direction that the other could continue.
    EXPECT_FALSE(dot->isLineExtentsRunPath(dot2.get()));
}

TEST(QVDocxRunPath, HidesWhatWasDrawnBefore)
{
    QVAutoReleasePoolScope pool;
    // The last argument is the scan index. Only what has a lower index than the cover's 5 was
    // drawn before it and can be hidden by it.
    Ref<QVDocxRunPath> cover(newRect(0, 0, 50, 50, kBlackFill, 5));
    Ref<QVDocxRunPath> earlier(newRect(40, 40, 20, 20, kBlackFill, 4));
    Ref<QVDocxRunPath> later(newRect(40, 40, 20, 20, kBlackFill, 6));
    // Drawn earlier, but it reaches only 0.5 under the cover, from 49.5 to 50, which is too little
    // to count as hidden.
    Ref<QVDocxRunPath> sliver(newRect(49.5f, 0, 20, 20, kBlackFill, 1));
    Ref<QVArray> laterOnly(arrayOf({later.get(), sliver.get()}));
    // The later path comes first in the list, so the search must go on past an entry that does not
    // qualify.
    Ref<QVArray> withEarlier(arrayOf({later.get(), earlier.get()}));
    EXPECT_FALSE(cover->findHideRunPaths(laterOnly.get()));
    EXPECT_TRUE(cover->findHideRunPaths(withEarlier.get()));
    EXPECT_FALSE(cover->findHideRunPaths(nullptr));

    // Pictures are measured by their const display rectangle.
    auto* info = new QVDocxImageInfo();
    // The picture spans x 45 to 75 and y 10 to 40, so 5 x 30 of it lies under the cover. That
    // stays the same below, and only the scan index decides the answer.
    info->displayX = 45;
    info->displayY = 10;
    info->displayWidth = 30;
    info->displayHeight = 30;
    Ref<QVDocxRunImage> image(new QVDocxRunImage());
    image->setPictInfo(info);
    info->release();
    image->setPdfScanIndex(2);
    Ref<QVArray> images(arrayOf({image.get()}));
    EXPECT_TRUE(cover->findHideRunImages(images.get()));
    image->setPdfScanIndex(9);
    EXPECT_FALSE(cover->findHideRunImages(images.get()));
    EXPECT_FALSE(cover->findHideRunImages(nullptr));
}

TEST(QVDocxRunPath, IntersectsWithAnInset)
{
    Ref<QVDocxRunPath> run(newRect(0, 0, 10, 10));
    Ref<QVDocxRunPath> apart(newRect(12, 0, 10, 10));
    Ref<QVArray> list(arrayOf({apart.get()}));
    EXPECT_FALSE(run->isIntersectRunPaths(list.get(), QVSizeMake(0, 0)));
    EXPECT_TRUE(run->isIntersectRunPaths(list.get(), QVSizeMake(-2.5f, -2.5f)));
    EXPECT_FALSE(run->isIntersectRunPaths(list.get(), QVSizeMake(-2.0f, -2.0f)));
    Ref<QVDocxRunPath> overlapping(newRect(9, 0, 10, 10));
    Ref<QVArray> near(arrayOf({overlapping.get()}));
    EXPECT_TRUE(run->isIntersectRunPaths(near.get(), QVSizeMake(0, 0)));
    EXPECT_FALSE(run->isIntersectRunPaths(near.get(), QVSizeMake(1, 1)));
}

TEST(QVDocxRunPath, AloneRectangle)
{
    const Paint outline = {false, true, 0, 0, 0, 1.0f};
    Ref<QVDocxRunPath> box(newRect(100, 100, 50, 30, outline));
    ASSERT_EQ(box->runLineType, kQVDocxPathRectangle);
    // The frame encloses the box completely and still does not end its being alone, so a page
    // border does no harm.
    Ref<QVDocxRunPath> frame(newRect(0, 0, 500, 500, outline));
    Ref<QVDocxRunPath> far(newRect(300, 300, 20, 20, outline));
    // Starts at 151, just 1 point to the right of the box's edge at 150, which is near enough to
    // count as a neighbour.
    Ref<QVDocxRunPath> close(newRect(151, 100, 20, 20, outline));
    Ref<QVArray> quiet(arrayOf({frame.get(), far.get()}));
    Ref<QVArray> crowded(arrayOf({frame.get(), close.get()}));
    EXPECT_TRUE(box->isAloneRectWithRunPaths(quiet.get()));
    EXPECT_FALSE(box->isAloneRectWithRunPaths(crowded.get()));
    // Only a stroked rectangle can stand alone.
    Ref<QVDocxRunPath> filled(newRect(100, 100, 50, 30, kBlackFill));
    EXPECT_FALSE(filled->isAloneRectWithRunPaths(quiet.get()));
}

TEST(QVDocxRunPath, AreaCoveredOfARectangle)
{
    QVAutoReleasePoolScope pool;
    // One path with three separate parts. Areas are added up part by part, not taken from the
    // common box, which would also count the gap between x 10 and x 20.
    Ref<QVPath> path(rectPath(0, 0, 10, 10));
    Ref<QVPath> second(rectPath(20, 0, 10, 10));
    Ref<QVPath> third(rectPath(0, 30, 10, 0.5f));
    path->append(second.get());
    path->append(third.get());
    Ref<QVDocxRunPath> run(newRun(path.release()));
    // Half of the first square, a quarter of the second; the sliver is too thin to count.
    EXPECT_FLOAT_EQ(run->areaIntersectionRect(rect(5, 0, 20, 40)), 50.0f + 50.0f);
    // The first part gives 10 x 5 = 50 and the second 5 x 5 = 25. In the call before, each square
    // gives 5 x 10 = 50, and the 2.5 of the sliver inside the rectangle are left out.
    EXPECT_FLOAT_EQ(run->areaIntersectionRect(rect(0, 0, 25, 5)), 50.0f + 25.0f);
    EXPECT_FLOAT_EQ(run->areaIntersectionRect(rect(100, 100, 5, 5)), 0.0f);
}

TEST(QVDocxRunPath, ColoursOfTheParts)
{
    Ref<QVDocxRunPath> fill(newRect(0, 0, 10, 10, kRedFill));
    const QVDocx_Color red = {255, 0, 0, 255};
    // Off by 4 in red and in green, which still counts as the same colour.
    const QVDocx_Color nearRed = {251, 4, 0, 255};
    const QVDocx_Color black = {0, 0, 0, 255};
    EXPECT_TRUE(fill->isEqualColor(red));
    EXPECT_TRUE(fill->isEqualColor(nearRed));
    EXPECT_FALSE(fill->isEqualColor(black));
    EXPECT_TRUE(fill->isLooksLikeOnlyFilling());

    // A black outline on a red fill: neither only a filling nor of one colour.
    fill->pathInfo()->stroked = true;
    QVColor blackColor(0.0f, 0.0f, 0.0f, 1.0f);
    fill->pathInfo()->setStrokecolor(&blackColor);
    EXPECT_FALSE(fill->isLooksLikeOnlyFilling());
    // Each part that is painted has to match, so the black outline spoils the match with the red
    // fill.
    EXPECT_FALSE(fill->isEqualColor(red));

    Ref<QVDocxRunPath> nothing(newRect(0, 0, 10, 10, {false, false}));
    // With nothing painted there is no part that could differ, so it matches whatever colour is
    // asked for. It still does not pass as a filling.
    EXPECT_TRUE(nothing->isEqualColor(red));
    EXPECT_FALSE(nothing->isLooksLikeOnlyFilling());
}

// --- Groups ---

TEST(QVDocxRunPath, GroupBoundsPointsAndComplexity)
{
    // Together the two reach from (10, 10) to (50, 50), since the second ends at 40 + 10 and 20 +
    // 30. A union started from the zero rectangle would give 50 x 50 from (0, 0) instead.
    Ref<QVDocxRunPath> a(newRect(10, 10, 5, 5));
    Ref<QVDocxRunPath> b(newRect(40, 20, 10, 30));
    Ref<QVArray> both(arrayOf({a.get(), b.get()}));
    // The union of the members alone, not reaching out to (0, 0).
    expectRect(QVDocxRunPath::BoundsOfRunPaths(both.get()), rect(10, 10, 40, 40));
    expectRect(QVDocxRunPath::BoundsOfRunPaths(nullptr), QVRectZero);
    // Each rectangle counts five points, so two make ten.
    EXPECT_EQ(QVDocxRunPath::CountOfPoints(both.get()), 10);
    EXPECT_EQ(QVDocxRunPath::CountOfPoints(nullptr), 0);

    // Ten elements over 40 points: 10 > 40 / 7.1 + 6 (11.6) is false.
    EXPECT_FALSE(QVDocxRunPath::IsRunPathsComplex2Image(both.get()));
    // Twelve corners make twelve elements, one move and eleven lines, packed into a width of 22.
    // That is only two more than the rectangles above, but the smaller extent lowers the limit to
    // 22 / 7.1 + 6, about 9.1.
    Ref<QVDocxRunPath> star(newRun(polyline({{0, 0},
                                             {2, 9},
                                             {4, 0},
                                             {6, 9},
                                             {8, 0},
                                             {10, 9},
                                             {12, 0},
                                             {14, 9},
                                             {16, 0},
                                             {18, 9},
                                             {20, 0},
                                             {22, 9}})));
    Ref<QVArray> zigzag(arrayOf({star.get()}));
    // Twelve elements over 22 points: 12 > 9.1.
    EXPECT_TRUE(QVDocxRunPath::IsRunPathsComplex2Image(zigzag.get()));
    EXPECT_FALSE(QVDocxRunPath::IsRunPathsComplex2Image(nullptr));
}
