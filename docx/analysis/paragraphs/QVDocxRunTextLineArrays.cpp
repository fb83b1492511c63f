// Static operations of QVDocxRunTextLine over arrays of lines: frames, finders and sorters,
// the drop-capital and script-line tests, and the tests and builders that decide whether
// several lines are one line or one line is several.
#include <algorithm>
#include <cmath>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"

namespace {

// Lines whose tops step by the same distance within this many points are evenly spaced.
constexpr float kSameDistanceTolerance = 1.5f;
// A drop capital is larger than the text it starts by more than a point ...
constexpr float kBigFontStep = 1.0f;
// ... the text beside it is at most this share of its size ...
constexpr float kBigFontRestRatio = 0.6f;
// ... and the runs clearly smaller than it (by this many points) are this wide together.
constexpr float kBigFontSmallerBy = 5.0f;
constexpr float kBigFontRestWidth = 30.0f;
// A script line is less high than the main line by this factor and shifted off its baseline.
constexpr float kScriptHeightRatio = 1.35f;
constexpr float kScriptBaseShiftRatio = 0.12f;
constexpr float kScriptBaseShiftMin = 1.5f;
// Relative height difference below which a group of lines is not a script group: the
// smallest line must be at least this share (of its own height) less high than the tallest.
constexpr float kScriptHeightBound = 0.3f;
// Script lines side by side with wider free room than this are separate pieces of text.
constexpr float kScriptMaxFreeWidth = 35.0f;
// A script line at least this much less high than the main line is resized ...
constexpr float kScriptResizeStep = 2.0f;
// ... and sized from its own height when less high than the main line / this.
constexpr float kScriptSmallRatio = 1.9f;
// Stretch that turns a frame into a band across the page (or down it).
constexpr float kBandStretch = 1000.0f;
constexpr float kMiddleTolerance = 1.5f;
constexpr float kOverlapDepth = 1.0f;

const auto linesOf = QVArrayObjectsAs<QVDocxRunTextLine>;

std::vector<QVDocxRunText*> runsOfLines(QVArray* lines)
{
    std::vector<QVDocxRunText*> out;
    for (QVDocxRunTextLine* line : linesOf(lines)) {
        for (int64_t i = 0; line->runTextArray != nullptr && i < line->runTextArray->count(); ++i) {
            if (auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(i)) {
                out.push_back(run);
            }
        }
    }
    return out;
}

QVArray* arrayOfRuns(const std::vector<QVDocxRunText*>& runs)
{
    auto* array = new QVArray();
    for (QVDocxRunText* run : runs) {
        array->addObject(run);
    }
    return array;
}

QVArray* arrayOfLines(const std::vector<QVDocxRunTextLine*>& lines)
{
    auto* array = new QVArray();
    for (QVDocxRunTextLine* line : lines) {
        array->addObject(line);
    }
    return array;
}

float topOf(const QVDocxRunTextLine* line)
{
    return line->lineFrame.origin.y;
}

float bottomOf(const QVDocxRunTextLine* line)
{
    return line->lineFrame.origin.y + line->lineFrame.size.height;
}

float heightOf(const QVDocxRunTextLine* line)
{
    return line->lineFrame.size.height;
}

int64_t charCount(QVDocxRunText* run)
{
    return run->Text != nullptr ? run->Text->length() : 0;
}

// The line whose key is smallest (or largest); the earlier line wins ties.
template <typename Key> QVDocxRunTextLine* findExtreme(QVArray* lines, Key key, bool largest)
{
    QVDocxRunTextLine* best = nullptr;
    for (QVDocxRunTextLine* line : linesOf(lines)) {
        if (best == nullptr || (largest ? key(line) > key(best) : key(line) < key(best))) {
            best = line;
        }
    }
    return best;
}

// Repeatedly the line with the smallest key of what is left: equal keys keep their order and
// a key that compares false both ways (NaN) cannot break the order.
template <typename Key> QVArray* sortByKey(QVArray* lines, Key key)
{
    std::vector<QVDocxRunTextLine*> left = linesOf(lines);
    // Without NaN the keys are totally ordered and the repeated first minimum is a stable sort.
    bool ordered = true;
    for (QVDocxRunTextLine* line : left) {
        ordered = ordered && !std::isnan(static_cast<double>(key(line)));
    }
    if (ordered) {
        std::stable_sort(
            left.begin(), left.end(),
            [&key](QVDocxRunTextLine* a, QVDocxRunTextLine* b) { return key(a) < key(b); });
        return arrayOfLines(left);
    }
    std::vector<QVDocxRunTextLine*> sorted;
    sorted.reserve(left.size());
    while (!left.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < left.size(); ++i) {
            if (key(left[i]) < key(left[best])) {
                best = i;
            }
        }
        sorted.push_back(left[best]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return arrayOfLines(sorted);
}

} // namespace

QVRect QVDocxRunTextLine::FrameOfLineArray(QVArray* lines)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.empty()) {
        return QVRectZero;
    }
    QVRect frame = all[0]->lineFrame;
    for (size_t i = 1; i < all.size(); ++i) {
        frame = QVRectUnion(frame, all[i]->lineFrame);
    }
    return frame;
}

