#pragma once
// A page path: subpaths plus a move-to that has not opened a subpath yet. A path kept as a
// clip carries its winding rule and the CTM in force when it was saved, on itself and on every
// subpath. Segments and close require a current point; the interpreter checks that first.
#include "pdf/scan/state/GfxClipType.h"
#include "pdf/scan/state/GfxSubpath.h"

class GfxPath {
public:
    GfxPath();
    // Deep copy of every subpath and of the pending move.
    explicit GfxPath(GfxPath* path);
    ~GfxPath();

    GfxPath(const GfxPath&) = delete;
    GfxPath& operator=(const GfxPath&) = delete;

    // A new deep copy owned by the caller.
    GfxPath* copy() { return new GfxPath(this); }

    int isCurPt() { return subpathCount > 0 || pendingMove; }
    int isPath() { return subpathCount > 0; }
    int getNumSubpaths() { return subpathCount; }
    // i must lie in 0 .. getNumSubpaths() - 1; the subpath stays owned by the path.
    GfxSubpath* getSubpath(int i) { return subpaths[i]; }
    // Only with at least one subpath.
    double getLastX() { return subpaths[subpathCount - 1]->getLastX(); }
    double getLastY() { return subpaths[subpathCount - 1]->getLastY(); }

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
    void close();
    // Appends copies of every subpath of path; the pending move is dropped.
    void append(GfxPath* path);
    void offset(double dx, double dy);
    void setClipType(GfxClipType type);
    void setClipCTM(const double* m);

    GfxClipType clipType;
    double clipCTM[6];
    int pendingMove;
    double moveX, moveY;
    GfxSubpath** subpaths;
    int subpathCount;
    int subpathCapacity;

private:
    void addSubpath(GfxSubpath* sub);
    // The subpath a new segment goes into, opened when a move is pending or the last is closed.
    GfxSubpath* segmentTarget();
};
