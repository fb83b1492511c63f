#pragma once
// The visibility test the word-processing and presentation page parsers run on every scanned
// vector path before they turn it into a shape: whether any of the path shows through the
// clip paths in force, and where the clip rectangle lies. It draws nothing and writes no file.
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVArray;
class QVPath;
class QVString;

// contextSize: the page size in page units. path: in page-context coordinates (borrowed).
// minimumExtent: the least width and height the path's box is tested with (a line width), so a
// hairline still has an area. scale: page units to pixels (the parsers pass the identity).
// pageTransform: user space into the page context. pathTransform, name and folder: not used.
// clipPaths: QVArray of QVPath, each carrying the transform current when it was set.
//
// Answers the path itself (no reference added; the caller keeps its own) when some of it is
// visible, null otherwise. outClipRect (may be null) receives the clip rectangle in page-context
// units, origin of the page context, once the clip rectangle is known to be usable; when the
// clips leave the path whole (the clip boxes grown by 2 contain it) the path is answered at once
// and outClipRect keeps what the caller put there. Never throws; safe on any thread.
QVPath* XPDFClipPathInContextSize(QVSize contextSize, QVPath* path, float minimumExtent,
                                  QVTransform scale, QVTransform pageTransform,
                                  QVTransform pathTransform, QVArray* clipPaths,
                                  QVRect* outClipRect, const char* name, QVString* folder);
