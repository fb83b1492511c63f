#pragma once
// Raster operations on 24-bit BMP images (CBmp): whole-image colour transforms, flips and
// resizing, copy, cut, paste and blending of rectangles, rotation of a rectangle, and drawing
// of points, lines, polygons, rectangles, circles and filled areas in one colour, built on
// functions that list the points of those shapes.
//
// Pixel (x, y) is the 3 bytes at y × stride + x × 3 of the image's pixel array; y counts stored
// rows, so y = 0 is the picture's bottom row. Points outside an image are skipped.
#include <cstdint>
#include <vector>

#include "foundation/images/CBmp.h"

// A pixel position. Points are ordered by x, then by y.
struct TagPoint {
    uint32_t x;
    uint32_t y;
};

inline bool operator<(const TagPoint& a, const TagPoint& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

inline bool operator==(const TagPoint& a, const TagPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// A colour stored into a pixel byte for byte in the pixel's own order.
struct TagRGB {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
};

using TagPointList = std::vector<TagPoint>;

// Whole-image transforms (in place).
void BmpTransNoColor(CBmp& image);                   // each pixel becomes the mean of its bytes
void BmpTransBlackWhite(CBmp& image, double factor); // above factor × average: white, else black
void BmpReverseColor(CBmp& image);                   // each byte b becomes 255 − b
void BmpAdjustBr(CBmp& image, double gain, double offset); // v × gain + offset, clamped, rounded
void BmpHorFlip(CBmp& image);
void BmpVerFlip(CBmp& image);
void BmpResize(CBmp& image, uint32_t width, uint32_t height); // nearest pixel

// Rectangles. BmpCopy and BmpCut answer a new image of the rectangle's size (black where the
// rectangle leaves the source); BmpCut also fills the copied pixels of `image` with `colour`.
CBmp BmpCopy(const CBmp& image, TagPoint origin, uint32_t width, uint32_t height);
CBmp BmpCut(CBmp& image, TagPoint origin, uint32_t width, uint32_t height, TagRGB colour);
void BmpPaste(CBmp& target, const CBmp& source, TagPoint origin);
// Each covered target byte t becomes t × alpha + s × (1 − alpha); false for alpha outside 0..1.
bool BmpTransparent(CBmp& target, const CBmp& source, double alpha, TagPoint origin);
// Rotates the rectangle (origin, width, height) about `centre` by `angle` radians; the
// rectangle's old place is filled with `colour` first.
void BmpRotate(CBmp& image, TagPoint centre, double angle, TagPoint origin, uint32_t width,
               uint32_t height, TagRGB colour);

// Values.
uint32_t BmpCalcAvgColor(const CBmp& image); // mean of all pixel bytes; 0 for an empty image
double PointCalcDist(TagPoint a, TagPoint b);
// `point` rotated about `centre`; false (out untouched) when a coordinate would be negative
// or too large.
bool BmpRotatePoint(TagPoint centre, double angle, TagPoint point, TagPoint& out);

// Point lists.
TagPointList BmpGetLinePoint(TagPoint a, TagPoint b);
TagPointList BmpGetPolygonPoint(const TagPointList& corners);
TagPointList BmpGetRectPoint(TagPoint origin, uint32_t width, uint32_t height);
TagPointList BmpGetCirclePoint(TagPoint centre, uint32_t radius);
// The 4-connected region around `seed` that the boundary points enclose, growing only below
// `limitX` in x and below `limitY` in y.
TagPointList BmpGetAreaPoint(const TagPointList& boundary, TagPoint seed, uint32_t limitX,
                             uint32_t limitY);

// Drawing in one colour.
void BmpDrawPoint(CBmp& image, TagPoint point, TagRGB colour);
void BmpDrawPoints(CBmp& image, const TagPointList& points, TagRGB colour);
void BmpDrawLine(CBmp& image, TagPoint a, TagPoint b, TagRGB colour);
void BmpDrawPolygon(CBmp& image, const TagPointList& corners, TagRGB colour);
void BmpDrawRect(CBmp& image, TagPoint origin, uint32_t width, uint32_t height, TagRGB colour);
void BmpDrawCircle(CBmp& image, TagPoint centre, uint32_t radius, TagRGB colour);
// Fills the region around `seed` inside the boundary (not the boundary itself).
void BmpDrawArea(CBmp& image, const TagPointList& boundary, TagPoint seed, TagRGB colour);
