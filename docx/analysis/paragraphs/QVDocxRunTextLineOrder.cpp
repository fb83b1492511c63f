// Static operations of QVDocxRunTextLine that split lines by text order (a line into the runs
// that follow each other, lines into the groups that together stay continuous) and group the
// lines that write as one line.
//
// All three are greedy walks whose plain form tests every candidate against everything taken
// so far, again for each group. A page of scattered glyphs has tens of thousands of one-run
// pieces in a band, so the walks find their candidates through indexes instead: by text
// position (only a run that starts where a taken run ends, or ends where one starts, can
// continue the text) and by vertical position (only a line near the joined frame can join
// it). The answers are those of the plain walks, ties included.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/paragraphs/QVFreeSlots.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/containers/QVArray.h"

namespace {

const auto linesOf = QVArrayObjectsAs<QVDocxRunTextLine>;
const auto runsOf = QVArrayObjectsAs<QVDocxRunText>;

QVArray* arrayOf(const std::vector<QVObject*>& objects)
{
    auto* array = new QVArray();
    for (QVObject* object : objects) {
        array->addObject(object);
    }
    return array;
}

int64_t textEnd(const QVDocxRunText* run)
{
    return run->textScanIndex + run->textScanLength;
}

template <typename T> bool allDistinct(const std::vector<T>& values)
{
    std::vector<T> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// One run as the continuity test sees it: its place in the group's order and its text range.
struct ChainRun {
    int64_t scan;
    int64_t order;
    int64_t start;
    int64_t end;
};

bool chainBefore(const ChainRun& a, const ChainRun& b)
{
    return a.scan < b.scan || (a.scan == b.scan && a.order < b.order);
}

int64_t broken(const ChainRun& a, const ChainRun& b)
{
    return a.end != b.start ? 1 : 0;
}

// The runs of a group of lines ordered as the continuity test sorts them: by scan index, equal
// indices in the order of their lines and of the runs in a line (the array sort is stable). It
// counts the neighbours whose text does not follow on, so that a line can be tried against the
// group without sorting the group again.
class TextChain {
public:
    // The line's runs with their order keys, sorted as they would stand in the group.
    std::vector<ChainRun> runsOfLine(QVDocxRunTextLine* line) const
    {
        std::vector<ChainRun> runs;
        int64_t order = nextOrder_;
        for (QVDocxRunText* run : runsOf(line->runTextArray)) {
            runs.push_back({run->pdfScanIndex, order++, run->textScanIndex, textEnd(run)});
        }
        std::sort(runs.begin(), runs.end(), chainBefore);
        return runs;
    }

    // Whether the group with these runs added holds a run and is continuous.
    bool accepts(const std::vector<ChainRun>& added) const
    {
        if (runs_.empty() && added.empty()) {
            return false;
        }
        int64_t breaks = breaks_;
        // Each stretch of added runs that falls between the same two runs of the group
        // replaces the pair of those two by its own pairs.
        for (size_t i = 0; i < added.size();) {
            const auto next = runs_.upper_bound(keyOf(added[i]));
            const ChainRun* after = next != runs_.end() ? &next->second : nullptr;
            const ChainRun* before = next != runs_.begin() ? &std::prev(next)->second : nullptr;
            size_t j = i;
            while (j + 1 < added.size() &&
                   (after == nullptr || chainBefore(added[j + 1], *after))) {
                ++j;
            }
            if (before != nullptr && after != nullptr) {
                breaks -= broken(*before, *after);
            }
            if (before != nullptr) {
                breaks += broken(*before, added[i]);
            }
            for (size_t k = i; k < j; ++k) {
                breaks += broken(added[k], added[k + 1]);
            }
            if (after != nullptr) {
                breaks += broken(added[j], *after);
            }
            i = j + 1;
        }
        return breaks == 0;
    }

    void add(const std::vector<ChainRun>& added)
    {
        for (const ChainRun& run : added) {
            const auto next = runs_.upper_bound(keyOf(run));
            const ChainRun* after = next != runs_.end() ? &next->second : nullptr;
            const ChainRun* before = next != runs_.begin() ? &std::prev(next)->second : nullptr;
            if (before != nullptr && after != nullptr) {
                breaks_ -= broken(*before, *after);
            }
            if (before != nullptr) {
                breaks_ += broken(*before, run);
            }
            if (after != nullptr) {
                breaks_ += broken(run, *after);
            }
            runs_.emplace_hint(next, keyOf(run), run);
            nextOrder_ = std::max(nextOrder_, run.order + 1);
        }
    }

    bool empty() const { return runs_.empty(); }

private:
    static std::pair<int64_t, int64_t> keyOf(const ChainRun& run) { return {run.scan, run.order}; }

    std::map<std::pair<int64_t, int64_t>, ChainRun> runs_;
    int64_t breaks_ = 0;
    int64_t nextOrder_ = 0;
};

// The walk of FindRunTextLineArrayIndexContinuous, repeated over what each group leaves.
// Each group starts at the first line left by scan index and tries the later lines in that
// order, keeping those with which the group stays continuous.
class ContinuousGroups {
public:
    explicit ContinuousGroups(QVArray* lines)
    {
        QVArray* sorted = QVDocxRunTextLine::SortRunTextLineArrayByIndex(lines);
        lines_ = linesOf(sorted);
        sorted->release();
        taken_.assign(lines_.size(), false);
        // A line tried against a group can only join it when one of its runs starts where a
        // run of the group ends or ends where one starts. With every start and every end held
        // by one run at most, those runs name the only lines worth trying.
        std::vector<int64_t> starts;
        std::vector<int64_t> ends;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const std::vector<QVDocxRunText*> runs = runsOf(lines_[i]->runTextArray);
            if (runs.empty()) {
                emptyLines_.push_back(i);
            }
            for (QVDocxRunText* run : runs) {
                starts.push_back(run->textScanIndex);
                ends.push_back(textEnd(run));
                lineOfStart_.emplace(run->textScanIndex, i);
                lineOfEnd_.emplace(textEnd(run), i);
            }
        }
        indexed_ = allDistinct(starts) && allDistinct(ends) && allDistinct(lines_);
    }

    bool done()
    {
        while (first_ < lines_.size() && taken_[first_]) {
            ++first_;
        }
        return first_ >= lines_.size();
    }

    // The next group, in the order the walk takes its lines; empty once every line is taken.
    std::vector<QVObject*> next()
    {
        std::vector<QVObject*> group;
        if (done()) {
            return group;
        }
        clearCandidates();
        TextChain chain;
        size_t current = first_;
        take(current, chain, group, chain.runsOfLine(lines_[current]));
        while (true) {
            const size_t candidate = nextCandidate(current, chain);
            if (candidate >= lines_.size()) {
                break;
            }
            current = candidate;
            std::vector<ChainRun> runs = chain.runsOfLine(lines_[candidate]);
            if (chain.accepts(runs)) {
                take(candidate, chain, group, runs);
            }
        }
        return group;
    }

private:
    void take(size_t i, TextChain& chain, std::vector<QVObject*>& group,
              const std::vector<ChainRun>& runs)
    {
        taken_[i] = true;
        group.push_back(lines_[i]);
        chain.add(runs);
        if (!indexed_) {
            return;
        }
        for (const ChainRun& run : runs) {
            pushLine(lineOfStart_, run.end);
            pushLine(lineOfEnd_, run.start);
        }
    }

    void pushLine(const std::unordered_map<int64_t, size_t>& index, int64_t key)
    {
        const auto found = index.find(key);
        if (found != index.end() && !taken_[found->second]) {
            candidates_.push(found->second);
        }
    }

    // The first line after current that may join: every later line without the index or
    // while the group holds no run, else the nearest named line or line without runs.
    size_t nextCandidate(size_t current, const TextChain& chain)
    {
        if (!indexed_ || chain.empty()) {
            size_t i = current + 1;
            while (i < lines_.size() && taken_[i]) {
                ++i;
            }
            clearCandidates();
            return i;
        }
        while (!candidates_.empty() &&
               (candidates_.top() <= current || taken_[candidates_.top()])) {
            candidates_.pop();
        }
        size_t best = candidates_.empty() ? lines_.size() : candidates_.top();
        auto empty = std::upper_bound(emptyLines_.begin(), emptyLines_.end(), current);
        while (empty != emptyLines_.end() && taken_[*empty]) {
            ++empty;
        }
        if (empty != emptyLines_.end() && *empty < best) {
            best = *empty;
        }
        return best;
    }

    void clearCandidates()
    {
        while (!candidates_.empty()) {
            candidates_.pop();
        }
    }

    std::vector<QVDocxRunTextLine*> lines_;
    std::vector<bool> taken_;
    std::vector<size_t> emptyLines_;
    std::unordered_map<int64_t, size_t> lineOfStart_;
    std::unordered_map<int64_t, size_t> lineOfEnd_;
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> candidates_;
    bool indexed_ = false;
    size_t first_ = 0;
};

// The split tried run by run, for a line that holds one run more than once (its copies
// leave a piece together, which the index walk would not repeat).
void splitByTrial(QVArray* sorted, QVArray* pieces)
{
    QVArray* left = new QVArray(sorted);
    while (left->count() > 0) {
        auto* group = new QVArray();
        group->addObject(left->objectAtIndex(0));
        auto* later = new QVArray();
        for (int64_t i = 1; i < left->count(); ++i) {
            QVObject* run = left->objectAtIndex(static_cast<long>(i));
            group->addObject(run);
            if (!QVDocxRunTextLine::IsRunTextArrayPDFTextIndexContinuous(group)) {
                group->removeObject(run, false, false);
                later->addObject(run);
            }
        }
        auto* piece = new QVDocxRunTextLine(group);
        pieces->addObject(piece);
        piece->release();
        group->release();
        left->release();
        left = later;
    }
    left->release();
}

} // namespace

