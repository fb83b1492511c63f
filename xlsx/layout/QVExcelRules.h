#pragma once
// The rules a page draws (the borders of table cells: stroked lines and thin filled
// rectangles) in display space, and what the layout asks of them. A rule drawn between two
// runs of a line puts them in different cells, however close they stand; a horizontal rule
// between two lines puts them in different rows; a group header takes the extent of the cell
// its rules frame or of the partial rule under it. A rule that crosses a run splits nothing.
//
// A rule is the box of its visible part: the drawing cut to the clip box in force when it was
// painted. Vertical rules are at most kMaxThickness wide and at least kMinLength long;
// horizontal ones the other way round. A rule counts on a line only where it reaches over the
// middle of the line's runs, so one long border drawn over the whole table counts on every row
// it passes and a border cut short above a merged cell does not count there.
//
// Members are spread over QVExcelRules.cpp (collecting, gaps between runs and lines) and
// QVExcelRulesHeaders.cpp (the extents of group headers).
//
// Cost: adding a rule is constant time; the first question after an addition sorts the rules
// (n log n). A question about a gap visits the rules whose position lies in it.
//
// Bound: at most kMaxRules rules of each direction are kept per page; later ones are ignored:
// a page drawing more is a drawing, not a table.
//
// Ownership: a value; it keeps no run and no path. Not shared between threads: questions sort
// the lists on first use.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVExcelRunText;
class QVPath;

class QVExcelRules {
public:
    // Borders are hairlines to a few points thick; anything wider is a filled area.
    static constexpr float kMaxThickness = 3.0f;
    // Shorter marks are dots, dashes of a dashed border or parts of glyphs.
    static constexpr float kMinLength = 4.0f;
    static constexpr size_t kMaxRules = 20000;
    // How far text may reach over a rule and still stand on its side of it: glyph boxes end at
    // the advance, and text set flush against a border touches it.
    static constexpr double kSlack = 1.0;

    // A horizontal extent (lo <= hi) in display space.
    using Extent = std::pair<double, double>;
    // The extents group headers take from the rules, by run (see HeaderExtents).
    using HeaderExtents = std::unordered_map<const QVExcelRunText*, Extent>;

    // Adds the rules of a painted path: every straight, axis-parallel segment of a stroked path
    // and every thin subpath of a filled one. toDisplay maps the path's coordinates to display
    // space, lineWidth is the stroke's width there and clip the clip box there. Curves and
    // slanted segments add nothing.
    void addPath(QVPath* path, QVTransform toDisplay, bool stroke, bool fill, float lineWidth,
                 QVRect clip);
    // Adds the box (display space, corners in any order) as a rule when it is thin one way
    // and long the other; false when it is no rule, not finite, or the page has kMaxRules of
    // its direction already.
    bool addBox(double x0, double y0, double x1, double y1);
    void clear();
    bool empty() const { return vertical_.empty() && horizontal_.empty(); }
    size_t verticalCount() const { return vertical_.size(); }
    size_t horizontalCount() const { return horizontal_.size(); }

    // Whether a vertical rule stands between the two runs (in either order) on their line: its
    // position lies between the end of the left run and the start of the right one (a point of
    // slack on each side, so that text set flush against a rule counts) and it reaches over the
    // middle of both runs. False for runs a rule crosses rather than parts.
    bool separates(const QVExcelRunText* a, const QVExcelRunText* b) const;
    // The same for the gap from lo to hi between runs whose middles lie at midA and midB.
    bool separatesGap(double lo, double hi, double midA, double midB) const;
    // Whether a vertical rule crosses the run: its position lies inside the run's text (by more
    // than the slack) and it reaches over the run's middle.
    bool crosses(const QVExcelRunText* run) const;
    // Whether a horizontal rule lies between the line of `above` and the line of `below` (under
    // the baseline of the upper, over the top of the lower, a little slack) and under both runs.
    bool dividesLines(const QVExcelRunText* above, const QVExcelRunText* below) const;

    // The extents of group headers among runs whose rows are numbered. A run framed alone by
    // vertical rules, one of which a rule of a neighbouring row, stopping between the two rows,
    // divides with text on both sides (a merged cell of a ruled table), takes the extent
    // between its frame's rules. A run over a horizontal rule (a booktabs \cmidrule, a border
    // under a merged or spanning header cell) that lies under no other run of its row, not
    // across the whole row below, ending between the cells of that row and reaching over two
    // of them, with that row at most two lines below, takes the rule's extent as well. A run a
    // rule crosses takes nothing. Only runs whose extent grows by more than the slack are
    // listed. Empty without rules.
    HeaderExtents headerExtents(const std::vector<QVExcelRunText*>& runs) const;

    // A rule's box: for a vertical rule `at` is its x and lo..hi its y extent; for a
    // horizontal one `at` is its y and lo..hi its x extent.
    struct Rule {
        double at;
        double lo;
        double hi;
    };

    // A run's horizontal extent, whichever way it was written, and the middle of its line: what
    // a rule is held against.
    static double loOf(const QVExcelRunText* run);
    static double hiOf(const QVExcelRunText* run);
    static double midOf(const QVExcelRunText* run);

private:
    void sortIfNeeded() const;
    // The vertical rules whose position lies in [lo, hi], in ascending order of position.
    std::pair<const Rule*, const Rule*> verticalIn(double lo, double hi) const;
    std::pair<const Rule*, const Rule*> horizontalIn(double lo, double hi) const;

    // Sorted by position on the first question after an addition.
    mutable std::vector<Rule> vertical_;
    mutable std::vector<Rule> horizontal_;
    mutable bool sorted_ = true;
};
