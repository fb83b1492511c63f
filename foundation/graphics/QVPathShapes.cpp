// QVPath: shape tests, orientation and curve helpers.
#include <cmath>
#include <vector>

#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVPath.h"

namespace {

constexpr float kContainTriangleSide = 1.5f;
constexpr float kSamePoint = 0.01f;
constexpr size_t kContainTrianglePoints = 7;
constexpr int kChords = 1024;

bool differs(QVPoint p, QVPoint q, float tol)
{
    return std::fabs(p.x - q.x) > tol || std::fabs(p.y - q.y) > tol;
}

float distance(QVPoint p, QVPoint q)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

bool isCurve(QVPathElementType type)
{
    return type == kQVPathElementTypeAddQuadCurveToPoint ||
           type == kQVPathElementTypeAddCurveToPoint;
}

// Opposite sides of the four corners c0..c3 are horizontal and vertical in turn, within tol.
bool axisAligned(const QVPoint* c, float tol)
{
    auto horizontal = [tol](QVPoint p, QVPoint q) { return std::fabs(p.y - q.y) < tol; };
    auto vertical = [tol](QVPoint p, QVPoint q) { return std::fabs(p.x - q.x) < tol; };
    return (horizontal(c[0], c[1]) && horizontal(c[2], c[3]) && vertical(c[1], c[2]) &&
            vertical(c[3], c[0])) ||
           (vertical(c[0], c[1]) && vertical(c[2], c[3]) && horizontal(c[1], c[2]) &&
            horizontal(c[3], c[0]));
}

} // namespace

bool QVPath::isRectangle(float tol)
{
    if (shapeKind_ != kShapeUnknown) {
        return shapeKind_ == kShapeRectangle;
    }
    if (count_ < 4 || count_ > 8) {
        return false;
    }
    std::vector<QVPoint> corners;
    for (int32_t i = 0; i < count_; ++i) {
        const QVPathElement& element = elements_[i];
        if (isCurve(element.type)) {
            return false;
        }
        if (element.type == kQVPathElementTypeCloseSubpath) {
            if (!corners.empty()) {
                corners.push_back(corners.front());
            }
            continue;
        }
        if (corners.empty() || differs(element.points[0], corners.back(), tol)) {
            corners.push_back(element.points[0]);
        }
    }
    if (corners.size() < 4 || !axisAligned(corners.data(), tol)) {
        return false;
    }
    shapeKind_ = kShapeRectangle;
    return true;
}

bool QVPath::isTriangle(float minSide, float tol)
{
    if (shapeKind_ != kShapeUnknown) {
        return shapeKind_ == kShapeTriangle;
    }
    if (count_ < 3 || count_ > 6) {
        return false;
    }
    const QVPoint first = elements_[0].points[0];
    QVPoint last = first;
    float sides[3] = {0.0f, 0.0f, 0.0f};
    int sideCount = 0;
    auto measure = [&](QVPoint to) {
        const float side = distance(last, to);
        last = to;
        if (side > minSide) {
            if (sideCount == 3) {
                return false;
            }
            sides[sideCount++] = side;
        }
        return true;
    };
    for (int32_t i = 1; i < count_; ++i) {
        const QVPathElement& element = elements_[i];
        if (isCurve(element.type)) {
            return false;
        }
        switch (element.type) {
        case kQVPathElementTypeMoveToPoint:
            if (differs(element.points[0], last, tol)) {
                last = element.points[0];
            }
            break;
        case kQVPathElementTypeAddLineToPoint:
            if (differs(element.points[0], last, tol) && !measure(element.points[0])) {
                return false;
            }
            break;
        default:
            // The closing side runs from the last point back to the first.
            if (differs(first, last, tol) && !measure(first)) {
                return false;
            }
            break;
        }
    }
    if (sideCount != 3) {
        return false;
    }
    const bool triangle = sides[1] + sides[2] > sides[0] && sides[0] + sides[1] > sides[2] &&
                          sides[0] + sides[2] > sides[1];
    if (triangle) {
        shapeKind_ = kShapeTriangle;
    }
    return triangle;
}

bool QVPath::isHasRoundCorner(float tol)
{
    if (count_ < 3) {
        return false;
    }
    std::vector<QVPoint> points;
    QVPoint start = QVPointZero;
    for (int32_t i = 0; i < count_; ++i) {
        const QVPathElement& element = elements_[i];
        switch (element.type) {
        case kQVPathElementTypeMoveToPoint:
            points.clear();
            start = element.points[0];
            points.push_back(start);
            break;
        case kQVPathElementTypeAddLineToPoint:
            points.push_back(element.points[0]);
            break;
        case kQVPathElementTypeCloseSubpath:
            points.push_back(start);
            break;
        default:
            return false;
        }
    }
    return _hasNonPerpendicularAngle(points.data(), static_cast<long>(points.size()), tol);
}

