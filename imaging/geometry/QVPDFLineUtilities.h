#pragma once
// Exact tests and measures on points, segments, rectangles and paths, for the page parsers that
// turn drawn vector graphics into ruling lines, table grids and shapes.
//
// Every function is stateless and thread-safe. Arithmetic is single precision unless a function
// says otherwise, and each tolerance states its strictness: "below" is strict, "at most" is
// inclusive. Callers rely on both, so a threshold exactly on the limit is part of the contract.
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVArray;
class QVPath;

// Euclidean distance of p and q.
float PointsDistance(QVPoint p, QVPoint q);
// The x values or the y values of p and q differ by less than 0.1: a horizontal or vertical
// segment (a tiny one is both).
bool isHVLine(QVPoint p, QVPoint q);
// Whether p lies on the segment a-b or close to an end, in double precision: true when p's
// detour via the segment (|pa| + |pb| - |ab|) is below 1 unit, whatever t; otherwise, when
// |pa| + |ab| - |pb| is below t (p lies about beyond a), true exactly when |pa| is at most t;
// likewise beyond b. The second test measures slack, not direction: a point close to an end
// counts even a little beside the extension.
bool IsAlmostPointOnRange(QVPoint p, QVPoint a, QVPoint b, float t);
// Origins and sizes differ by at most t in each of the four fields.
bool IsEqualRect(QVRect r, QVRect s, float t);
// The length of the common part of the ranges [a1, a2] and [b1, b2] (ends in any order); ranges
// that only touch, or lie apart, give 0.
float OverlapeOfLine(float a1, float a2, float b1, float b2);
// For two vertical segments (each spanning below 1 unit in x) with some pair of end x values
// closer than d, the overlap of their y ranges; likewise for two horizontal segments; 0 for any
// other pair. The vertical reading wins: two vertical segments too far apart give 0 even when
// they would also pass as horizontal.
float ParallelLineOverlapLength(QVPoint p1, QVPoint p2, QVPoint q1, QVPoint q2, float d);

// Classification of the point lists of straight-edged paths. No instances.
class QVPDFLineUtilities {
public:
    QVPDFLineUtilities() = delete;

    // The stroke width w in page space: half the sum of the absolute components of (w, w)
    // mapped by m's linear part, never below 0.1 (also 0.1 for a width that is not a number).
    static float LineWidthApplyTransform(float w, QVTransform m);
    // At least two points, and every x (y) below 0.1 from the first point's. The other
    // coordinate is not looked at: coincident points are both vertical and horizontal. False
    // for a null list.
    static bool IsVerticalLine(const QVPoint* points, int n);
    static bool IsHorizontalLine(const QVPoint* points, int n);
    // Every point from the third on lies on the line through the first two: the cross product
    // of Pi - P1 with P1 - P0 is at most 0.0001 in magnitude. It is not normalised, so the
    // slack shrinks as P0 and P1 move apart. Fewer than three points: true; a null list with
    // three or more: false.
    static bool IsItaliclLine(const QVPoint* points, int n);
    // 4 to 7 points whose first four run horizontal-vertical-horizontal-vertical or the other
    // way round, each side's ends differing by less than t across it. False for any other count
    // and for a null list.
    static bool IsHorizontalRectangle(const QVPoint* points, int n, float t);
    // A NEW array owned by the caller (one reference, not autoreleased) of QVPointClass
    // objects: the points of the path's move and line elements in order, subpaths one after
    // another, closes skipped. A path with any curve gives an empty array, never a partial
    // one; so does a null path. Never null.
    static QVArray* QVPointArrayFromQVPath_NoCurve(QVPath* path);
};
