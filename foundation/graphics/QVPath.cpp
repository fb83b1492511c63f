// QVPath: building, transforms, bounding box and splitting.
#include "foundation/graphics/QVPath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/core/QVMemory.h"

namespace {

constexpr int32_t kFirstCapacity = 32;
constexpr float kRightAngleTolerance = 0.01f;

QVPoint mapped(QVPoint p, QVTransform t)
{
    return QVPointApplyAffineTransform(p, t);
}

} // namespace

QVPath::QVPath() = default;

QVPath::QVPath(QVPath* other)
{
    if (!other) {
        return;
    }
    if (other->count_ > 0 && reserveFor(other->count_)) {
        std::memcpy(elements_, other->elements_,
                    sizeof(QVPathElement) * static_cast<size_t>(other->count_));
        count_ = other->count_;
    }
    subpathStart_ = other->subpathStart_;
    fillMode = other->fillMode;
    transform = other->transform;
    shapeKind_ = other->shapeKind_;
    orientation_ = 0;
}

QVPath::~QVPath()
{
    qvfree(elements_);
    std::free(description_);
}

QVPath* QVPath::copy()
{
    return new QVPath(this);
}

QVPath* QVPath::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPath::idClassName()
{
    return typeid(QVPath*).name();
}

const char* QVPath::className()
{
    return "QVPath";
}

const char* QVPath::descriptionN(int)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    const char* text = pathDescription();
    const size_t length = std::strlen(text);
    char* description = static_cast<char*>(std::malloc(length + 3));
    if (!description) {
        return idClassName();
    }
    std::memcpy(description, "(\n", 2);
    std::memcpy(description + 2, text, length + 1);
    std::free(description_);
    description_ = description;
    return description_;
}

const char* QVPath::QVPathElementTypeString(int32_t type)
{
    switch (type) {
    case kQVPathElementTypeMoveToPoint:
        return "kQVPathElementTypeMoveToPoint";
    case kQVPathElementTypeAddLineToPoint:
        return "kQVPathElementTypeAddLineToPoint";
    case kQVPathElementTypeAddQuadCurveToPoint:
        return "kQVPathElementTypeAddQuadCurveToPoint";
    case kQVPathElementTypeAddCurveToPoint:
        return "kQVPathElementTypeAddCurveToPoint";
    case kQVPathElementTypeCloseSubpath:
        return "kQVPathElementTypeCloseSubpath";
    default:
        return "";
    }
}

bool QVPath::reserveFor(int32_t n)
{
    shapeKind_ = kShapeUnknown;
    orientation_ = 0;
    if (n < 0 || count_ > kMaxElements - n) {
        return false;
    }
    const int32_t needed = count_ + n;
    if (needed <= capacity_) {
        return true;
    }
    int32_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_;
    while (capacity < needed) {
        capacity = capacity > kMaxElements / 2 ? kMaxElements : capacity * 2;
    }
    elements_ = static_cast<QVPathElement*>(
        qvreallocn(elements_, capacity, static_cast<int>(sizeof(QVPathElement))));
    // Unused point slots read as zero rather than as leftover memory.
    std::memset(elements_ + capacity_, 0,
                sizeof(QVPathElement) * static_cast<size_t>(capacity - capacity_));
    capacity_ = capacity;
    return true;
}

bool QVPath::appendElement(QVPathElementType type, QVPoint p0, QVPoint p1, QVPoint p2)
{
    if (!reserveFor(1)) {
        return false;
    }
    QVPathElement& element = elements_[count_++];
    element.type = type;
    element.points[0] = p0;
    element.points[1] = p1;
    element.points[2] = p2;
    return true;
}

bool QVPath::moveTo(float x, float y)
{
    if (count_ > 0 && count_ - 1 == subpathStart_ &&
        elements_[count_ - 1].type == kQVPathElementTypeMoveToPoint) {
        return false;
    }
    const int32_t index = count_;
    if (!appendElement(kQVPathElementTypeMoveToPoint, QVPoint{x, y}, QVPointZero, QVPointZero)) {
        return false;
    }
    subpathStart_ = index;
    return true;
}

bool QVPath::moveTo(QVPoint p)
{
    return moveTo(p.x, p.y);
}

