/*
 * Turns a page size and scale into whole canvas dimensions, rounding up before and after scaling.
 */
#include "imaging/pictures/XPDFPageContext.h"

#include <cmath>

XPDFPageContextSize XPDFPageContextSizeMake(QVSize contextSize, QVTransform scale)
{
    XPDFPageContextSize out;
    out.ceiled = QVSizeMake(std::ceil(contextSize.width), std::ceil(contextSize.height));
    const double w = out.ceiled.width;
    const double h = out.ceiled.height;
    // A width of 100.2 at a = 1.5, c = 0 becomes 101, then ceil(151.5) = 152; unceiled it would
    // give 151.
    out.scaledWidth = std::ceil(w * scale.a + h * scale.c);
    out.scaledHeight = std::ceil(w * scale.b + h * scale.d);
    return out;
}

bool XPDFPageContextSizeUsable(const XPDFPageContextSize& size)
{
    // A mirroring scale (a < 0, c = 0) gives a negative width and fails too.
    return size.scaledWidth >= 1 && size.scaledHeight >= 1;
}
