/*
 * Edits, measures and draws on CBmp images held as three bytes a pixel in blue, green, red order.
 * Shapes are first worked out as lists of points, without touching an image, and BmpDrawPoints
 * then paints such a list and skips what lies outside. BmpRotate joins both sides: it clears a
 * rectangle, finds the turned outline and its inside as points, and refills them from a saved
 * copy. No state is kept between calls, and missing pixel memory is tested for before pixels are
 * read or written.
 */
#include "foundation/images/QVBmpRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "foundation/core/QVLog.h"

namespace {

// Coordinates are summed in 64 bits so that a far origin cannot wrap back into the image.
bool inside(const CBmp& image, uint64_t x, uint64_t y)
{
    // Also false for an image without pixel memory, so a true answer is enough to call PixelAt. An
    // origin of 4294967295 plus 1 stays 4294967296 here and is refused, where 32 bits would give
    // column 0.
    return image.Pixels() && x < image.Width() && y < image.Height();
}

// Every pixel of the image, in stored order.
template <typename Fn> void forEachPixel(CBmp& image, Fn fn)
{
    // `fn` receives a pointer to the pixel's three bytes and may change them in place; bytes
    // between the end of a row's pixels and the next row are not visited.
    if (!image.Pixels()) {
        return;
    }
    for (uint32_t y = 0; y < image.Height(); ++y) {
        for (uint32_t x = 0; x < image.Width(); ++x) {
            fn(image.PixelAt(x, y));
        }
    }
}

// Writes in stored order, blue first, whatever the order of the fields in TagRGB.
void setPixel(unsigned char* pixel, TagRGB colour)
{
    pixel[0] = colour.blue;
    pixel[1] = colour.green;
    pixel[2] = colour.red;
}

// Halves away from zero, as std::round does.
unsigned char clampRound(double v)
{
    // The limits are tested before the conversion, because casting a double outside the target's
    // range is undefined in C++.
    if (v < 0.0) {
        return 0;
    }
    if (v > 255.0) {
        return 255;
    }
    return static_cast<unsigned char>(std::round(v));
}

// A rounded coordinate, or -1 when it is not a valid unsigned 32-bit value.
int64_t roundedCoordinate(double v)
{
    const double r = std::round(v);
    // Written as a negated comparison so that NaN is refused as well. Values down to just above
    // −0.5 round to zero and are accepted.
    if (!(r >= 0.0) || r > 4294967295.0) {
        return -1;
    }
    return int64_t(r);
}

// Collecting into a set removes the corners that neighbouring lines share.
void addLine(std::set<TagPoint>& points, TagPoint a, TagPoint b)
{
    for (const TagPoint& p : BmpGetLinePoint(a, b)) {
        points.insert(p);
    }
}

} // namespace

// The sum is formed in int, so it cannot overflow a byte, and the mean is truncated: 10, 20, 31
// give 61 ÷ 3 = 20.
void BmpTransNoColor(CBmp& image)
{
    forEachPixel(image, [](unsigned char* p) {
        const unsigned char mean = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3);
        p[0] = p[1] = p[2] = mean;
    });
}

// The threshold is fixed before any pixel changes, as the average would otherwise drift during the
// pass. With an average of 100 and a factor of 1.2 it is 120: a pixel mean of 121 turns white,
// while 120 itself turns black.
void BmpTransBlackWhite(CBmp& image, double factor)
{
    const double threshold = factor * BmpCalcAvgColor(image);
    forEachPixel(image, [threshold](unsigned char* p) {
        const unsigned char v = (p[0] + p[1] + p[2]) / 3 > threshold ? 255 : 0;
        p[0] = p[1] = p[2] = v;
    });
}

// Applying it twice restores the image, since 255 − (255 − v) is v.
void BmpReverseColor(CBmp& image)
{
    forEachPixel(image, [](unsigned char* p) {
        for (int i = 0; i < 3; ++i) {
            p[i] = static_cast<unsigned char>(255 - p[i]);
        }
    });
}

// With gain 1.5 and offset 10, a value of 100 becomes 160, while 200 would give 310 and is held at
// 255. Values clipped this way cannot be recovered by an opposite adjustment.
void BmpAdjustBr(CBmp& image, double gain, double offset)
{
    forEachPixel(image, [gain, offset](unsigned char* p) {
        for (int i = 0; i < 3; ++i) {
            p[i] = clampRound(p[i] * gain + offset);
        }
    });
}

