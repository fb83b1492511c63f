#pragma once
// Whether content is visible inside a drawing context and the state's saved clip paths, and
// whether the caller can skip clipping it.
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

#include <vector>

class QVArray;

// True when contentRect meets the context (origin 0, 0, size contextSize) and every clip
// path of clipPaths (QVPaths, each mapped by its own transform then by transform) whose box
// has positive size. Either out flag may be null; both are set false first.
bool XPDFClipIsContentVisibleInClipContext(QVSize contextSize, QVTransform transform,
                                           QVArray* clipPaths, QVRect contentRect,
                                           bool* allClipsRectangular, bool* noClipNeeded);

// The visibility verdict above in two steps, for a caller that tests many contents against one
// set of clips: the boxes with positive size of clipPaths mapped as above, then whether
// contentRect meets the context and every one of those boxes.
std::vector<QVRect> XPDFClipBoxesInContext(QVTransform transform, QVArray* clipPaths);
bool XPDFClipBoxesAdmitContent(QVSize contextSize, const std::vector<QVRect>& clipBoxes,
                               QVRect contentRect);