bool QVPath::isContainTriangle(float)
{
    if (count_ < 3 || count_ > 6) {
        return false;
    }
    std::vector<QVPoint> points;
    for (int32_t i = 0; i < count_; ++i) {
        const QVPathElement& element = elements_[i];
        bool added = false;
        switch (element.type) {
        case kQVPathElementTypeMoveToPoint:
            QV_LOG("%s", "isContainTriangle: 从头开始");
            points.clear();
            points.push_back(element.points[0]);
            added = true;
            break;
        case kQVPathElementTypeAddLineToPoint:
            if (points.size() < kContainTrianglePoints &&
                (points.empty() || differs(element.points[0], points.back(), kSamePoint))) {
                points.push_back(element.points[0]);
                added = true;
            }
            break;
        case kQVPathElementTypeCloseSubpath:
            if (!points.empty() && points.size() < kContainTrianglePoints) {
                points.push_back(points.front());
                added = true;
            }
            break;
        default:
            return false;
        }
        if (added && points.size() >= 4 &&
            QVIsContainTriangle(points.data(), static_cast<long>(points.size()),
                                kContainTriangleSide, true)) {
            return true;
        }
    }
    return false;
}

int32_t QVPath::getPathDirection()
{
    if (orientation_ != 0) {
        return orientation_;
    }
    int32_t answer = kDirectionCounterClockwise;
    bool first = true;
    std::vector<QVPoint> points;
    QVPoint start = QVPointZero;
    auto finish = [&]() {
        if (points.empty()) {
            return;
        }
        const int32_t direction =
            getSubPathDirection(points.data(), static_cast<long>(points.size()));
        if (first) {
            answer = direction;
            first = false;
        } else if (direction != answer) {
            answer = kDirectionMixed;
        }
        points.clear();
    };
    for (int32_t i = 0; i < count_ && answer != kDirectionMixed; ++i) {
        const QVPathElement& element = elements_[i];
        switch (element.type) {
        case kQVPathElementTypeMoveToPoint:
            finish();
            start = element.points[0];
            points.push_back(start);
            break;
        case kQVPathElementTypeCloseSubpath:
            points.push_back(start);
            break;
        default:
            points.push_back(element.points[0]);
            break;
        }
    }
    if (answer != kDirectionMixed) {
        finish();
    }
    orientation_ = answer;
    return answer;
}

float CalculateCalculusValue(float t, QVPoint p0, QVPoint p1, QVPoint p2)
{
    const float ax = p0.x - 2.0f * p1.x + p2.x;
    const float ay = p0.y - 2.0f * p1.y + p2.y;
    const float bx = 2.0f * (p1.x - p0.x);
    const float by = 2.0f * (p1.y - p0.y);
    const float A = 4.0f * (ax * ax + ay * ay);
    const float B = 4.0f * (ax * bx + ay * by);
    const float C = bx * bx + by * by;
    const float S = std::sqrt(A * t * t + B * t + C);
    const float rootA = std::sqrt(A);
    return (2.0f * rootA * S * (2.0f * A * t + B) -
            (B * B - 4.0f * A * C) * std::log(2.0f * A * t + B + 2.0f * rootA * S)) /
           (8.0f * A * rootA);
}

float GetCurveLenght(QVPoint p0, QVPoint p1, QVPoint p2)
{
    // The length is the antiderivative's growth from 0 to 1.
    const float closed =
        CalculateCalculusValue(1.0f, p0, p1, p2) - CalculateCalculusValue(0.0f, p0, p1, p2);
    if (std::isfinite(closed) && closed >= 0.0f) {
        return closed;
    }
    // Straight or doubling-back curves defeat the closed form: sum chords instead.
    double length = 0.0;
    QVPoint previous = p0;
    for (int i = 1; i <= kChords; ++i) {
        const QVPoint next = QVPath::quardaticBezier(static_cast<float>(i) / kChords, p0, p1, p2);
        length += distance(previous, next);
        previous = next;
    }
    return static_cast<float>(length);
}

float _calculateSlope(QVPoint p, QVPoint q)
{
    if (std::fabs(q.x - p.x) < 0.1f || std::fabs(q.y - p.y) < 0.1f) {
        return 0.0f;
    }
    return (q.y - p.y) / (q.x - p.x);
}

bool _hasNonPerpendicularAngle(const QVPoint* points, long count, float tol)
{
    if (!points || count < 3) {
        return false;
    }
    QVPoint reference = points[0];
    for (long i = 1; i <= count - 2; ++i) {
        const QVPoint p = points[i];
        const float dx = p.x - reference.x;
        const float dy = p.y - reference.y;
        if (std::fabs(dx) <= tol && std::fabs(dy) <= tol) {
            if (std::fabs(dx) < 0.01f || std::fabs(dy) < 0.01f) {
                reference = p;
            }
            continue;
        }
        const float s1 = _calculateSlope(points[i - 1], reference);
        const float s2 = std::fabs(dx) < 0.1f || std::fabs(dy) < 0.1f ? 0.0f : dy / dx;
        if (std::fabs(s1 - s2) > 0.1f) {
            return true;
        }
        reference = p;
    }
    return false;
}

int32_t getSubPathDirection(const QVPoint* points, long count)
{
    if (!points || count <= 0) {
        return QVPath::kDirectionCounterClockwise;
    }
    double sum = 0.0;
    for (long i = 0; i < count; ++i) {
        const QVPoint p = points[i];
        const QVPoint q = points[(i + 1) % count];
        sum += static_cast<double>((p.y + q.y) * (q.x - p.x));
    }
    return sum > 0.0 ? QVPath::kDirectionClockwise : QVPath::kDirectionCounterClockwise;
}