QVRect QVDocxRunTextLine::GetRunTextLineUnionFrame(QVArray* lines)
{
    return FrameOfLineArray(lines);
}

float QVDocxRunTextLine::WidthOfLineArray(QVArray* lines)
{
    float width = 0.0f;
    for (QVDocxRunTextLine* line : linesOf(lines)) {
        width += line->lineFrame.size.width;
    }
    return width;
}

QVDocxRunTextLine* QVDocxRunTextLine::FindMinWidthRunTextLine(QVArray* lines)
{
    return findExtreme(
        lines, [](QVDocxRunTextLine* l) { return l->lineFrame.size.width; }, false);
}

QVDocxRunTextLine* QVDocxRunTextLine::FindMaxHeightRunTextLine(QVArray* lines)
{
    return findExtreme(lines, heightOf, true);
}

QVDocxRunTextLine* QVDocxRunTextLine::FindMinHeightRunTextLine(QVArray* lines)
{
    return findExtreme(lines, heightOf, false);
}

QVDocxRunTextLine* QVDocxRunTextLine::FindBottomRunTextLine(QVArray* lines)
{
    return findExtreme(lines, bottomOf, true);
}

QVDocxRunTextLine* QVDocxRunTextLine::FindTopYRunTextLine(QVArray* lines)
{
    return findExtreme(lines, topOf, false);
}

QVDocxRunTextLine* QVDocxRunTextLine::FindBaseYRunTextLine(QVArray* lines)
{
    return findExtreme(
        lines, [](QVDocxRunTextLine* l) { return l->yBase; }, false);
}

QVDocxRunTextLine* QVDocxRunTextLine::FindMinIndexRunTextLine(QVArray* lines)
{
    return findExtreme(
        lines, [](QVDocxRunTextLine* l) { return l->pdfScanIndexMin; }, false);
}

QVArray* QVDocxRunTextLine::SortRunTextLineArrayByTopY(QVArray* lines)
{
    return sortByKey(lines, topOf);
}

QVArray* QVDocxRunTextLine::SortRunTextLineArrayByBaseY(QVArray* lines)
{
    return sortByKey(lines, [](QVDocxRunTextLine* l) { return l->yBase; });
}

QVArray* QVDocxRunTextLine::SortRunTextLineArrayByIndex(QVArray* lines)
{
    return sortByKey(lines, [](QVDocxRunTextLine* l) { return l->pdfScanIndexMin; });
}

bool QVDocxRunTextLine::IsRunTextLineSameDistanceY(QVArray* lines)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.empty()) {
        return false;
    }
    if (all.size() == 1) {
        return true;
    }
    const float first = topOf(all[1]) - topOf(all[0]);
    for (size_t i = 1; i + 1 < all.size(); ++i) {
        const float step = topOf(all[i + 1]) - topOf(all[i]);
        if (std::fabs(step - first) > kSameDistanceTolerance) {
            return false;
        }
    }
    return true;
}

