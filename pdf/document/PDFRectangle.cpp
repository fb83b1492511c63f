#include "pdf/document/PDFRectangle.h"

namespace {

double clamp(double v, double lo, double hi)
{
    if (v < lo) {
        return lo;
    }
    if (v > hi) {
        return hi;
    }
    return v;
}

} // namespace

void PDFRectangle::clipTo(const PDFRectangle* r)
{
    x1 = clamp(x1, r->x1, r->x2);
    x2 = clamp(x2, r->x1, r->x2);
    y1 = clamp(y1, r->y1, r->y2);
    y2 = clamp(y2, r->y1, r->y2);
}