QVArray* QVDocxRunTextLine::FindRunTextLineArrayIndexContinuous(QVArray* lines)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.size() <= 1) {
        return arrayOf(std::vector<QVObject*>(all.begin(), all.end()));
    }
    return arrayOf(ContinuousGroups(lines).next());
}

QVArray* QVDocxRunTextLine::SplitRunTextLineArrayIndexContinuous(QVArray* lines,
                                                                 const std::atomic<bool>* cancel)
{
    auto* groups = new QVArray();
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.size() <= 1) {
        if (!all.empty()) {
            QVArray* group = arrayOf({all[0]});
            groups->addObject(group);
            group->release();
        }
        return groups;
    }
    ContinuousGroups walk(lines);
    while (!walk.done() && !(cancel != nullptr && cancel->load(std::memory_order_relaxed))) {
        QVArray* group = arrayOf(walk.next());
        groups->addObject(group);
        group->release();
    }
    return groups;
}

QVArray* QVDocxRunTextLine::SplitRunTextLineForContinuous(QVDocxRunTextLine* line)
{
    auto* pieces = new QVArray();
    if (line == nullptr || line->runTextArray == nullptr || line->runTextArray->count() == 0) {
        return pieces;
    }
    if (line->runTextArray->count() == 1) {
        auto* piece = new QVDocxRunTextLine(line->runTextArray);
        pieces->addObject(piece);
        piece->release();
        return pieces;
    }
    // Each piece takes the first run left by scan index, then every later run left whose text
    // starts where the piece's last run ends. Runs are found by their text start: the runs left
    // in scan order, per start, with the taken ones skipped.
    QVArray* sorted = SortRunTextArrayByIndex(line->runTextArray);
    const std::vector<QVDocxRunText*> runs = runsOf(sorted);
    if (!allDistinct(runs)) {
        splitByTrial(sorted, pieces);
        sorted->release();
        QVArray* ordered = SortRunTextLineArrayByBaseY(pieces);
        pieces->release();
        return ordered;
    }
    sorted->release();
    std::vector<std::pair<int64_t, size_t>> byStart;
    for (size_t i = 0; i < runs.size(); ++i) {
        byStart.emplace_back(runs[i]->textScanIndex, i);
    }
    std::sort(byStart.begin(), byStart.end());
    std::vector<size_t> slotOf(runs.size());
    for (size_t k = 0; k < byStart.size(); ++k) {
        slotOf[byStart[k].second] = k;
    }
    QVFreeSlots freeRuns(runs.size());
    QVFreeSlots freeStarts(byStart.size());
    for (size_t first = freeRuns.find(0); first < runs.size(); first = freeRuns.find(first)) {
        std::vector<QVObject*> group;
        size_t last = first;
        while (last < runs.size()) {
            group.push_back(runs[last]);
            freeRuns.take(last);
            freeStarts.take(slotOf[last]);
            const int64_t end = textEnd(runs[last]);
            const auto from =
                std::lower_bound(byStart.begin(), byStart.end(), std::make_pair(end, last + 1));
            const size_t slot = freeStarts.find(static_cast<size_t>(from - byStart.begin()));
            last = slot < byStart.size() && byStart[slot].first == end ? byStart[slot].second
                                                                       : runs.size();
        }
        QVArray* runArray = arrayOf(group);
        auto* piece = new QVDocxRunTextLine(runArray);
        runArray->release();
        pieces->addObject(piece);
        piece->release();
    }
    QVArray* ordered = SortRunTextLineArrayByBaseY(pieces);
    pieces->release();
    return ordered;
}

