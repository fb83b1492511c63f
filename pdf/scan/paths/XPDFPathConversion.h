#pragma once
// Conversion between the interpreter's engine paths (double precision, curve flags, clip tags)
// and QVPath (float elements, fill mode, transform).
#include "foundation/graphics/QVPath.h"
#include "pdf/scan/state/GfxPath.h"

class QVArray;

// A new engine path (the caller deletes it) with path's elements; null for a null path.
// Quadratics become cubics whose second control point is the end point. With closeAll every
// subpath is closed with a line back to its start where needed.
GfxPath* GfxPathFromQVPath(QVPath* path, int closeAll);

// A new QVPath (one reference, the caller releases it); null for a null path, an empty path
// when no subpath is kept. Subpaths of at most one point are skipped with skipSinglePoints,
// empty ones always. The last kept subpath decides fill mode and transform (its clip CTM).
QVPath* QVPathFromGfxPath(GfxPath* path, int skipSinglePoints);

// A new QVArray (one reference, the caller releases it) of QVPathFromGfxPath of paths[0] to
// paths[count - 1]; null for a null paths. Null entries are left out.
QVArray* QVPathsFromGfxPaths(GfxPath** paths, int count, int skipSinglePoints);
