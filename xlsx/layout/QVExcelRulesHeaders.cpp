// The extents group headers take from the rules around and under them (see the header).
#include <algorithm>
#include <cmath>
#include <map>

#include "xlsx/layout/QVExcelColumnMerge.h"
#include "xlsx/layout/QVExcelRules.h"
#include "xlsx/runs/QVExcelRunText.h"

namespace {

using Rule = QVExcelRules::Rule;
using Runs = std::vector<QVExcelRunText*>;

// The rows under a group header follow it within this many of its line heights.
constexpr double kMaxHeaderGapLines = 2.0;

// One row of runs, left to right, with the vertical rules that reach over the middle of at
// least one of its runs, in ascending order of position.
struct Row {
    Runs runs;
    std::vector<const Rule*> rules;
    double top = 0.0;
    double bottom = 0.0;
    double lo = 0.0;
    double hi = 0.0;
};

double loOf(const QVExcelRunText* run)
{
    return QVExcelRules::loOf(run);
}

double hiOf(const QVExcelRunText* run)
{
    return QVExcelRules::hiOf(run);
}

double midOf(const QVExcelRunText* run)
{
    return QVExcelRules::midOf(run);
}

bool covers(const Rule& rule, double y)
{
    return rule.lo <= y && rule.hi >= y;
}

// Whether the run reaches over x on both sides by more than its height (about an em): booktabs
// trims a partial rule by half an em, which may end it inside a header set flush with its
// column.
bool straddles(const QVExcelRunText* run, double x)
{
    const double margin = std::fmax(QVExcelRules::kSlack, double(run->yBottom) - run->yTop);
    return loOf(run) < x - margin && hiOf(run) > x + margin;
}

// The row of the runs, sorted left to right, with its box and the vertical rules (sorted by
// position) that reach over the middle of one of its runs.
Row makeRow(Runs runs, const std::vector<Rule>& vertical)
{
    Row row;
    row.runs = std::move(runs);
    std::sort(row.runs.begin(), row.runs.end(),
              [](const QVExcelRunText* a, const QVExcelRunText* b) { return loOf(a) < loOf(b); });
    row.top = row.runs.front()->yTop;
    row.bottom = row.runs.front()->yBottom;
    row.lo = loOf(row.runs.front());
    row.hi = hiOf(row.runs.front());
    std::vector<double> mids;
    mids.reserve(row.runs.size());
    for (const QVExcelRunText* run : row.runs) {
        row.top = std::fmin(row.top, run->yTop);
        row.bottom = std::fmax(row.bottom, run->yBottom);
        row.lo = std::fmin(row.lo, loOf(run));
        row.hi = std::fmax(row.hi, hiOf(run));
        mids.push_back(midOf(run));
    }
    std::sort(mids.begin(), mids.end());
    for (const Rule& rule : vertical) {
        const auto mid = std::lower_bound(mids.begin(), mids.end(), rule.lo);
        if (mid != mids.end() && *mid <= rule.hi) {
            row.rules.push_back(&rule);
        }
    }
    return row;
}

// Runs of the row other than `run` that reach into [from, to].
bool othersWithin(const Row& row, const QVExcelRunText* run, double from, double to)
{
    return std::any_of(row.runs.begin(), row.runs.end(), [&](const QVExcelRunText* o) {
        return o != run && loOf(o) < to - QVExcelRules::kSlack &&
               hiOf(o) > from + QVExcelRules::kSlack;
    });
}

// A merged cell of a ruled table: the nearest rules on both sides of the run over its middle
// frame it alone, and a rule of a neighbouring row that stops between the two rows, as a
// border stops at a merged cell, parts text of that row inside the frame. Then *lo and *hi
// take the frame.
bool mergedCellFrame(const Row& row, const Row* previous, const Row* next,
                     const QVExcelRunText* run, double* lo, double* hi)
{
    const double slack = QVExcelRules::kSlack;
    const double mid = midOf(run);
    const Rule* left = nullptr;
    const Rule* right = nullptr;
    for (const Rule* rule : row.rules) {
        if (!covers(*rule, mid)) {
            continue;
        }
        if (rule->at <= loOf(run) + slack) {
            left = rule;
        } else if (rule->at >= hiOf(run) - slack && right == nullptr) {
            right = rule;
        }
    }
    if (!left || !right || othersWithin(row, run, left->at, right->at)) {
        return false;
    }
    for (const Row* other : {previous, next}) {
        if (other == nullptr) {
            continue;
        }
        const bool below = other == next;
        const double from = below ? double(run->yBottom) - slack : other->bottom - slack;
        const double to = below ? other->top + slack : double(run->yTop) + slack;
        for (const Rule* rule : other->rules) {
            const double end = below ? rule->lo : rule->hi;
            if (!(rule->at > left->at + slack && rule->at < right->at - slack && end >= from &&
                  end <= to)) {
                continue;
            }
            bool before = false;
            bool after = false;
            for (const QVExcelRunText* o : other->runs) {
                before = before || (loOf(o) > left->at && hiOf(o) < rule->at + slack);
                after = after || (loOf(o) > rule->at - slack && hiOf(o) < right->at);
            }
            if (before && after) {
                *lo = left->at;
                *hi = right->at;
                return true;
            }
        }
    }
    return false;
}

// Whether a horizontal rule between the run and the row below is a group header's: under the
// whole run and under no other run of its row, not across the whole row below, its ends
// between the cells of that row rather than inside one (a footnote rule over a long note line),
// over two cells of it or more (not the border at the foot of one header cell).
bool headerRuleUnder(const Rule& rule, const Row& row, const Row& next, const QVExcelRunText* run,
                     const QVExcelRules* rules)
{
    const double slack = QVExcelRules::kSlack;
    if (!(rule.lo <= loOf(run) + slack && rule.hi >= hiOf(run) - slack) ||
        !(rule.lo > next.lo + slack || rule.hi < next.hi - slack) ||
        othersWithin(row, run, rule.lo, rule.hi)) {
        return false;
    }
    Runs over;
    for (QVExcelRunText* o : next.runs) {
        if (straddles(o, rule.lo) || straddles(o, rule.hi)) {
            return false;
        }
        if (loOf(o) < rule.hi && hiOf(o) > rule.lo) {
            over.push_back(o);
        }
    }
    return QVExcelColumnMerge::CellsOfLine(over, rules).size() >= 2;
}

} // namespace