namespace {

// The stretch with which the width and height tests turn a frame into a band.
constexpr float kBandStretch = 1000.0f;
// A line whose middle lies farther than this from the joined frame cannot join it (the frame
// would grow by more than the larger of 5 and half the line's height plus 1.5), plus room for
// rounding.
constexpr float kJoinReach = 6.0f;

float heightOf(const QVDocxRunTextLine* line)
{
    return line->lineFrame.size.height;
}

// IsRunLineArrayMergeWidthEnough of a group kept as it grows: the same fold over the same
// lines in the same order, one step per line.
struct WidthFold {
    QVRect band;
    float textWidth = 0.0f;
    float factor = 1.0f;

    explicit WidthFold(QVDocxRunTextLine* first, float firstText)
        : band(QVRectInset(first->lineFrame, 0.0f, -kBandStretch))
    {
        add(first, firstText);
    }
    void add(QVDocxRunTextLine* line, float lineText)
    {
        band = QVRectUnion(band, QVRectInset(line->lineFrame, 0.0f, -kBandStretch));
        textWidth += lineText;
        if (lineText != 0.0f) {
            factor = std::fmin(factor, line->lineFrame.size.width / lineText);
        }
    }
    bool enough() const { return band.size.width > (std::fmax(factor, 0.5f) - 0.1f) * textWidth; }
};

// IsRunLineArrayMergeHeightEnough of a growing group: folded from its tallest line (the
// earliest of equals) over the others in order; a new tallest line folds the group again.
struct HeightFold {
    QVDocxRunTextLine* tallest = nullptr;
    QVRect joined;
    QVRect shared;
    float smallest = 0.0f;
    float sum = 0.0f;

