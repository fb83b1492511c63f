/*
 * Measures how b overlaps a; both results are relative to a, so swapping the arguments can change
 * them.
 */
#include "converter/base/parsers/QVHalvernUtilities.h"

float QVHalvernUtilities::PecentAreaOfIntersectRect(QVRect a, QVRect b)
{
    const QVRect overlap = QVRectIntersection(a, b);
    const float area = a.size.width * a.size.height;
    // A rectangle of no area would divide by zero.
    if (overlap.size.width > 0 && overlap.size.height > 0 && area != 0) {
        return overlap.size.width * overlap.size.height / area;
    }
    return 0;
}

float QVHalvernUtilities::WidthOfNoneIntersectRect(QVRect a, QVRect b)
{
    const QVRect overlap = QVRectIntersection(a, b);
    if (overlap.size.width > 0 && overlap.size.height > 0) {
        // An a 10 wide, overlapped across 4, gives 6; without overlap the result is 0, not a's
        // width.
        return a.size.width - overlap.size.width;
    }
    return 0;
}
