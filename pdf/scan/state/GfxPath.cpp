#include "pdf/scan/state/GfxPath.h"

#include <climits>
#include <cstring>

#include "pdf/document/base/gmem.h"

namespace {

constexpr int initialSubpathCapacity = 16;

} // namespace

GfxPath::GfxPath()
    : clipType(clipNone), pendingMove(0), moveX(0), moveY(0), subpaths(nullptr), subpathCount(0),
      subpathCapacity(initialSubpathCapacity), shares(1)
{
    static const double identity[6] = {1, 0, 0, 1, 0, 0};
    std::memcpy(clipCTM, identity, sizeof(clipCTM));
    subpaths = static_cast<GfxSubpath**>(gmallocn(subpathCapacity, sizeof(GfxSubpath*)));
}

GfxPath::GfxPath(GfxPath* path)
    : clipType(path->clipType), pendingMove(path->pendingMove), moveX(path->moveX),
      moveY(path->moveY), subpaths(nullptr), subpathCount(0),
      subpathCapacity(path->subpathCapacity), shares(1)
{
    std::memcpy(clipCTM, path->clipCTM, sizeof(clipCTM));
    subpaths = static_cast<GfxSubpath**>(gmallocn(subpathCapacity, sizeof(GfxSubpath*)));
    for (int i = 0; i < path->subpathCount; ++i) {
        subpaths[i] = path->subpaths[i]->copy();
        subpathCount = i + 1;
    }
}

GfxPath::~GfxPath()
{
    for (int i = 0; i < subpathCount; ++i) {
        delete subpaths[i];
    }
    gfree(subpaths);
}

void GfxPath::addSubpath(GfxSubpath* sub)
{
    if (subpathCount >= subpathCapacity) {
        // gmallocn refuses a negative count, so an overflowing capacity fails cleanly.
        int newCapacity = subpathCapacity > INT_MAX / 2 ? -1 : subpathCapacity * 2;
        try {
            subpaths =
                static_cast<GfxSubpath**>(greallocn(subpaths, newCapacity, sizeof(GfxSubpath*)));
        } catch (...) {
            delete sub;
            throw;
        }
        subpathCapacity = newCapacity;
    }
    subpaths[subpathCount++] = sub;
}

void GfxPath::moveTo(double x, double y)
{
    pendingMove = 1;
    moveX = x;
    moveY = y;
}

GfxSubpath* GfxPath::segmentTarget()
{
    if (pendingMove) {
        addSubpath(new GfxSubpath(moveX, moveY));
        pendingMove = 0;
    } else if (subpathCount > 0 && subpaths[subpathCount - 1]->closed) {
        addSubpath(new GfxSubpath(getLastX(), getLastY()));
    }
    return subpathCount > 0 ? subpaths[subpathCount - 1] : nullptr;
}

void GfxPath::lineTo(double x, double y)
{
    // Without a current point there is nothing to draw from; the interpreter never calls this.
    if (GfxSubpath* sub = segmentTarget()) {
        sub->lineTo(x, y);
    }
}

void GfxPath::curveTo(double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (GfxSubpath* sub = segmentTarget()) {
        sub->curveTo(x1, y1, x2, y2, x3, y3);
    }
}

void GfxPath::close()
{
    if (pendingMove) {
        addSubpath(new GfxSubpath(moveX, moveY));
        pendingMove = 0;
    }
    if (subpathCount > 0) {
        subpaths[subpathCount - 1]->close();
    }
}

void GfxPath::append(GfxPath* path)
{
    if (path->subpathCount > subpathCapacity - subpathCount) {
        long long needed = static_cast<long long>(subpathCount) + path->subpathCount;
        int newCapacity = needed > INT_MAX ? -1 : static_cast<int>(needed);
        subpaths = static_cast<GfxSubpath**>(greallocn(subpaths, newCapacity, sizeof(GfxSubpath*)));
        subpathCapacity = newCapacity;
    }
    int n = path->subpathCount; // path may be this path
    for (int i = 0; i < n; ++i) {
        subpaths[subpathCount++] = path->subpaths[i]->copy();
    }
    pendingMove = 0;
}

void GfxPath::offset(double dx, double dy)
{
    for (int i = 0; i < subpathCount; ++i) {
        subpaths[i]->offset(dx, dy);
    }
}

void GfxPath::setClipType(GfxClipType type)
{
    clipType = type;
    for (int i = 0; i < subpathCount; ++i) {
        subpaths[i]->clipType = type;
    }
}

void GfxPath::setClipCTM(const double* m)
{
    std::memcpy(clipCTM, m, sizeof(clipCTM));
    for (int i = 0; i < subpathCount; ++i) {
        subpaths[i]->setClipCTM(m);
    }
}

long long GfxPath::byteSize()
{
    long long bytes = static_cast<long long>(sizeof(GfxPath)) +
                      static_cast<long long>(subpathCapacity) * sizeof(GfxSubpath*);
    for (int i = 0; i < subpathCount; ++i) {
        bytes += subpaths[i]->byteSize();
    }
    return bytes;
}
