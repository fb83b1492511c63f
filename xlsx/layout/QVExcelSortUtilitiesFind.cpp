// The finders of QVExcelSortUtilities: which runs of a list belong with its first run, and
// which runs share a row or column number.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "xlsx/layout/QVExcelRules.h"
#include "xlsx/layout/QVExcelSortUtilities.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace {

using GroupKind = QVExcelSortUtilities::GroupKind;
using Runs = std::vector<QVExcelRunText*>;

// Slack that keeps runs touching at an edge in one band.
constexpr double kCrossSlack = 0.01;
// Largest baseline difference of runs glued along a line.
constexpr double kSameBaseline = 1.0;
// A line continues a cell when it starts this far left of the cell's right end...
constexpr double kLineOverlap = 1.0;
// ...and its top lies this close to the cell's bottom.
constexpr double kLineDistance = 2.0;

int64_t countOf(QVArray* list)
{
    return list ? list->count() : 0;
}

double middleOf(const QVExcelRunText* run)
{
    return (double(run->yTop) + double(run->yBottom)) * 0.5;
}

bool isAcceptableGap(double gap, int option)
{
    switch (option) {
    case 2:
        return std::fabs(gap) < 2.0;
    case 1:
        return gap < 3.0;
    default:
        return gap > -3.0 && gap < 2.0;
    }
}

// One group being made: the first run, the running edge the later runs are measured
// against, and the test each later run must pass.
class GroupScan {
public:
    GroupScan(GroupKind kind, int option, QVExcelRunText* first,
              const QVExcelRules* rules = nullptr)
        : kind_(kind), option_(option), first_(first), rules_(rules)
    {
        switch (kind) {
        case GroupKind::CrossedInHeight:
            edge_ = first->yBase;
            break;
        case GroupKind::CrossedInWidth:
        case GroupKind::MergedInWidth:
            edge_ = first->xRight;
            break;
        case GroupKind::MergedInHeight:
            edge_ = first->yBottom;
            break;
        }
    }

    // The coordinate the kind's test reaches for: tops for the height kinds, left edges for
    // the width kinds.
    static double keyOf(GroupKind kind, const QVExcelRunText* run)
    {
        return kind == GroupKind::CrossedInHeight || kind == GroupKind::MergedInHeight ? run->yTop
                                                                                       : run->xLeft;
    }

    // A run joins only with a key below this; it grows only when a run joins.
    double reach() const
    {
        switch (kind_) {
        case GroupKind::CrossedInHeight:
        case GroupKind::CrossedInWidth:
            return edge_ + kCrossSlack;
        case GroupKind::MergedInWidth:
            return edge_ + (option_ == 1 ? 3.0 : 2.0);
        case GroupKind::MergedInHeight:
            return edge_ + kLineDistance;
        }
        return edge_;
    }

    // Whether the run joins; the edge follows it when it does.
    bool take(QVExcelRunText* run)
    {
        switch (kind_) {
        case GroupKind::CrossedInHeight:
            if (!(run->yTop < edge_ + kCrossSlack)) {
                return false;
            }
            edge_ = std::fmax(edge_, run->yBase);
            return true;
        case GroupKind::CrossedInWidth:
            if (!(run->xLeft < edge_ + kCrossSlack)) {
                return false;
            }
            edge_ = std::fmax(edge_, run->xRight);
            return true;
        case GroupKind::MergedInWidth:
            if (!(std::fabs(double(first_->yBase) - double(run->yBase)) < kSameBaseline)) {
                return false;
            }
            if (!isAcceptableGap(double(run->xLeft) - edge_, option_)) {
                return false;
            }
            if (!first_->runProperty->isSameToRPr(run->runProperty)) {
                return false;
            }
            // Texts however close on either side of a drawn rule are two cells.
            if (rules_ != nullptr &&
                rules_->separatesGap(edge_, run->xLeft, middleOf(first_), middleOf(run))) {
                return false;
            }
            edge_ = std::fmax(edge_, run->xRight);
            return true;
        case GroupKind::MergedInHeight:
            if (!(double(first_->xRight) - double(run->xLeft) > kLineOverlap)) {
                return false;
            }
            if (!(std::fabs(double(run->yTop) - edge_) < kLineDistance)) {
                return false;
            }
            if (!first_->runProperty->isSameToRPr(run->runProperty)) {
                return false;
            }
            edge_ = std::fmax(edge_, run->yBottom);
            return true;
        }
        return false;
    }

private:
    GroupKind kind_;
    int option_;
    QVExcelRunText* first_;
    const QVExcelRules* rules_;
    double edge_ = 0.0;
};

// The positions, ascending, of the group that the finder of that kind makes of runs[0] and
// the later runs.
void pickGroup(const Runs& runs, GroupKind kind, int option, std::vector<size_t>* picked)
{
    picked->clear();
    if (runs.empty()) {
        return;
    }
    picked->push_back(0);
    GroupScan scan(kind, option, runs[0]);
    for (size_t i = 1; i < runs.size(); ++i) {
        if (scan.take(runs[i])) {
            picked->push_back(i);
        }
    }
}

// How far the keys of the runs ever fall below an earlier key: 0 for a list sorted by the
// key, the sort's tolerance for one sorted loosely. Negative when some key is not finite, and
// then no scan may stop early.
double disorderOf(const Runs& runs, GroupKind kind)
{
    double highest = -std::numeric_limits<double>::infinity();
    double disorder = 0.0;
    for (const QVExcelRunText* run : runs) {
        const double key = GroupScan::keyOf(kind, run);
        if (!std::isfinite(key)) {
            return -1.0;
        }
        highest = std::fmax(highest, key);
        disorder = std::fmax(disorder, highest - key);
    }
    return disorder;
}