    void fold(const std::vector<QVDocxRunTextLine*>& lines)
    {
        tallest = nullptr;
        for (QVDocxRunTextLine* line : lines) {
            if (tallest == nullptr || heightOf(line) > heightOf(tallest)) {
                tallest = line;
            }
        }
        joined = QVRectInset(tallest->lineFrame, -kBandStretch, 0.0f);
        shared = joined;
        smallest = sum = heightOf(tallest);
        for (QVDocxRunTextLine* line : lines) {
            if (line != tallest) {
                add(line);
            }
        }
    }
    void add(QVDocxRunTextLine* line)
    {
        const QVRect band = QVRectInset(line->lineFrame, -kBandStretch, 0.0f);
        joined = QVRectUnion(joined, band);
        shared = QVRectIntersection(shared, band);
        smallest = std::fmin(smallest, heightOf(line));
        sum += heightOf(line);
    }
    bool enough() const
    {
        return shared.size.height > (smallest - 1.5f) * 0.5f || sum - 5.0f > joined.size.height;
    }
};

bool finiteFrame(const QVRect& r)
{
    return std::isfinite(r.origin.y) && std::isfinite(r.size.height) && std::isfinite(r.origin.x) &&
           std::isfinite(r.size.width);
}

// The middle of a frame's vertical extent.
float middleOf(const QVRect& r)
{
    const float low = std::fmin(r.origin.y, r.origin.y + r.size.height);
    const float high = std::fmax(r.origin.y, r.origin.y + r.size.height);
    return low + (high - low) / 2.0f;
}

// The walk of MergeRunTextLineWithColumGroupArray: FindRunTextLineArrayAs1Line(left, false)
// again and again, a group of two or more leaving left, else left's first line alone.
//
// A line can only join a group whose joined frame grows by less than the larger of 5 and half
// its height plus 1.5, so its middle lies within 5 of the joined frame; the walk tries only
// the lines whose middles lie there (found through the middles sorted), plus any line whose
// frame is not finite.
class As1LineGroups {
public:
    explicit As1LineGroups(const std::vector<QVDocxRunTextLine*>& lines) : lines_(lines)
    {
        std::vector<size_t> order(lines_.size());
        for (size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
            return lines_[a]->yBase < lines_[b]->yBase;
        });
        byBase_ = order;
        rankOf_.resize(lines_.size());
        for (size_t k = 0; k < byBase_.size(); ++k) {
            rankOf_[byBase_[k]] = k;
        }
        for (size_t k = 0; k < byBase_.size(); ++k) {
            QVDocxRunTextLine* line = lines_[byBase_[k]];
            textWidth_.push_back(line->allRunTextWidth());
            if (finiteFrame(line->lineFrame)) {
                byMiddle_.emplace_back(middleOf(line->lineFrame), k);
            } else {
                unbounded_.push_back(k);
            }
        }
        std::sort(byMiddle_.begin(), byMiddle_.end());
    }