void BmpHorFlip(CBmp& image)
{
    if (!image.Pixels()) {
        return;
    }
    const uint32_t width = image.Width();
    for (uint32_t y = 0; y < image.Height(); ++y) {
        // Stops at half the width, since going on would swap the pairs back. With 5 columns, 0 and
        // 4 then 1 and 3 change places and column 2 stays.
        for (uint32_t x = 0; x < width / 2; ++x) {
            std::swap_ranges(image.PixelAt(x, y), image.PixelAt(x, y) + 3,
                             image.PixelAt(width - 1 - x, y));
        }
    }
}

void BmpVerFlip(CBmp& image)
{
    if (!image.Pixels()) {
        return;
    }
    const uint32_t height = image.Height();
    // Pixel bytes only, so any padding at the end of a stored row stays where it is. An odd middle
    // row is not moved.
    const size_t rowBytes = size_t(image.Width()) * 3;
    for (uint32_t y = 0; y < height / 2; ++y) {
        std::swap_ranges(image.PixelAt(0, y), image.PixelAt(0, y) + rowBytes,
                         image.PixelAt(0, height - 1 - y));
    }
}

// Takes the nearest old pixel for each new one, without blending. If the new image cannot be set
// up, the old one is left as it was.
void BmpResize(CBmp& image, uint32_t width, uint32_t height)
{
    CBmp resized;
    if (!resized.Init(width, height)) {
        return;
    }
    const uint32_t oldWidth = image.Width();
    const uint32_t oldHeight = image.Height();
    if (image.Pixels() && resized.Pixels()) {
        // A single new column or row takes the first old one (there is nothing to spread).
        const double xScale = width > 1 ? double(oldWidth - 1) / double(width - 1) : 0.0;
        const double yScale = height > 1 ? double(oldHeight - 1) / double(height - 1) : 0.0;
        for (uint32_t j = 0; j < height; ++j) {
            const uint32_t fromY = uint32_t(std::round(j * yScale));
            for (uint32_t i = 0; i < width; ++i) {
                const uint32_t fromX = uint32_t(std::round(i * xScale));
                std::memcpy(resized.PixelAt(i, j), image.PixelAt(fromX, fromY), 3);
            }
        }
    }
    // Replaced only at the end, because the loop still reads the old pixels.
    image = std::move(resized);
}

// The result keeps the requested size even where it reaches beyond the source; pixels there are
// not written and keep what Init left in them.
CBmp BmpCopy(const CBmp& image, TagPoint origin, uint32_t width, uint32_t height)
{
    CBmp copy;
    if (!copy.Init(width, height) || !copy.Pixels()) {
        return copy;
    }
    for (uint32_t j = 0; j < height; ++j) {
        for (uint32_t i = 0; i < width; ++i) {
            const uint64_t x = uint64_t(origin.x) + i;
            const uint64_t y = uint64_t(origin.y) + j;
            if (inside(image, x, y)) {
                std::memcpy(copy.PixelAt(i, j), image.PixelAt(uint32_t(x), uint32_t(y)), 3);
            }
        }
    }
    return copy;
}

// The copy has to be taken before the fill, or it would hold `colour` instead of the picture.
CBmp BmpCut(CBmp& image, TagPoint origin, uint32_t width, uint32_t height, TagRGB colour)
{
    CBmp copy = BmpCopy(image, origin, width, height);
    // Counting in 64 bits keeps origin + extent from wrapping, and the second condition ends the
    // loop at the image's edge however large the rectangle is.
    for (uint64_t y = origin.y; y < uint64_t(origin.y) + height && y < image.Height(); ++y) {
        for (uint64_t x = origin.x; x < uint64_t(origin.x) + width && x < image.Width(); ++x) {
            if (image.Pixels()) {
                setPixel(image.PixelAt(uint32_t(x), uint32_t(y)), colour);
            }
        }
    }
    return copy;
}

// The source's stored pixel (0, 0) lands on `origin`; whatever falls outside the target is dropped
// one pixel at a time.
void BmpPaste(CBmp& target, const CBmp& source, TagPoint origin)
{
    if (!source.Pixels()) {
        return;
    }
    for (uint32_t j = 0; j < source.Height(); ++j) {
        for (uint32_t i = 0; i < source.Width(); ++i) {
            const uint64_t x = uint64_t(origin.x) + i;
            const uint64_t y = uint64_t(origin.y) + j;
            if (inside(target, x, y)) {
                std::memcpy(target.PixelAt(uint32_t(x), uint32_t(y)), source.PixelAt(i, j), 3);
            }
        }
    }
}

