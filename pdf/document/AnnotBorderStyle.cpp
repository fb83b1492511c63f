#include "pdf/document/AnnotBorderStyle.h"

#include "pdf/document/base/gmem.h"

AnnotBorderStyle::AnnotBorderStyle(AnnotBorderType typeA, double widthA, double* dashA,
                                   int dashLengthA, double rA, double gA, double bA)
    : type(typeA), width(widthA), dash(dashA), dashLength(dashLengthA), r(rA), g(gA), b(bA)
{ }

AnnotBorderStyle::~AnnotBorderStyle()
{
    gfree(dash);
}
