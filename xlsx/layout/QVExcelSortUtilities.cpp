#include "xlsx/layout/QVExcelSortUtilities.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "xlsx/runs/QVExcelRunText.h"

namespace {

// Below this many removed elements a linear look-up beats building a hash set.
constexpr int64_t kLinearLookupLimit = 8;

QVExcelRunText* runInSlot(const void* slot)
{
    return dynamic_cast<QVExcelRunText*>(*static_cast<QVObject* const*>(slot));
}

int compareValues(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Non-runs never reach these in practice; they sort as if at the origin.
double leftOf(const QVExcelRunText* run)
{
    return run ? run->xLeft : 0.0;
}

double topOf(const QVExcelRunText* run)
{
    return run ? run->yTop : 0.0;
}

int compareByX(const void* a, const void* b)
{
    return compareValues(leftOf(runInSlot(a)), leftOf(runInSlot(b)));
}

int compareByY(const void* a, const void* b)
{
    return topOf(runInSlot(a)) > topOf(runInSlot(b)) ? 1 : -1;
}

// Tops (lefts) closer than this count as one line (one column edge).
constexpr double kSameLineTolerance = 0.1;

int compareByXY(const void* a, const void* b)
{
    const QVExcelRunText* first = runInSlot(a);
    const QVExcelRunText* second = runInSlot(b);
    if (std::fabs(topOf(first) - topOf(second)) > kSameLineTolerance) {
        return compareValues(topOf(first), topOf(second));
    }
    return compareValues(leftOf(first), leftOf(second));
}

int compareByYX(const void* a, const void* b)
{
    const QVExcelRunText* first = runInSlot(a);
    const QVExcelRunText* second = runInSlot(b);
    if (std::fabs(leftOf(first) - leftOf(second)) > kSameLineTolerance) {
        return compareValues(leftOf(first), leftOf(second));
    }
    return compareValues(topOf(first), topOf(second));
}

// A copy of the group's first run with the box of the whole group; the caller appends the
// texts. Null when the group holds no run.
QVExcelRunText* newMergedRun(QVArray* group, bool blankBetween)
{
    if (!group) {
        return nullptr;
    }
    QVExcelRunText* first = nullptr;
    QVExcelRunText* merged = nullptr;
    const int64_t count = group->count();
    for (int64_t i = 0; i < count; ++i) {
        QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(group, i);
        if (!run) {
            continue;
        }
        if (!first) {
            first = run;
            merged = new QVExcelRunText(first);
            merged->rotation = first->rotation;
            merged->yTop = first->yTop;
            merged->yBase = first->yBase;
            merged->yBottom = first->yBottom;
            merged->xLeft = first->xLeft;
            merged->xRight = first->xRight;
            continue;
        }
        merged->yTop = std::min(merged->yTop, run->yTop);
        merged->xLeft = std::min(merged->xLeft, run->xLeft);
        merged->yBase = std::max(merged->yBase, run->yBase);
        merged->yBottom = std::max(merged->yBottom, run->yBottom);
        merged->xRight = std::max(merged->xRight, run->xRight);
        // Lines of Latin text need a blank between them; CJK text runs on without one.
        if (blankBetween && !merged->text->isHaveChar_FullWidth()) {
            merged->text->appendChars(" ");
        }
        merged->text->appendString(run->text);
    }
    if (merged) {
        merged->Width = merged->xRight - merged->xLeft;
    }
    return merged;
}

} // namespace

void QVExcelSortUtilities::SortRunTextsByX(QVArray* list)
{
    if (list) {
        list->sortUsingComparator(compareByX);
    }
}

void QVExcelSortUtilities::SortRunTextsByY(QVArray* list)
{
    if (list) {
        list->sortUsingComparator(compareByY);
    }
}

void QVExcelSortUtilities::SortRunTextsByXY(QVArray* list)
{
    if (list) {
        list->sortUsingComparator(compareByXY);
    }
}

void QVExcelSortUtilities::SortRunTextsByYX(QVArray* list)
{
    if (list) {
        list->sortUsingComparator(compareByYX);
    }
}

QVExcelRunText* QVExcelSortUtilities::MergeRunTextsInWidth(QVArray* group)
{
    return newMergedRun(group, false);
}

QVExcelRunText* QVExcelSortUtilities::MergeRunTextsInHeight(QVArray* group)
{
    return newMergedRun(group, true);
}

float QVExcelSortUtilities::GetMinxLeftInRunTexts(QVArray* list)
{
    bool found = false;
    float value = 0.0f;
    const int64_t count = list ? list->count() : 0;
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(list, i)) {
            value = found ? std::min(value, run->xLeft) : run->xLeft;
            found = true;
        }
    }
    return value;
}