// `alpha` is the share the target keeps: 1 leaves it unchanged and 0 replaces it with the source.
// A target byte of 200 and a source byte of 100 at 0.25 give 50 + 75 = 125. Only an alpha outside
// 0..1, or NaN, answers false; an empty source counts as done.
bool BmpTransparent(CBmp& target, const CBmp& source, double alpha, TagPoint origin)
{
    if (!(alpha >= 0.0 && alpha <= 1.0)) {
        return false;
    }
    if (!source.Pixels()) {
        return true;
    }
    for (uint32_t j = 0; j < source.Height(); ++j) {
        for (uint32_t i = 0; i < source.Width(); ++i) {
            const uint64_t x = uint64_t(origin.x) + i;
            const uint64_t y = uint64_t(origin.y) + j;
            if (!inside(target, x, y)) {
                continue;
            }
            unsigned char* t = target.PixelAt(uint32_t(x), uint32_t(y));
            const unsigned char* s = source.PixelAt(i, j);
            for (int k = 0; k < 3; ++k) {
                t[k] = clampRound(t[k] * alpha + s[k] * (1.0 - alpha));
            }
        }
    }
    return true;
}

// One average over all three channels of all pixels, truncated; an empty image gives 0, which also
// avoids dividing by zero.
uint32_t BmpCalcAvgColor(const CBmp& image)
{
    const uint32_t width = image.Width();
    const uint32_t height = image.Height();
    if (!image.Pixels() || width == 0 || height == 0) {
        return 0;
    }
    uint64_t sum = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const unsigned char* row = image.PixelAt(0, y);
        for (size_t i = 0; i < size_t(width) * 3; ++i) {
            sum += row[i];
        }
    }
    // Dividing step by step avoids forming width × height × 3 in 32 bits, and gives the same
    // truncated result as one division by the product.
    return uint32_t(sum / width / height / 3);
}

double PointCalcDist(TagPoint a, TagPoint b)
{
    // Converted before subtracting, as 3 − 5 in unsigned arithmetic would wrap to a huge distance.
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// `angle` is in radians. Turning (12, 10) about (10, 10) by π ÷ 2 gives dx = 2, dy = 0 and so x =
// 10, y = 10 − 2 = 8. When the result has a negative or too large coordinate the answer is false
// and `out` is not changed.
bool BmpRotatePoint(TagPoint centre, double angle, TagPoint point, TagPoint& out)
{
    const double dx = double(point.x) - double(centre.x);
    const double dy = double(point.y) - double(centre.y);
    const int64_t x = roundedCoordinate(dx * std::cos(angle) + dy * std::sin(angle) + centre.x);
    const int64_t y = roundedCoordinate(dy * std::cos(angle) - dx * std::sin(angle) + centre.y);
    if (x < 0 || y < 0) {
        return false;
    }
    out = TagPoint{uint32_t(x), uint32_t(y)};
    return true;
}

// Yields a line without gaps, both ends included: each column gets its own rounded row plus the
// rows needed to reach the next column. Points come by ascending column, whichever end was given
// first.
TagPointList BmpGetLinePoint(TagPoint a, TagPoint b)
{
    TagPointList points;
    // L has the smaller x (the second point when both share a column).
    const TagPoint left = a.x < b.x ? a : b;
    const TagPoint right = a.x < b.x ? b : a;
    if (left.x == right.x) {
        const int64_t step = left.y <= right.y ? 1 : -1;
        // The end is tested after the push, so the last row is included and equal points give
        // exactly one. The signed 64-bit counter can step either way without wrapping.
        for (int64_t y = left.y;; y += step) {
            points.push_back(TagPoint{left.x, uint32_t(y)});
            if (y == int64_t(right.y)) {
                break;
            }
        }
        return points;
    }
    const double span = double(right.x) - double(left.x);
    const double ly = left.y;
    const double ry = right.y;
    // A 64-bit counter lets the loop end even when the right end is column 4294967295.
    for (uint64_t x = left.x; x <= right.x; ++x) {
        const double d = double(x - left.x);
        const TagPoint column{uint32_t(x), 0};
        // Rising line. From (0, 0) to (2, 4), column 0 gets rows 0 and 1, column 1 rows 2 and 3,
        // column 2 row 4. The last column looks ahead to row 6, beyond the end, and the range test
        // drops the extra row 5.
        if (left.y < right.y) {
            const int64_t y = int64_t(std::round(ly + d * (ry - ly) / span));
            const int64_t next = int64_t(std::round(ly + (d + 1) * (ry - ly) / span));
            points.push_back(TagPoint{column.x, uint32_t(y)});
            for (int64_t r = y + 1; r <= next - 1; ++r) {
                if (r >= int64_t(left.y) && r <= int64_t(right.y)) {
                    points.push_back(TagPoint{column.x, uint32_t(r)});
                }
            }
        } else {
            // Falling or level line, the mirror image of the branch above. From (0, 4) to (2, 0)
            // the last column looks ahead to row −2, so the rows are signed and row −1 is dropped
            // by the range test. A level line adds no extra rows.
            const int64_t y = int64_t(std::round(ly - d * (ly - ry) / span));
            const int64_t last = int64_t(std::round(ly - (d + 1) * (ly - ry) / span)) + 1;
            points.push_back(TagPoint{column.x, uint32_t(y)});
            for (int64_t r = y - 1; r >= last; --r) {
                if (r >= int64_t(right.y) && r <= int64_t(left.y)) {
                    points.push_back(TagPoint{column.x, uint32_t(r)});
                }
            }
        }
    }
    return points;
}

// Corners are joined in the order given, so they must run round the shape. The answer is sorted
// and free of duplicates; it no longer follows the outline.
TagPointList BmpGetPolygonPoint(const TagPointList& corners)
{
    if (corners.empty()) {
        return {};
    }
    std::set<TagPoint> points;
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
        addLine(points, corners[i], corners[i + 1]);
    }
    // Closes the shape from last corner to first. For a single corner this is the only line and
    // gives that one point.
    addLine(points, corners.front(), corners.back());
    return TagPointList(points.begin(), points.end());
}