QVArray* newListOfPicked(const Runs& runs, const std::vector<size_t>& picked)
{
    auto* result = new QVArray(static_cast<long>(picked.size()));
    for (size_t position : picked) {
        result->addObject(runs[position]);
    }
    return result;
}

QVArray* findGroup(QVArray* list, GroupKind kind, int option)
{
    const Runs runs = QVExcelSortUtilities::RunTextsOf(list);
    std::vector<size_t> picked;
    pickGroup(runs, kind, option, &picked);
    return newListOfPicked(runs, picked);
}

// The runs for which keep(run) holds, in list order.
template <typename Keep> QVArray* collect(QVArray* list, Keep keep)
{
    auto* result = new QVArray();
    const int64_t count = countOf(list);
    for (int64_t i = 0; i < count; ++i) {
        QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(list, i);
        if (run && keep(run)) {
            result->addObject(run);
        }
    }
    return result;
}

} // namespace

QVArray* QVExcelSortUtilities::FindRunTextsCrossedInHeight(QVArray* list)
{
    return findGroup(list, GroupKind::CrossedInHeight, 0);
}

QVArray* QVExcelSortUtilities::FindRunTextsCrossedInWidth(QVArray* list)
{
    return findGroup(list, GroupKind::CrossedInWidth, 0);
}

QVArray* QVExcelSortUtilities::FindRunTextsMergedInWidth(QVArray* list, int option)
{
    return findGroup(list, GroupKind::MergedInWidth, option);
}

QVArray* QVExcelSortUtilities::FindRunTextsMergedInHeight(QVArray* list)
{
    return findGroup(list, GroupKind::MergedInHeight, 0);
}

QVArray* QVExcelSortUtilities::CreateGroupsOfRunTexts(QVArray* list, GroupKind kind, int option,
                                                      const QVExcelRules* rules)
{
    auto* groups = new QVArray();
    const Runs runs = QVExcelSortUtilities::RunTextsOf(list);
    const size_t count = runs.size();
    // What is left is a chain through next[], entry count being the chain's head, so that a
    // run leaves it in constant time.
    std::vector<size_t> next(count + 1);
    for (size_t i = 0; i < count; ++i) {
        next[i] = i + 1;
    }
    next[count] = 0;
    // Every run after a run with key k has a key of at least k - disorder. Once a run's key is
    // that far past the group's reach, no later run can join (the reach only grows when one
    // does), and the scan stops: the same groups as scanning to the end, without the
    // quadratic cost on lists sorted by the key, as the layout's lists are.
    const double disorder = disorderOf(runs, kind);
    std::vector<QVExcelRunText*> group;
    while (next[count] < count) {
        const size_t head = next[count];
        next[count] = next[head];
        group.assign(1, runs[head]);
        GroupScan scan(kind, option, runs[head], rules);
        size_t previous = count;
        for (size_t i = next[count]; i < count; i = next[i]) {
            if (disorder >= 0.0) {
                const double reach = scan.reach();
                const double key = GroupScan::keyOf(kind, runs[i]);
                // The margin covers the rounding of the tests' own arithmetic.
                const double margin = 1e-9 + 1e-12 * (std::fabs(key) + std::fabs(reach) + disorder);
                if (std::isfinite(reach) && key - disorder >= reach + margin) {
                    break;
                }
            }
            if (scan.take(runs[i])) {
                group.push_back(runs[i]);
                next[previous] = next[i];
            } else {
                previous = i;
            }
        }
        auto* made = new QVArray(static_cast<long>(group.size()));
        for (QVExcelRunText* run : group) {
            made->addObject(run);
        }
        groups->addObject(made);
        made->release();
    }
    return groups;
}

QVArray* QVExcelSortUtilities::FindRunTextsInSameRowIndex(QVArray* list)
{
    bool found = false;
    int smallest = 0;
    const int64_t count = countOf(list);
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(list, i)) {
            smallest = found ? std::min(smallest, run->rowIndex) : run->rowIndex;
            found = true;
        }
    }
    return collect(list, [smallest](QVExcelRunText* run) { return run->rowIndex == smallest; });
}

QVArray* QVExcelSortUtilities::FindRunTextsInSameColumnIndex(QVArray* list)
{
    bool found = false;
    int smallest = 0;
    const int64_t count = countOf(list);
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(list, i)) {
            smallest = found ? std::min(smallest, run->columnIndex) : run->columnIndex;
            found = true;
        }
    }
    return FindRunTextsInSameColumnIndex(list, smallest);
}

QVArray* QVExcelSortUtilities::FindRunTextsInSameColumnIndex(QVArray* list, int column)
{
    return collect(list, [column](QVExcelRunText* run) { return run->columnIndex == column; });
}

QVArray* QVExcelSortUtilities::FindRunTextsInSameColumnIndexTemp(QVArray* list, int64_t x)
{
    // Beyond the int range no column can be a neighbour; clamping keeps x ± 1 exact.
    const int64_t bound = int64_t(INT32_MAX) + 2;
    const int64_t at = std::clamp<int64_t>(x, -bound, bound);
    return collect(list, [at](QVExcelRunText* run) {
        const int64_t column = run->columnIndexTemp;
        return column >= at - 1 && column <= at + 1;
    });
}
