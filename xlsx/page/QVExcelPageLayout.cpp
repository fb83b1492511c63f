// The layout of a spreadsheet page: removing text drawn twice, grouping the runs into nested
// row and column groups, merging the pieces of each cell, numbering rows and columns and
// computing the spans of runs that reach into neighbouring cells.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "xlsx/layout/QVExcelColumnMerge.h"
#include "xlsx/layout/QVExcelRowBands.h"
#include "xlsx/layout/QVExcelSortUtilities.h"
#include "xlsx/layout/QVExcelTempColumn.h"
#include "xlsx/layout/QVExcelTempRow.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

// The grid of the duplicate search: cells wider than the distances at which runs can be
// duplicates (1.5 across, 1 down), so that duplicates lie in neighbouring cells, with room for
// float rounding; the decision itself is isDuplicateRunText's.
constexpr double kGridCell = 2.0;
// Beyond this, cell numbers would lose precision; floats there are far apart anyway.
constexpr double kGridLimit = 1e12;
enum : char { kOnGrid, kFarAway, kNowhere };
// Baselines further apart than this put the runs of one leaf on rows of their own.
constexpr double kSplitBaseline = 1.0;
// The groups nest four levels deep; anything deeper is not a layout we made.
constexpr int kMaxNesting = 16;

using Runs = std::vector<QVExcelRunText*>;

bool isBlank(QVExcelRunText* run)
{
    return run->text->byteLength() == 0 || run->text->isOnlyWhitespace();
}

uint64_t gridKey(int64_t cellX, int64_t cellY)
{
    // Cell numbers stay within ±2^40, so 32 bits of each (wrapping) keep neighbours distinct
    // and collisions only cost a comparison.
    return (uint64_t(cellX) << 32) ^ (uint64_t(cellY) & 0xffffffffu);
}

// A (row, column) key; positions outside the int range have no key and hold no run.
bool cellKey(int64_t row, int64_t column, uint64_t* key)
{
    if (row < INT_MIN || row > INT_MAX || column < INT_MIN || column > INT_MAX) {
        return false;
    }
    *key = (uint64_t(uint32_t(int32_t(row))) << 32) | uint64_t(uint32_t(int32_t(column)));
    return true;
}

// The first run of each (row, column), so that a look-up costs no scan of the page.
class CellIndex {
public:
    explicit CellIndex(const Runs& runs)
    {
        cells_.reserve(runs.size());
        for (QVExcelRunText* run : runs) {
            uint64_t key = 0;
            if (cellKey(run->rowIndex, run->columnIndex, &key)) {
                cells_.emplace(key, run);
            }
        }
    }

    QVExcelRunText* at(int64_t row, int64_t column) const
    {
        uint64_t key = 0;
        if (!cellKey(row, column, &key)) {
            return nullptr;
        }
        const auto found = cells_.find(key);
        return found == cells_.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<uint64_t, QVExcelRunText*> cells_;
};

// The runs grouped by a number, groups in ascending order of it, each in list order.
template <typename NumberOf> QVArray* groupRunsBy(QVArray* list, NumberOf numberOf)
{
    std::map<int, QVArray*> groups;
    const int64_t count = list ? list->count() : 0;
    for (int64_t i = 0; i < count; ++i) {
        QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(list, i);
        if (!run) {
            continue;
        }
        QVArray*& group = groups[numberOf(run)];
        if (!group) {
            group = new QVArray();
        }
        group->addObject(run);
    }
    auto* result = new QVArray(static_cast<long>(groups.size()));
    for (auto& entry : groups) {
        result->addObject(entry.second);
        entry.second->release();
    }
    return result;
}

// Row numbering through the nesting of the groups (see calculateRowNumber). Each takes the
// starting row and the smallest row not yet used, and answers the new smallest unused row.
int numberSideBySide(QVArray* list, int row, int maxRow, int depth);

int numberStacked(QVArray* list, int row, int maxRow, int depth)
{
    if (!list || list->count() == 0 || depth > kMaxNesting) {
        return maxRow;
    }
    if (auto* first = dynamic_cast<QVExcelRunText*>(list->firstObject())) {
        const Runs runs = QVExcelSortUtilities::RunTextsOf(list);
        bool split = false;
        for (QVExcelRunText* run : runs) {
            split = split || std::fabs(double(run->yBase) - double(first->yBase)) > kSplitBaseline;
        }
        // The last run of the leaf takes the first row.
        int next = row;
        int last = row;
        for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
            (*it)->rowIndex = next;
            last = next;
            if (split) {
                ++next;
            }
        }
        return std::max(maxRow, last + 1);
    }
    const int64_t count = list->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* element = list->objectAtIndexAs<QVArray>(i);
        if (!element) {
            continue;
        }
        maxRow = numberSideBySide(element, row, maxRow, depth + 1);
        // An empty group uses no row; the next one starts where this one would have.
        row = std::max(row, maxRow);
    }
    return maxRow;
}

