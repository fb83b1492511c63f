#include "pdf/scan/state/GfxSubpath.h"

#include <climits>
#include <cstring>

#include "pdf/document/base/gmem.h"

namespace {

constexpr int initialPointCapacity = 16;

void setIdentity(double* m)
{
    m[0] = 1;
    m[1] = 0;
    m[2] = 0;
    m[3] = 1;
    m[4] = 0;
    m[5] = 0;
}

} // namespace

GfxSubpath::GfxSubpath(double x1, double y1)
    : clipType(clipNone), x(nullptr), y(nullptr), curve(nullptr), pointCount(1),
      pointCapacity(initialPointCapacity), closed(0)
{
    setIdentity(clipCTM);
    x = static_cast<double*>(gmallocn(pointCapacity, sizeof(double)));
    y = static_cast<double*>(gmallocn(pointCapacity, sizeof(double)));
    curve = static_cast<int*>(gmallocn(pointCapacity, sizeof(int)));
    x[0] = x1;
    y[0] = y1;
    curve[0] = 0;
}

GfxSubpath::GfxSubpath(GfxSubpath* sub)
    : clipType(sub->clipType), x(nullptr), y(nullptr), curve(nullptr), pointCount(sub->pointCount),
      pointCapacity(sub->pointCapacity), closed(sub->closed)
{
    std::memcpy(clipCTM, sub->clipCTM, sizeof(clipCTM));
    x = static_cast<double*>(gmallocn(pointCapacity, sizeof(double)));
    y = static_cast<double*>(gmallocn(pointCapacity, sizeof(double)));
    curve = static_cast<int*>(gmallocn(pointCapacity, sizeof(int)));
    std::memcpy(x, sub->x, pointCount * sizeof(double));
    std::memcpy(y, sub->y, pointCount * sizeof(double));
    std::memcpy(curve, sub->curve, pointCount * sizeof(int));
}

GfxSubpath::~GfxSubpath()
{
    gfree(x);
    gfree(y);
    gfree(curve);
}

void GfxSubpath::grow(int needed)
{
    if (pointCapacity - pointCount >= needed) {
        return;
    }
    int newCapacity = pointCapacity;
    while (newCapacity - pointCount < needed) {
        // gmallocn refuses a negative count, so an overflowing capacity fails cleanly.
        newCapacity = newCapacity > INT_MAX / 2 ? -1 : newCapacity * 2;
        if (newCapacity < 0) {
            break;
        }
    }
    x = static_cast<double*>(greallocn(x, newCapacity, sizeof(double)));
    y = static_cast<double*>(greallocn(y, newCapacity, sizeof(double)));
    curve = static_cast<int*>(greallocn(curve, newCapacity, sizeof(int)));
    pointCapacity = newCapacity;
}

void GfxSubpath::lineTo(double x1, double y1)
{
    grow(1);
    x[pointCount] = x1;
    y[pointCount] = y1;
    curve[pointCount] = 0;
    ++pointCount;
}

void GfxSubpath::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    grow(3);
    x[pointCount] = x1;
    y[pointCount] = y1;
    x[pointCount + 1] = x2;
    y[pointCount + 1] = y2;
    x[pointCount + 2] = x3;
    y[pointCount + 2] = y3;
    curve[pointCount] = curve[pointCount + 1] = 1;
    curve[pointCount + 2] = 0;
    pointCount += 3;
}

void GfxSubpath::offset(double dx, double dy)
{
    for (int i = 0; i < pointCount; ++i) {
        x[i] += dx;
        y[i] += dy;
    }
}

void GfxSubpath::setClipCTM(const double* m)
{
    std::memcpy(clipCTM, m, sizeof(clipCTM));
}

long long GfxSubpath::byteSize()
{
    return static_cast<long long>(sizeof(GfxSubpath)) +
           static_cast<long long>(pointCapacity) * (2 * sizeof(double) + sizeof(int));
}
