// The tests of one path against a rectangle or other paths, and of groups of paths.
#include "docx/tables/drawings/QVDocxRunPath.h"

float QVDocxRunPath::areaIntersectionRect(QVRect)
{
    return 0.0f;
}
bool QVDocxRunPath::isLooksLikeOnlyFilling()
{
    return false;
}
bool QVDocxRunPath::isEqualColor(QVDocx_Color)
{
    return false;
}
bool QVDocxRunPath::findHideRunPaths(QVArray*)
{
    return false;
}
bool QVDocxRunPath::findHideRunImages(QVArray*)
{
    return false;
}
bool QVDocxRunPath::isIntersectRunPaths(QVArray*, QVSize)
{
    return false;
}
bool QVDocxRunPath::isRectOverlapRunPath(QVDocxRunPath*, bool*)
{
    return false;
}
bool QVDocxRunPath::isLineExtentsRunPath(QVDocxRunPath*)
{
    return false;
}
bool QVDocxRunPath::isAloneRectWithRunPaths(QVArray*)
{
    return false;
}
QVRect QVDocxRunPath::BoundsOfRunPaths(QVArray*)
{
    return QVRectZero;
}
int QVDocxRunPath::CountOfPoints(QVArray*)
{
    return 0;
}
bool QVDocxRunPath::IsRunPathsComplex2Image(QVArray*)
{
    return false;
}