int numberSideBySide(QVArray* list, int row, int maxRow, int depth)
{
    if (!list || depth > kMaxNesting) {
        return maxRow;
    }
    int result = maxRow;
    const int64_t count = list->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* element = list->objectAtIndexAs<QVArray>(i);
        if (element) {
            result = std::max(result, numberStacked(element, row, maxRow, depth + 1));
        }
    }
    return result;
}

} // namespace

void QVExcelPage::layoutAllRunTexts()
{

    QVArray* duplicates = FindDuplicateRunTexts(allRunTextArray);
    if (duplicates->count() > 0) {
        QVArray* kept = QVExcelSortUtilities::CreateListWithoutObjects(allRunTextArray, duplicates);
        allRunTextArray->release();
        allRunTextArray = kept;
    }
    duplicates->release();

    headerExtents_.clear();
    QVExcelSortUtilities::SortRunTextsByXY(allRunTextArray);
    creatTempRowsByY();
    const int64_t rowCount = allTempRowArray->count();
    for (int64_t i = 0; i < rowCount; ++i) {
        if (auto* row = allTempRowArray->objectAtIndexAs<QVExcelTempRow>(i)) {
            row->creatTempCell1();
        }
    }

    QVArray* merged = getAllRunTextsFromArray(allTempRowArray);
    allRunTextArray->release();
    allRunTextArray = merged;
    // Left edges first, then tops: the order of the page's runs from here on.
    QVExcelSortUtilities::SortRunTextsByYX(allRunTextArray);

    calculateRowNumber();
    // Group headers reach over the cells their rules give them, which the columns follow.
    headerExtents_ = rules.headerExtents(QVExcelSortUtilities::RunTextsOf(allRunTextArray));
    correctColumnNumber();
    calculateRunTextMergeLength();
}

