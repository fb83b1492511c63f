// The column-merging rule of the page layout (see the header for the rule itself).
#include "xlsx/layout/QVExcelColumnMerge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace {

// Word spaces are a quarter to a half of the font size in proportional faces, and justified
// lines stretch them, the space after a full stop most; the gutters between table cells are
// wider (padding on both sides). Runs closer than this read as words of one line.
constexpr double kWordGapEm = 1.0;
// Rows compared with a run's own row on each side, when looking for the cells it reaches over:
// a title or a note sits next to the table rows, a line or two away at most.
constexpr size_t kNeighbourRows = 3;
// Edges of right-aligned numbers agree within this (rounding of glyph widths).
constexpr double kAlignSlack = 1.5;

using Runs = QVExcelColumnMerge::Runs;
using Interval = std::pair<double, double>;

double loOf(const QVExcelRunText* run)
{
    return std::fmin(run->xLeft, run->xRight);
}

double hiOf(const QVExcelRunText* run)
{
    return std::fmax(run->xLeft, run->xRight);
}

bool isFiniteRun(const QVExcelRunText* run)
{
    return std::isfinite(run->xLeft) && std::isfinite(run->xRight);
}

// The size a run is set in, in page units: the height of its box (a font size can be given in
// text space, scaled by the text matrix), or its font size when the box has no height.
double sizeOf(const QVExcelRunText* run)
{
    const double height = double(run->yBottom) - double(run->yTop);
    if (std::isfinite(height) && height > 0.0) {
        return height;
    }
    const double size = run->runProperty ? run->runProperty->fontSize : 0.0;
    return std::isfinite(size) && size > 0.0 ? size : 0.0;
}

double wordGap(const QVExcelRunText* a, const QVExcelRunText* b)
{
    return kWordGapEm * std::fmax(sizeOf(a), sizeOf(b));
}

// How many of the ascending, disjoint intervals overlap (lo, hi) by a positive amount.
size_t overlapping(const std::vector<Interval>& cells, double lo, double hi)
{
    const auto first = std::upper_bound(cells.begin(), cells.end(), lo,
                                        [](double x, const Interval& c) { return x < c.second; });
    const auto last = std::lower_bound(cells.begin(), cells.end(), hi,
                                       [](const Interval& c, double x) { return c.first < x; });
    return last > first ? size_t(last - first) : 0;
}

// Whether a line of one cell right above or below covers most of (lo, hi): the run is a line
// of a paragraph, not a title or a note standing alone over a table.
bool inParagraph(const std::vector<std::vector<Interval>>& cells, size_t row, double lo, double hi)
{
    for (const size_t other : {row - 1, row + 1}) {
        if (other >= cells.size() || cells[other].size() != 1) {
            continue;
        }
        const Interval& line = cells[other].front();
        if (std::fmin(hi, line.second) - std::fmax(lo, line.first) > 0.5 * (hi - lo)) {
            return true;
        }
    }
    return false;
}

// The largest number of values within kAlignSlack of each other.
size_t largestAlignedCount(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t best = 0;
    size_t begin = 0;
    for (size_t end = 0; end < values.size(); ++end) {
        while (values[end] - values[begin] > kAlignSlack) {
            ++begin;
        }
        best = std::max(best, end - begin + 1);
    }
    return best;
}

void extend(double* lo, double* hi, bool* has, double runLo, double runHi)
{
    if (!*has) {
        *lo = runLo;
        *hi = runHi;
        *has = true;
        return;
    }
    *lo = std::fmin(*lo, runLo);
    *hi = std::fmax(*hi, runHi);
}

