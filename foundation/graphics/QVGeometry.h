#pragma once
// Plain float records for points, sizes, vectors, rectangles and edge insets, the functions the
// page parsers and writers use on them, their text forms, and length units of HTML and
// word-processing output.
//
// Rectangles may have a negative width or height. The minimum and maximum functions and every
// set operation first normalise a rectangle to its two corners (origin and origin + size).
// There is no null or empty special case: an empty intersection is QVRectZero, and a union
// with QVRectZero takes in the point (0, 0). The axes have no fixed direction.
#include <cstddef>

class QVString;

struct QVPoint {
    float x;
    float y;
};

struct QVSize {
    float width;
    float height;
};

// A displacement.
struct QVVector {
    float x;
    float y;
};

struct QVRect {
    QVPoint origin;
    QVSize size;
};

struct QVEdgeInsets {
    float top;
    float left;
    float bottom;
    float right;
};

// Length unit of HTML and word-processing output values.
enum QVUnitType : int { kQVUnitTypePixel = 0, kQVUnitTypePoint = 1, kQVUnitTypeRem = 2 };

extern const QVPoint QVPointZero;
extern const QVSize QVSizeZero;
extern const QVVector QVVectorZero;
extern const QVRect QVRectZero;
extern const QVEdgeInsets QVEdgeInsetsZero;
// Origin (0, 0), size (-1, -1).
extern const QVRect QVRectNull;
// Origin (0, 0), width and height the largest finite float.
extern const QVRect QVRectInfinite;

inline QVPoint QVPointMake(float x, float y)
{
    return QVPoint{x, y};
}
inline QVSize QVSizeMake(float width, float height)
{
    return QVSize{width, height};
}
inline QVVector QVVectorMake(float x, float y)
{
    return QVVector{x, y};
}
inline QVRect QVRectMake(float x, float y, float width, float height)
{
    return QVRect{{x, y}, {width, height}};
}

// b when b < a, else a; a when a > b, else b.
float QVMinF(float a, float b);
float QVMaxF(float a, float b);

// The smaller / larger of x and x + width (y and y + height).
float QVRectGetMinX(QVRect r);
float QVRectGetMaxX(QVRect r);
float QVRectGetMinY(QVRect r);
float QVRectGetMaxY(QVRect r);
// x + width / 2 (y + height / 2), computed in double precision.
float QVRectGetMidX(QVRect r);
float QVRectGetMidY(QVRect r);
// The stored width / height, sign kept.
float QVRectGetWidth(QVRect r);
float QVRectGetHeight(QVRect r);

// Width or height exactly 0 (negative sizes are not empty).
bool QVRectIsEmpty(QVRect r);
// Width and height both <= 0.
bool QVRectIsNull(QVRect r);
// Any of x, y, width, height at least the largest finite float.
bool QVRectIsInfinite(QVRect r);
// Same origin, absolute width and height.
QVRect QVRectStandardize(QVRect r);
QVRect QVRectOffset(QVRect r, float dx, float dy);
// Origin moved by (dx, dy); width - 2dx and height - 2dy, each 0 when negative. No
// normalisation first.
QVRect QVRectInset(QVRect r, float dx, float dy);
// Each field rounded on its own to the nearest whole number, halves away from zero.
QVRect QVRectIntegral(QVRect r);
// From the componentwise minimum of both min corners to the maximum of both max corners.
QVRect QVRectUnion(QVRect a, QVRect b);
// From the componentwise maximum of the min corners to the minimum of the max corners when
// that has positive width and height; otherwise QVRectZero.
QVRect QVRectIntersection(QVRect a, QVRect b);
// All edges included.
bool QVRectContainsPoint(QVRect r, QVPoint p);
// QVRectUnion(a, b) equals a in all four fields (a negative-sized a contains nothing).
bool QVRectContainsRect(QVRect a, QVRect b);
// b's stored origin lies in a, or a's in b, or the intersection has positive width and height.
bool QVRectIntersectsRect(QVRect a, QVRect b);
// Leaves both outputs as they are.
void QVRectDivide(QVRect r, QVRect* slice, QVRect* remainder, float amount, int edge);

// Within tol in each coordinate (each field for rectangles).
bool IsAlmostEqualPoint(QVPoint p, QVPoint q, float tol);
bool IsAlmostEqualRect(QVRect a, QVRect b, float tol);
// Whether the three points pass the (non-strict) triangle inequality; with tol > 0 the side
// p0 p1 must reach tol and at least one of the other two sides must.
bool QVIsTriangle(QVPoint p0, QVPoint p1, QVPoint p2, float tol);
// Whether three consecutive points of the polyline form a triangle under QVIsTriangle. Closed:
// at least 4 points, and the window starting at i counts only when point i + 3 returns to point
// i within 0.01. Open: at least 3 points, every window of three.
bool QVIsContainTriangle(const QVPoint* points, long count, float tol, bool closed);

// Text forms with "%f" for every field, in new autoreleased strings:
// "{x, y}", "{x, y}", "{width, height}", "{{x, y}, {width, height}}", "{top, left, bottom, right}".
QVString* QVStringFromQVPoint(QVPoint p);
QVString* QVStringFromQVVector(QVVector v);
QVString* QVStringFromQVSize(QVSize s);
QVString* QVStringFromQVRect(QVRect r);
QVString* QVStringFromQVEdgeInsets(QVEdgeInsets e);
// The text is not read: each answers the zero value of its record.
QVPoint QVPointFromQVString(QVString* s);
QVVector QVVectorFromQVString(QVString* s);
QVSize QVSizeFromQVString(QVString* s);
QVRect QVRectFromQVString(QVString* s);
QVEdgeInsets QVEdgeInsetsFromQVString(QVString* s);

// Lengths of output values; pixels are taken to be points.
double QVPixel2Point(double v);
// v x 72 / dpi.
double QVPixel2Point(double v, double dpi);
// v / 10.
double QVPixel2Rem(double v);
// v / base when base > 0, else 0.
double QVPixel2Rem(double v, double base);
// v / 10 for rem, v for pixels and points.
double QVPixel2UnitType(double v, QVUnitType unit);
// "%0.2fpx" / "%0.2fpt" of v, "%0.2frem" of v / 10, always with '.' as the decimal point, cut
// to the buffer of size bytes; any other unit writes the empty string. A null buffer or size 0
// writes nothing.
void QVPixel2UnitString(double v, QVUnitType unit, char* buffer, size_t size);
// "%0.2frem" of v / 10, as above.
void QVPixel2RemString(double v, char* buffer, size_t size);
