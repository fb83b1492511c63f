#pragma once
// The frame every function of the image kit works in: the context size in page units (the
// page size, 72 per inch), its ceiled size, and the scaled size in canvas pixels that the
// linear part of the scale transform gives (its translation does not size the canvas).
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

struct XPDFPageContextSize {
    // Each component of the context size rounded up.
    QVSize ceiled;
    // ceil(w·a + h·c) by ceil(w·b + h·d) from the ceiled size (w, h) and the scale's linear part.
    double scaledWidth;
    double scaledHeight;
};

// The sizes of a context. Non-finite input gives non-finite sizes, which are not usable.
XPDFPageContextSize XPDFPageContextSizeMake(QVSize contextSize, QVTransform scale);

// Both scaled dimensions at least 1 (the kit's "Context Size Zero!" rule; NaN fails it).
bool XPDFPageContextSizeUsable(const XPDFPageContextSize& size);
