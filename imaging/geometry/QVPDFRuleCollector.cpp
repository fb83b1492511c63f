// Collecting a page's rules from its painted paths and boxes (see the header).
#include "imaging/geometry/QVPDFRuleCollector.h"

#include <algorithm>
#include <cmath>

#include "foundation/graphics/QVPath.h"

namespace {

using Rule = QVPDFRuleCollector::Rule;

// A segment whose ends differ by less than this across its direction is axis-parallel: the
// rounding of a transformed hairline, not a slant.
constexpr double kAxisSlack = 0.5;

// Compares position alone, so rules at the same position count as equal and std::sort may leave
// them in either order.
bool byPosition(const Rule& a, const Rule& b)
{
    return a.at < b.at;
}

// Binary search over one list, which must already be sorted by position; verticalIn and
// horizontalIn ensure that by going through vertical() and horizontal(). Both bounds are
// inclusive: with rules at 10, 20, 20 and 30, the range 20 to 25 returns the two at 20.
QVPDFRuleCollector::Range rulesIn(const std::vector<Rule>& rules, double lo, double hi)
{
    // Written as a negation so that a NaN bound, which fails every comparison, also ends here.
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
    // The end is reached by offset because last may be end(), which must not be dereferenced.
    return {&*first, &*first + (last - first)};
}

// The clip box, its corners in order; a clip without finite corners cuts nothing.
void clipBounds(QVRect clip, double* x0, double* y0, double* x1, double* y1)
{
    // The far corner is summed in double, so a large origin plus a large size does not overflow as
    // it could in float. A negative width or height is legal and is put in order below.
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

QVPDFRuleCollector::QVPDFRuleCollector(QVPDFRuleLimits limits) : limits_(limits)
{ }

// Walks the elements once, keeping the transformed points of the current subpath. Strokes are
// emitted segment by segment as they are met, fills only when the subpath is finished. Both go
// through addClipped to addBox, so the length limit applies to the visible part: with the default
// limits, a long line of which the clip leaves 3 units is no rule. A path both stroked and filled
// can add a rule for each; duplicates are kept.
void QVPDFRuleCollector::addPath(QVPath* path, QVTransform toDisplay, bool stroke, bool fill,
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
        // Equality must pass: a hairline of width 0 gives a box with lx equal to hx, which is
        // still a rule.
        if (lx <= hx && ly <= hy) {
            addBox(lx, ly, hx, hy);
        }
    };
    // A stroke spreads half its width to each side of the segment: width 2 around x = 50 covers 49
    // to 51.
    const double half = std::isfinite(lineWidth) ? std::fabs(double(lineWidth)) * 0.5 : 0.0;

    // One subpath at a time: its transformed points, and whether it holds a curve.
    std::vector<QVPoint> points;
    bool curved = false;
    auto finishSubpath = [&]() {
        // One curve discards the fill of the whole subpath, since the stored points no longer
        // describe its outline. Its straight segments have been stroked already and stay.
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
        // A slightly leaning segment is straightened to its mean: ends at x = 100 and 100.4 give a
        // line at 100.2. Slanted segments match neither branch. The direction of the resulting
        // rule is decided by addBox from the box's proportions, not here.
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
            // Only the curve's end point is stored, after one control point for a quadratic and
            // two for a cubic curve, so that a following line starts at the right place.
            const int end = element->type == kQVPathElementTypeAddQuadCurveToPoint ? 1 : 2;
            points.push_back(QVPointApplyAffineTransform(element->points[end], toDisplay));
            break;
        }
        case kQVPathElementTypeCloseSubpath:
            // The closing edge is drawn like any other. Pushing start makes it the current point,
            // from which a line without a new move continues.
            if (!points.empty()) {
                strokeSegment(points.back(), start);
                points.push_back(start);
            }
            break;
        }
    }
    // No move follows the last subpath, so it has to be finished here or its fill would be lost.
    finishSubpath();
}

bool QVPDFRuleCollector::addBox(double x0, double y0, double x1, double y1)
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
    // The rule runs along the centre of the box: corners (10, 0) and (12, 80) give at = 11, lo =
    // 0, hi = 80. The last condition matters for limits where minLength does not exceed
    // maxThickness; there a square box would otherwise count as vertical.
    if (width <= limits_.maxThickness && height >= limits_.minLength && height > width) {
        list = &vertical_;
        rule = {(lx + hx) * 0.5, ly, hy};
    } else if (height <= limits_.maxThickness && width >= limits_.minLength && width > height) {
        list = &horizontal_;
        rule = {(ly + hy) * 0.5, lx, hx};
    }
    if (list == nullptr || list->size() >= limits_.maxRules) {
        return false;
    }
    list->push_back(rule);
    // One flag covers both lists, so an addition to either makes the next look sort both.
    sorted_ = false;
    return true;
}

void QVPDFRuleCollector::clear()
{
    vertical_.clear();
    horizontal_.clear();
    sorted_ = true;
}

// Const because the lists and the flag are mutable; it lets additions stay cheap and the const
// accessors still return sorted lists.
void QVPDFRuleCollector::sortIfNeeded() const
{
    if (sorted_) {
        return;
    }
    std::sort(vertical_.begin(), vertical_.end(), byPosition);
    std::sort(horizontal_.begin(), horizontal_.end(), byPosition);
    sorted_ = true;
}

const std::vector<Rule>& QVPDFRuleCollector::vertical() const
{
    sortIfNeeded();
    return vertical_;
}

const std::vector<Rule>& QVPDFRuleCollector::horizontal() const
{
    sortIfNeeded();
    return horizontal_;
}

QVPDFRuleCollector::Range QVPDFRuleCollector::verticalIn(double lo, double hi) const
{
    return rulesIn(vertical(), lo, hi);
}

QVPDFRuleCollector::Range QVPDFRuleCollector::horizontalIn(double lo, double hi) const
{
    return rulesIn(horizontal(), lo, hi);
}