bool QVPath::lineTo(float x, float y)
{
    if (count_ == 0) {
        return false;
    }
    return appendElement(kQVPathElementTypeAddLineToPoint, QVPoint{x, y}, QVPointZero, QVPointZero);
}

bool QVPath::lineTo(QVPoint p)
{
    return lineTo(p.x, p.y);
}

bool QVPath::quadCurveTo(float cx, float cy, float x, float y)
{
    if (count_ == 0) {
        return false;
    }
    return appendElement(kQVPathElementTypeAddQuadCurveToPoint, QVPoint{cx, cy}, QVPoint{x, y},
                         QVPointZero);
}

bool QVPath::quadCurveTo(QVPoint control, QVPoint end)
{
    return quadCurveTo(control.x, control.y, end.x, end.y);
}

bool QVPath::curveTo(float c1x, float c1y, float c2x, float c2y, float x, float y)
{
    if (count_ == 0) {
        return false;
    }
    return appendElement(kQVPathElementTypeAddCurveToPoint, QVPoint{c1x, c1y}, QVPoint{c2x, c2y},
                         QVPoint{x, y});
}

bool QVPath::curveTo(QVPoint c1, QVPoint c2, QVPoint end)
{
    return curveTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

bool QVPath::close(bool)
{
    if (count_ == 0) {
        return false;
    }
    if (elements_[count_ - 1].type == kQVPathElementTypeCloseSubpath) {
        return true;
    }
    const QVPathElement previous = elements_[count_ - 1];
    appendElement(kQVPathElementTypeCloseSubpath, previous.points[0], previous.points[1],
                  previous.points[2]);
    return true;
}

void QVPath::addRect(QVRect r)
{
    const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    moveTo(x, y);
    lineTo(x + w, y);
    lineTo(x + w, y + h);
    lineTo(x, y + h);
}

void QVPath::append(QVPath* other)
{
    if (!other || other->count_ == 0 || !reserveFor(other->count_)) {
        return;
    }
    const int32_t oldCount = count_;
    std::memmove(elements_ + count_, other->elements_,
                 sizeof(QVPathElement) * static_cast<size_t>(other->count_));
    count_ += other->count_;
    subpathStart_ = other->subpathStart_ + oldCount;
}

void QVPath::offset(float dx, float dy)
{
    for (int32_t i = 0; i < count_; ++i) {
        for (QVPoint& p : elements_[i].points) {
            p.x += dx;
            p.y += dy;
        }
    }
}

void QVPath::applyTransform(QVTransform t)
{
    shapeKind_ = kShapeUnknown;
    orientation_ = 0;
    for (int32_t i = 0; i < count_; ++i) {
        QVPathElement& element = elements_[i];
        if (element.type == kQVPathElementTypeCloseSubpath) {
            // A close mirrors the element before it, which is already mapped.
            if (i > 0) {
                std::memcpy(element.points, elements_[i - 1].points, sizeof element.points);
            }
            continue;
        }
        for (QVPoint& p : element.points) {
            p = mapped(p, t);
        }
    }
}

QVPath* QVPath::copyPathByApplyTransform(QVTransform t)
{
    QVPath* path = new QVPath(this);
    path->applyTransform(t);
    return path;
}

const QVPathElement* QVPath::elementAtIndex(int32_t index) const
{
    return index >= 0 && index < count_ ? &elements_[index] : nullptr;
}

QVRect QVPath::boundingBox()
{
    if (count_ == 0) {
        return QVRectZero;
    }
    float minX = elements_[0].points[0].x, maxX = minX;
    float minY = elements_[0].points[0].y, maxY = minY;
    auto add = [&](QVPoint p) {
        minX = QVMinF(minX, p.x);
        maxX = QVMaxF(maxX, p.x);
        minY = QVMinF(minY, p.y);
        maxY = QVMaxF(maxY, p.y);
    };
    for (int32_t i = 1; i < count_; ++i) {
        const QVPathElement& element = elements_[i];
        switch (element.type) {
        case kQVPathElementTypeMoveToPoint:
        case kQVPathElementTypeAddLineToPoint:
            add(element.points[0]);
            break;
        case kQVPathElementTypeAddQuadCurveToPoint:
            add(element.points[0]);
            add(element.points[1]);
            break;
        case kQVPathElementTypeAddCurveToPoint:
            add(element.points[0]);
            add(element.points[1]);
            add(element.points[2]);
            break;
        default:
            break;
        }
    }
    return QVRectMake(minX, minY, maxX - minX, maxY - minY);
}

bool QVPath::getCurrentPoint(float* x, float* y)
{
    if (count_ == 0) {
        return false;
    }
    if (x) {
        *x = elements_[count_ - 1].points[0].x;
    }
    if (y) {
        *y = elements_[count_ - 1].points[0].y;
    }
    return true;
}

bool QVPath::isHasCurve()
{
    for (int32_t i = 0; i < count_; ++i) {
        if (elements_[i].type == kQVPathElementTypeAddQuadCurveToPoint ||
            elements_[i].type == kQVPathElementTypeAddCurveToPoint) {
            return true;
        }
    }
    return false;
}

QVArray* QVPath::getSubPaths()
{
    QVArray* result = new QVArray();
    QVPath* current = nullptr;
    for (int32_t i = 0; i < count_; ++i) {
        const QVPathElement& element = elements_[i];
        if (element.type == kQVPathElementTypeMoveToPoint) {
            current = new QVPath();
            current->fillMode = fillMode;
            current->transform = transform;
            current->moveTo(element.points[0]);
            result->addObject(current);
            current->release();
            continue;
        }
        if (!current) {
            continue;
        }
        switch (element.type) {
        case kQVPathElementTypeAddLineToPoint:
            current->lineTo(element.points[0]);
            break;
        case kQVPathElementTypeAddQuadCurveToPoint:
            current->curveTo(element.points[0], element.points[1], element.points[1]);
            break;
        case kQVPathElementTypeAddCurveToPoint:
            current->curveTo(element.points[0], element.points[1], element.points[2]);
            break;
        case kQVPathElementTypeCloseSubpath:
            current->close();
            break;
        default:
            break;
        }
    }
    return result;
}

QVArray* QVPath::getSubPathsByRightAngle(bool closeEach)
{
    QVArray* result = new QVArray();
    QVPath* current = nullptr;
    for (int32_t i = 0; i < count_; ++i) {
        const QVPathElement& element = elements_[i];
        switch (element.type) {
        case kQVPathElementTypeMoveToPoint:
            if (closeEach && current) {
                current->close();
            }
            current = new QVPath();
            current->fillMode = fillMode;
            current->transform = transform;
            current->moveTo(element.points[0]);
            result->addObject(current);
            current->release();
            break;
        case kQVPathElementTypeCloseSubpath:
            if (current) {
                current->close();
            }
            break;
        case kQVPathElementTypeAddLineToPoint: {
            float lastX = 0.0f, lastY = 0.0f;
            if (!current || !current->getCurrentPoint(&lastX, &lastY)) {
                result->release();
                return nullptr;
            }
            const QVPoint p = element.points[0];
            if (std::fabs(p.x - lastX) >= kRightAngleTolerance &&
                std::fabs(p.y - lastY) >= kRightAngleTolerance) {
                result->release();
                return nullptr;
            }
            current->lineTo(p);
            break;
        }
        default:
            result->release();
            return nullptr;
        }
    }
    return result;
}

QVPoint QVPath::lineBezier(float t, QVPoint p0, QVPoint p1)
{
    return QVPoint{p0.x + t * (p1.x - p0.x), p0.y + t * (p1.y - p0.y)};
}

QVPoint QVPath::GeneratePoint(float t, QVPoint p0, QVPoint p1)
{
    return lineBezier(t, p0, p1);
}

QVPoint QVPath::quardaticBezier(float t, QVPoint p0, QVPoint p1, QVPoint p2)
{
    return lineBezier(t, lineBezier(t, p0, p1), lineBezier(t, p1, p2));
}

QVPoint QVPath::GeneratePoint2(float t, QVPoint p0, QVPoint p1, QVPoint p2)
{
    return quardaticBezier(t, p0, p1, p2);
}

QVPoint QVPath::cubicBezier(float t, QVPoint p0, QVPoint p1, QVPoint p2, QVPoint p3)
{
    return lineBezier(t, quardaticBezier(t, p0, p1, p2), quardaticBezier(t, p1, p2, p3));
}

QVPoint QVPath::GeneratePoint3(float t, QVPoint p0, QVPoint p1, QVPoint p2, QVPoint p3)
{
    return cubicBezier(t, p0, p1, p2, p3);
}
