// Geometry records and functions.
#include "foundation/graphics/QVGeometry.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "foundation/core/QVCLocale.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

const QVPoint QVPointZero = {0.0f, 0.0f};
const QVSize QVSizeZero = {0.0f, 0.0f};
const QVVector QVVectorZero = {0.0f, 0.0f};
const QVRect QVRectZero = {{0.0f, 0.0f}, {0.0f, 0.0f}};
const QVEdgeInsets QVEdgeInsetsZero = {0.0f, 0.0f, 0.0f, 0.0f};
const QVRect QVRectNull = {{0.0f, 0.0f}, {-1.0f, -1.0f}};
const QVRect QVRectInfinite = {{0.0f, 0.0f}, {FLT_MAX, FLT_MAX}};

namespace {

struct Corners {
    float minX, minY, maxX, maxY;
};

Corners cornersOf(QVRect r)
{
    return Corners{QVRectGetMinX(r), QVRectGetMinY(r), QVRectGetMaxX(r), QVRectGetMaxY(r)};
}

QVRect rectFromCorners(float minX, float minY, float maxX, float maxY)
{
    return QVRectMake(minX, minY, maxX - minX, maxY - minY);
}

float sideLength(QVPoint p, QVPoint q)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

float QVMinF(float a, float b)
{
    return b < a ? b : a;
}

float QVMaxF(float a, float b)
{
    return a > b ? a : b;
}

float QVRectGetMinX(QVRect r)
{
    return QVMinF(r.origin.x, r.origin.x + r.size.width);
}

float QVRectGetMaxX(QVRect r)
{
    return QVMaxF(r.origin.x, r.origin.x + r.size.width);
}

float QVRectGetMinY(QVRect r)
{
    return QVMinF(r.origin.y, r.origin.y + r.size.height);
}

float QVRectGetMaxY(QVRect r)
{
    return QVMaxF(r.origin.y, r.origin.y + r.size.height);
}

float QVRectGetMidX(QVRect r)
{
    return static_cast<float>(static_cast<double>(r.origin.x) +
                              static_cast<double>(r.size.width) * 0.5);
}

float QVRectGetMidY(QVRect r)
{
    return static_cast<float>(static_cast<double>(r.origin.y) +
                              static_cast<double>(r.size.height) * 0.5);
}

float QVRectGetWidth(QVRect r)
{
    return r.size.width;
}

float QVRectGetHeight(QVRect r)
{
    return r.size.height;
}

bool QVRectIsEmpty(QVRect r)
{
    return r.size.width == 0.0f || r.size.height == 0.0f;
}

bool QVRectIsNull(QVRect r)
{
    return r.size.width <= 0.0f && r.size.height <= 0.0f;
}

bool QVRectIsInfinite(QVRect r)
{
    return r.origin.x >= FLT_MAX || r.origin.y >= FLT_MAX || r.size.width >= FLT_MAX ||
           r.size.height >= FLT_MAX;
}

QVRect QVRectStandardize(QVRect r)
{
    return QVRectMake(r.origin.x, r.origin.y, std::fabs(r.size.width), std::fabs(r.size.height));
}

QVRect QVRectOffset(QVRect r, float dx, float dy)
{
    return QVRectMake(r.origin.x + dx, r.origin.y + dy, r.size.width, r.size.height);
}

QVRect QVRectInset(QVRect r, float dx, float dy)
{
    const float width = r.size.width - 2.0f * dx;
    const float height = r.size.height - 2.0f * dy;
    return QVRectMake(r.origin.x + dx, r.origin.y + dy, width < 0.0f ? 0.0f : width,
                      height < 0.0f ? 0.0f : height);
}

QVRect QVRectIntegral(QVRect r)
{
    return QVRectMake(std::round(r.origin.x), std::round(r.origin.y), std::round(r.size.width),
                      std::round(r.size.height));
}

QVRect QVRectUnion(QVRect a, QVRect b)
{
    const Corners ca = cornersOf(a);
    const Corners cb = cornersOf(b);
    return rectFromCorners(QVMinF(ca.minX, cb.minX), QVMinF(ca.minY, cb.minY),
                           QVMaxF(ca.maxX, cb.maxX), QVMaxF(ca.maxY, cb.maxY));
}

QVRect QVRectIntersection(QVRect a, QVRect b)
{
    const Corners ca = cornersOf(a);
    const Corners cb = cornersOf(b);
    const QVRect r = rectFromCorners(QVMaxF(ca.minX, cb.minX), QVMaxF(ca.minY, cb.minY),
                                     QVMinF(ca.maxX, cb.maxX), QVMinF(ca.maxY, cb.maxY));
    return r.size.width > 0.0f && r.size.height > 0.0f ? r : QVRectZero;
}

bool QVRectContainsPoint(QVRect r, QVPoint p)
{
    const Corners c = cornersOf(r);
    return c.minX <= p.x && p.x <= c.maxX && c.minY <= p.y && p.y <= c.maxY;
}

bool QVRectContainsRect(QVRect a, QVRect b)
{
    const QVRect u = QVRectUnion(a, b);
    return u.origin.x == a.origin.x && u.origin.y == a.origin.y && u.size.width == a.size.width &&
           u.size.height == a.size.height;
}

bool QVRectIntersectsRect(QVRect a, QVRect b)
{
    if (QVRectContainsPoint(a, b.origin) || QVRectContainsPoint(b, a.origin)) {
        return true;
    }
    const QVRect r = QVRectIntersection(a, b);
    return r.size.width > 0.0f && r.size.height > 0.0f;
}

void QVRectDivide(QVRect, QVRect*, QVRect*, float, int)
{ }

bool IsAlmostEqualPoint(QVPoint p, QVPoint q, float tol)
{
    return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

bool IsAlmostEqualRect(QVRect a, QVRect b, float tol)
{
    return std::fabs(a.origin.x - b.origin.x) <= tol && std::fabs(a.origin.y - b.origin.y) <= tol &&
           std::fabs(a.size.width - b.size.width) <= tol &&
           std::fabs(a.size.height - b.size.height) <= tol;
}

bool QVIsTriangle(QVPoint p0, QVPoint p1, QVPoint p2, float tol)
{
    const float a = sideLength(p0, p1);
    const float b = sideLength(p1, p2);
    const float c = sideLength(p2, p0);
    if (tol > 0.0f) {
        if (a < tol) {
            return false;
        }
        if (b < tol && c < tol) {
            return false;
        }
    }
    return c <= a + b && b <= a + c && a <= b + c;
}

bool QVIsContainTriangle(const QVPoint* points, long count, float tol, bool closed)
{
    if (!points) {
        return false;
    }
    if (closed) {
        for (long i = 0; count >= 4 && i <= count - 4; ++i) {
            const bool returns = std::fabs(points[i + 3].x - points[i].x) <= 0.01f &&
                                 std::fabs(points[i + 3].y - points[i].y) <= 0.01f;
            if (returns && QVIsTriangle(points[i], points[i + 1], points[i + 2], tol)) {
                return true;
            }
        }
        return false;
    }
    for (long i = 0; count >= 3 && i <= count - 3; ++i) {
        if (QVIsTriangle(points[i], points[i + 1], points[i + 2], tol)) {
            return true;
        }
    }
    return false;
}

QVString* QVStringFromQVPoint(QVPoint p)
{
    return _QVString("{%f, %f}", static_cast<double>(p.x), static_cast<double>(p.y));
}

QVString* QVStringFromQVVector(QVVector v)
{
    return _QVString("{%f, %f}", static_cast<double>(v.x), static_cast<double>(v.y));
}

QVString* QVStringFromQVSize(QVSize s)
{
    return _QVString("{%f, %f}", static_cast<double>(s.width), static_cast<double>(s.height));
}

QVString* QVStringFromQVRect(QVRect r)
{
    return _QVString("{{%f, %f}, {%f, %f}}", static_cast<double>(r.origin.x),
                     static_cast<double>(r.origin.y), static_cast<double>(r.size.width),
                     static_cast<double>(r.size.height));
}

QVString* QVStringFromQVEdgeInsets(QVEdgeInsets e)
{
    return _QVString("{%f, %f, %f, %f}", static_cast<double>(e.top), static_cast<double>(e.left),
                     static_cast<double>(e.bottom), static_cast<double>(e.right));
}

QVPoint QVPointFromQVString(QVString*)
{
    return QVPointZero;
}

QVVector QVVectorFromQVString(QVString*)
{
    return QVVectorZero;
}

QVSize QVSizeFromQVString(QVString*)
{
    return QVSizeZero;
}

QVRect QVRectFromQVString(QVString*)
{
    return QVRectZero;
}

QVEdgeInsets QVEdgeInsetsFromQVString(QVString*)
{
    return QVEdgeInsetsZero;
}

double QVPixel2Point(double v)
{
    return v;
}

double QVPixel2Point(double v, double dpi)
{
    return v * 72.0 / dpi;
}

double QVPixel2Rem(double v)
{
    return v / 10.0;
}

double QVPixel2Rem(double v, double base)
{
    return base > 0.0 ? v / base : 0.0;
}

double QVPixel2UnitType(double v, QVUnitType unit)
{
    return unit == kQVUnitTypeRem ? v / 10.0 : v;
}

void QVPixel2UnitString(double v, QVUnitType unit, char* buffer, size_t size)
{
    if (!buffer || size == 0) {
        return;
    }
    QVCLocaleScope cLocale;
    switch (unit) {
    case kQVUnitTypePixel:
        std::snprintf(buffer, size, "%0.2fpx", v);
        break;
    case kQVUnitTypePoint:
        std::snprintf(buffer, size, "%0.2fpt", v);
        break;
    case kQVUnitTypeRem:
        std::snprintf(buffer, size, "%0.2frem", v / 10.0);
        break;
    default:
        buffer[0] = '\0';
        break;
    }
}

void QVPixel2RemString(double v, char* buffer, size_t size)
{
    if (!buffer || size == 0) {
        return;
    }
    QVCLocaleScope cLocale;
    std::snprintf(buffer, size, "%0.2frem", v / 10.0);
}