float QVExcelSortUtilities::GetMaxxRightInRunTexts(QVArray* list)
{
    bool found = false;
    float value = 0.0f;
    const int64_t count = list ? list->count() : 0;
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(list, i)) {
            value = found ? std::max(value, run->xRight) : run->xRight;
            found = true;
        }
    }
    return value;
}

float QVExcelSortUtilities::GetMinxTopInRunTexts(QVArray* list)
{
    bool found = false;
    float value = 0.0f;
    const int64_t count = list ? list->count() : 0;
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(list, i)) {
            value = found ? std::min(value, run->yTop) : run->yTop;
            found = true;
        }
    }
    return value;
}

void QVExcelSortUtilities::CleanBlankColumInRunTexts(QVArray* list)
{
    const int64_t count = list ? list->count() : 0;
    std::map<int, int> renumbered;
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(list, i)) {
            renumbered.emplace(run->columnIndex, 0);
        }
    }
    // At most one new number per run, so the count stays an int.
    int next = 1;
    for (auto& entry : renumbered) {
        entry.second = next++;
    }
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelRunText* run = QVExcelSortUtilities::RunTextAt(list, i)) {
            run->columnIndex = renumbered[run->columnIndex];
        }
    }
}

QVArray* QVExcelSortUtilities::CreateListWithoutObjects(QVArray* list, QVArray* removed)
{
    const int64_t count = list ? list->count() : 0;
    const int64_t removedCount = removed ? removed->count() : 0;
    auto* result = new QVArray(static_cast<long>(count));
    if (removedCount <= kLinearLookupLimit) {
        for (int64_t i = 0; i < count; ++i) {
            QVObject* object = list->objectAtIndexAs<QVObject>(i);
            if (removedCount == 0 || removed->indexOfObject(object, false) < 0) {
                result->addObject(object);
            }
        }
        return result;
    }
    std::unordered_set<QVObject*> gone;
    gone.reserve(static_cast<size_t>(removedCount));
    for (int64_t i = 0; i < removedCount; ++i) {
        gone.insert(removed->objectAtIndexAs<QVObject>(i));
    }
    for (int64_t i = 0; i < count; ++i) {
        QVObject* object = list->objectAtIndexAs<QVObject>(i);
        if (!gone.count(object)) {
            result->addObject(object);
        }
    }
    return result;
}

int QVExcelSortUtilities::CeilCoordinate(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    const double limited =
        std::clamp(std::ceil(v), -double(kCoordinateLimit), double(kCoordinateLimit));
    return static_cast<int>(limited);
}

int QVExcelSortUtilities::FloorCoordinate(double v)
{
    if (std::isnan(v)) {
        return 0;
    }
    const double limited =
        std::clamp(std::floor(v), -double(kCoordinateLimit), double(kCoordinateLimit));
    return static_cast<int>(limited);
}

QVExcelRunText* QVExcelSortUtilities::RunTextAt(QVArray* list, int64_t index)
{
    return list->objectAtIndexAs<QVExcelRunText>(index);
}

std::vector<QVExcelRunText*> QVExcelSortUtilities::RunTextsOf(QVArray* list)
{
    std::vector<QVExcelRunText*> runs;
    const int64_t count = list ? list->count() : 0;
    runs.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelRunText* run = RunTextAt(list, i)) {
            runs.push_back(run);
        }
    }
    return runs;
}
