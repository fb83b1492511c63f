#include "docx/tables/drawings/QVDocxTolerance.h"

#include <cmath>

namespace {

// A quarter point: below what a ruling line's position can be told apart.
constexpr float kMinEqualTolerance = 0.25f;

} // namespace

bool isAlmostEqual(float a, float b, float t)
{
    return std::fabs(a - b) < t;
}

bool isAlmostSmaller(float a, float b, float t)
{
    return a < b - t;
}

bool isAlmostEqualPoint(QVPoint p, QVPoint q, float t)
{
    return isAlmostEqual(p.x, q.x, t) && isAlmostEqual(p.y, q.y, t);
}

bool isMinEqual(float a, float b)
{
    return isAlmostEqual(a, b, kMinEqualTolerance);
}
