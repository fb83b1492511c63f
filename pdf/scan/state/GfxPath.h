#pragma once
// A page path: subpaths plus a move-to that has not opened a subpath yet. A path kept as a
// clip carries its winding rule and the CTM in force when it was saved, on itself and on every
// subpath. Segments and close require a current point; the interpreter checks that first.
//
// A path kept as a clip is shared by every graphics state that holds it (a saved state takes a
// share, never a copy) and is not changed any more; whoever drops the last share deletes it.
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

    // A new deep copy owned by the caller, with one share.
    GfxPath* copy() { return new GfxPath(this); }
    // Takes one more share of the path and answers it.
    GfxPath* share()
    {
        ++shares;
        return this;
    }
    // Gives one share back; true when it was the last, and the caller then deletes the path.
    bool unshare() { return --shares == 0; }
    int getShares() { return shares; }
    // Bytes the path holds on the heap, itself, its subpaths and their points included.
    long long byteSize();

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
    // Holders of the path; 1 when made.
    int shares;
    // The subpath a new segment goes into, opened when a move is pending or the last is closed.
    GfxSubpath* segmentTarget();
};