QVArray* QVExcelPage::FindDuplicateRunTexts(QVArray* runs)
{
    auto* removal = new QVArray();
    const Runs list = QVExcelSortUtilities::RunTextsOf(runs);
    const size_t count = list.size();
    if (count < 2) {
        return removal;
    }

    // Duplicates lie within 1.5 across and 1 down, so each run is compared only with the runs
    // of its own and the neighbouring cells of a 2-point grid. Coordinates beyond
    // kGridLimit are far apart from everything else (floats there are spaced by thousands), so
    // those runs are only compared among themselves; non-finite ones are nobody's duplicate.
    std::unordered_map<uint64_t, std::vector<size_t>> grid;
    std::vector<size_t> farAway;
    std::vector<int64_t> cellX(count, 0);
    std::vector<int64_t> cellY(count, 0);
    std::vector<char> placement(count, kOnGrid);
    for (size_t i = 0; i < count; ++i) {
        const double x = list[i]->xLeft;
        const double y = list[i]->yBase;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            placement[i] = kNowhere;
        } else if (std::fabs(x) >= kGridLimit || std::fabs(y) >= kGridLimit) {
            placement[i] = kFarAway;
            farAway.push_back(i);
        } else {
            cellX[i] = static_cast<int64_t>(std::floor(x / kGridCell));
            cellY[i] = static_cast<int64_t>(std::floor(y / kGridCell));
            grid[gridKey(cellX[i], cellY[i])].push_back(i);
        }
    }

    std::vector<char> taken(count, 0);
    std::vector<size_t> group;
    auto consider = [&](size_t i, size_t j) {
        if (j > i && !taken[j] && list[i]->isDuplicateRunText(list[j])) {
            group.push_back(j);
        }
    };
    for (size_t i = 0; i < count; ++i) {
        if (taken[i]) {
            continue;
        }
        taken[i] = 1;
        group.assign(1, i);
        if (placement[i] == kOnGrid) {
            for (int64_t dx = -1; dx <= 1; ++dx) {
                for (int64_t dy = -1; dy <= 1; ++dy) {
                    const auto cell = grid.find(gridKey(cellX[i] + dx, cellY[i] + dy));
                    if (cell != grid.end()) {
                        for (size_t j : cell->second) {
                            consider(i, j);
                        }
                    }
                }
            }
        } else if (placement[i] == kFarAway) {
            for (size_t j : farAway) {
                consider(i, j);
            }
        }
        if (group.size() < 2) {
            continue;
        }
        std::sort(group.begin(), group.end());
        for (size_t g = 0; g < group.size(); ++g) {
            taken[group[g]] = 1;
            // The run made last survives.
            if (g + 1 < group.size()) {
                removal->addObject(list[group[g]]);
            }
        }
    }
    return removal;
}

void QVExcelPage::creatTempRowsByY()
{
    // A second layout must not stack new groups onto the old ones.
    allTempRowArray->removeAllObjects();
    QVArray* groups = QVExcelSortUtilities::CreateGroupsOfRunTexts(
        allRunTextArray, QVExcelSortUtilities::GroupKind::CrossedInHeight, 0);
    std::vector<Runs> bands;
    const int64_t count = groups->count();
    bands.reserve(size_t(count));
    for (int64_t i = 0; i < count; ++i) {
        bands.push_back(QVExcelSortUtilities::RunTextsOf(groups->objectAtIndexAs<QVArray>(i)));
    }
    groups->release();
    // The further lines of a wrapped cell belong to the row of its first line.
    std::vector<QVExcelRunText*> made;
    QVExcelRowBands::JoinWrappedLines(&bands, &made, &rules);
    for (const Runs& band : bands) {
        auto* list = new QVArray(static_cast<long>(band.size()));
        for (QVExcelRunText* run : band) {
            list->addObject(run);
        }
        auto* row = new QVExcelTempRow(list, options.overlapText, &rules);
        list->release();
        allTempRowArray->addObject(row);
        row->release();
    }
    // The temp rows hold the merged runs of wrapped cells now.
    for (QVExcelRunText* run : made) {
        run->release();
    }
}

QVArray* QVExcelPage::getAllRunTextsFromArray(QVArray* groups)
{
    auto* result = new QVArray();
    const int64_t count = groups ? groups->count() : 0;
    for (int64_t i = 0; i < count; ++i) {
        QVObject* element = groups->objectAtIndexAs<QVObject>(i);
        QVArray* runs = nullptr;
        if (auto* row = dynamic_cast<QVExcelTempRow*>(element)) {
            runs = row->getAllRunTexts();
        } else if (auto* column = dynamic_cast<QVExcelTempColumn*>(element)) {
            runs = column->getAllRunTexts();
        }
        if (runs) {
            result->addObjectsFromArray(runs);
            runs->release();
        }
    }
    return result;
}

void QVExcelPage::calculateRowNumber()
{
    auto* structure = new QVArray(static_cast<long>(allTempRowArray->count()));
    const int64_t count = allTempRowArray->count();
    for (int64_t i = 0; i < count; ++i) {
        if (auto* row = allTempRowArray->objectAtIndexAs<QVExcelTempRow>(i)) {
            QVArray* nested = row->dataStructureArray();
            structure->addObject(nested);
            nested->release();
        }
    }
    numberStacked(structure, 1, 0, 0);
    structure->release();
}

