// Collecting a page's rules from its painted paths, and the questions about gaps between runs
// and lines (see the header).
#include "xlsx/layout/QVExcelRules.h"

#include <algorithm>
#include <cmath>

#include "foundation/graphics/QVPath.h"
#include "xlsx/runs/QVExcelRunText.h"

namespace {

using Rule = QVExcelRules::Rule;

// A segment whose ends differ by less than this across its direction is axis-parallel: the
// rounding of a transformed hairline, not a slant.
constexpr double kAxisSlack = 0.5;

bool byPosition(const Rule& a, const Rule& b)
{
    return a.at < b.at;
}

std::pair<const Rule*, const Rule*> rulesIn(const std::vector<Rule>& rules, double lo, double hi)
{
    if (!(lo <= hi)) {
        return {nullptr, nullptr};
    }
    const auto first = std::lower_bound(rules.begin(), rules.end(), lo,
                                        [](const Rule& r, double x) { return r.at < x; });
    const auto last = std::upper_bound(rules.begin(), rules.end(), hi,
                                       [](double x, const Rule& r) { return x < r.at; });
    if (first >= last) {
        return {nullptr, nullptr};
    }
    return {&*first, &*first + (last - first)};
}

// The clip box, its corners in order; a clip without finite corners cuts nothing.
void clipBounds(QVRect clip, double* x0, double* y0, double* x1, double* y1)
{
    const double ax = clip.origin.x;
    const double ay = clip.origin.y;
    const double bx = ax + double(clip.size.width);
    const double by = ay + double(clip.size.height);
    if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by)) {
        *x0 = *y0 = -HUGE_VAL;
        *x1 = *y1 = HUGE_VAL;
        return;
    }
    *x0 = std::fmin(ax, bx);
    *x1 = std::fmax(ax, bx);
    *y0 = std::fmin(ay, by);
    *y1 = std::fmax(ay, by);
}

} // namespace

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

void QVExcelRules::addPath(QVPath* path, QVTransform toDisplay, bool stroke, bool fill,
                           float lineWidth, QVRect clip)
{
    if (path == nullptr || (!stroke && !fill)) {
        return;
    }
    double cx0, cy0, cx1, cy1;
    clipBounds(clip, &cx0, &cy0, &cx1, &cy1);
    auto addClipped = [&](double x0, double y0, double x1, double y1) {
        const double lx = std::fmax(std::fmin(x0, x1), cx0);
        const double hx = std::fmin(std::fmax(x0, x1), cx1);
        const double ly = std::fmax(std::fmin(y0, y1), cy0);
        const double hy = std::fmin(std::fmax(y0, y1), cy1);
        if (lx <= hx && ly <= hy) {
            addBox(lx, ly, hx, hy);
        }
    };
    const double half = std::isfinite(lineWidth) ? std::fabs(double(lineWidth)) * 0.5 : 0.0;

    // One subpath at a time: its transformed points, and whether it holds a curve.
    std::vector<QVPoint> points;
    bool curved = false;
    auto finishSubpath = [&]() {
        if (fill && !curved && points.size() >= 2) {
            double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
            for (const QVPoint& p : points) {
                x0 = std::fmin(x0, p.x);
                x1 = std::fmax(x1, p.x);
                y0 = std::fmin(y0, p.y);
                y1 = std::fmax(y1, p.y);
            }
            // A filled line without width paints nothing.
            if (x1 > x0 && y1 > y0) {
                addClipped(x0, y0, x1, y1);
            }
        }
        points.clear();
        curved = false;
    };
    auto strokeSegment = [&](QVPoint p, QVPoint q) {
        if (!stroke) {
            return;
        }
        if (std::fabs(double(p.x) - q.x) <= kAxisSlack) {
            const double x = (double(p.x) + q.x) * 0.5;
            addClipped(x - half, p.y, x + half, q.y);
        } else if (std::fabs(double(p.y) - q.y) <= kAxisSlack) {
            const double y = (double(p.y) + q.y) * 0.5;
            addClipped(p.x, y - half, q.x, y + half);
        }
    };

    QVPoint start = QVPointZero;
    const int32_t count = path->elementCount();
    for (int32_t i = 0; i < count; ++i) {
        const QVPathElement* element = path->elementAtIndex(i);
        switch (element->type) {
        case kQVPathElementTypeMoveToPoint:
            finishSubpath();
            start = QVPointApplyAffineTransform(element->points[0], toDisplay);
            points.push_back(start);
            break;
        case kQVPathElementTypeAddLineToPoint: {
            const QVPoint p = QVPointApplyAffineTransform(element->points[0], toDisplay);
            if (!points.empty()) {
                strokeSegment(points.back(), p);
            }
            points.push_back(p);
            break;
        }
        case kQVPathElementTypeAddQuadCurveToPoint:
        case kQVPathElementTypeAddCurveToPoint: {
            curved = true;
            const int end = element->type == kQVPathElementTypeAddQuadCurveToPoint ? 1 : 2;
            points.push_back(QVPointApplyAffineTransform(element->points[end], toDisplay));
            break;
        }
        case kQVPathElementTypeCloseSubpath:
            if (!points.empty()) {
                strokeSegment(points.back(), start);
                points.push_back(start);
            }
            break;
        }
    }
    finishSubpath();
}