    // The next group (lines in the order taken), or a single line; empty once all are taken.
    std::vector<QVObject*> next()
    {
        const size_t start = freeRanks_.find(0);
        if (start >= byBase_.size()) {
            return {};
        }
        std::vector<size_t> group = walkFrom(start);
        if (group.size() < 2) {
            // The first line left in the given order goes alone.
            const size_t first = freeLines_.find(0);
            group = {rankOf_[first]};
        }
        std::vector<QVObject*> out;
        for (size_t k : group) {
            out.push_back(lines_[byBase_[k]]);
            freeRanks_.take(k);
            freeLines_.take(byBase_[k]);
        }
        return out;
    }

private:
    QVDocxRunTextLine* lineAtRank(size_t k) const { return lines_[byBase_[k]]; }

    std::vector<size_t> walkFrom(size_t start)
    {
        QVDocxRunTextLine* first = lineAtRank(start);
        std::vector<size_t> group = {start};
        std::vector<QVDocxRunTextLine*> groupLines = {first};
        QVRect joined = first->lineFrame;
        WidthFold width(first, textWidth_[start]);
        HeightFold height;
        height.fold(groupLines);
        Window window(*this);
        window.cover(joined);
        for (size_t k = window.next(start); k < byBase_.size(); k = window.next(k)) {
            QVDocxRunTextLine* line = lineAtRank(k);
            const QVRect grown = QVRectUnion(joined, line->lineFrame);
            const float bound = std::fmax(0.5f * heightOf(line) + 1.5f, 5.0f);
            if (!(std::fabs(grown.size.height - joined.size.height) < bound)) {
                continue;
            }
            WidthFold widthWith = width;
            widthWith.add(line, textWidth_[k]);
            HeightFold heightWith = height;
            groupLines.push_back(line);
            if (heightOf(line) > heightOf(height.tallest)) {
                heightWith.fold(groupLines);
            } else {
                heightWith.add(line);
            }
            if (!(widthWith.enough() && heightWith.enough())) {
                groupLines.pop_back();
                continue;
            }
            group.push_back(k);
            width = widthWith;
            height = heightWith;
            joined = grown;
            window.cover(joined);
        }
        return group;
    }

