// The line's static operations over arrays of text runs: merge groups and the merge itself,
// finders, order tests and blank tests, and a write line in reading order.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunTab.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/writers/properties/QVDocxCompare.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVBidi.h"
#include "foundation/text/QVString.h"

namespace {

// Baselines closer than this share a line.
constexpr float kSameBaseline = 1.0f;
// A run starting less than this after the previous one's end continues it without a gap.
constexpr float kMergeGap = 1.0f;
// With blanks inserted, a gap wider than this between merged runs becomes one.
constexpr float kBlankGap = 1.0f;

QVDocxRunText* runAt(QVArray* runs, int64_t i)
{
    return runs->objectAtIndexAs<QVDocxRunText>(i);
}

// The text runs of the array, in order.
const auto runsOf = QVArrayObjectsAs<QVDocxRunText>;

// A new array of the first run and every later run that keep() accepts beside it.
template <class Keep> QVArray* withFirst(QVArray* runs, Keep keep)
{
    auto* result = new QVArray();
    // An array with no text runs gives an empty result, not null. Later runs are measured against
    // the first run only, so two accepted runs need not match each other.
    const std::vector<QVDocxRunText*> all = runsOf(runs);
    if (!all.empty()) {
        result->addObject(all[0]);
        for (size_t i = 1; i < all.size(); ++i) {
            if (keep(all[0], all[i])) {
                result->addObject(all[i]);
            }
        }
    }
    return result;
}

QVDocxRunText* minimumBy(QVArray* runs, bool (*less)(QVDocxRunText*, QVDocxRunText*))
{
    QVDocxRunText* best = nullptr;
    for (QVDocxRunText* run : runsOf(runs)) {
        // The strict test keeps the earliest run when several tie for the minimum; without any run
        // the answer stays null.
        if (best == nullptr || less(run, best)) {
            best = run;
        }
    }
    return best;
}

int compareScanIndex(const void* a, const void* b)
{
    // The sort passes addresses of array slots, so each argument is a pointer to an object
    // pointer. An object that is no text run sorts as index 0.
    auto* x = dynamic_cast<QVDocxRunText*>(*static_cast<QVObject* const*>(a));
    auto* y = dynamic_cast<QVDocxRunText*>(*static_cast<QVObject* const*>(b));
    const int64_t i = x != nullptr ? x->pdfScanIndex : 0;
    const int64_t j = y != nullptr ? y->pdfScanIndex : 0;
    // Comparing rather than subtracting keeps the 64-bit difference from being cut down to int,
    // which could flip its sign.
    return i < j ? -1 : i > j ? 1 : 0;
}

// A tab stands in the line's text as the separator it is.
constexpr std::string_view kTabPiece = "\t";

std::string_view textOf(QVDocxRunText* run)
{
    if (run->Text == nullptr) {
        return {};
    }
    // The view borrows the run's own characters, so it must not be used after that text changes or
    // the run goes.
    return {QVString::CharsOf(run->Text), static_cast<size_t>(run->Text->byteLength())};
}

// The line's text pieces, left to right: each text run's text, a tab for a tab run, nothing
// for any other object.
std::vector<std::string_view> piecesOf(QVArray* line)
{
    std::vector<std::string_view> pieces;
    for (int64_t i = 0; i < line->count(); ++i) {
        QVObject* object = line->objectAtIndex(static_cast<long>(i));
        if (auto* run = dynamic_cast<QVDocxRunText*>(object)) {
            pieces.push_back(textOf(run));
        } else if (dynamic_cast<QVDocxRunTab*>(object) != nullptr) {
            pieces.push_back(kTabPiece);
        } else {
            // The empty piece keeps the piece numbers equal to the line's object indices;
            // NewLogicalOrderWriteRunArray uses a segment's piece number to find its object again.
            pieces.emplace_back();
        }
    }
    return pieces;
}

// Characters of UTF-8 text (bytes that begin no character are not counted).
int64_t characterCount(std::string_view text)
{
    int64_t count = 0;
    for (const char c : text) {
        // Bytes of the form 10xxxxxx continue a character. For example, the two bytes C3 A9 count
        // as one.
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

} // namespace

bool QVDocxRunTextLine::IsRightToLeftWriteRunGroupArray(QVArray* lines)
{
    std::vector<std::string_view> pieces;
    for (int64_t i = 0; lines != nullptr && i < lines->count(); ++i) {
        if (auto* line = lines->objectAtIndexAs<QVArray>(i)) {
            const std::vector<std::string_view> more = piecesOf(line);
            // Only views are copied, and they point into the runs' texts, so they outlive the
            // temporary vector of this line.
            pieces.insert(pieces.end(), more.begin(), more.end());
        }
    }
    return QVBidi::isRightToLeftLine(pieces);
}

QVArray* QVDocxRunTextLine::NewLogicalOrderWriteRunArray(QVArray* line, bool rightToLeftBase)
{
    if (line == nullptr) {
        return nullptr;
    }
    const std::vector<std::string_view> pieces = piecesOf(line);
    // Null tells the caller that no reordered line was made: the base is left to right and no
    // piece holds right-to-left text. With a right-to-left base a new array is built in any case.
    if (!rightToLeftBase && !QVBidi::hasRightToLeft(pieces)) {
        return nullptr;
    }
    const QVBidi::Line logical = QVBidi::logicalLine(pieces, rightToLeftBase);
    auto* ordered = new QVArray();
    // Drawings and tables anchored in the line keep their place at its front.
    for (int64_t i = 0; i < line->count(); ++i) {
        QVObject* object = line->objectAtIndex(static_cast<long>(i));
        if (dynamic_cast<QVDocxRunText*>(object) == nullptr &&
            dynamic_cast<QVDocxRunTab*>(object) == nullptr) {
            ordered->addObject(object);
        }
    }
    for (const QVBidi::Segment& segment : logical.segments) {
        // Segments come in reading order, and one run may supply several of them when its text
        // mixes directions.
        QVObject* object = line->objectAtIndex(static_cast<long>(segment.piece));
        auto* run = dynamic_cast<QVDocxRunText*>(object);
        if (run == nullptr) {
            ordered->addObject(object);
            continue;
        }
        // Each segment gets its own copy, so the line's original runs keep their text and
        // direction.
        QVDocxRunText* part = run->copy();
        part->setRunTextChars(segment.text.c_str());
        part->rProperty.rightToLeft = segment.rightToLeft;
        // The room after the run is spread over its characters: each part takes its share.
        const int64_t whole = characterCount(textOf(run));
        if (whole > 0) {
            // Example: a run of 10 characters with 5 of outside spacing, split into parts of 4 and
            // 6, gives them 2 and 3. The shares are counted in characters, not bytes, and the test
            // above avoids dividing by zero for an empty run.
            part->outsideSpacing = run->outsideSpacing *
                                   static_cast<float>(characterCount(segment.text)) /
                                   static_cast<float>(whole);
        }
        ordered->addObject(part);
        // The array holds its own reference, so the one that came with the copy is given up here.
        part->release();
    }
    return ordered;
}

QVArray* QVDocxRunTextLine::FindLeft2RightMergeRunTextArray(QVArray* runs)
{
    return FindLeft2RightMergeRunTextArray(runs, 0);
}

QVArray* QVDocxRunTextLine::FindLeft2RightMergeRunTextArray(QVArray* runs, int64_t start)
{
    // The caller gets a new array even for a null input or a negative start; it is then empty.
    auto* group = new QVArray();
    if (runs == nullptr || start < 0) {
        return group;
    }
    QVDocxRunText* first = nullptr;
    QVDocxRunText* last = nullptr;
    int64_t position = 0;
    for (int64_t i = start; i < runs->count(); ++i) {
        QVDocxRunText* run = runAt(runs, i);
        if (run == nullptr) {
            // A slot without a text run is passed over and does not advance position, so it
            // neither ends the group nor counts in the scan index test.
            continue;
        }
        if (first == nullptr) {
            first = last = run;
            group->addObject(run);
            continue;
        }
        ++position;
        // The first run that does not continue ends the group. With scan indices 7, 8, 9, 11 the
        // group is the first three, since 11 - 7 is 4 while position is 3.
        if (!IsLeft2RightMergeContinuation(first, last, run, position)) {
            break;
        }
        group->addObject(run);
        last = run;
    }
    return group;
}

// Index, baseline and properties are compared with the group's first run, so small baseline
// differences cannot add up along the group. Only the gap is taken from the last run: if that ends
// at 50, a run starting at 50.8 joins and one at 51 does not. An overlap gives a negative gap and
// passes, provided the run starts right of the first.
bool QVDocxRunTextLine::IsLeft2RightMergeContinuation(QVDocxRunText* first, QVDocxRunText* last,
                                                      QVDocxRunText* run, int64_t position)
{
    // The scan index first: the cheapest test and the one that fails most.
    return run->pdfScanIndex - first->pdfScanIndex == position &&
           std::fabs(run->ctmInfo.yBase - first->ctmInfo.yBase) < kSameBaseline &&
           IsEqualRPr(run->rProperty, first->rProperty) &&
           run->ctmInfo.xLeft > first->ctmInfo.xLeft &&
           run->ctmInfo.xLeft - last->ctmInfo.xRight < kMergeGap;
}

// Merges into the first run in place and returns that same run without an extra reference. The
// other runs are only read, and the array still lists them. A single run comes back untouched,
// skipping the property steps at the end.
QVDocxRunText* QVDocxRunTextLine::MergeLeft2RightRunTextArray(
    QVArray* runs, bool insertSpaces, QVDocxRunText::InstalledFontAnswers* answers)
{
    const std::vector<QVDocxRunText*> all = runsOf(runs);
    if (all.empty()) {
        return nullptr;
    }
    QVDocxRunText* first = all[0];
    if (all.size() == 1) {
        return first;
    }
    QVRect frame = first->ctmInfo.frame;
    float width = first->textWidth;
    QVDocxRunText* previous = first;
    for (size_t i = 1; i < all.size(); ++i) {
        QVDocxRunText* run = all[i];
        // The gap is measured from the run just before, so previous must move on with each step.
        // The blank adds to the text but not to width, so its room ends up in insideSpacing.
        if (insertSpaces && run->ctmInfo.xLeft - previous->ctmInfo.xRight > kBlankGap) {
            first->Text->appendChar(' ');
        }
        // Guards against appending the first run's text to itself should the array list that run
        // again.
        if (run != first) {
            first->Text->appendString(run->Text);
        }
        width += run->textWidth;
        frame = QVRectUnion(frame, run->ctmInfo.frame);
        first->setPdfScanIndex(std::min(first->pdfScanIndex, run->pdfScanIndex));
        first->pdfScanLength += run->pdfScanLength;
        first->textScanIndex = std::min(first->textScanIndex, run->textScanIndex);
        // Start and length together describe the joined range: index 4 with length 3 and index 7
        // with length 2 become index 4 with length 5.
        first->textScanLength += run->textScanLength;
        previous = run;
    }
    first->ctmInfo = QVPDFCTMInfo_SetUprightFrame(first->ctmInfo, frame);
    first->setRunText(first->Text);
    first->textWidth = width;
    // The room the glyphs leave in the joined frame: widths 20 and 30 in a frame 54 wide give 4.
    // It is negative when the runs overlap. Both spacing fields are set before
    // optimizePropertyAtStart runs.
    first->insideSpacing = frame.size.width - width;
    first->rProperty.characterSpacing = first->insideSpacing;
    first->optimizePropertyAtStart(false, answers);
    return first;
}

QVDocxRunText* QVDocxRunTextLine::FindXLeftRunText(QVArray* runs)
{
    return minimumBy(runs, [](QVDocxRunText* a, QVDocxRunText* b) {
        return a->ctmInfo.xLeft < b->ctmInfo.xLeft;
    });
}

QVDocxRunText* QVDocxRunTextLine::FindMinIndexRunText(QVArray* runs)
{
    return minimumBy(
        runs, [](QVDocxRunText* a, QVDocxRunText* b) { return a->pdfScanIndex < b->pdfScanIndex; });
}

QVDocxRunText* QVDocxRunTextLine::FindNewScanRunText(QVArray* runs)
{
    return FindMinIndexRunText(runs);
}

QVArray* QVDocxRunTextLine::SortRunTextArrayByIndex(QVArray* runs)
{
    // Sorts a separate list, so the caller's array keeps its order.
    std::vector<QVDocxRunText*> all = runsOf(runs);
    // Integer keys: a strict order, and equal indices keep their order.
    std::stable_sort(all.begin(), all.end(), [](QVDocxRunText* a, QVDocxRunText* b) {
        return a->pdfScanIndex < b->pdfScanIndex;
    });
    auto* sorted = new QVArray();
    for (QVDocxRunText* run : all) {
        sorted->addObject(run);
    }
    return sorted;
}

bool QVDocxRunTextLine::IsRunTextArrayPDFTextIndexContinuous(QVArray* runs)
{
    if (runs == nullptr || runs->count() == 0) {
        return false;
    }
    // This reorders the caller's own array by PDF scan index. The list below must be taken after
    // it, because the loop compares neighbours in that order.
    runs->sortUsingComparator(compareScanIndex);
    const std::vector<QVDocxRunText*> all = runsOf(runs);
    for (size_t i = 1; i < all.size(); ++i) {
        // Each run must begin where the one before ends: index 10 with length 3 has to be followed
        // by 13. A single run counts as continuous.
        if (all[i - 1]->textScanIndex + all[i - 1]->textScanLength != all[i]->textScanIndex) {
            return false;
        }
    }
    return true;
}

QVArray* QVDocxRunTextLine::FindBlankSpaceRunTextArray(QVArray* runs)
{
    auto* blanks = new QVArray();
    for (QVDocxRunText* run : runsOf(runs)) {
        if (run->isBankSpaceRunText()) {
            blanks->addObject(run);
        }
    }
    return blanks;
}

bool QVDocxRunTextLine::IsBlankSpaceRunTextArray(QVArray* runs)
{
    for (QVDocxRunText* run : runsOf(runs)) {
        if (!run->isBankSpaceRunText()) {
            return false;
        }
    }
    // Also reached when there are no text runs, so an empty array counts as blank.
    return true;
}

QVArray* QVDocxRunTextLine::FindSameShowTextIndexMergeRunTextArray(QVArray* runs)
{
    return withFirst(runs, [](QVDocxRunText* first, QVDocxRunText* run) {
        return run->ShowTextIndex == first->ShowTextIndex;
    });
}

QVArray* QVDocxRunTextLine::FindDuplicateRunTexts(QVArray* runs)
{
    return withFirst(runs, [](QVDocxRunText* first, QVDocxRunText* run) {
        return first->isDuplicateRunText(run);
    });
}

float QVDocxRunTextLine::WordWidthForRunTextArray(QVArray* runs, bool outside)
{
    float width = 0.0f;
    for (QVDocxRunText* run : runsOf(runs)) {
        // Each run adds its width and one of its two spacings, including the last run's.
        width += run->textWidth + (outside ? run->outsideSpacing : run->insideSpacing);
    }
    return width;
}

bool QVDocxRunTextLine::IsAllScriptRunTextArray(QVArray* runs)
{
    const std::vector<QVDocxRunText*> all = runsOf(runs);
    // With the first run off the baseline, the loop only has to find a differing script; a mix of
    // superscript and subscript therefore fails.
    if (all.empty() || all[0]->rProperty.script == QVDocx_RPr_Script_Baseline) {
        return false;
    }
    for (QVDocxRunText* run : all) {
        if (run->rProperty.script != all[0]->rProperty.script) {
            return false;
        }
    }
    return true;
}
