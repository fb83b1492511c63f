/*
 * Checks the pixel operations on CBmp images and the point lists behind the drawing calls. Point
 * functions are compared with literal lists, sizes or distances. Image functions run on small
 * pictures from numbered, where colour encodes position, or from filled, where one colour covers
 * the whole picture. pixel and bytesOf then copy results out for comparison, either as one B, G, R
 * triple or as the whole buffer. Most image operations change their argument in place, so the
 * expected side comes from a fresh picture or an earlier copy. A test that reuses an image
 * therefore depends on the order of its calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/images/QVBmpRaster.h"

namespace {

// An image whose pixel (x, y) is B = x, G = y, R = 10 × x + y.
CBmp numbered(uint32_t width, uint32_t height)
{
    CBmp bmp;
    // The non-fatal EXPECT is needed because gtest's ASSERT macros return without a value, which a
    // function returning CBmp cannot do.
    EXPECT_TRUE(bmp.Init(width, height));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            unsigned char* p = bmp.PixelAt(x, y);
            // The casts keep the low eight bits, so the pattern stays unambiguous only for small
            // pictures. The largest here is 9 × 9, whose last pixel (8, 8) has R = 88.
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t(10 * x + y);
        }
    }
    return bmp;
}

// The colour arguments follow the order of the bytes in memory, blue first, so a call reads like
// the expected triples in the tests.
CBmp filled(uint32_t width, uint32_t height, unsigned char b, unsigned char g, unsigned char r)
{
    CBmp bmp;
    EXPECT_TRUE(bmp.Init(width, height));
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            unsigned char* p = bmp.PixelAt(x, y);
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return bmp;
}

// Returns a copy, which gtest can compare and print as a whole and which stays valid after the
// image is changed or replaced.
std::vector<unsigned char> pixel(const CBmp& bmp, uint32_t x, uint32_t y)
{
    const unsigned char* p = bmp.PixelAt(x, y);
    return {p[0], p[1], p[2]};
}

// Takes whole rows including their padding, so equality of two results also covers the unused
// bytes at the row ends. The size_t cast makes the product of stride and height use the wider
// type.
std::vector<unsigned char> bytesOf(const CBmp& bmp)
{
    return std::vector<unsigned char>(bmp.Pixels(),
                                      bmp.Pixels() + size_t(bmp.Stride()) * bmp.Height());
}

bool contains(const TagPointList& points, TagPoint p)
{
    for (const TagPoint& q : points) {
        if (q == p) {
            return true;
        }
    }
    return false;
}

// The fields are in B, G, R order: the 255 comes last here and also last in the pixels that the
// drawing tests read back.
constexpr TagRGB kRed{0, 0, 255};

} // namespace

TEST(BmpRaster, LinePointsTouchAndKeepTheirEnds)
{
    // The first two rows swap the ends and expect the same list, so the result does not depend on
    // direction. The longer axis gets one point per step: from (0, 0) to (2, 5) there are six
    // points, one for each y from 0 to 5. The fourth row starts at the smaller x and so runs down
    // in y, and equal ends give a single point.
    const struct {
        TagPoint a, b;
        TagPointList want;
    } cases[] = {
        {{0, 0}, {2, 5}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}}},
        {{2, 5}, {0, 0}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}}},
        {{3, 7}, {3, 2}, {{3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}}},
        {{0, 5}, {3, 0}, {{0, 5}, {0, 4}, {1, 3}, {2, 2}, {2, 1}, {3, 0}}},
        {{1, 1}, {4, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{6, 6}, {6, 6}, {{6, 6}}},
    };
    for (const auto& c : cases) {
        const TagPointList got = BmpGetLinePoint(c.a, c.b);
        EXPECT_EQ(got, c.want) << c.a.x << "," << c.a.y << " to " << c.b.x << "," << c.b.y;
    }
}

TEST(BmpRaster, PolygonsAndRectanglesAreSetsInPointOrder)
{
    // A single vertex is a polygon of one point, and two vertices give the plain line with no
    // point repeated by the way back.
    EXPECT_EQ(BmpGetPolygonPoint({{4, 4}}), TagPointList({{4, 4}}));
    EXPECT_EQ(BmpGetPolygonPoint({{0, 0}, {2, 5}}), BmpGetLinePoint({0, 0}, {2, 5}));
    EXPECT_TRUE(BmpGetPolygonPoint({}).empty());
    // Width and height count points, not distances: 3 × 2 from (1, 1) covers x 1 to 3 and y 1 to
    // 2. Order is by x, then y, and at this size the outline has no interior to leave out.
    EXPECT_EQ(BmpGetRectPoint({1, 1}, 3, 2),
              TagPointList({{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}}));
    // A 4 × 4 square has 16 points, of which the inner 2 × 2 are missing, leaving 12. Corners
    // shared by two sides are counted once.
    const TagPointList square = BmpGetRectPoint({0, 0}, 4, 4);
    EXPECT_EQ(square.size(), 12u); // the outline only
    EXPECT_FALSE(contains(square, {1, 1}));
    EXPECT_TRUE(BmpGetRectPoint({5, 5}, 0, 3).empty());
}

TEST(BmpRaster, CirclePointsLieOnTheCircle)
{
    const TagPointList points = BmpGetCirclePoint({10, 10}, 2);
    // The four axis points must be exact. The others are rounded to the grid, so the next loop
    // allows 0.6 either side of the radius.
    for (TagPoint p : {TagPoint{12, 10}, TagPoint{10, 12}, TagPoint{8, 10}, TagPoint{10, 8}}) {
        EXPECT_TRUE(contains(points, p)) << p.x << "," << p.y;
    }
    for (const TagPoint& p : points) {
        EXPECT_NEAR(PointCalcDist(p, {10, 10}), 2.0, 0.6) << p.x << "," << p.y;
    }
    EXPECT_TRUE(BmpGetCirclePoint({10, 10}, 0).empty());
    // Near the origin, mirrors with a negative x or y are dropped.
    for (const TagPoint& p : BmpGetCirclePoint({1, 1}, 3)) {
        // The centre is nearer to both axes than the radius of 3, so part of the circle falls
        // below zero. A coordinate that wrapped round to a huge unsigned value would fail this
        // distance limit.
        EXPECT_LE(PointCalcDist(p, {1, 1}), 3.6);
    }
}

TEST(BmpRaster, AreaGrowsInsideItsBoundaryAndStaysBounded)
{
    // The outline occupies 0 and 4 on both axes, so growth from (2, 2) reaches x and y 1 to 3,
    // which is nine points. The front and back checks rely on the result being ordered by x, then
    // y. The limits of 100 are far away and play no part.
    const TagPointList inside = BmpGetAreaPoint(BmpGetRectPoint({0, 0}, 5, 5), {2, 2}, 100, 100);
    EXPECT_EQ(inside.size(), 9u);
    EXPECT_EQ(inside.front(), (TagPoint{1, 1}));
    EXPECT_EQ(inside.back(), (TagPoint{3, 3}));
    // No boundary at all: the limits stop it.
    EXPECT_EQ(BmpGetAreaPoint({}, {1, 1}, 3, 2).size(), 6u);
    // A seed past the limits grows only back toward the origin.
    EXPECT_EQ(BmpGetAreaPoint({}, {4, 0}, 2, 1).size(), 5u);
}

TEST(BmpRaster, RotatePointAndDistance)
{
    // The value 77 is a marker: it shows below whether a refused call has written to its output.
    TagPoint out{77, 77};
    // The offset from the centre, (2, 0), becomes (0, -2) after a quarter turn, which fixes the
    // direction of positive angles. The half turn then takes (2, 1) to (-2, -1), giving (8, 9).
    ASSERT_TRUE(BmpRotatePoint({10, 10}, M_PI / 2, {12, 10}, out));
    EXPECT_EQ(out, (TagPoint{10, 8}));
    ASSERT_TRUE(BmpRotatePoint({10, 10}, M_PI, {12, 11}, out));
    EXPECT_EQ(out, (TagPoint{8, 9}));
    out = TagPoint{77, 77};
    // Half a turn about the origin would take (3, 0) to x = -3, which a point cannot hold, so the
    // call returns false and leaves the output alone.
    EXPECT_FALSE(BmpRotatePoint({0, 0}, M_PI, {3, 0}, out));
    EXPECT_EQ(out, (TagPoint{77, 77}));
    EXPECT_DOUBLE_EQ(PointCalcDist({0, 0}, {3, 4}), 5.0);
}

TEST(BmpRaster, ColourTransforms)
{
    CBmp image = filled(4, 2, 30, 60, 90);
    // The mean of 30, 60 and 90 is 60. The second argument of BmpTransBlackWhite scales this
    // average into the threshold: at 1.0 a pixel must exceed 60 and turns black, at 0.5 it must
    // exceed 30 and turns white.
    EXPECT_EQ(BmpCalcAvgColor(image), 60u);
    BmpTransBlackWhite(image, 1.0); // 60 is not above 60
    EXPECT_EQ(pixel(image, 3, 1), std::vector<unsigned char>({0, 0, 0}));

    image = filled(4, 2, 30, 60, 90);
    BmpTransBlackWhite(image, 0.5);
    EXPECT_EQ(pixel(image, 0, 0), std::vector<unsigned char>({255, 255, 255}));

    image = filled(2, 2, 10, 20, 40);
    BmpTransNoColor(image);
    // (10 + 20 + 40) / 3 is 23.33, stored as 23 in all three channels. Reversal then works on this
    // grey picture and gives 255 - 23 = 232.
    EXPECT_EQ(pixel(image, 1, 1), std::vector<unsigned char>({23, 23, 23}));
    BmpReverseColor(image);
    EXPECT_EQ(pixel(image, 0, 1), std::vector<unsigned char>({232, 232, 232}));

    image = filled(2, 1, 200, 100, 1);
    // Each channel is multiplied by the second argument, then the third is added. 200 × 2 = 400 is
    // held at 255, and the next call starts from these clamped values, not from the original ones.
    BmpAdjustBr(image, 2.0, 0.0);
    EXPECT_EQ(pixel(image, 0, 0), std::vector<unsigned char>({255, 200, 2}));
    BmpAdjustBr(image, 0.5, -100.25); // 127.5 - 100.25, 100 - 100.25, 1 - 100.25
    EXPECT_EQ(pixel(image, 1, 0), std::vector<unsigned char>({27, 0, 0}));
    // The products are 0.5, 1.5 and 2.5. Rounding halves to even would give 0, 2, 2 instead of the
    // expected 1, 2, 3.
    image = filled(1, 1, 1, 3, 5);
    BmpAdjustBr(image, 0.5, 0.0); // halves away from zero
    EXPECT_EQ(pixel(image, 0, 0), std::vector<unsigned char>({1, 2, 3}));

    // An image that was never initialised has no pixels to average, and the result is defined as
    // zero.
    CBmp empty;
    EXPECT_EQ(BmpCalcAvgColor(empty), 0u);
}

TEST(BmpRaster, FlipsMirrorPixels)
{
    CBmp image = numbered(3, 2);
    // Odd widths and heights have a middle line that must stay put: column 1 of 3 here, and row 1
    // of 3 in the vertical case.
    BmpHorFlip(image);
    EXPECT_EQ(pixel(image, 0, 0), pixel(numbered(3, 2), 2, 0));
    EXPECT_EQ(pixel(image, 1, 1), pixel(numbered(3, 2), 1, 1));
    image = numbered(3, 3);
    BmpVerFlip(image);
    EXPECT_EQ(pixel(image, 2, 0), pixel(numbered(3, 3), 2, 2));
    EXPECT_EQ(pixel(image, 0, 1), pixel(numbered(3, 3), 0, 1));
}

TEST(BmpRaster, ResizeTakesTheNearestPixel)
{
    CBmp image = numbered(3, 3);
    BmpResize(image, 5, 5);
    ASSERT_EQ(image.Width(), 5u);
    ASSERT_EQ(image.Height(), 5u);
    // These values match i × 2 / 4, which is 0, 0.5, 1, 1.5 and 2, with halves going up. First and
    // last pixels of the source therefore stay first and last.
    const uint8_t columns[] = {0, 1, 1, 2, 2};
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(image.PixelAt(i, 0)[0], columns[i]);
        EXPECT_EQ(image.PixelAt(0, i)[1], columns[i]);
    }
    BmpResize(image, 1, 2); // one column: the first
    ASSERT_EQ(image.Width(), 1u);
    // The source is now the 5 × 5 result, so the lower of the two rows comes from its last row,
    // whose G is 2.
    EXPECT_EQ(image.PixelAt(0, 1)[1], 2);
}

TEST(BmpRaster, CopyCutAndPasteStayInsideTheImages)
{
    CBmp image = numbered(4, 3);
    // The copied area reaches past the 4 × 3 source, yet the copy keeps the requested 3 × 3 size.
    // Its pixel (2, 0) would come from x = 4, the first column outside.
    const CBmp copy = BmpCopy(image, {2, 1}, 3, 3);
    ASSERT_EQ(copy.Width(), 3u);
    EXPECT_EQ(pixel(copy, 0, 0), pixel(image, 2, 1));
    EXPECT_EQ(pixel(copy, 1, 1), pixel(image, 3, 2));
    EXPECT_EQ(pixel(copy, 2, 0), std::vector<unsigned char>({0, 0, 0}));   // outside: black
    EXPECT_EQ(BmpCopy(image, {0xFFFFFFFFu, 0}, 2, 1).PixelAt(1, 0)[2], 0); // no wrap-around

    // Only (3, 2) of the requested 5 × 5 area lies in the image. Its old value must reach the
    // returned picture before the fill colour replaces it.
    const CBmp cut = BmpCut(image, {3, 2}, 5, 5, kRed);
    EXPECT_EQ(pixel(cut, 0, 0), pixel(numbered(4, 3), 3, 2));
    EXPECT_EQ(pixel(image, 3, 2), std::vector<unsigned char>({0, 0, 255}));
    EXPECT_EQ(pixel(image, 2, 2), pixel(numbered(4, 3), 2, 2));

    CBmp target = filled(4, 4, 9, 9, 9);
    // Only the pasted picture's (0, 0) lands inside the 4 × 4 target, and the rest is clipped.
    BmpPaste(target, numbered(2, 2), {3, 3});
    EXPECT_EQ(pixel(target, 3, 3), pixel(numbered(2, 2), 0, 0));
    EXPECT_EQ(pixel(target, 2, 3), std::vector<unsigned char>({9, 9, 9}));
}

TEST(BmpRaster, TransparentBlendsWithinAlpha)
{
    CBmp target = filled(2, 2, 10, 100, 200);
    const CBmp source = filled(2, 2, 21, 0, 255);
    const std::vector<unsigned char> before = bytesOf(target);
    // The factor is the weight of the target: 1.0 leaves it as it was and 0.0 replaces it with the
    // source. Values outside 0 to 1 are refused.
    EXPECT_FALSE(BmpTransparent(target, source, 1.5, {0, 0}));
    EXPECT_FALSE(BmpTransparent(target, source, -0.1, {0, 0}));
    EXPECT_TRUE(BmpTransparent(target, source, 1.0, {0, 0}));
    EXPECT_EQ(bytesOf(target), before);
    // Pasting at x = 1 leaves one overlapping column, so column 0 keeps its colour. Blue is (10 +
    // 21) / 2 = 15.5, stored as 16.
    EXPECT_TRUE(BmpTransparent(target, source, 0.5, {1, 0}));
    EXPECT_EQ(pixel(target, 1, 0), std::vector<unsigned char>({16, 50, 228})); // 15.5, 227.5 up
    EXPECT_EQ(pixel(target, 0, 0), std::vector<unsigned char>({10, 100, 200}));
    EXPECT_TRUE(BmpTransparent(target, source, 0.0, {0, 0}));
    EXPECT_EQ(bytesOf(target), bytesOf(source));
}

TEST(BmpRaster, RotateByNothingRestoresTheRectangle)
{
    CBmp image = numbered(9, 9);
    BmpRotate(image, {4, 4}, 0.0, {2, 3}, 4, 3, kRed);
    // The fill colour is passed as well, so a single red pixel left in the rectangle would break
    // this comparison.
    EXPECT_EQ(bytesOf(image), bytesOf(numbered(9, 9)));
}

TEST(BmpRaster, RotateByHalfATurnTurnsTheRectangleOver)
{
    const CBmp original = numbered(9, 9);
    CBmp image = numbered(9, 9);
    // The centre (3, 3) is also the middle of the rectangle, so the turned picture covers its own
    // place and x becomes 6 - x: (2, 2) receives what was at (4, 4). The separate original is
    // needed because the call overwrites its image.
    BmpRotate(image, {3, 3}, M_PI, {2, 2}, 3, 3, kRed);
    for (uint32_t y = 2; y <= 4; ++y) {
        for (uint32_t x = 2; x <= 4; ++x) {
            EXPECT_EQ(pixel(image, x, y), pixel(original, 6 - x, 6 - y)) << x << "," << y;
        }
    }
    EXPECT_EQ(pixel(image, 7, 7), pixel(original, 7, 7));
    EXPECT_EQ(pixel(image, 0, 8), pixel(original, 0, 8));
}

TEST(BmpRaster, DrawingColoursOnlyPointsInside)
{
    CBmp image = filled(5, 5, 1, 1, 1);
    const std::vector<unsigned char> before = bytesOf(image);
    // Valid coordinates run from 0 to 4, so 5 is the first value outside on either axis.
    BmpDrawPoint(image, {5, 0}, kRed); // "Width is over!"
    BmpDrawPoint(image, {0, 5}, kRed); // "Height is over!"
    EXPECT_EQ(bytesOf(image), before);

    BmpDrawLine(image, {0, 0}, {4, 4}, kRed);
    EXPECT_EQ(pixel(image, 2, 2), std::vector<unsigned char>({0, 0, 255}));
    EXPECT_EQ(pixel(image, 2, 3), std::vector<unsigned char>({1, 1, 1}));

    image = filled(6, 6, 1, 1, 1);
    BmpDrawRect(image, {0, 0}, 5, 5, kRed);
    // The area's border is the point list passed in, not the colours already drawn. The border
    // itself is not painted, which is why (0, 4) is still red afterwards.
    BmpDrawArea(image, BmpGetRectPoint({0, 0}, 5, 5), {2, 2}, TagRGB{0, 255, 0});
    EXPECT_EQ(pixel(image, 0, 4), std::vector<unsigned char>({0, 0, 255})); // outline
    EXPECT_EQ(pixel(image, 3, 1), std::vector<unsigned char>({0, 255, 0})); // inside
    EXPECT_EQ(pixel(image, 5, 5), std::vector<unsigned char>({1, 1, 1}));   // outside

    image = filled(30, 30, 1, 1, 1);
    BmpDrawCircle(image, {10, 10}, 5, kRed);
    EXPECT_EQ(pixel(image, 15, 10), std::vector<unsigned char>({0, 0, 255}));
    EXPECT_EQ(pixel(image, 10, 10), std::vector<unsigned char>({1, 1, 1}));
    // (22, 23) lies on the slanted side from (25, 20) to (20, 25), where x + y is 45.
    BmpDrawPolygon(image, {{20, 20}, {25, 20}, {20, 25}}, kRed);
    EXPECT_EQ(pixel(image, 22, 23), std::vector<unsigned char>({0, 0, 255}));
    BmpDrawCircle(image, {28, 28}, 4, kRed); // partly outside: clipped, no crash
    EXPECT_EQ(pixel(image, 28, 24), std::vector<unsigned char>({0, 0, 255}));
}