TagPointList BmpGetRectPoint(TagPoint origin, uint32_t width, uint32_t height)
{
    // An empty rectangle has no outline (its far corner would wrap around).
    if (width == 0 || height == 0) {
        return {};
    }
    // The far corner is inclusive: origin 5 and width 3 cover columns 5, 6 and 7.
    const uint32_t right = origin.x + (width - 1);
    const uint32_t top = origin.y + (height - 1);
    return BmpGetPolygonPoint(
        {origin, TagPoint{right, origin.y}, TagPoint{right, top}, TagPoint{origin.x, top}});
}

// Computes one quadrant around (0, 0), moves it to the centre and mirrors it left, then down.
// Points whose mirrored coordinate would be negative are left out, so a circle near the edge comes
// back incomplete.
TagPointList BmpGetCirclePoint(TagPoint centre, uint32_t radius)
{
    TagPointList points;
    if (radius == 0) {
        return points;
    }
    const double r = radius;
    // First quadrant around (0, 0).
    for (uint32_t x = 0; x <= radius; ++x) {
        const int64_t y = int64_t(std::round(std::sqrt(r * r - double(x) * x)));
        points.push_back(TagPoint{x, uint32_t(y)});
        // Leaves before looking at a column beyond the radius; it also ends the loop for the
        // largest 32-bit radius, where ++x would wrap to 0.
        if (x == radius) {
            break;
        }
        const double next = double(x) + 1;
        const int64_t y2 = int64_t(std::round(std::sqrt(std::max(0.0, r * r - next * next))));
        // Fill a steep gap down the column, moving to the next column once it lies closer.
        bool moved = false;
        // With radius 5, column 4 has row 3 and column 5 row 0. At row 2 the distances from the
        // circle are 0.53 in column 4 and 0.39 in column 5, so rows 2 and 1 go to column 5. Once
        // moved, the fill stays in the next column.
        for (int64_t row = y - 1; y - y2 >= 2 && row > y2; --row) {
            if (!moved) {
                const double here = std::fabs(std::sqrt(double(row) * row + double(x) * x) - r);
                const double there = std::fabs(std::sqrt(double(row) * row + next * next) - r);
                moved = there <= here;
            }
            points.push_back(TagPoint{moved ? x + 1 : x, uint32_t(row)});
        }
    }
    // The mirroring below works with final coordinates, so the centre has to be added first.
    for (TagPoint& p : points) {
        p.x += centre.x;
        p.y += centre.y;
    }
    const int64_t cx = centre.x;
    const int64_t cy = centre.y;
    // The count is taken before the loop, since the list grows while it is being read; otherwise
    // the new points would be mirrored too.
    const size_t quadrant = points.size();
    for (size_t i = 0; i < quadrant; ++i) {
        const int64_t mirror = 2 * cx - int64_t(points[i].x);
        // A point on the axis is its own mirror image and is skipped to avoid a duplicate. With cx
        // = 2, column 5 would mirror to −1 and is dropped.
        if (int64_t(points[i].x) != cx && mirror >= 0) {
            points.push_back(TagPoint{uint32_t(mirror), points[i].y});
        }
    }
    const size_t half = points.size();
    // Runs over the right and left halves together, which completes the remaining two quadrants.
    for (size_t i = 0; i < half; ++i) {
        const int64_t mirror = 2 * cy - int64_t(points[i].y);
        if (int64_t(points[i].y) != cy && mirror >= 0) {
            points.push_back(TagPoint{points[i].x, uint32_t(mirror)});
        }
    }
    return points;
}

