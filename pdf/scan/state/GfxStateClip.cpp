// The clip bounding box and the ring of saved clip paths.
#include <algorithm>
#include <cmath>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/scan/state/GfxState.h"

void GfxState::pathBBox(double* xMin, double* yMin, double* xMax, double* yMax)
{
    *xMin = *yMin = *xMax = *yMax = 0;
    bool first = true;
    for (int i = 0; i < path->getNumSubpaths(); ++i) {
        GfxSubpath* sub = path->getSubpath(i);
        // Control points count too: the box is a bound, not the exact curve extent.
        for (int j = 0; j < sub->getNumPoints(); ++j) {
            double x, y;
            transform(sub->getX(j), sub->getY(j), &x, &y);
            if (first) {
                *xMin = *xMax = x;
                *yMin = *yMax = y;
                first = false;
            } else {
                *xMin = std::min(*xMin, x);
                *yMin = std::min(*yMin, y);
                *xMax = std::max(*xMax, x);
                *yMax = std::max(*yMax, y);
            }
        }
    }
}

void GfxState::intersectClip(double xMin, double yMin, double xMax, double yMax)
{
    clipXMin = std::max(clipXMin, xMin);
    clipYMin = std::max(clipYMin, yMin);
    clipXMax = std::min(clipXMax, xMax);
    clipYMax = std::min(clipYMax, yMax);
}

void GfxState::clip()
{
    double xMin, yMin, xMax, yMax;
    pathBBox(&xMin, &yMin, &xMax, &yMax);
    intersectClip(xMin, yMin, xMax, yMax);
}

void GfxState::clipToStrokePath()
{
    double xMin, yMin, xMax, yMax;
    pathBBox(&xMin, &yMin, &xMax, &yMax);
    double h = std::max(std::fabs(ctm[0]), std::fabs(ctm[2])) * lineWidth / 2;
    double v = std::max(std::fabs(ctm[1]), std::fabs(ctm[3])) * lineWidth / 2;
    intersectClip(xMin - h, yMin - v, xMax + h, yMax + v);
}

void GfxState::clipToRect(double xMin, double yMin, double xMax, double yMax)
{
    double xs[4], ys[4];
    transform(xMin, yMin, &xs[0], &ys[0]);
    transform(xMin, yMax, &xs[1], &ys[1]);
    transform(xMax, yMin, &xs[2], &ys[2]);
    transform(xMax, yMax, &xs[3], &ys[3]);
    intersectClip(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                  *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4));
}

void GfxState::getClipBBox(double* xMin, double* yMin, double* xMax, double* yMax)
{
    *xMin = clipXMin;
    *yMin = clipYMin;
    *xMax = clipXMax;
    *yMax = clipYMax;
}

void GfxState::getUserClipBBox(double* xMin, double* yMin, double* xMax, double* yMax)
{
    double det = 1 / (ctm[0] * ctm[3] - ctm[1] * ctm[2]);
    double ictm[6] = {ctm[3] * det,
                      -ctm[1] * det,
                      -ctm[2] * det,
                      ctm[0] * det,
                      (ctm[2] * ctm[5] - ctm[3] * ctm[4]) * det,
                      (ctm[1] * ctm[4] - ctm[0] * ctm[5]) * det};
    const double cx[4] = {clipXMin, clipXMin, clipXMax, clipXMax};
    const double cy[4] = {clipYMin, clipYMax, clipYMin, clipYMax};
    for (int i = 0; i < 4; ++i) {
        double x = ictm[0] * cx[i] + ictm[2] * cy[i] + ictm[4];
        double y = ictm[1] * cx[i] + ictm[3] * cy[i] + ictm[5];
        if (i == 0) {
            *xMin = *xMax = x;
            *yMin = *yMax = y;
        } else {
            *xMin = std::min(*xMin, x);
            *yMin = std::min(*yMin, y);
            *xMax = std::max(*xMax, x);
            *yMax = std::max(*yMax, y);
        }
    }
}

void GfxState::saveClipPath(GfxClipType type)
{
    bool logging = QVLogIsEnabled();
    if (logging) {
        QVLog("saveClipPath()");
    }
    if (type == clipNone) {
        if (logging) {
            QVLog("The clip type is clipNone.");
        }
        return;
    }
    if (!path) {
        error(errSyntaxError, -1, "clip path is null.");
        if (logging) {
            QVLog("Error, clip path is null.");
        }
        return;
    }
    path->setClipCTM(ctm);
    path->clipType = type;
    if (!path->isPath()) {
        error(errSyntaxError, -1, "clip path is empty.");
        if (logging) {
            QVLog("Error, clip path is empty.");
            QVLog("clipPathArray->cout()=%d", clipPathCount);
        }
        return;
    }
    path->setClipType(type);
    if (logging) {
        QVLog("clipPath->getLastPoint=(%f, %f)", path->getLastX(), path->getLastY());
    }
    if (clipPathCount >= gfxClipPathRingSize || clipPathCount < 0) {
        clipPathCount = 0;
    }
    dropClipPath(clipPathArray[clipPathCount]);
    clipPathArray[clipPathCount] = nullptr;
    GfxPath* kept = path->copy();
    if (memory) {
        memory->bytes += kept->byteSize();
    }
    clipPathArray[clipPathCount] = kept;
    ++clipPathCount;
    if (logging) {
        QVLog("clipPathArray->cout()=%d", clipPathCount);
    }
}

void GfxState::dropClipPath(GfxPath* clipPath)
{
    if (!clipPath || !clipPath->unshare()) {
        return;
    }
    if (memory) {
        memory->bytes -= clipPath->byteSize();
    }
    delete clipPath;
}
