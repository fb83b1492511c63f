#pragma once
// What the spreadsheet's layout asks of the rules a page draws (the borders of table cells,
// collected by QVPDFRuleCollector in display space). A rule drawn between two runs of a line
// puts them in different cells, however close they stand; a horizontal rule between two lines
// puts them in different rows; a group header takes the extent of the cell its rules frame or
// of the partial rule under it. A rule that crosses a run splits nothing.
//
// What counts as a rule, the clip cut and the bound on their number are the collector's, under
// its default limits, which are the spreadsheet's. A rule counts on a line only where it
// reaches over the middle of the line's runs, so one long border drawn over the whole table
// counts on every row it passes and a border cut short above a merged cell does not count
// there.
//
// Members are spread over QVExcelRules.cpp (gaps between runs and lines) and
// QVExcelRulesHeaders.cpp (the extents of group headers).
//
// Cost: adding a rule is constant time; the first question after an addition sorts the rules
// (n log n). A question about a gap visits the rules whose position lies in it.
//
// Ownership: a value; it keeps no run and no path. Not shared between threads: questions sort
// the lists on first use.
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"
#include "imaging/geometry/QVPDFRuleCollector.h"

class QVExcelRunText;
class QVPath;

class QVExcelRules {
public:
    // How far text may reach over a rule and still stand on its side of it: glyph boxes end at
    // the advance, and text set flush against a border touches it.
    static constexpr double kSlack = 1.0;

    using Rule = QVPDFRuleCollector::Rule;
    // A horizontal extent (lo <= hi) in display space.
    using Extent = std::pair<double, double>;
    // The extents group headers take from the rules, by run (see HeaderExtents).
    using HeaderExtents = std::unordered_map<const QVExcelRunText*, Extent>;

    // Adds the rules of a painted path, or a box, to the page's (QVPDFRuleCollector::addPath
    // and addBox, with their arguments and answers).
    void addPath(QVPath* path, QVTransform toDisplay, bool stroke, bool fill, float lineWidth,
                 QVRect clip)
    {
        collector_.addPath(path, toDisplay, stroke, fill, lineWidth, clip);
    }
    bool addBox(double x0, double y0, double x1, double y1)
    {
        return collector_.addBox(x0, y0, x1, y1);
    }
    void clear() { collector_.clear(); }
    bool empty() const { return collector_.empty(); }
    size_t verticalCount() const { return collector_.verticalCount(); }
    size_t horizontalCount() const { return collector_.horizontalCount(); }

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

    // A run's horizontal extent, whichever way it was written, and the middle of its line: what
    // a rule is held against.
    static double loOf(const QVExcelRunText* run);
    static double hiOf(const QVExcelRunText* run);
    static double midOf(const QVExcelRunText* run);

private:
    // Under the collector's default limits, the spreadsheet's.
    QVPDFRuleCollector collector_;
};
