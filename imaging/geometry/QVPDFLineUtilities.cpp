// Line and point tests for the table finders and shape classifiers. The thresholds are fixed by
// what the callers expect of them, strictness included; where a test says "below" it is strict.
#include "imaging/geometry/QVPDFLineUtilities.h"

#include <cmath>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/graphics/QVPointClass.h"

namespace {

// Two coordinates closer than this lie on one ruling line.
constexpr float kAxisSlack = 0.1f;
// The detour through a segment that still counts as on it, in page units.
constexpr double kOnSegmentSlack = 1.0;
// Segments spanning less than this across count as vertical (horizontal) when two are paired.
constexpr float kParallelSpan = 1.0f;
// The unnormalised cross product a point may leave the line of the first two by.
constexpr float kCollinearSlack = 0.0001f;
// The thinnest stroke a page reports, so that hairlines stay visible.
constexpr double kThinnestStroke = 0.1;

double distance(double px, double py, double qx, double qy)
{
    const double dx = qx - px;
    const double dy = qy - py;
    return std::sqrt(dx * dx + dy * dy);
}

// Some end value of one segment lies closer than d to some end value of the other.
bool endsWithin(float p1, float p2, float q1, float q2, float d)
{
    return d > std::fabs(p1 - q1) || d > std::fabs(p1 - q2) || d > std::fabs(p2 - q1) ||
           d > std::fabs(p2 - q2);
}

} // namespace

float PointsDistance(QVPoint p, QVPoint q)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool isHVLine(QVPoint p, QVPoint q)
{
    return std::fabs(p.x - q.x) < kAxisSlack || std::fabs(p.y - q.y) < kAxisSlack;
}

bool IsAlmostPointOnRange(QVPoint p, QVPoint a, QVPoint b, float t)
{
    const double pa = distance(p.x, p.y, a.x, a.y);
    const double pb = distance(p.x, p.y, b.x, b.y);
    const double ab = distance(a.x, a.y, b.x, b.y);
    const double tolerance = t;
    if (std::fabs(pa + pb - ab) < kOnSegmentSlack) {
        return true;
    }
    // a lies between p and b: p is on the extension beyond a.
    if (std::fabs(pa + ab - pb) < tolerance) {
        return pa <= tolerance;
    }
    if (std::fabs(ab + pb - pa) < tolerance) {
        return pb <= tolerance;
    }
    return false;
}

bool IsEqualRect(QVRect r, QVRect s, float t)
{
    return std::fabs(r.origin.x - s.origin.x) <= t && std::fabs(r.origin.y - s.origin.y) <= t &&
           std::fabs(r.size.width - s.size.width) <= t &&
           std::fabs(r.size.height - s.size.height) <= t;
}

float OverlapeOfLine(float a1, float a2, float b1, float b2)
{
    const float lowA = std::fmin(a1, a2);
    const float highA = std::fmax(a1, a2);
    const float lowB = std::fmin(b1, b2);
    const float highB = std::fmax(b1, b2);
    if (lowA > highB || lowB > highA) {
        return 0;
    }
    return (highA - lowA) + (highB - lowB) - (std::fmax(highA, highB) - std::fmin(lowA, lowB));
}

float ParallelLineOverlapLength(QVPoint p1, QVPoint p2, QVPoint q1, QVPoint q2, float d)
{
    if (std::fabs(p1.x - p2.x) < kParallelSpan && std::fabs(q1.x - q2.x) < kParallelSpan) {
        if (endsWithin(p1.x, p2.x, q1.x, q2.x, d)) {
            return OverlapeOfLine(p1.y, p2.y, q1.y, q2.y);
        }
        return 0;
    }
    if (std::fabs(p1.y - p2.y) < kParallelSpan && std::fabs(q1.y - q2.y) < kParallelSpan &&
        endsWithin(p1.y, p2.y, q1.y, q2.y, d)) {
        return OverlapeOfLine(p1.x, p2.x, q1.x, q2.x);
    }
    return 0;
}

float QVPDFLineUtilities::LineWidthApplyTransform(float w, QVTransform m)
{
    const float u = m.a * w + m.c * w;
    const float v = m.b * w + m.d * w;
    const float r = 0.5f * (std::fabs(u) + std::fabs(v));
    // Written so that a width that is not a number also becomes the thinnest stroke.
    if (!(static_cast<double>(r) >= kThinnestStroke)) {
        return static_cast<float>(kThinnestStroke);
    }
    return r;
}

bool QVPDFLineUtilities::IsVerticalLine(const QVPoint* points, int n)
{
    if (points == nullptr || n < 2) {
        return false;
    }
    for (int i = 1; i < n; i++) {
        if (!(std::fabs(points[i].x - points[0].x) < kAxisSlack)) {
            return false;
        }
    }
    return true;
}

bool QVPDFLineUtilities::IsHorizontalLine(const QVPoint* points, int n)
{
    if (points == nullptr || n < 2) {
        return false;
    }
    for (int i = 1; i < n; i++) {
        if (!(std::fabs(points[i].y - points[0].y) < kAxisSlack)) {
            return false;
        }
    }
    return true;
}

bool QVPDFLineUtilities::IsItaliclLine(const QVPoint* points, int n)
{
    if (n < 3) {
        return true;
    }
    if (points == nullptr) {
        return false;
    }
    const QVPoint p0 = points[0];
    const QVPoint p1 = points[1];
    for (int i = 2; i < n; i++) {
        const QVPoint pi = points[i];
        const float c = (pi.x - p1.x) * (p1.y - p0.y) + (pi.y - p1.y) * (p0.x - p1.x);
        if (!(std::fabs(c) <= kCollinearSlack)) {
            return false;
        }
    }
    return true;
}

bool QVPDFLineUtilities::IsHorizontalRectangle(const QVPoint* points, int n, float t)
{
    // 4 to 7: a closed outline may repeat its first point and carry up to three extra points,
    // but only the first four are judged.
    if (points == nullptr || (n & ~3) != 4) {
        return false;
    }
    const QVPoint* p = points;
    if (std::fabs(p[0].y - p[1].y) < t && std::fabs(p[1].x - p[2].x) < t &&
        std::fabs(p[2].y - p[3].y) < t && std::fabs(p[3].x - p[0].x) < t) {
        return true;
    }
    return std::fabs(p[0].x - p[1].x) < t && std::fabs(p[1].y - p[2].y) < t &&
           std::fabs(p[2].x - p[3].x) < t && std::fabs(p[3].y - p[0].y) < t;
}

QVArray* QVPDFLineUtilities::QVPointArrayFromQVPath_NoCurve(QVPath* path)
{
    auto* points = new QVArray();
    if (path == nullptr) {
        return points;
    }
    const int32_t count = path->elementCount();
    for (int32_t i = 0; i < count; i++) {
        const QVPathElement* element = path->elementAtIndex(i);
        switch (element->type) {
        case kQVPathElementTypeMoveToPoint:
        case kQVPathElementTypeAddLineToPoint: {
            auto* point = new QVPointClass(element->points[0]);
            points->addObject(point);
            point->release();
            break;
        }
        case kQVPathElementTypeAddQuadCurveToPoint:
        case kQVPathElementTypeAddCurveToPoint:
            // A curve's end points alone would misdraw the shape as straight edges.
            points->removeAllObjects();
            return points;
        default:
            break;
        }
    }
    return points;
}