void QVExcelPage::correctColumnNumber(int)
{
    const Runs runs = QVExcelSortUtilities::RunTextsOf(allRunTextArray);
    if (runs.empty()) {
        return;
    }
    const double minLeft = QVExcelSortUtilities::GetMinxLeftInRunTexts(allRunTextArray);
    const double maxRight = QVExcelSortUtilities::GetMaxxRightInRunTexts(allRunTextArray);

    // Runs by their rounded-up left edge; a group header by the left edge of its extent.
    std::map<int64_t, Runs> byTemp;
    for (QVExcelRunText* run : runs) {
        const auto header = headerExtents_.find(run);
        const double left = header != headerExtents_.end() ? header->second.first : run->xLeft;
        const int temp = QVExcelSortUtilities::CeilCoordinate(left);
        run->columnIndexTemp = temp;
        run->columnIndex = temp;
        byTemp[temp].push_back(run);
    }

    // The scan runs over every integer x of [start, end) and takes the runs within 1 of x.
    // Only x next to a value that occurs can take anything, so those are the only ones
    // visited: the same numbering without a pass over empty coordinates. The range also
    // reaches runs ending left of their start, which would otherwise keep a raw coordinate.
    const int64_t start =
        std::min<int64_t>(QVExcelSortUtilities::FloorCoordinate(minLeft), byTemp.begin()->first);
    const int64_t end = std::max<int64_t>(QVExcelSortUtilities::CeilCoordinate(maxRight),
                                          byTemp.rbegin()->first + 1);
    std::vector<int64_t> candidates;
    candidates.reserve(byTemp.size() * 3);
    for (const auto& entry : byTemp) {
        for (int64_t x = entry.first - 1; x <= entry.first + 1; ++x) {
            if (x >= start && x < end && (candidates.empty() || candidates.back() < x)) {
                candidates.push_back(x);
            }
        }
    }

    int column = 1;
    for (const int64_t x : candidates) {
        bool any = false;
        for (int64_t value = x - 1; value <= x + 1; ++value) {
            const auto found = byTemp.find(value);
            if (found == byTemp.end()) {
                continue;
            }
            for (QVExcelRunText* run : found->second) {
                run->columnIndex = column;
            }
            byTemp.erase(found);
            any = true;
        }
        if (any) {
            ++column;
        }
    }
    mergeColumnArrayLoop();
}

void QVExcelPage::mergeColumnArrayLoop()
{
    const QVExcelColumnMerge rule(QVExcelSortUtilities::RunTextsOf(allRunTextArray), &rules,
                                  &headerExtents_);
    // The groups of creatColumnArray(), kept in memory: renumbering after each merge only
    // closes the gap the merged group left, so group k ends as column k + 1.
    std::vector<QVExcelColumnMerge::Group> columns;
    {
        QVArray* grouped = creatColumnArray();
        const int64_t count = grouped->count();
        for (int64_t i = 0; i < count; ++i) {
            const Runs runs =
                QVExcelSortUtilities::RunTextsOf(grouped->objectAtIndexAs<QVArray>(i));
            if (!runs.empty()) {
                columns.push_back(rule.makeGroup(runs));
            }
        }
        grouped->release();
    }

    bool mergedAny = false;
    size_t j = 0;
    while (j + 1 < columns.size()) {
        const QVExcelColumnMerge::Group* left = j > 0 ? &columns[j - 1] : nullptr;
        if (!rule.mayMerge(left, columns[j], columns[j + 1])) {
            ++j;
            continue;
        }
        rule.absorb(&columns[j], columns[j + 1]);
        columns.erase(columns.begin() + static_cast<std::ptrdiff_t>(j + 1));
        mergedAny = true;
        // A decision reads the pair and the group left of it: the pairs left of j - 1 are
        // unchanged and did not merge before; a restart from the first pair would find the same.
        j = j > 0 ? j - 1 : 0;
    }
    if (!mergedAny) {
        return;
    }
    for (size_t k = 0; k < columns.size(); ++k) {
        for (QVExcelRunText* run : columns[k].runs) {
            run->columnIndex = static_cast<int>(k + 1);
        }
    }
}