// Whether two runs of the two groups together sit on one row: two of one group count too, so a
// group that already holds two cells of a row never takes in another column.
bool shareRow(const Runs& a, const Runs& b)
{
    std::unordered_set<int> rows;
    rows.reserve(a.size() + b.size());
    for (const Runs* group : {&a, &b}) {
        for (const QVExcelRunText* run : *group) {
            if (!rows.insert(run->rowIndex).second) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

QVExcelColumnMerge::QVExcelColumnMerge(const Runs& pageRuns, const QVExcelRules* rules,
                                       const QVExcelRules::HeaderExtents* extents)
    : rules_(rules), extents_(extents)
{
    std::map<int, Runs> byRow;
    for (QVExcelRunText* run : pageRuns) {
        if (run && isFiniteRun(run)) {
            byRow[run->rowIndex].push_back(run);
        }
    }
    if (byRow.size() < 2) {
        return;
    }
    std::vector<int> rowNumbers;
    std::vector<std::vector<Interval>> cells;
    rowNumbers.reserve(byRow.size());
    cells.reserve(byRow.size());
    for (const auto& entry : byRow) {
        rowNumbers.push_back(entry.first);
        cells.push_back(CellsOfLine(entry.second, rules_));
    }
    for (size_t i = 0; i < rowNumbers.size(); ++i) {
        const size_t from = i >= kNeighbourRows ? i - kNeighbourRows : 0;
        const size_t to = std::min(rowNumbers.size() - 1, i + kNeighbourRows);
        for (QVExcelRunText* run : byRow[rowNumbers[i]]) {
            const double lo = extentLo(run);
            const double hi = extentHi(run);
            if (inParagraph(cells, i, lo, hi)) {
                continue;
            }
            for (size_t k = from; k <= to; ++k) {
                if (k != i && cells[k].size() > cells[i].size() &&
                    overlapping(cells[k], lo, hi) >= 2) {
                    spanners_.insert(run);
                    break;
                }
            }
        }
    }
}

std::vector<Interval> QVExcelColumnMerge::CellsOfLine(const Runs& runs, const QVExcelRules* rules)
{
    Runs sorted;
    sorted.reserve(runs.size());
    for (QVExcelRunText* run : runs) {
        if (run && isFiniteRun(run)) {
            sorted.push_back(run);
        }
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const QVExcelRunText* a, const QVExcelRunText* b) { return loOf(a) < loOf(b); });
    std::vector<Interval> cells;
    const QVExcelRunText* last = nullptr;
    for (const QVExcelRunText* run : sorted) {
        if (last && loOf(run) - cells.back().second < wordGap(last, run) &&
            !(rules && rules->separates(last, run))) {
            cells.back().second = std::fmax(cells.back().second, hiOf(run));
        } else {
            cells.emplace_back(loOf(run), hiOf(run));
        }
        last = run;
    }
    return cells;
}

bool QVExcelColumnMerge::TouchLikeWords(const QVExcelRunText* a, const QVExcelRunText* b,
                                        const QVExcelRules* rules)
{
    const double gap = std::fmax(loOf(b) - hiOf(a), loOf(a) - hiOf(b));
    return gap < wordGap(a, b) && !(rules && rules->separates(a, b));
}

double QVExcelColumnMerge::extentLo(const QVExcelRunText* run) const
{
    if (extents_ != nullptr) {
        const auto found = extents_->find(run);
        if (found != extents_->end()) {
            return found->second.first;
        }
    }
    return loOf(run);
}

double QVExcelColumnMerge::extentHi(const QVExcelRunText* run) const
{
    if (extents_ != nullptr) {
        const auto found = extents_->find(run);
        if (found != extents_->end()) {
            return found->second.second;
        }
    }
    return hiOf(run);
}

bool QVExcelColumnMerge::spansColumns(const QVExcelRunText* run) const
{
    return spanners_.count(run) > 0;
}

QVExcelColumnMerge::Group QVExcelColumnMerge::makeGroup(const Runs& runs) const
{
    Group group;
    bool hasAll = false;
    for (QVExcelRunText* run : runs) {
        if (group.runs.empty()) {
            group.minRow = group.maxRow = run->rowIndex;
        }
        group.runs.push_back(run);
        group.minRow = std::min(group.minRow, run->rowIndex);
        group.maxRow = std::max(group.maxRow, run->rowIndex);
        extend(&group.allLo, &group.allHi, &hasAll, extentLo(run), extentHi(run));
        if (!spansColumns(run)) {
            extend(&group.coreLo, &group.coreHi, &group.hasCore, extentLo(run), extentHi(run));
        }
    }
    return group;
}

void QVExcelColumnMerge::absorb(Group* into, const Group& from) const
{
    if (from.runs.empty()) {
        return;
    }
    if (into->runs.empty()) {
        *into = from;
        return;
    }
    into->runs.insert(into->runs.end(), from.runs.begin(), from.runs.end());
    into->rightAligned = -1;
    into->minRow = std::min(into->minRow, from.minRow);
    into->maxRow = std::max(into->maxRow, from.maxRow);
    into->allLo = std::fmin(into->allLo, from.allLo);
    into->allHi = std::fmax(into->allHi, from.allHi);
    if (from.hasCore) {
        extend(&into->coreLo, &into->coreHi, &into->hasCore, from.coreLo, from.coreHi);
    }
}

bool QVExcelColumnMerge::mayMerge(const Group* left, const Group& a, const Group& b) const
{
    if (a.runs.empty() || b.runs.empty()) {
        return false;
    }
    const double loA = a.hasCore ? a.coreLo : a.allLo;
    const double hiA = a.hasCore ? a.coreHi : a.allHi;
    const double loB = b.hasCore ? b.coreLo : b.allLo;
    const double hiB = b.hasCore ? b.coreHi : b.allHi;
    if (!(std::fmin(hiA, hiB) > std::fmax(loA, loB))) {
        return headerJoins(left, a, b);
    }
    if (a.runs.size() >= 2 && b.runs.size() >= 2) {
        return !shareRow(a.runs, b.runs);
    }
    // A single run reaching over cells (a title, a note) belongs to a group on its row only as
    // a word of its line; on rows of its own it merges as before. Any other single run merges
    // as before: justified lines stretch word spaces past any gap a word test could take, and
    // their words belong with the lines around them.
    const Group& single = a.runs.size() < 2 ? a : b;
    const Group& other = a.runs.size() < 2 ? b : a;
    const QVExcelRunText* run = single.runs.front();
    if (!spansColumns(run)) {
        return true;
    }
    bool shared = false;
    for (const QVExcelRunText* o : other.runs) {
        if (o->rowIndex == run->rowIndex) {
            if (TouchLikeWords(run, o, rules_)) {
                return true;
            }
            shared = true;
        }
    }
    return !shared;
}

bool QVExcelColumnMerge::headerJoins(const Group* left, const Group& a, const Group& b) const
{
    // Only a group standing wholly above the column, ending before the column's numbers start.
    if (b.runs.size() < 2 || !(a.maxRow < b.minRow)) {
        return false;
    }
    const double hiA = a.hasCore ? a.coreHi : a.allHi;
    const double loA = a.hasCore ? a.coreLo : a.allLo;
    const double loB = b.hasCore ? b.coreLo : b.allLo;
    if (!(hiA <= loB)) {
        return false;
    }
    // A header reaching into the previous column is that column's.
    if (left && !left->runs.empty() && !(loA > (left->hasCore ? left->coreHi : left->allHi))) {
        return false;
    }
    return isRightAligned(b);
}

bool QVExcelColumnMerge::isRightAligned(const Group& group) const
{
    if (group.rightAligned >= 0) {
        return group.rightAligned > 0;
    }
    std::vector<double> lefts;
    std::vector<double> rights;
    for (const QVExcelRunText* run : group.runs) {
        if (!spansColumns(run) && isFiniteRun(run)) {
            lefts.push_back(loOf(run));
            rights.push_back(hiOf(run));
        }
    }
    const size_t alignedRights = rights.size() < 2 ? 0 : largestAlignedCount(rights);
    const bool aligned = alignedRights >= 2 && alignedRights * 2 >= rights.size() &&
                         alignedRights > largestAlignedCount(lefts);
    group.rightAligned = aligned ? 1 : 0;
    return aligned;
}
