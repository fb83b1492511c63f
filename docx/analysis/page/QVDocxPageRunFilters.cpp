// The page's first stages: scan order renumbered, run properties standardised, text hidden
// under drawings dropped, overprinted duplicates reduced to one run, and runs the page drew
// piece by piece merged back into whole runs.
#include "docx/analysis/page/QVDocxPageRunFilters.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/runs/QVRunTextLayout.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/tables/drawings/QVDocxRunPict.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"

namespace {

// A gap inside one text-show operation wider than this many ems is a tab, not a word break.
constexpr float kTabStepEms = 2.0f;

template <class T> T* objectIn(const void* slot)
{
    return dynamic_cast<T*>(*static_cast<QVObject* const*>(slot));
}

template <class T> int threeWay(T x, T y)
{
    return x < y ? -1 : x > y ? 1 : 0;
}

const auto textRunsOf = QVArrayObjectsAs<QVDocxRunText>;

// Removes the marked runs from the array in one pass (removing them one by one costs a
// search each on a page of many runs).
void removeRuns(QVArray* runs, const std::unordered_set<QVObject*>& marked)
{
    if (marked.empty()) {
        return;
    }
    auto* rest = new QVArray();
    for (int64_t i = 0; i < runs->count(); ++i) {
        QVObject* object = runs->objectAtIndex(static_cast<long>(i));
        if (marked.count(object) == 0) {
            rest->addObject(object);
        }
    }
    // rest keeps the survivors alive while the array is refilled.
    runs->removeAllObjects();
    runs->addObjectsFromArray(rest);
    rest->release();
}

// The run's text bytes, valid while the run keeps its text.
std::string_view textKey(QVDocxRunText* run)
{
    const char* chars = QVString::CharsOf(run->Text);
    return chars != nullptr ? std::string_view(chars, static_cast<size_t>(run->Text->byteLength()))
                            : std::string_view();
}

// A cell of the grid that finds duplicate candidates: as wide as the left edges of duplicates
// may differ, as high as their baselines may.
struct DuplicateCell {
    int64_t x = 0;
    int64_t y = 0;
};

// Beyond this magnitude (or not finite) a coordinate gets no cell: such runs share one list
// per text. Duplicates there have equal coordinates, so they share it.
constexpr double kLargestCellCoordinate = 1e15;

bool duplicateCellOf(QVDocxRunText* run, DuplicateCell* cell)
{
    const double x = run->ctmInfo.xLeft / kQVRunTextDuplicateLeftTolerance;
    const double y = run->ctmInfo.yBase / kQVRunTextSameBaselineTolerance;
    if (!(std::fabs(x) < kLargestCellCoordinate) || !(std::fabs(y) < kLargestCellCoordinate)) {
        return false;
    }
    cell->x = static_cast<int64_t>(std::floor(x));
    cell->y = static_cast<int64_t>(std::floor(y));
    return true;
}

bool operator==(const DuplicateCell& a, const DuplicateCell& b)
{
    return a.x == b.x && a.y == b.y;
}

struct DuplicateCellHash {
    size_t operator()(const DuplicateCell& cell) const
    {
        const auto x = static_cast<uint64_t>(cell.x);
        const auto y = static_cast<uint64_t>(cell.y);
        return static_cast<size_t>(x * 0x9E3779B97F4A7C15ULL ^ (y + (x << 6) + (x >> 2)));
    }
};

// The runs of one text by cell; runs without a cell share one list.
struct DuplicateCells {
    std::unordered_map<DuplicateCell, std::vector<size_t>, DuplicateCellHash> near;
    std::vector<size_t> far;
};

bool cancelled(std::atomic<bool>* flag)
{
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

bool endsWith(QVString* text, const char* tail)
{
    const char* chars = QVString::CharsOf(text);
    if (chars == nullptr) {
        return false;
    }
    const std::string whole(chars, static_cast<size_t>(text->byteLength()));
    const std::string end(tail);
    return whole.size() >= end.size() &&
           whole.compare(whole.size() - end.size(), end.size(), end) == 0;
}

// The line type of a drawing of the page's path list; anything but a path run is a shape.
int32_t lineTypeOf(QVDocxRunPict* drawing)
{
    auto* path = dynamic_cast<QVDocxRunPath*>(drawing);
    return path != nullptr ? path->runLineType : kQVDocxPathShape;
}

// A kerning step of one text-show operation as wide as a tab (a contents line's page number set
// off by its leaders' room): merged with a blank, the room would become letter spacing of the
// whole run and spread its words across the line.
bool isTabStep(QVDocxRunText* left, QVDocxRunText* right)
{
    const float em = std::fmax(left->ctmInfo.fontSize.width, right->ctmInfo.fontSize.width);
    return right->ctmInfo.xLeft - left->ctmInfo.xRight > kTabStepEms * em;
}

// The groups of the merge stages over runs sorted by scan index, in the order of their first
// runs: either the runs continuing the first on its line, or all runs of its text-show
// operation.
std::vector<std::vector<QVDocxRunText*>> mergeGroups(QVArray* sorted, bool byShowIndex)
{
    std::vector<std::vector<QVDocxRunText*>> groups;
    if (byShowIndex) {
        std::unordered_map<int32_t, size_t> groupOfShow;
        for (QVDocxRunText* run : textRunsOf(sorted)) {
            auto found = groupOfShow.find(run->ShowTextIndex);
            if (found == groupOfShow.end() || isTabStep(groups[found->second].back(), run)) {
                groupOfShow[run->ShowTextIndex] = groups.size();
                groups.push_back({run});
            } else {
                groups[found->second].push_back(run);
            }
        }
        return groups;
    }
    int64_t start = 0;
    while (start < sorted->count()) {
        QVArray* group = QVDocxRunTextLine::FindLeft2RightMergeRunTextArray(sorted, start);
        groups.push_back(textRunsOf(group));
        start += group->count() > 0 ? group->count() : 1;
        group->release();
    }
    return groups;
}

QVArray* arrayOf(const std::vector<QVDocxRunText*>& runs)
{
    auto* array = new QVArray();
    for (QVDocxRunText* run : runs) {
        array->addObject(run);
    }
    return array;
}

// The page's runs are mostly in scan order already when they are merged; the sort keeps equal
// keys where they stand, so skipping it then changes nothing and saves its comparisons.
void sortByScanIndex(QVArray* runs)
{
    const int64_t count = runs->count();
    for (int64_t i = 1; i < count; ++i) {
        QVObject* pair[2] = {runs->objectAtIndex(static_cast<long>(i - 1)),
                             runs->objectAtIndex(static_cast<long>(i))};
        if (Comparator_SortRunByPDFScanIndexAscending(&pair[0], &pair[1]) > 0) {
            runs->sortUsingComparator(Comparator_SortRunByPDFScanIndexAscending);
            return;
        }
    }
}

// Merges each group into its first run and refills the page's list with the results.
void mergeAll(QVDocxPage* page, bool byShowIndex, bool trim)
{
    QVArray* all = page->allRunTextArray;
    if (all == nullptr || all->count() == 0) {
        return;
    }
    sortByScanIndex(all);
    // The copy keeps every run alive while the page's list is refilled.
    QVArray* work = new QVArray(all);
    all->removeAllObjects();
    QVDocxRunText::InstalledFontAnswers installed;
    for (const std::vector<QVDocxRunText*>& members : mergeGroups(work, byShowIndex)) {
        if (members.empty()) {
            continue;
        }
        // A run the parser joined of pieces merges as those pieces would have: it holds the
        // sum of their widths, and the room between their glyphs is spacing inside it.
        bool joined = false;
        for (QVDocxRunText* run : members) {
            if (byShowIndex && !run->pieces.empty()) {
                joined = true;
                float width = 0.0f;
                for (const QVDocxRunText::Piece& piece : run->pieces) {
                    width += piece.width;
                }
                run->textWidth = width;
            }
        }
        if (members.size() == 1) {
            QVDocxRunText* run = members[0];
            if (joined) {
                run->insideSpacing = run->ctmInfo.frame.size.width - run->textWidth;
                run->rProperty.characterSpacing = run->insideSpacing;
                run->optimizePropertyAtStart(false, &installed);
                run->pieces.clear();
            }
            all->addObject(run);
            continue;
        }
        QVArray* group = arrayOf(members);
        QVArray* pieces = nullptr;
        if (trim) {
            pieces = trimMergeRunTextArray(group);
        } else {
            pieces = QVArray::NewArrayWithObjects(group);
        }
        for (int64_t p = 0; p < pieces->count(); ++p) {
            auto* piece = pieces->objectAtIndexAs<QVArray>(p);
            if (QVDocxRunText* merged = QVDocxRunTextLine::MergeLeft2RightRunTextArray(
                    piece, byShowIndex, &installed)) {
                all->addObject(merged);
            }
        }
        pieces->release();
        group->release();
        for (QVDocxRunText* run : members) {
            run->pieces.clear();
        }
    }
    work->release();
}

} // namespace

QVArray* trimMergeRunTextArray(QVArray* runs)
{
    auto* pieces = new QVArray();
    const std::vector<QVDocxRunText*> all = textRunsOf(runs);
    if (all.empty()) {
        return pieces;
    }
    if (all.size() == 1) {
        pieces->addObject(runs);
        return pieces;
    }
    int blanks = 0;
    QVDocxRunText* held = nullptr;
    QVArray* piece = nullptr;
    for (QVDocxRunText* run : all) {
        if (run->Text != nullptr && run->Text->isOnlyWhitespace()) {
            if (blanks == 0) {
                blanks = 1;
                held = run;
            } else {
                blanks = 2;
                held = nullptr;
            }
            continue;
        }
        if (blanks == 2 || piece == nullptr) {
            piece = new QVArray();
            pieces->addObject(piece);
            piece->release();
        } else if (blanks == 1 && held != nullptr) {
            piece->addObject(held);
        }
        piece->addObject(run);
        blanks = 0;
        held = nullptr;
    }
    return pieces;
}

bool QVDocxPictureHidesTextBelow(QVDocxImageInfo* info, QVString* imagePath)
{
    if (info != nullptr && info->alpha < kQVDocxOpaqueAlpha) {
        return false;
    }
    return !endsWith(imagePath, "png") && !endsWith(imagePath, "PNG");
}

bool QVDocxRectangleHidesTextBelow(bool isAnnotation, int32_t lineType, QVDocxPathInfo* info)
{
    if (isAnnotation || lineType != kQVDocxLineTypeRectangle || info == nullptr || !info->filled) {
        return false;
    }
    // The colour's own alpha byte is always opaque; what the page paints with is the fill
    // opacity times the overall alpha.
    return info->fillAlpha * info->alpha >= kQVDocxOpaqueAlpha;
}

int64_t QVDocxRemoveRunTextsUnder(QVArray* runs, QVRect box, int64_t scanIndex)
{
    std::unordered_set<QVObject*> hidden;
    for (QVDocxRunText* run : textRunsOf(runs)) {
        if (run->pdfScanIndex < scanIndex && QVRectContainsRect(box, run->ctmInfo.frame)) {
            hidden.insert(run);
        }
    }
    removeRuns(runs, hidden);
    return static_cast<int64_t>(hidden.size());
}

int Comparator_SortRunByPDFScanIndexAscending(const void* a, const void* b)
{
    auto* x = objectIn<QVDocxRun>(a);
    auto* y = objectIn<QVDocxRun>(b);
    return threeWay<int64_t>(x != nullptr ? x->pdfScanIndex : 0,
                             y != nullptr ? y->pdfScanIndex : 0);
}

int Comparator_SortByArrayCountAscending(const void* a, const void* b)
{
    auto* x = objectIn<QVArray>(a);
    auto* y = objectIn<QVArray>(b);
    return threeWay<int64_t>(x != nullptr ? x->count() : 0, y != nullptr ? y->count() : 0);
}

int Comparator_SortRunByYBaseAscending(const void* a, const void* b)
{
    auto* x = objectIn<QVDocxRunText>(a);
    auto* y = objectIn<QVDocxRunText>(b);
    return threeWay<float>(x != nullptr ? x->ctmInfo.yBase : 0.0f,
                           y != nullptr ? y->ctmInfo.yBase : 0.0f);
}

void QVDocxPage::updateAllPDFScanIndex()
{
    auto* everything = new QVArray();
    for (QVArray* list :
         {allRunTextBoxArray, allRunTextArray, allRunImageArray, allRunPathArray, allTableArray}) {
        if (list != nullptr) {
            everything->addObjectsFromArray(list);
        }
    }
    bool joined = false;
    for (QVDocxRunText* run : textRunsOf(allRunTextArray)) {
        joined = joined || run->scanPositions() > 1;
    }
    if (!joined) {
        QVDocxRun::UpdateRunArrayPDFScanIndex(everything);
        everything->release();
        QVDocxRunText::UpdateRunTextArrayPDFScanIndex(allRunTextArray);
        return;
    }
    // A joined run keeps a scan position per piece, as its pieces would have until the merge
    // by show index: the stages up to it read the gaps.
    std::unordered_set<QVObject*> unnumbered;
    for (int64_t i = 0; i < everything->count(); ++i) {
        auto* run = everything->objectAtIndexAs<QVDocxRun>(i);
        if (run != nullptr && run->pdfScanIndex_original == -1) {
            unnumbered.insert(run);
        }
    }
    QVDocxRun::UpdateRunArrayPDFScanIndex(everything);
    int64_t next = 0;
    for (int64_t i = 0; i < everything->count(); ++i) {
        auto* run = everything->objectAtIndexAs<QVDocxRun>(i);
        if (run == nullptr) {
            continue;
        }
        auto* text = dynamic_cast<QVDocxRunText*>(run);
        const int64_t positions = text != nullptr ? text->scanPositions() : 1;
        run->pdfScanIndex = next;
        if (unnumbered.count(run) != 0) {
            run->pdfScanIndex_original = next;
        }
        run->pdfScanLength = positions;
        next += positions;
    }
    everything->release();
    QVDocxRunText::UpdateRunTextArrayPDFScanIndex(allRunTextArray);
    next = 0;
    for (QVDocxRunText* run : textRunsOf(allRunTextArray)) {
        run->textScanIndex = next;
        run->textScanLength = run->scanPositions();
        next += run->textScanLength;
    }
}

void QVDocxPage::optimizeAllRunTextPropertyIfNeed()
{
    const bool hasLanguage = language != nullptr && language->byteLength() > 0;
    QVDocxRunText::InstalledFontAnswers installed;
    for (QVDocxRunText* run : textRunsOf(allRunTextArray)) {
        if (cancelled(cancelFlag)) {
            return;
        }
        if (hasLanguage && run->language != language) {
            QVReleaseAndClear(run->language);
            run->language = language->retain();
        }
        run->measurePieces(&installed);
        run->optimizePropertyAtStart(false, &installed);
    }
}

void QVDocxPage::filterAllRunTextArray()
{
    if (allRunTextArray == nullptr || allRunTextArray->count() == 0) {
        return;
    }
    auto* kept = new QVArray(allRunTextArray);
    for (int64_t i = 0; allRunImageArray != nullptr && i < allRunImageArray->count(); ++i) {
        auto* picture = allRunImageArray->objectAtIndexAs<QVDocxRunImage>(i);
        if (picture == nullptr ||
            !QVDocxPictureHidesTextBelow(picture->imageInfo(), picture->imagePath)) {
            continue;
        }
        // A picture run measures itself through the const slot.
        const QVRect box = static_cast<const QVDocxRun*>(picture)->displayRect();
        QVDocxRemoveRunTextsUnder(kept, box, picture->pdfScanIndex);
    }
    for (int64_t i = 0; allRunPathArray != nullptr && i < allRunPathArray->count(); ++i) {
        auto* path = allRunPathArray->objectAtIndexAs<QVDocxRunPict>(i);
        if (path == nullptr ||
            !QVDocxRectangleHidesTextBelow(path->isAnnotation, lineTypeOf(path),
                                           dynamic_cast<QVDocxPathInfo*>(path->getPictInfo()))) {
            continue;
        }
        QVDocxRemoveRunTextsUnder(kept, path->displayRect(), path->pdfScanIndex);
    }
    if (kept->count() < allRunTextArray->count()) {
        QVReleaseAndClear(allRunTextArray);
        allRunTextArray = kept;
        updateAllPDFScanIndex();
        return;
    }
    kept->release();
}

void QVDocxPage::removeDuplicateRunTexts()
{
    const std::vector<QVDocxRunText*> all = textRunsOf(allRunTextArray);
    if (all.empty()) {
        return;
    }
    // Duplicates share their text and lie within a cell of each other, so each run is only
    // compared with the later runs in its own and the neighbouring cells; the groups are those
    // of FindDuplicateRunTexts over what is left.
    // Keyed by text first, so each run hashes its text once rather than once per cell; most
    // texts of a page are drawn once and need no cells at all.
    std::unordered_map<std::string_view, size_t> textGroups;
    textGroups.reserve(all.size());
    std::vector<size_t> groupOf(all.size());
    std::vector<size_t> groupSizes;
    for (size_t i = 0; i < all.size(); ++i) {
        const auto entry = textGroups.emplace(textKey(all[i]), groupSizes.size());
        if (entry.second) {
            groupSizes.push_back(0);
        }
        groupOf[i] = entry.first->second;
        ++groupSizes[groupOf[i]];
    }
    std::vector<std::unique_ptr<DuplicateCells>> cellsOfGroup(groupSizes.size());
    std::vector<DuplicateCells*> cellsOf(all.size(), nullptr);
    std::vector<DuplicateCell> cellOf(all.size());
    std::vector<bool> hasCell(all.size(), false);
    for (size_t i = 0; i < all.size(); ++i) {
        const size_t group = groupOf[i];
        if (groupSizes[group] < 2) {
            continue;
        }
        if (!cellsOfGroup[group]) {
            cellsOfGroup[group] = std::make_unique<DuplicateCells>();
        }
        DuplicateCells* cells = cellsOfGroup[group].get();
        cellsOf[i] = cells;
        hasCell[i] = duplicateCellOf(all[i], &cellOf[i]);
        if (hasCell[i]) {
            cells->near[cellOf[i]].push_back(i);
        } else {
            cells->far.push_back(i);
        }
    }
    std::vector<bool> grouped(all.size(), false);
    std::unordered_set<QVObject*> dropped;
    std::vector<size_t> candidates;
    for (size_t i = 0; i < all.size(); ++i) {
        if (grouped[i]) {
            continue;
        }
        grouped[i] = true;
        if (cellsOf[i] == nullptr) {
            // The only run of its text.
            continue;
        }
        QVDocxRunText* first = all[i];
        candidates.clear();
        if (hasCell[i]) {
            const DuplicateCell cell = cellOf[i];
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dx = -1; dx <= 1; ++dx) {
                    auto found = cellsOf[i]->near.find({cell.x + dx, cell.y + dy});
                    if (found != cellsOf[i]->near.end()) {
                        candidates.insert(candidates.end(), found->second.begin(),
                                          found->second.end());
                    }
                }
            }
        } else {
            candidates = cellsOf[i]->far;
        }
        std::sort(candidates.begin(), candidates.end());
        QVDocxRunText* last = first;
        for (size_t j : candidates) {
            if (j <= i || grouped[j] || !first->isDuplicateRunText(all[j])) {
                continue;
            }
            grouped[j] = true;
            dropped.insert(last);
            last = all[j];
        }
        if (last != first) {
            // Text drawn over itself reads as bold.
            last->rProperty.bold = true;
        }
    }
    if (dropped.empty()) {
        // The page was numbered before this stage and nothing moved since.
        return;
    }
    removeRuns(allRunTextArray, dropped);
    updateAllPDFScanIndex();
}

void QVDocxPage::mergeAllRunTextsByShowIndex(bool trim)
{
    mergeAll(this, true, trim);
}

void QVDocxPage::mergeAllRunTextsIfNeed(bool trim)
{
    mergeAll(this, false, trim);
}