void QVExcelPage::calculateRunTextMergeLength()
{
    std::vector<float> rowTops;
    std::vector<float> colLefts;
    QVArray* rows = creatRowArray();
    for (int64_t i = 0; i < rows->count(); ++i) {
        rowTops.push_back(
            QVExcelSortUtilities::GetMinxTopInRunTexts(rows->objectAtIndexAs<QVArray>(i)));
    }
    rows->release();
    QVArray* columns = creatColumnArray();
    for (int64_t i = 0; i < columns->count(); ++i) {
        colLefts.push_back(
            QVExcelSortUtilities::GetMinxLeftInRunTexts(columns->objectAtIndexAs<QVArray>(i)));
    }
    columns->release();

    const Runs runs = QVExcelSortUtilities::RunTextsOf(allRunTextArray);
    // Only spans change below; the positions the index holds stay valid.
    const CellIndex cells(runs);
    const int64_t rowCount = static_cast<int64_t>(rowTops.size());
    const int64_t columnCount = static_cast<int64_t>(colLefts.size());
    for (QVExcelRunText* run : runs) {
        if (isBlank(run)) {
            if (run->columnSpan < INT_MAX) {
                ++run->columnSpan;
            }
            continue;
        }
        for (int64_t j = std::max(run->rowIndex, 0);
             j < rowCount && rowTops[size_t(j)] < run->yBottom; ++j) {
            if (!cells.at(int64_t(run->rowIndex) + run->rowSpan + 1, run->columnIndex)) {
                ++run->rowSpan;
            }
        }
        const auto header = headerExtents_.find(run);
        const double right = header != headerExtents_.end() ? header->second.second : run->xRight;
        for (int64_t k = std::max(run->columnIndex, 0);
             k < columnCount && colLefts[size_t(k)] < right; ++k) {
            QVExcelRunText* neighbour =
                cells.at(run->rowIndex, int64_t(run->columnIndex) + run->columnSpan + 1);
            if (!neighbour || isBlank(neighbour)) {
                ++run->columnSpan;
            }
        }
    }
}

QVArray* QVExcelPage::creatRowArray()
{
    return groupRunsBy(allRunTextArray, [](QVExcelRunText* run) { return run->rowIndex; });
}

QVArray* QVExcelPage::creatColumnArray()
{
    return groupRunsBy(allRunTextArray, [](QVExcelRunText* run) { return run->columnIndex; });
}

QVExcelRunText* QVExcelPage::getRunTextAtRow(int row, int column)
{
    const int64_t count = allRunTextArray->count();
    for (int64_t i = 0; i < count; ++i) {
        QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(allRunTextArray, i);
        if (run && run->rowIndex == row && run->columnIndex == column) {
            return run;
        }
    }
    return nullptr;
}

QVArray* QVExcelPage::CreateStringItemsFromRuns(QVArray* runs)
{
    if (!runs) {
        return nullptr;
    }
    std::vector<QVExcelStringItem*> made;
    std::unordered_map<uint64_t, QVExcelStringItem*> byCell;
    const int64_t count = runs->count();
    for (int64_t i = 0; i < count; ++i) {
        QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(runs, i);
        if (!run) {
            continue;
        }
        uint64_t key = 0;
        cellKey(run->rowIndex, run->columnIndex, &key);
        QVExcelStringItem*& item = byCell[key];
        if (!item) {
            item = new QVExcelStringItem();
            item->rowIndex = run->rowIndex;
            item->columnIndex = run->columnIndex;
            made.push_back(item);
        }
        item->addRunText(run);
    }
    auto* result = new QVArray(static_cast<long>(made.size()));
    for (QVExcelStringItem* item : made) {
        const Runs itemRuns = QVExcelSortUtilities::RunTextsOf(item->runs);
        // An item without any visible text (only blanks or nothing at all) makes no cell.
        if (std::any_of(itemRuns.begin(), itemRuns.end(),
                        [](QVExcelRunText* run) { return !isBlank(run); })) {
            result->addObject(item);
        }
        item->release();
    }
    return result;
}
