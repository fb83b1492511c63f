#include "pdf/scan/paths/XPDFPathConversion.h"

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVTransform.h"

namespace {

struct SubpathEnds {
    bool open = false;
    double startX = 0, startY = 0;
    double curX = 0, curY = 0;
};

void closeWithLine(GfxPath* out, SubpathEnds& ends)
{
    if (!ends.open) {
        return;
    }
    if (ends.curX != ends.startX || ends.curY != ends.startY) {
        out->lineTo(ends.startX, ends.startY);
    }
    out->close();
    ends.open = false;
}

} // namespace

GfxPath* GfxPathFromQVPath(QVPath* path, int closeAll)
{
    if (!path) {
        return nullptr;
    }
    GfxPath* out = new GfxPath();
    SubpathEnds ends;
    for (int32_t i = 0; i < path->elementCount(); ++i) {
        const QVPathElement* e = path->elementAtIndex(i);
        const QVPoint* p = e->points;
        switch (e->type) {
        case kQVPathElementTypeMoveToPoint:
            if (closeAll) {
                closeWithLine(out, ends);
            }
            out->moveTo(p[0].x, p[0].y);
            ends.open = true;
            ends.startX = ends.curX = p[0].x;
            ends.startY = ends.curY = p[0].y;
            break;
        case kQVPathElementTypeAddLineToPoint:
            out->lineTo(p[0].x, p[0].y);
            ends.curX = p[0].x;
            ends.curY = p[0].y;
            break;
        case kQVPathElementTypeAddQuadCurveToPoint:
            out->curveTo(p[0].x, p[0].y, p[1].x, p[1].y, p[1].x, p[1].y);
            ends.curX = p[1].x;
            ends.curY = p[1].y;
            break;
        case kQVPathElementTypeAddCurveToPoint:
            out->curveTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            ends.curX = p[2].x;
            ends.curY = p[2].y;
            break;
        case kQVPathElementTypeCloseSubpath:
            out->close();
            break;
        default:
            break;
        }
    }
    if (closeAll) {
        closeWithLine(out, ends);
    }
    return out;
}

QVPath* QVPathFromGfxPath(GfxPath* path, int skipSinglePoints)
{
    if (!path) {
        return nullptr;
    }
    QVPath* out = new QVPath();
    for (int i = 0; i < path->getNumSubpaths(); ++i) {
        GfxSubpath* sub = path->getSubpath(i);
        int n = sub->getNumPoints();
        if (n <= (skipSinglePoints ? 1 : 0)) {
            continue;
        }
        out->fillMode = sub->clipType == clipEO ? 1 : 0;
        out->transform = QVTransformFromCTM(sub->clipCTM);
        out->moveTo(static_cast<float>(sub->getX(0)), static_cast<float>(sub->getY(0)));
        int j = 1;
        while (j < n) {
            // A curve needs its two following points; a short tail is drawn as lines.
            if (sub->getCurve(j) && j + 2 < n) {
                out->curveTo(
                    static_cast<float>(sub->getX(j)), static_cast<float>(sub->getY(j)),
                    static_cast<float>(sub->getX(j + 1)), static_cast<float>(sub->getY(j + 1)),
                    static_cast<float>(sub->getX(j + 2)), static_cast<float>(sub->getY(j + 2)));
                j += 3;
            } else {
                out->lineTo(static_cast<float>(sub->getX(j)), static_cast<float>(sub->getY(j)));
                ++j;
            }
        }
        if (sub->isClosed()) {
            out->close();
        }
    }
    return out;
}

QVArray* QVPathsFromGfxPaths(GfxPath** paths, int count, int skipSinglePoints)
{
    if (!paths) {
        return nullptr;
    }
    QVArray* array = new QVArray();
    for (int i = 0; i < count; ++i) {
        QVPath* p = QVPathFromGfxPath(paths[i], skipSinglePoints);
        if (p) {
            array->addObject(p);
            p->release();
        }
    }
    return array;
}
