#pragma once
// The float comparisons of the table and path code. Every one is strict: a difference exactly
// on the tolerance is not "almost" anything. (The foundation's IsAlmostEqualPoint, capital I,
// is inclusive; the table detection relies on these strict forms.)
//
// Pure functions of their arguments; any thread may call them. A NaN argument makes each of
// them false.
#include "foundation/graphics/QVGeometry.h"

// |a - b| < t.
bool isAlmostEqual(float a, float b, float t);
// a < b - t: a lies below b by more than the tolerance.
bool isAlmostSmaller(float a, float b, float t);
// |p.x - q.x| < t and |p.y - q.y| < t.
bool isAlmostEqualPoint(QVPoint p, QVPoint q, float t);
// |a - b| < 0.25: the same position for ruling lines.
bool isMinEqual(float a, float b);