QVExcelRules::HeaderExtents QVExcelRules::headerExtents(
    const std::vector<QVExcelRunText*>& runs) const
{
    HeaderExtents result;
    if (empty()) {
        return result;
    }
    const std::vector<Rule>& vertical = collector_.vertical();
    std::map<int, Row> byNumber;
    for (QVExcelRunText* run : runs) {
        if (run != nullptr && std::isfinite(loOf(run)) && std::isfinite(hiOf(run)) &&
            std::isfinite(midOf(run))) {
            byNumber[run->rowIndex].runs.push_back(run);
        }
    }
    std::vector<Row> rows;
    rows.reserve(byNumber.size());
    for (auto& entry : byNumber) {
        rows.push_back(makeRow(std::move(entry.second.runs), vertical));
    }

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const Row* previous = i > 0 ? &rows[i - 1] : nullptr;
        const Row* next = i + 1 < rows.size() ? &rows[i + 1] : nullptr;
        for (const QVExcelRunText* run : row.runs) {
            // A run a rule crosses keeps its own extent.
            if (crosses(run)) {
                continue;
            }
            double extentLo = loOf(run);
            double extentHi = hiOf(run);
            double frameLo = 0.0;
            double frameHi = 0.0;
            if (mergedCellFrame(row, previous, next, run, &frameLo, &frameHi)) {
                extentLo = std::fmin(extentLo, frameLo);
                extentHi = std::fmax(extentHi, frameHi);
            }
            // The rows under a group header follow it closely (not an axis under a plot's title).
            const double height = double(run->yBottom) - run->yTop;
            if (next && next->top - run->yBottom <= kMaxHeaderGapLines * height) {
                const auto [first, last] = collector_.horizontalIn(run->yBase, next->top + kSlack);
                for (const Rule* rule = first; rule != last; ++rule) {
                    if (headerRuleUnder(*rule, row, *next, run, this)) {
                        extentLo = std::fmin(extentLo, rule->lo);
                        extentHi = std::fmax(extentHi, rule->hi);
                        break;
                    }
                }
            }
            if (extentLo < loOf(run) - kSlack || extentHi > hiOf(run) + kSlack) {
                result[run] = {extentLo, extentHi};
            }
        }
    }
    return result;
}
