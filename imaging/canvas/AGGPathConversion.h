#pragma once
// Engine paths and QVPath objects as the path type of the Agg2D canvas (agg's path storage of
// double vertices). Coordinates are copied as stored; no transform is applied here, the caller
// sets the canvas transform.
//
// Both conversions return the canvas path by value: the caller owns it and its vertex blocks go
// with it. A close appends agg's end-polygon command with the close flag only when the last
// stored command is a vertex, so closing twice in a row adds one close. Pure functions, safe on
// any thread.
#include <agg2/agg_path_storage.h>

class GfxPath;
class QVPath;

// The engine path (borrowed) subpath by subpath: a move to the first point, then a cubic curve
// through points i, i+1, i+2 where point i carries the curve mark, a line to point i otherwise,
// and a close for a closed subpath. Subpaths without points are skipped, and with
// skipShortSubpaths also those of fewer than two points. A null path gives an empty path.
agg::path_storage AGGPathFromGfxPath(GfxPath* path, int skipShortSubpaths);

// The path (borrowed) element by element: move, line, quadratic (curve3), cubic (curve4) and
// close; any other element type is skipped. With closeEverySubpath, a move that follows vertices
// closes the polygon before it, and the last subpath is closed at the end. A null or empty path
// gives an empty path.
agg::path_storage AGGPathFromQVPath(QVPath* path, int closeEverySubpath);
