#pragma once
// Rectangle measures used by the word-processing tables and paragraph alignment.
#include "foundation/graphics/QVGeometry.h"

class QVHalvernUtilities {
public:
    QVHalvernUtilities() = delete;

    // The overlap of a and b as a fraction of a's area; 0 without a positive overlap or when a
    // has no area.
    static float PecentAreaOfIntersectRect(QVRect a, QVRect b);
    // a's width minus the overlap's width when a and b overlap with positive width and height,
    // else 0.
    static float WidthOfNoneIntersectRect(QVRect a, QVRect b);
};
