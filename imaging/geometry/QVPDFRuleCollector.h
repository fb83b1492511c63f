#pragma once
// The rules a page draws (the borders of table cells: stroked lines and thin filled
// rectangles), collected from its painted paths as horizontal and vertical segments in display
// space, for the table finders of the office formats. What a rule means for a table (which
// runs it parts, which lines it divides) is the finder's question, not asked here.
//
// A rule is the box of its visible part: the drawing cut to the clip box in force when it was
// painted. A vertical rule is at most maxThickness wide, at least minLength long and longer
// than wide; a horizontal one the other way round. Only straight, axis-parallel segments of a
// stroked path count (ends differing across the segment by at most half a unit, the rounding of
// a transformed hairline) and only straight subpaths of a filled one with an area.
//
// Cost: adding a rule is constant time; the first look at the rules after an addition sorts
// both lists by position (n log n). A range lookup is a binary search.
//
// Bound: at most maxRules rules of each direction are kept; later ones are ignored, so a page
// drawing thousands of strokes costs bounded memory and time.
//
// Ownership: a value; it keeps no path. Rules and ranges handed out point into its lists and
// stay valid until the next addition or clear. Not shared between threads: a const look at the
// rules may sort the lists.
#include <cstddef>
#include <utility>
#include <vector>

#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVPath;

// What counts as a rule, in display units; the defaults are the spreadsheet's.
struct QVPDFRuleLimits {
    // Borders are hairlines to a few points thick; anything wider is a filled area.
    double maxThickness = 3.0;
    // Shorter marks are dots, dashes of a dashed border or parts of glyphs.
    double minLength = 4.0;
    // A page drawing more rules of one direction is a drawing, not a table.
    size_t maxRules = 20000;
};

class QVPDFRuleCollector {
public:
    // A rule's box: for a vertical rule `at` is its x and lo..hi its y extent; for a
    // horizontal one `at` is its y and lo..hi its x extent.
    struct Rule {
        double at;
        double lo;
        double hi;
    };
    // A run of rules [first, last) of one list; both null when empty.
    using Range = std::pair<const Rule*, const Rule*>;

    explicit QVPDFRuleCollector(QVPDFRuleLimits limits = QVPDFRuleLimits());

    // Adds the rules of a painted path: every straight, axis-parallel segment of a stroked path
    // widened by lineWidth, and every straight subpath of a filled one as its bounding box.
    // toDisplay maps the path's coordinates to display space, lineWidth is the stroke's width
    // there (not finite: a hairline) and clip the clip box there (not finite: no cut). Curves,
    // slanted segments and parts outside the clip add nothing; nor does a null path. The path
    // stays the caller's.
    void addPath(QVPath* path, QVTransform toDisplay, bool stroke, bool fill, float lineWidth,
                 QVRect clip);
    // Adds the box (display space, corners in any order) as a rule when it is thin one way
    // and long the other; false when it is no rule, not finite, or maxRules of its direction
    // are kept already.
    bool addBox(double x0, double y0, double x1, double y1);
    void clear();

    bool empty() const { return vertical_.empty() && horizontal_.empty(); }
    size_t verticalCount() const { return vertical_.size(); }
    size_t horizontalCount() const { return horizontal_.size(); }
    const QVPDFRuleLimits& limits() const { return limits_; }

    // The rules in ascending order of position (rules of one position in no stated order).
    const std::vector<Rule>& vertical() const;
    const std::vector<Rule>& horizontal() const;
    // The rules whose position lies in [lo, hi], in ascending order of position; empty when
    // lo > hi or either is not a number.
    Range verticalIn(double lo, double hi) const;
    Range horizontalIn(double lo, double hi) const;

private:
    void sortIfNeeded() const;

    QVPDFRuleLimits limits_;
    // Sorted by position on the first look after an addition.
    mutable std::vector<Rule> vertical_;
    mutable std::vector<Rule> horizontal_;
    mutable bool sorted_ = true;
};
