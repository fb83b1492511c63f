#pragma once
// One subpath of a page path: points in user space, each flagged when it is a Bezier control
// point (a cubic segment stores three points flagged 1, 1, 0). Closing adds no point; the
// segment back to the start is implied by the closed flag. A subpath kept as a clip also
// remembers its winding rule and the CTM in force when it was saved.
#include "pdf/scan/state/GfxClipType.h"

class GfxSubpath {
public:
    // One start point, not a control point, not closed, clip type 0, clip CTM identity.
    GfxSubpath(double x1, double y1);
    // Deep copy: same capacity, points, flags, closed flag, clip type and clip CTM.
    explicit GfxSubpath(GfxSubpath* sub);
    ~GfxSubpath();

    GfxSubpath(const GfxSubpath&) = delete;
    GfxSubpath& operator=(const GfxSubpath&) = delete;

    // A new deep copy owned by the caller.
    GfxSubpath* copy() { return new GfxSubpath(this); }

    int getNumPoints() { return pointCount; }
    // i must lie in 0 .. getNumPoints() - 1.
    double getX(int i) { return x[i]; }
    double getY(int i) { return y[i]; }
    int getCurve(int i) { return curve[i]; }
    double getLastX() { return x[pointCount - 1]; }
    double getLastY() { return y[pointCount - 1]; }
    int isClosed() { return closed; }

    void lineTo(double x1, double y1);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void close() { closed = 1; }
    void offset(double dx, double dy);
    void setClipCTM(const double* m);
    // Bytes the subpath holds on the heap, itself and its point arrays included.
    long long byteSize();

    GfxClipType clipType;
    double clipCTM[6];
    double* x;
    double* y;
    int* curve;
    int pointCount;
    int pointCapacity;
    int closed;

private:
    // Makes room for `needed` more points, doubling the capacity.
    void grow(int needed);
};
