#pragma once
// One element of a freeform's path: its kind and its points (a move or a line 1, a quadratic
// curve 2, a cubic curve 3 with the control points first, a close none).
//
// Ownership: reference-counted values; CreatePPTXPathElementsWithQVPath answers new elements
// the caller releases.
#include <vector>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVPath.h"

class QVPPTXPathElement : public QVObject {
public:
    explicit QVPPTXPathElement(const QVPathElement& element);

    QVPPTXPathElement* retain() override;
    const char* idClassName() override;
    // "QVPPTXPathElement".
    const char* className() override;

    // Every element of path in order (new references; empty for null).
    static std::vector<QVPPTXPathElement*> CreatePPTXPathElementsWithQVPath(QVPath* path);

    const QVPathElementType type;
    const int pointCount;
    QVPoint points[3] = {};
};