    // The lines (by rank) after the current one that may join, nearest first.
    class Window {
    public:
        explicit Window(As1LineGroups& walk) : walk_(walk)
        {
            for (size_t k : walk_.unbounded_) {
                heap_.push(k);
            }
        }
        // Widens the window to every line whose middle lies within reach of joined.
        void cover(const QVRect& joined)
        {
            if (!finiteFrame(joined)) {
                everything_ = true;
                return;
            }
            const float low = std::fmin(joined.origin.y, joined.origin.y + joined.size.height);
            const float high = std::fmax(joined.origin.y, joined.origin.y + joined.size.height);
            const float slack = kJoinReach + 1e-3f * std::fmax(std::fabs(low), std::fabs(high));
            const auto& middles = walk_.byMiddle_;
            const auto from = std::lower_bound(middles.begin(), middles.end(),
                                               std::make_pair(low - slack, size_t{0}));
            const auto to = std::upper_bound(middles.begin(), middles.end(),
                                             std::make_pair(high + slack, SIZE_MAX));
            size_t a = static_cast<size_t>(from - middles.begin());
            size_t b = static_cast<size_t>(to - middles.begin());
            if (!opened_) {
                lo_ = hi_ = a;
                opened_ = true;
            }
            for (; hi_ < b; ++hi_) {
                heap_.push(middles[hi_].second);
            }
            while (lo_ > a) {
                --lo_;
                heap_.push(middles[lo_].second);
            }
        }
        // The nearest line after current not yet taken that the window holds; past the end
        // when none.
        size_t next(size_t current)
        {
            if (everything_) {
                return walk_.freeRanks_.find(current + 1);
            }
            while (!heap_.empty() &&
                   (heap_.top() <= current || walk_.freeRanks_.find(heap_.top()) != heap_.top())) {
                heap_.pop();
            }
            return heap_.empty() ? walk_.byBase_.size() : heap_.top();
        }

    private:
        As1LineGroups& walk_;
        std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> heap_;
        size_t lo_ = 0;
        size_t hi_ = 0;
        bool opened_ = false;
        bool everything_ = false;
    };

    std::vector<QVDocxRunTextLine*> lines_;
    std::vector<size_t> byBase_;
    std::vector<size_t> rankOf_;
    std::vector<float> textWidth_;
    std::vector<std::pair<float, size_t>> byMiddle_;
    std::vector<size_t> unbounded_;
    QVFreeSlots freeRanks_{lines_.size()};
    QVFreeSlots freeLines_{lines_.size()};
};

} // namespace

QVArray* QVDocxRunTextLine::SplitRunTextLineArrayAs1Line(QVArray* lines,
                                                         const std::atomic<bool>* cancel)
{
    auto* groups = new QVArray();
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    bool indexed = allDistinct(all);
    for (QVDocxRunTextLine* line : all) {
        indexed = indexed && !std::isnan(line->yBase);
    }
    if (!indexed) {
        // The plain walk: NaN baselines leave no stable order to index, a line held twice
        // leaves with its copies.
        auto* left = arrayOf(std::vector<QVObject*>(all.begin(), all.end()));
        while (left->count() > 0 &&
               !(cancel != nullptr && cancel->load(std::memory_order_relaxed))) {
            const int64_t before = left->count();
            QVArray* together =
                left->count() >= 2 ? FindRunTextLineArrayAs1Line(left, false) : nullptr;
            if (together != nullptr && together->count() >= 2) {
                groups->addObject(together);
                left->removeObjectsInArray(together);
            }
            if (left->count() == before) {
                QVArray* one = QVArray::NewArrayWithObjects(left->objectAtIndex(0));
                groups->addObject(one);
                one->release();
                left->removeObjectAtIndex(0, false);
            }
            QVReleaseAndClear(together);
        }
        left->release();
        return groups;
    }
    As1LineGroups walk(all);
    while (!(cancel != nullptr && cancel->load(std::memory_order_relaxed))) {
        const std::vector<QVObject*> group = walk.next();
        if (group.empty()) {
            break;
        }
        QVArray* array = arrayOf(group);
        groups->addObject(array);
        array->release();
    }
    return groups;
}
