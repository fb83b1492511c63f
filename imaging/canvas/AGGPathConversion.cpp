#include "imaging/canvas/AGGPathConversion.h"

#include "foundation/graphics/QVPath.h"
#include "pdf/scan/state/GfxPath.h"
#include "pdf/scan/state/GfxSubpath.h"

namespace {

// The close of agg's path storage already refuses to follow anything but a vertex.
bool hasVertices(agg::path_storage& path)
{
    return path.total_vertices() > 0;
}

} // namespace

agg::path_storage AGGPathFromGfxPath(GfxPath* path, int skipShortSubpaths)
{
    agg::path_storage out;
    if (!path) {
        return out;
    }
    for (int s = 0; s < path->getNumSubpaths(); ++s) {
        GfxSubpath* sub = path->getSubpath(s);
        const int n = sub->getNumPoints();
        if (n < 1 || (skipShortSubpaths && n < 2)) {
            continue;
        }
        out.move_to(sub->getX(0), sub->getY(0));
        int i = 1;
        while (i < n) {
            // The interpreter stores a cubic as three marked points; a mark without its two
            // followers (never made by the interpreter) is drawn as a line rather than read past
            // the end.
            if (sub->getCurve(i) && i + 2 < n) {
                out.curve4(sub->getX(i), sub->getY(i), sub->getX(i + 1), sub->getY(i + 1),
                           sub->getX(i + 2), sub->getY(i + 2));
                i += 3;
            } else {
                out.line_to(sub->getX(i), sub->getY(i));
                ++i;
            }
        }
        if (sub->isClosed()) {
            out.close_polygon();
        }
    }
    return out;
}

agg::path_storage AGGPathFromQVPath(QVPath* path, int closeEverySubpath)
{
    agg::path_storage out;
    if (!path) {
        return out;
    }
    for (int32_t i = 0; i < path->elementCount(); ++i) {
        const QVPathElement* e = path->elementAtIndex(i);
        const QVPoint* p = e->points;
        switch (e->type) {
        case kQVPathElementTypeMoveToPoint:
            if (closeEverySubpath && hasVertices(out)) {
                out.close_polygon();
            }
            out.move_to(p[0].x, p[0].y);
            break;
        case kQVPathElementTypeAddLineToPoint:
            out.line_to(p[0].x, p[0].y);
            break;
        case kQVPathElementTypeAddQuadCurveToPoint:
            out.curve3(p[0].x, p[0].y, p[1].x, p[1].y);
            break;
        case kQVPathElementTypeAddCurveToPoint:
            out.curve4(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            break;
        case kQVPathElementTypeCloseSubpath:
            out.close_polygon();
            break;
        default:
            break;
        }
    }
    if (closeEverySubpath && hasVertices(out)) {
        out.close_polygon();
    }
    return out;
}