QVArray* QVDocxRunTextLine::FindFirstBigFontRunTextLine(QVArray* lines)
{
    const std::vector<QVDocxRunText*> runs = runsOfLines(lines);
    if (runs.size() < 2) {
        return nullptr;
    }
    QVDocxRunText* big = runs[0];
    for (QVDocxRunText* run : runs) {
        if (run->rProperty.fontSize > big->rProperty.fontSize + kBigFontStep) {
            big = run;
        }
    }
    if (charCount(big) != 1) {
        return nullptr;
    }
    const float size = big->rProperty.fontSize;
    std::vector<QVDocxRunText*> initial;
    std::vector<QVDocxRunText*> rest;
    for (QVDocxRunText* run : runs) {
        if (run == big || (run->rProperty.fontSize == size && charCount(run) == 1)) {
            initial.push_back(run);
        } else {
            rest.push_back(run);
        }
    }
    float smallerWidth = 0.0f;
    for (QVDocxRunText* run : rest) {
        if (run->rProperty.fontSize > kBigFontRestRatio * size) {
            return nullptr;
        }
        if (size > run->rProperty.fontSize + kBigFontSmallerBy) {
            smallerWidth += run->textWidth;
        }
    }
    if (rest.empty() || smallerWidth < kBigFontRestWidth || initial.size() >= rest.size()) {
        return nullptr;
    }
    return arrayOfRuns(initial);
}

bool QVDocxRunTextLine::HaveXOverlapRunTextArray(QVArray* runs)
{
    std::vector<QVDocxRunText*> left;
    for (int64_t i = 0; runs != nullptr && i < runs->count(); ++i) {
        if (auto* run = runs->objectAtIndexAs<QVDocxRunText>(i)) {
            left.push_back(run);
        }
    }
    if (left.size() < 2) {
        return false;
    }
    std::vector<QVDocxRunText*> ordered;
    while (!left.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < left.size(); ++i) {
            if (left[i]->ctmInfo.xLeft < left[best]->ctmInfo.xLeft) {
                best = i;
            }
        }
        ordered.push_back(left[best]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    }
    float smallest = 0.0f;
    float reference = ordered[0]->ctmInfo.fontSize.width;
    for (size_t i = 1; i < ordered.size(); ++i) {
        const float gap = ordered[i]->ctmInfo.xLeft - ordered[i - 1]->ctmInfo.xRight;
        if (gap < smallest) {
            reference = std::fmin(ordered[i - 1]->ctmInfo.fontSize.width,
                                  ordered[i]->ctmInfo.fontSize.width);
        }
        smallest = std::fmin(smallest, gap);
    }
    return smallest < -reference;
}

bool QVDocxRunTextLine::IsScriptRunTextLineArray(QVArray* lines)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.size() < 2 || all[0]->isOCR()) {
        return false;
    }
    const QVRect frame = FrameOfLineArray(lines);
    const float width = WidthOfLineArray(lines);
    QVDocxRunTextLine* tallest = FindMaxHeightRunTextLine(lines);
    QVDocxRunTextLine* smallest = FindMinHeightRunTextLine(lines);
    // Lines of about one height are stacked text, not a line with scripts: the smallest must
    // be less high than the tallest by more than the bound's share of its own height. This
    // passes every group whose smallest line is below the tallest / 1.35 and no equal heights.
    const float tallestHeight = std::fmin(heightOf(tallest), frame.size.height);
    if (!(heightOf(smallest) * (1.0f + kScriptHeightBound) < tallestHeight)) {
        return false;
    }
    if (frame.size.width - width > kScriptMaxFreeWidth) {
        return false;
    }
    const float height = heightOf(tallest);
    for (QVDocxRunTextLine* line : all) {
        if (height > kScriptHeightRatio * heightOf(line) &&
            std::fabs(line->yBase - tallest->yBase) >
                std::fmax(kScriptBaseShiftRatio * height, kScriptBaseShiftMin)) {
            QVArray* runs = arrayOfRuns(runsOfLines(lines));
            const bool overlap = HaveXOverlapRunTextArray(runs);
            runs->release();
            return !overlap;
        }
    }
    return false;
}

void QVDocxRunTextLine::SetupScriptRunTextLineArray(QVArray* lines)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.size() < 2 || all[0]->isOCR()) {
        return;
    }
    QVDocxRunTextLine* main = FindMaxHeightRunTextLine(lines);
    auto* first = main->runTextArray != nullptr
                      ? main->runTextArray->objectAtIndexAs<QVDocxRunText>(0)
                      : nullptr;
    if (first == nullptr) {
        return;
    }
    for (QVDocxRunTextLine* line : all) {
        if (line == main || !(heightOf(line) - heightOf(main) < -kScriptResizeStep) ||
            !(std::fabs(main->yBase - line->yBase) > 0.99f)) {
            continue;
        }
        float size = first->rProperty.fontSize;
        if (heightOf(main) / kScriptSmallRatio > heightOf(line)) {
            size = std::ceil(heightOf(line) / heightOf(main) * first->rProperty.fontSize);
        }
        const QVDocx_RPr_Script script =
            line->yBase > main->yBase ? QVDocx_RPr_Script_Subscript : QVDocx_RPr_Script_Superscript;
        for (int64_t i = 0; line->runTextArray != nullptr && i < line->runTextArray->count(); ++i) {
            if (auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(i)) {
                run->rProperty.script = script;
                run->rProperty.fontSize = size;
                run->ctmInfo.yBase = main->yBase;
            }
        }
    }
}

