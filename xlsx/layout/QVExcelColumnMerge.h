#pragma once
// The rule of the column merging of a laid-out page: whether two neighbouring column groups
// become one column. Groups merge when they overlap horizontally and no two of their runs (of
// either group or of one) share a row; a group of one run may also merge with a group it shares a row with, unless that
// run reaches over several cells (below) and does not touch a run of the other group on the row
// like the words of one line: the words of a justified line stay with the lines around them,
// however far their spaces stretch. The extent that decides the overlap leaves out runs that
// reach over several cells of a row around them (titles, notes, group headers): such a run has
// a row with fewer cells than a neighbouring row and overlaps two or more of that row's cells,
// and it stands alone: no line of one cell right above or below it covers most of it, as the
// lines of a paragraph do. A header that stands above a right-aligned column, left of its
// numbers without reaching them, joins that column.
//
// With the page's rules, runs a vertical rule stands between are never words of one line nor
// one cell of it, and a group header reaches over the extent its rules give it
// (QVExcelRules::headerExtents) rather than over its text alone.
//
// Cost: building the rule sorts the page's runs by row and left edge once (n log n). A
// decision costs a pass over the two groups' runs; the right-alignment test of the header
// rule sorts the edges of one group.
//
// Ownership: the rule and its groups borrow the runs, the rules and the extents; they must
// outlive them, and the runs keep their boxes and row numbers while the rule is used.
#include <utility>
#include <vector>

#include <unordered_set>

#include "xlsx/layout/QVExcelRules.h"

class QVExcelRunText;

class QVExcelColumnMerge {
public:
    using Runs = std::vector<QVExcelRunText*>;

    // A column group with its extents: over the runs that decide the merging (`core`, empty
    // when every run spans columns) and over all of them, and its first and last row.
    struct Group {
        Runs runs;
        bool hasCore = false;
        double coreLo = 0.0;
        double coreHi = 0.0;
        double allLo = 0.0;
        double allHi = 0.0;
        int minRow = 0;
        int maxRow = 0;
        // Whether the group's edges show right-aligned numbers, once asked (absorb forgets it).
        mutable signed char rightAligned = -1;
    };

    // The rule of a page whose runs have their row numbers; the page's rules and the extents
    // of its group headers may be null.
    explicit QVExcelColumnMerge(const Runs& pageRuns, const QVExcelRules* rules = nullptr,
                                const QVExcelRules::HeaderExtents* extents = nullptr);

    // A group of the runs (at least one), in the given order.
    Group makeGroup(const Runs& runs) const;
    // Adds the runs of `from` to `into`, extents and rows included.
    void absorb(Group* into, const Group& from) const;
    // Whether a (left) and b (right, its neighbour) merge; `left` is a's left neighbour or null.
    bool mayMerge(const Group* left, const Group& a, const Group& b) const;
    // Whether the run reaches over two or more cells of a neighbouring row with more cells.
    bool spansColumns(const QVExcelRunText* run) const;

    // Whether two runs of one row stand as close as the words of one line (or overlap), and
    // no rule of `rules` (may be null) stands between them.
    static bool TouchLikeWords(const QVExcelRunText* a, const QVExcelRunText* b,
                               const QVExcelRules* rules = nullptr);
    // The cells of one line: the horizontal intervals of the runs, ascending, where runs that
    // touch like words (or overlap) form one interval. Runs without finite edges are left out.
    static std::vector<std::pair<double, double>> CellsOfLine(const Runs& runs,
                                                              const QVExcelRules* rules = nullptr);

private:
    bool isRightAligned(const Group& group) const;
    bool headerJoins(const Group* left, const Group& a, const Group& b) const;
    // The run's extent: its header extent when it has one, else its text's.
    double extentLo(const QVExcelRunText* run) const;
    double extentHi(const QVExcelRunText* run) const;

    std::unordered_set<const QVExcelRunText*> spanners_;
    const QVExcelRules* rules_ = nullptr;
    const QVExcelRules::HeaderExtents* extents_ = nullptr;
};