// Flood fill from `seed` through side neighbours only, so an outline whose points touch just at
// their corners still holds it back. The limits are exclusive, and without a closed boundary the
// fill spreads up to them. The seed is part of the answer even when it is a boundary point; other
// boundary points are not.
TagPointList BmpGetAreaPoint(const TagPointList& boundary, TagPoint seed, uint32_t limitX,
                             uint32_t limitY)
{
    const std::set<TagPoint> walls(boundary.begin(), boundary.end());
    // `visited` holds everything reached so far and `frontier` those points whose neighbours are
    // still to be looked at. A point enters both at once, so it is expanded a single time and the
    // loop ends.
    std::set<TagPoint> visited{seed};
    std::set<TagPoint> frontier{seed};
    while (!frontier.empty()) {
        // Copied, not referenced, because the entry is erased at the end of the round.
        const TagPoint p = *frontier.begin();
        TagPoint candidates[4];
        int count = 0;
        // Widened so that the largest coordinate plus 1 does not wrap to 0 and pass the limit; the
        // tests against 0 protect the subtractions in the same way.
        if (uint64_t(p.y) + 1 < limitY) {
            candidates[count++] = TagPoint{p.x, p.y + 1};
        }
        if (p.y != 0) {
            candidates[count++] = TagPoint{p.x, p.y - 1};
        }
        if (p.x != 0) {
            candidates[count++] = TagPoint{p.x - 1, p.y};
        }
        if (uint64_t(p.x) + 1 < limitX) {
            candidates[count++] = TagPoint{p.x + 1, p.y};
        }
        for (int i = 0; i < count; ++i) {
            if (!visited.count(candidates[i]) && !walls.count(candidates[i])) {
                visited.insert(candidates[i]);
                frontier.insert(candidates[i]);
            }
        }
        frontier.erase(p);
    }
    return TagPointList(visited.begin(), visited.end());
}