bool QVDocxRunTextLine::IsRunLineArrayPDFTextIndexContinuous(QVArray* lines)
{
    if (linesOf(lines).empty()) {
        return false;
    }
    QVArray* runs = arrayOfRuns(runsOfLines(lines));
    const bool continuous = IsRunTextArrayPDFTextIndexContinuous(runs);
    runs->release();
    return continuous;
}

bool QVDocxRunTextLine::IsRunLineArrayMergeWidthEnough(QVArray* lines)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.empty()) {
        return false;
    }
    QVRect band = QVRectInset(all[0]->lineFrame, 0.0f, -kBandStretch);
    float textWidth = 0.0f;
    float factor = 1.0f;
    for (QVDocxRunTextLine* line : all) {
        band = QVRectUnion(band, QVRectInset(line->lineFrame, 0.0f, -kBandStretch));
        const float lineText = line->allRunTextWidth();
        textWidth += lineText;
        if (lineText != 0.0f) {
            factor = std::fmin(factor, line->lineFrame.size.width / lineText);
        }
    }
    return band.size.width > (std::fmax(factor, 0.5f) - 0.1f) * textWidth;
}

bool QVDocxRunTextLine::IsRunLineArrayMergeHeightEnough(QVArray* lines)
{
    if (linesOf(lines).empty()) {
        return false;
    }
    QVDocxRunTextLine* tallest = FindMaxHeightRunTextLine(lines);
    QVRect joined = QVRectInset(tallest->lineFrame, -kBandStretch, 0.0f);
    QVRect shared = joined;
    float smallest = heightOf(tallest);
    float sum = heightOf(tallest);
    for (QVDocxRunTextLine* line : linesOf(lines)) {
        if (line == tallest) {
            continue;
        }
        const QVRect band = QVRectInset(line->lineFrame, -kBandStretch, 0.0f);
        joined = QVRectUnion(joined, band);
        shared = QVRectIntersection(shared, band);
        smallest = std::fmin(smallest, heightOf(line));
        sum += heightOf(line);
    }
    return shared.size.height > (smallest - 1.5f) * 0.5f || sum - 5.0f > joined.size.height;
}

namespace {

// The end of the band that starts at all[start]: the lines after it, top down, while the
// middle of the shorter of the line and the tallest so far lies within the taller.
size_t intersectBandEnd(const std::vector<QVDocxRunTextLine*>& all, size_t start)
{
    QVDocxRunTextLine* reference = all[start];
    size_t end = start + 1;
    for (; end < all.size(); ++end) {
        QVDocxRunTextLine* next = all[end];
        const bool referenceShorter = heightOf(reference) <= heightOf(next);
        QVDocxRunTextLine* shorter = referenceShorter ? reference : next;
        QVDocxRunTextLine* taller = referenceShorter ? next : reference;
        const float middle = topOf(shorter) + heightOf(shorter) / 2.0f;
        if (!(middle > topOf(taller) - kMiddleTolerance &&
              middle < bottomOf(taller) + kMiddleTolerance)) {
            break;
        }
        if (heightOf(next) >= heightOf(reference)) {
            reference = next;
        }
    }
    return end;
}

QVArray* bandOf(const std::vector<QVDocxRunTextLine*>& all, size_t start, size_t end)
{
    QVArray* group = arrayOfLines(
        std::vector<QVDocxRunTextLine*>(all.begin() + static_cast<std::ptrdiff_t>(start),
                                        all.begin() + static_cast<std::ptrdiff_t>(end)));
    QVArray* result = QVDocxRunTextLine::SortRunTextLineArrayByBaseY(group);
    group->release();
    return result;
}

} // namespace

QVArray* QVDocxRunTextLine::FindIntersectRunTextLineArrayY(QVArray* lines)
{
    QVArray* sorted = SortRunTextLineArrayByTopY(lines);
    const std::vector<QVDocxRunTextLine*> all = linesOf(sorted);
    sorted->release();
    if (all.empty()) {
        return new QVArray();
    }
    return bandOf(all, 0, intersectBandEnd(all, 0));
}

