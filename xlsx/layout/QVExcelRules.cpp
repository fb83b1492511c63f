// The questions about gaps between runs and lines (see the header).
#include "xlsx/layout/QVExcelRules.h"

#include <cmath>

#include "xlsx/runs/QVExcelRunText.h"

double QVExcelRules::loOf(const QVExcelRunText* run)
{
    return std::fmin(run->xLeft, run->xRight);
}

double QVExcelRules::hiOf(const QVExcelRunText* run)
{
    return std::fmax(run->xLeft, run->xRight);
}

double QVExcelRules::midOf(const QVExcelRunText* run)
{
    return (double(run->yTop) + double(run->yBottom)) * 0.5;
}

bool QVExcelRules::separatesGap(double lo, double hi, double midA, double midB) const
{
    if (collector_.verticalCount() == 0) {
        return false;
    }
    const double top = std::fmin(midA, midB);
    const double bottom = std::fmax(midA, midB);
    const auto [first, last] = collector_.verticalIn(lo - kSlack, hi + kSlack);
    for (const Rule* r = first; r != last; ++r) {
        if (r->lo <= top && r->hi >= bottom) {
            return true;
        }
    }
    return false;
}

bool QVExcelRules::separates(const QVExcelRunText* a, const QVExcelRunText* b) const
{
    if (collector_.verticalCount() == 0 || a == nullptr || b == nullptr) {
        return false;
    }
    const QVExcelRunText* left = loOf(a) <= loOf(b) ? a : b;
    const QVExcelRunText* right = left == a ? b : a;
    // Inside neither run: the rule parts them, it does not cross them.
    const double lo = std::fmax(hiOf(left) - kSlack, loOf(left) + kSlack);
    const double hi = std::fmin(loOf(right) + kSlack, hiOf(right) - kSlack);
    if (!(lo <= hi)) {
        return false;
    }
    const double top = std::fmin(midOf(left), midOf(right));
    const double bottom = std::fmax(midOf(left), midOf(right));
    const auto [first, last] = collector_.verticalIn(lo, hi);
    for (const Rule* r = first; r != last; ++r) {
        if (r->lo <= top && r->hi >= bottom) {
            return true;
        }
    }
    return false;
}

bool QVExcelRules::crosses(const QVExcelRunText* run) const
{
    if (collector_.verticalCount() == 0 || run == nullptr) {
        return false;
    }
    const double mid = midOf(run);
    const auto [first, last] = collector_.verticalIn(loOf(run) + kSlack, hiOf(run) - kSlack);
    for (const Rule* r = first; r != last; ++r) {
        if (r->lo <= mid && r->hi >= mid) {
            return true;
        }
    }
    return false;
}

bool QVExcelRules::dividesLines(const QVExcelRunText* above, const QVExcelRunText* below) const
{
    if (collector_.horizontalCount() == 0 || above == nullptr || below == nullptr) {
        return false;
    }
    // Under the upper line's baseline (an underline may sit between it and the box's bottom, a
    // rule between the lines lies lower), over the lower line's top.
    const double near = std::fmin(above->yBottom, below->yTop);
    const double far = std::fmax(above->yBottom, below->yTop);
    const double top = std::fmax(double(above->yBase), near - kSlack * 0.5);
    const double bottom = far + kSlack * 0.5;
    const auto [first, last] = collector_.horizontalIn(top, bottom);
    for (const Rule* r = first; r != last; ++r) {
        if (r->lo < hiOf(above) && r->hi > loOf(above) && r->lo < hiOf(below) &&
            r->hi > loOf(below)) {
            return true;
        }
    }
    return false;
}