// Turns the rectangle at `origin` about `centre` and fills the place it leaves with `colour`. The
// angle has the sense of BmpRotatePoint, and parts turned out of the image are lost.
void BmpRotate(CBmp& image, TagPoint centre, double angle, TagPoint origin, uint32_t width,
               uint32_t height, TagRGB colour)
{
    if (!image.Pixels()) {
        return;
    }
    // The pixels are read from this copy, because both the cut and the refill overwrite `image`.
    // Both images have the same size, so the rows can be copied in one block.
    CBmp kept;
    if (!kept.Init(image.Width(), image.Height())) {
        return;
    }
    std::memcpy(kept.Pixels(), image.Pixels(), size_t(image.Stride()) * image.Height());
    // Called for its fill alone; the cut-out it returns is not needed.
    BmpCut(image, origin, width, height, colour);

    // Listed in order round the rectangle, as BmpGetPolygonPoint joins neighbours; any crossed
    // order would give crossing lines.
    const TagPoint corners[4] = {origin, TagPoint{origin.x + width, origin.y},
                                 TagPoint{origin.x + width, origin.y + height},
                                 TagPoint{origin.x, origin.y + height}};
    // No rotation carries a corner farther from the centre than this. For centre (0, 0) and a 20 ×
    // 20 rectangle at the origin it is 28.28, so g is 28 + 10 = 38 and the lowest turned
    // coordinate is about 9.7.
    double farthest = 0.0;
    for (const TagPoint& c : corners) {
        farthest = std::max(farthest, PointCalcDist(centre, c));
    }
    // Shifting everything by g keeps the rotated points non-negative while they are computed.
    const uint32_t g = uint32_t(std::round(farthest)) + 10;
    const TagPoint shiftedCentre{centre.x + g, centre.y + g};
    TagPointList outline;
    for (const TagPoint& c : corners) {
        TagPoint rotated;
        if (!BmpRotatePoint(shiftedCentre, angle, TagPoint{c.x + g, c.y + g}, rotated)) {
            return;
        }
        outline.push_back(rotated);
    }
    outline = BmpGetPolygonPoint(outline);
    TagPoint seed;
    // The seed is the point one step in from the origin corner on both axes, turned like the
    // corners. The fill depends on it landing within the outline; started outside, it would run up
    // to the limits.
    if (!BmpRotatePoint(shiftedCentre, angle, TagPoint{origin.x + g + 1, origin.y + g + 1}, seed)) {
        return;
    }
    // The limits are in shifted coordinates: g for the shift and another g for the reach beyond
    // the centre, which is more than `farthest`.
    TagPointList area = BmpGetAreaPoint(outline, seed, centre.x + 2 * g, centre.y + 2 * g);
    // The fill stops short of the outline, so its points are added to be redrawn as well.
    area.insert(area.end(), outline.begin(), outline.end());

    // Each destination pixel takes the nearest source pixel under the inverse rotation.
    for (const TagPoint& p : area) {
        // Such points lie at negative coordinates once the shift is undone, and the unsigned
        // subtraction below would wrap.
        if (p.x < g || p.y < g) {
            continue;
        }
        const TagPoint destination{p.x - g, p.y - g};
        TagPoint source;
        // Looking up a source for each destination leaves no holes, whereas sending source pixels
        // forward can miss some because of rounding. The negated angle undoes the turn, and the
        // original centre serves since the shift is already removed.
        if (BmpRotatePoint(centre, -angle, destination, source) &&
            inside(image, destination.x, destination.y) && inside(kept, source.x, source.y)) {
            std::memcpy(image.PixelAt(destination.x, destination.y),
                        kept.PixelAt(source.x, source.y), 3);
        }
    }
}

// The drawing functions below all end here, so this is where their points are held to the image. A
// point outside is logged and skipped, which for a large shape can mean one message a point.
void BmpDrawPoint(CBmp& image, TagPoint point, TagRGB colour)
{
    if (point.x >= image.Width()) {
        QV_LOG("Width is over!");
        return;
    }
    if (point.y >= image.Height()) {
        QV_LOG("Height is over!");
        return;
    }
    if (image.Pixels()) {
        setPixel(image.PixelAt(point.x, point.y), colour);
    }
}

// Order and repeated points do not matter, as each one simply sets the same colour.
void BmpDrawPoints(CBmp& image, const TagPointList& points, TagRGB colour)
{
    for (const TagPoint& p : points) {
        BmpDrawPoint(image, p, colour);
    }
}

void BmpDrawLine(CBmp& image, TagPoint a, TagPoint b, TagRGB colour)
{
    BmpDrawPoints(image, BmpGetLinePoint(a, b), colour);
}

void BmpDrawPolygon(CBmp& image, const TagPointList& corners, TagRGB colour)
{
    BmpDrawPoints(image, BmpGetPolygonPoint(corners), colour);
}

void BmpDrawRect(CBmp& image, TagPoint origin, uint32_t width, uint32_t height, TagRGB colour)
{
    BmpDrawPoints(image, BmpGetRectPoint(origin, width, height), colour);
}

// Points with negative coordinates were already dropped while the list was built; those too far
// right or up are skipped here with a log message.
void BmpDrawCircle(CBmp& image, TagPoint centre, uint32_t radius, TagRGB colour)
{
    BmpDrawPoints(image, BmpGetCirclePoint(centre, radius), colour);
}

// The image's size serves as the fill's limit, so an open boundary floods up to the edges. The
// boundary itself is not painted, unless the seed lies on it, in which case that point is.
void BmpDrawArea(CBmp& image, const TagPointList& boundary, TagPoint seed, TagRGB colour)
{
    BmpDrawPoints(image, BmpGetAreaPoint(boundary, seed, image.Width(), image.Height()), colour);
}