QVArray* QVDocxRunTextLine::SplitRunTextLineArrayIntersectY(QVArray* lines)
{
    auto* bands = new QVArray();
    if (lines == nullptr || lines->count() == 0) {
        return bands;
    }
    // Of lines only, each once, with comparable tops, the lines left after a band are sorted
    // as they stand in the one sorting of all (a stable sort): each band is the next stretch.
    std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    bool walk = static_cast<int64_t>(all.size()) == lines->count();
    for (QVDocxRunTextLine* line : all) {
        walk = walk && !std::isnan(topOf(line));
    }
    std::vector<QVDocxRunTextLine*> unique = all;
    std::sort(unique.begin(), unique.end());
    walk = walk && std::adjacent_find(unique.begin(), unique.end()) == unique.end();
    if (walk) {
        QVArray* sorted = SortRunTextLineArrayByTopY(lines);
        all = linesOf(sorted);
        sorted->release();
        for (size_t start = 0; start < all.size();) {
            const size_t end = intersectBandEnd(all, start);
            QVArray* band = bandOf(all, start, end);
            bands->addObject(band);
            band->release();
            start = end;
        }
        return bands;
    }
    auto* left = new QVArray(lines);
    while (left->count() > 0) {
        QVArray* band = FindIntersectRunTextLineArrayY(left);
        const int64_t before = left->count();
        left->removeObjectsInArray(band);
        if (left->count() == before) {
            left->removeObjectAtIndex(0, false);
        }
        bands->addObject(band);
        band->release();
    }
    left->release();
    return bands;
}

QVArray* QVDocxRunTextLine::SplitRunTextLineArrayContinuous(QVArray* lines)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.size() <= 1) {
        return arrayOfLines(all);
    }
    auto* pieces = new QVArray();
    for (QVDocxRunTextLine* line : all) {
        QVArray* split = SplitRunTextLineForContinuous(line);
        pieces->addObjectsFromArray(split);
        split->release();
    }
    QVArray* ordered = SortRunTextLineArrayByBaseY(pieces);
    pieces->release();
    return ordered;
}

QVArray* QVDocxRunTextLine::FindRunTextLineArrayAs1Line(QVArray* lines, bool fromTallest)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.size() <= 1) {
        return arrayOfLines(all);
    }
    QVArray* sorted = SortRunTextLineArrayByBaseY(lines);
    std::vector<QVDocxRunTextLine*> candidates = linesOf(sorted);
    QVDocxRunTextLine* start = fromTallest ? FindMaxHeightRunTextLine(sorted) : candidates[0];
    sorted->release();
    auto* result = new QVArray();
    result->addObject(start);
    QVRect joined = start->lineFrame;
    for (QVDocxRunTextLine* line : candidates) {
        if (line == start) {
            continue;
        }
        const QVRect grown = QVRectUnion(joined, line->lineFrame);
        const float bound = std::fmax(0.5f * heightOf(line) + 1.5f, 5.0f);
        if (!(std::fabs(grown.size.height - joined.size.height) < bound)) {
            continue;
        }
        result->addObject(line);
        if (IsRunLineArrayMergeWidthEnough(result) && IsRunLineArrayMergeHeightEnough(result)) {
            joined = grown;
        } else {
            result->removeLastObject();
        }
    }
    return result;
}

QVDocxRunTextLine* QVDocxRunTextLine::MergeRunTextLineArray(QVArray* lines)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    if (all.empty()) {
        return nullptr;
    }
    if (all.size() == 1) {
        return all[0]->retain();
    }
    QVArray* runs = arrayOfRuns(runsOfLines(lines));
    auto* merged = new QVDocxRunTextLine(runs);
    runs->release();
    return merged;
}

QVArray* QVDocxRunTextLine::FindOverlapRunTextLineY(QVArray* lines)
{
    const std::vector<QVDocxRunTextLine*> all = linesOf(lines);
    auto* result = new QVArray();
    if (all.size() < 2) {
        return result;
    }
    result->addObject(all[0]);
    for (size_t i = 1; i < all.size(); ++i) {
        if (!(topOf(all[i]) - bottomOf(all[i - 1]) < -kOverlapDepth)) {
            break;
        }
        result->addObject(all[i]);
    }
    if (result->count() == 1) {
        result->removeAllObjects();
    }
    return result;
}