bool QVExcelRules::addBox(double x0, double y0, double x1, double y1)
{
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return false;
    }
    const double lx = std::fmin(x0, x1), hx = std::fmax(x0, x1);
    const double ly = std::fmin(y0, y1), hy = std::fmax(y0, y1);
    const double width = hx - lx;
    const double height = hy - ly;
    std::vector<Rule>* list = nullptr;
    Rule rule{};
    if (width <= kMaxThickness && height >= kMinLength && height > width) {
        list = &vertical_;
        rule = {(lx + hx) * 0.5, ly, hy};
    } else if (height <= kMaxThickness && width >= kMinLength && width > height) {
        list = &horizontal_;
        rule = {(ly + hy) * 0.5, lx, hx};
    }
    if (list == nullptr || list->size() >= kMaxRules) {
        return false;
    }
    list->push_back(rule);
    sorted_ = false;
    return true;
}

void QVExcelRules::clear()
{
    vertical_.clear();
    horizontal_.clear();
    sorted_ = true;
}

void QVExcelRules::sortIfNeeded() const
{
    if (sorted_) {
        return;
    }
    std::sort(vertical_.begin(), vertical_.end(), byPosition);
    std::sort(horizontal_.begin(), horizontal_.end(), byPosition);
    sorted_ = true;
}

std::pair<const Rule*, const Rule*> QVExcelRules::verticalIn(double lo, double hi) const
{
    sortIfNeeded();
    return rulesIn(vertical_, lo, hi);
}

std::pair<const Rule*, const Rule*> QVExcelRules::horizontalIn(double lo, double hi) const
{
    sortIfNeeded();
    return rulesIn(horizontal_, lo, hi);
}

bool QVExcelRules::separatesGap(double lo, double hi, double midA, double midB) const
{
    if (vertical_.empty()) {
        return false;
    }
    const double top = std::fmin(midA, midB);
    const double bottom = std::fmax(midA, midB);
    const auto [first, last] = verticalIn(lo - kSlack, hi + kSlack);
    for (const Rule* r = first; r != last; ++r) {
        if (r->lo <= top && r->hi >= bottom) {
            return true;
        }
    }
    return false;
}

bool QVExcelRules::separates(const QVExcelRunText* a, const QVExcelRunText* b) const
{
    if (vertical_.empty() || a == nullptr || b == nullptr) {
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
    const auto [first, last] = verticalIn(lo, hi);
    for (const Rule* r = first; r != last; ++r) {
        if (r->lo <= top && r->hi >= bottom) {
            return true;
        }
    }
    return false;
}

bool QVExcelRules::crosses(const QVExcelRunText* run) const
{
    if (vertical_.empty() || run == nullptr) {
        return false;
    }
    const double mid = midOf(run);
    const auto [first, last] = verticalIn(loOf(run) + kSlack, hiOf(run) - kSlack);
    for (const Rule* r = first; r != last; ++r) {
        if (r->lo <= mid && r->hi >= mid) {
            return true;
        }
    }
    return false;
}

bool QVExcelRules::dividesLines(const QVExcelRunText* above, const QVExcelRunText* below) const
{
    if (horizontal_.empty() || above == nullptr || below == nullptr) {
        return false;
    }
    // Under the upper line's baseline (an underline may sit between it and the box's bottom, a
    // rule between the lines lies lower), over the lower line's top.
    const double near = std::fmin(above->yBottom, below->yTop);
    const double far = std::fmax(above->yBottom, below->yTop);
    const double top = std::fmax(double(above->yBase), near - kSlack * 0.5);
    const double bottom = far + kSlack * 0.5;
    const auto [first, last] = horizontalIn(top, bottom);
    for (const Rule* r = first; r != last; ++r) {
        if (r->lo < hiOf(above) && r->hi > loOf(above) && r->lo < hiOf(below) &&
            r->hi > loOf(below)) {
            return true;
        }
    }
    return false;
}
