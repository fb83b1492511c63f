/*
 * Works out the columns of a block of text lines. The free spaces of the lines are intersected
 * into strips that stay free down the whole block, and the runs between neighbouring strips form
 * the column groups. Strips follow from appendLines, but groups are made on demand by
 * createColumGroup, which must run before optimizeColumnSpaces and again after it if that changed
 * the number of strips; optimizeColumnGroups comes last. The same strips, with the order in which
 * the PDF drew the runs, decide how many stacked blocks FindMergeRunTextColumnArray joins. Objects
 * are reference counted, and arrays returned by the find methods belong to the caller.
 */
#include "docx/analysis/paragraphs/QVDocxRunTextColumn.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <typeinfo>
#include <utility>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLineSpace.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVRectClass.h"
#include "foundation/text/QVString.h"

namespace {

// A column area reaches this far past the strip middles, so runs touching them still fit.
constexpr float kAreaMargin = 1.0f;
// The band across the page that tells whether two groups have lines side by side.
constexpr float kSideBySideBandWidth = 5000.0f;
// A single line continues a line of the other group when its baseline and height agree within
// this many points.
constexpr float kContinuationTolerance = 2.0f;
// Stretch on both sides along one axis, so that this axis no longer decides a test: sideways when
// looking for a continued line, up and down when placing groups between strips.
constexpr float kBandStretch = 1000.0f;
// Two stacked blocks belong together when the gap between them is at most twice the smaller of
// the touching line heights, and never less than this.
constexpr float kMinMergeGap = 5.0f;
// The bottom line and the line before it count as the same size of text when their heights differ
// by less than this many points.
constexpr float kBottomHeightTolerance = 2.0f;

// Counts the times a group's part of a line merged runs, changing their boxes and scan spans:
// group spans read before such a change are read again.
std::atomic<uint64_t> runMergeGeneration{0};

// An entry that is not a strip reads as a zero rectangle, so callers need no null test.
QVRect stripAt(QVArray* strips, int64_t i)
{
    auto* strip = strips->objectAtIndexAs<QVRectClass>(i);
    return strip != nullptr ? strip->rect : QVRectZero;
}

// The array keeps the strip alive once the local reference is released, so removing it from the
// array is enough to free it.
void addStrip(QVArray* strips, QVRect rect)
{
    auto* strip = new QVRectClass(rect);
    strips->addObject(strip);
    strip->release();
}

QVArray* groupAt(QVArray* groups, int64_t i)
{
    return groups->objectAtIndexAs<QVArray>(i);
}

float leftOf(QVRect r)
{
    return r.origin.x;
}

// Computed as origin plus width, exactly as appendLines does for a free span, so both ways of
// cutting strips give the same floating-point edges.
float rightOf(QVRect r)
{
    return r.origin.x + r.size.width;
}

QVDocxRunTextLine* lastLineOf(QVArray* lines)
{
    return lines->count() > 0 ? lines->objectAtIndexAs<QVDocxRunTextLine>(lines->count() - 1)
                              : nullptr;
}

} // namespace

// The three arrays exist from the start, so the methods can count, release and replace them
// without a null test.
QVDocxRunTextColumn::QVDocxRunTextColumn()
    : lineArray(new QVArray()), columnSpaceRectArray(new QVArray()), columnGroupArray(new QVArray())
{ }

QVDocxRunTextColumn::~QVDocxRunTextColumn()
{
    QVReleaseAndClear(lineArray);
    QVReleaseAndClear(columnSpaceRectArray);
    QVReleaseAndClear(columnGroupArray);
}

QVDocxRunTextColumn* QVDocxRunTextColumn::CreateRunTextColumn(QVArray* lines, bool isColumnMode)
{
    auto* column = new QVDocxRunTextColumn();
    column->isColumnMode = isColumnMode;
    // The mode has to be set before the lines: appendLines collects free spaces in column mode
    // only.
    column->setLineArray(lines);
    return column;
}

// The copy gets array objects of its own and the running strip state, so lines can be appended to
// it later. The scan positions already read are left out, and it starts with a fresh scanRead_.
QVDocxRunTextColumn* QVDocxRunTextColumn::copy()
{
    auto* copied = new QVDocxRunTextColumn();
    copied->columnGroupFrame = columnGroupFrame;
    copied->pdfScanIndexMin = pdfScanIndexMin;
    copied->pdfScanIndexMax = pdfScanIndexMax;
    copied->isColumnMode = isColumnMode;
    QVReleaseAndClear(copied->lineArray);
    copied->lineArray = new QVArray(lineArray);
    QVReleaseAndClear(copied->columnSpaceRectArray);
    copied->columnSpaceRectArray = new QVArray(columnSpaceRectArray);
    QVReleaseAndClear(copied->columnGroupArray);
    copied->columnGroupArray = new QVArray(columnGroupArray);
    copied->freeSpans_ = freeSpans_;
    copied->spaceTopMax_ = spaceTopMax_;
    copied->spaceBottomMin_ = spaceBottomMin_;
    copied->spacesUpright_ = spacesUpright_;
    copied->anySpace_ = anySpace_;
    copied->runTopMin_ = runTopMin_;
    copied->runBottomMax_ = runBottomMax_;
    copied->runsUpright_ = runsUpright_;
    copied->anyRun_ = anyRun_;
    return copied;
}

// Narrows the return type, so that a retained column can be assigned without a cast.
QVDocxRunTextColumn* QVDocxRunTextColumn::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunTextColumn::idClassName()
{
    return typeid(QVDocxRunTextColumn*).name();
}

const char* QVDocxRunTextColumn::className()
{
    return "QVDocxRunTextColumn";
}

// The result points into description_ and is valid until the next call that rebuilds it. With
// logging off the text is not built and the type name is returned instead.
const char* QVDocxRunTextColumn::descriptionN(int)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    std::string strips;
    for (int64_t i = 0; i < columnSpaceRectArray->count(); ++i) {
        const QVRect r = stripAt(columnSpaceRectArray, i);
        QVString one("(x:%f, width:%f)", r.origin.x, r.size.width);
        strips += QVString::CharsOf(&one) != nullptr ? QVString::CharsOf(&one) : "";
    }
    auto* first = lineArray->objectAtIndexAs<QVDocxRunTextLine>(0);
    QVDocxRunTextLine* last = lastLineOf(lineArray);
    const char* firstText = first != nullptr ? QVString::CharsOf(first->lineText) : nullptr;
    const char* lastText = last != nullptr ? QVString::CharsOf(last->lineText) : nullptr;
    const QVRect& f = columnGroupFrame;
    QVString text("[columnGroupFrame:{{%g, %g}, {%g, %g}}][columnSpaceRectArray.count:%zd]"
                  "[lineArray.count:%zd][lineText0:%s][lineTextN:%s][pdfScanIndex:%zd~%zd]"
                  "[columSpaceRects:%s]>",
                  f.origin.x, f.origin.y, f.size.width, f.size.height,
                  static_cast<ssize_t>(columnSpaceRectArray->count()),
                  static_cast<ssize_t>(lineArray->count()), firstText != nullptr ? firstText : "",
                  lastText != nullptr ? lastText : "", static_cast<ssize_t>(pdfScanIndexMin),
                  static_cast<ssize_t>(pdfScanIndexMax), strips.c_str());
    const char* chars = QVString::CharsOf(&text);
    // The characters belong to the local string, so they are copied into the member before it goes
    // away.
    description_ = chars != nullptr ? chars : "";
    return description_.c_str();
}

// Starts over from no lines and lets appendLines rebuild frame, scan range and strips.
void QVDocxRunTextColumn::setLineArray(QVArray* lines)
{
    QVReleaseAndClear(lineArray);
    lineArray = new QVArray();
    freeSpans_.clear();
    spacesUpright_ = true;
    // The extremes themselves need no reset: while this flag is false, the next space sets them
    // instead of being compared with them. The same holds for anyRun_ and the run extremes.
    anySpace_ = false;
    runsUpright_ = true;
    anyRun_ = false;
    scanRead_ = ScanRead();
    appendLines(lines);
}

// Builds the column of the base's lines followed by further ones without cutting the base's lines
// again. The base stays unchanged, so a caller can drop the result if the join is refused. Groups
// are not taken over, because the strips may differ; the caller owns the result.
QVDocxRunTextColumn* QVDocxRunTextColumn::CreateRunTextColumnAppending(QVDocxRunTextColumn* base,
                                                                       QVArray* more,
                                                                       bool isColumnMode)
{
    if (base == nullptr) {
        return CreateRunTextColumn(more, isColumnMode);
    }
    auto* column = new QVDocxRunTextColumn();
    column->isColumnMode = isColumnMode;
    if (base->isColumnMode != isColumnMode) {
        // The base kept no strip state for this mode: built from all the lines.
        auto* lines = new QVArray(base->lineArray);
        if (more != nullptr) {
            lines->addObjectsFromArray(more);
        }
        column->setLineArray(lines);
        lines->release();
        return column;
    }
    QVReleaseAndClear(column->lineArray);
    // A separate array, since appending to the base's own one would add the lines to the base too.
    column->lineArray = new QVArray(base->lineArray);
    column->columnGroupFrame = base->columnGroupFrame;
    column->pdfScanIndexMin = base->pdfScanIndexMin;
    column->pdfScanIndexMax = base->pdfScanIndexMax;
    column->freeSpans_ = base->freeSpans_;
    column->spaceTopMax_ = base->spaceTopMax_;
    column->spaceBottomMin_ = base->spaceBottomMin_;
    column->spacesUpright_ = base->spacesUpright_;
    column->anySpace_ = base->anySpace_;
    column->runTopMin_ = base->runTopMin_;
    column->runBottomMax_ = base->runBottomMax_;
    column->runsUpright_ = base->runsUpright_;
    column->anyRun_ = base->anyRun_;
    // Taking over what was read lets readScanSpans look at the new lines alone for groups whose
    // area keeps its horizontal extent.
    column->scanRead_ = base->scanRead_;
    column->appendLines(more);
    return column;
}

// Adds the lines one at a time to the frame, the scan range, the vertical extremes of the runs and
// the free spans, then makes the strips anew. Null entries are skipped, so lineArray holds real
// lines and other methods use them unchecked.
void QVDocxRunTextColumn::appendLines(QVArray* lines)
{
    for (int64_t i = 0; lines != nullptr && i < lines->count(); ++i) {
        auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(i);
        if (line == nullptr) {
            continue;
        }
        // Read before the line is added, because the count is no longer zero afterwards.
        const bool first = lineArray->count() == 0;
        lineArray->addObject(line);
        // The frame and scan range grow line by line, as over the whole array.
        if (first) {
            columnGroupFrame = line->lineFrame;
            pdfScanIndexMin = line->pdfScanIndexMin;
            pdfScanIndexMax = line->pdfScanIndexMax;
        } else {
            columnGroupFrame = QVRectUnion(columnGroupFrame, line->lineFrame);
            pdfScanIndexMin = std::min(pdfScanIndexMin, line->pdfScanIndexMin);
            pdfScanIndexMax = std::max(pdfScanIndexMax, line->pdfScanIndexMax);
        }
        for (int64_t r = 0; line->runTextArray != nullptr && r < line->runTextArray->count(); ++r) {
            if (auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(r)) {
                const QVRect box = run->displayRect();
                const float top = QVRectGetMinY(box);
                const float bottom = QVRectGetMaxY(box);
                // Once a run has a box that is not finite, the flag stays false until
                // setLineArray, and runsInsideHeightOf then refuses the shortcut.
                runsUpright_ = runsUpright_ && std::isfinite(top) && std::isfinite(bottom);
                runTopMin_ = anyRun_ ? std::min(runTopMin_, top) : top;
                runBottomMax_ = anyRun_ ? std::max(runBottomMax_, bottom) : bottom;
                anyRun_ = true;
            }
        }
        // Outside column mode no free spans are gathered, which is why such a column cannot serve
        // as a base for one in column mode.
        if (!isColumnMode) {
            continue;
        }
        QVArray* spaces = line->lineSpaceArray;
        std::vector<FreeSpan> kept;
        for (int64_t s = 0; spaces != nullptr && s < spaces->count(); ++s) {
            auto* space = spaces->objectAtIndexAs<QVDocxRunTextLineSpace>(s);
            if (space == nullptr) {
                continue;
            }
            const QVRect r = space->spaceRect;
            // Comparisons with NaN or infinite edges could make the quick cut differ from the
            // exact one, so such a space sends the block to stripsFromLines.
            if (!std::isfinite(r.origin.x) || !std::isfinite(r.size.width) ||
                !std::isfinite(r.origin.y) || !std::isfinite(r.size.height)) {
                spacesUpright_ = false;
            }
            // The first line's spaces become the spans as they are. Their heights do not enter the
            // extremes, because stripsFromLines takes them without an intersection test too.
            if (first) {
                if (r.size.width > 0.0f) {
                    freeSpans_.push_back({r.origin.x, r.size.width});
                }
                continue;
            }
            if (r.size.width > 0.0f) {
                const float top = QVRectGetMinY(r);
                const float bottom = QVRectGetMaxY(r);
                // A space without height has no area to overlap a strip with, so the quick cut,
                // which looks at widths alone, must not be used for it.
                spacesUpright_ = spacesUpright_ && top < bottom;
                // The lowest top and the highest bottom are enough: if these two lie within reach
                // of the block, those of the other spaces do as well.
                spaceTopMax_ = anySpace_ ? std::max(spaceTopMax_, top) : top;
                spaceBottomMin_ = anySpace_ ? std::min(spaceBottomMin_, bottom) : bottom;
                anySpace_ = true;
            }
        }
        if (first) {
            continue;
        }
        // The same cut as stripsFromLines makes, strip by strip and space by space.
        for (const FreeSpan& strip : freeSpans_) {
            for (int64_t s = 0; spaces != nullptr && s < spaces->count(); ++s) {
                auto* space = spaces->objectAtIndexAs<QVDocxRunTextLineSpace>(s);
                if (space == nullptr) {
                    continue;
                }
                // One span can split in two. A span from 100 to 150 against spaces from 90 to 110
                // and from 120 to 180 leaves 100 to 110 and 120 to 150, of widths 10 and 30.
                const float x0 = std::max(strip.x, leftOf(space->spaceRect));
                const float x1 = std::min(strip.x + strip.width, rightOf(space->spaceRect));
                // Spans that merely touch leave no width and are dropped.
                if (x1 - x0 > 0.0f) {
                    kept.push_back({x0, x1 - x0});
                }
            }
        }
        // Later lines can only cut further, so once the list is empty it stays empty for the rest
        // of the block.
        freeSpans_ = std::move(kept);
    }
    // Without a line there is no frame to span, so the strips are left as they are.
    if (lineArray->count() == 0) {
        return;
    }
    // The strips are made again even if no span changed, because the frame they cover in height
    // may have grown.
    QVReleaseAndClear(columnSpaceRectArray);
    columnSpaceRectArray = new QVArray();
    // An empty strip list makes createColumGroup treat the whole block as one group.
    if (!isColumnMode) {
        return;
    }
    // The spans were cut by width alone. That equals the exact cut only if the two-dimensional
    // intersection test would not have rejected a space for its height; otherwise the strips are
    // cut again from the lines.
    if (spacesMeetEveryStrip()) {
        stripsFromFreeSpans();
    } else {
        stripsFromLines();
    }
}

bool QVDocxRunTextColumn::spacesMeetEveryStrip() const
{
    // A strip spans the block's height; a space of positive width and height inside that
    // height overlaps it in area wherever it overlaps it across, whatever the block's height.
    const float top = QVRectGetMinY(columnGroupFrame);
    const float bottom = QVRectGetMaxY(columnGroupFrame);
    // For a block from 100 to 300 with a lowest space top of 280 and a highest space bottom of
    // 112, both 280 < 300 and 100 < 112 hold, so the spans can be used. With no space recorded
    // after the first line there is nothing to compare.
    return spacesUpright_ &&
           (!anySpace_ || (spaceTopMax_ < bottom && top < spaceBottomMin_ && top < bottom));
}

// Turns the spans into rectangles over the block's present height, keeping their order.
void QVDocxRunTextColumn::stripsFromFreeSpans()
{
    const float top = columnGroupFrame.origin.y;
    const float height = columnGroupFrame.size.height;
    for (const FreeSpan& span : freeSpans_) {
        addStrip(columnSpaceRectArray, QVRectMake(span.x, top, span.width, height));
    }
}

// The exact cut, which starts again from the first line and tests each space against the strip in
// both directions. It needs at least one line, which appendLines has checked before calling it.
void QVDocxRunTextColumn::stripsFromLines()
{
    const float top = columnGroupFrame.origin.y;
    const float height = columnGroupFrame.size.height;
    // The strips start as the first line's free spaces; every further line keeps only the
    // parts it leaves free too.
    auto* first = lineArray->objectAtIndexAs<QVDocxRunTextLine>(0);
    for (int64_t i = 0; first->lineSpaceArray != nullptr && i < first->lineSpaceArray->count();
         ++i) {
        auto* space = first->lineSpaceArray->objectAtIndexAs<QVDocxRunTextLineSpace>(i);
        if (space != nullptr && space->spaceRect.size.width > 0.0f) {
            addStrip(columnSpaceRectArray, QVRectMake(space->spaceRect.origin.x, top,
                                                      space->spaceRect.size.width, height));
        }
    }
    for (int64_t l = 1; l < lineArray->count(); ++l) {
        auto* line = lineArray->objectAtIndexAs<QVDocxRunTextLine>(l);
        auto* kept = new QVArray();
        for (int64_t c = 0; c < columnSpaceRectArray->count(); ++c) {
            const QVRect strip = stripAt(columnSpaceRectArray, c);
            for (int64_t s = 0;
                 line->lineSpaceArray != nullptr && s < line->lineSpaceArray->count(); ++s) {
                auto* space = line->lineSpaceArray->objectAtIndexAs<QVDocxRunTextLineSpace>(s);
                // The strip has the block's full height, so this also rejects spaces that lie
                // above or below the block, which the comparison of widths below would let
                // through.
                if (space == nullptr || !QVRectIntersectsRect(strip, space->spaceRect)) {
                    continue;
                }
                // Compare horizontally only: the strip spans the block, the space one line.
                const float x0 = std::max(leftOf(strip), leftOf(space->spaceRect));
                const float x1 = std::min(rightOf(strip), rightOf(space->spaceRect));
                if (x1 - x0 > 0.0f) {
                    addStrip(kept, QVRectMake(x0, top, x1 - x0, height));
                }
            }
        }
        // The new array passes to the member with its reference, so it is not released here.
        QVReleaseAndClear(columnSpaceRectArray);
        columnSpaceRectArray = kept;
    }
}

// The area of the group between strips i - 1 and i, for i from 1 to the last strip. It runs from
// middle to middle, then a point further: strips from 0 to 50 and from 200 to 220 have middles 25
// and 210, giving an area from 24 to 211.
QVRect QVDocxRunTextColumn::groupAreaAt(int64_t i)
{
    const float from = QVRectGetMidX(stripAt(columnSpaceRectArray, i - 1));
    const float to = QVRectGetMidX(stripAt(columnSpaceRectArray, i));
    return QVRectInset(
        QVRectMake(from, columnGroupFrame.origin.y, to - from, columnGroupFrame.size.height),
        -kAreaMargin, -kAreaMargin);
}

// Sorts the runs of the lines into the areas between the strips. Existing groups are kept, so
// repeated calls are cheap, but after a change of strips the old groups must be emptied first.
void QVDocxRunTextColumn::createColumGroup()
{
    if (columnGroupArray->count() > 0) {
        return;
    }
    const int64_t strips = columnSpaceRectArray->count();
    // A number of strips bounds one group fewer, so below three there is nothing to divide.
    if (strips < 3) {
        // The group is lineArray itself and not a copy: changing this group's content would change
        // the block's lines.
        columnGroupArray->addObject(lineArray);
        return;
    }
    for (int64_t i = 1; i < strips; ++i) {
        const QVRect area = groupAreaAt(i);
        auto* group = new QVArray();
        for (int64_t l = 0; l < lineArray->count(); ++l) {
            auto* line = lineArray->objectAtIndexAs<QVDocxRunTextLine>(l);
            auto* inside = new QVArray();
            for (int64_t r = 0; r < line->runTextArray->count(); ++r) {
                auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(r);
                // A run has to fit the area completely. One that reaches over the middle of a
                // strip by more than the margin fits neither side and joins no group.
                if (run != nullptr && QVRectContainsRect(area, run->displayRect())) {
                    inside->addObject(run);
                }
            }
            // A line lying wholly in the area is shared with lineArray; a line cut by a strip is
            // represented in the group by a new line holding just the runs inside.
            if (inside->count() > 0 && inside->count() == line->runTextArray->count()) {
                group->addObject(line);
            } else if (inside->count() > 0) {
                auto* piece = new QVDocxRunTextLine(inside);
                // Fewer runs than were handed over means that making the piece merged some.
                // Raising the count keeps readScanSpans from reusing positions read before the
                // merge, in other columns as well.
                if (piece->runTextArray->count() < inside->count()) {
                    ++runMergeGeneration;
                }
                group->addObject(piece);
                piece->release();
            }
            inside->release();
        }
        // Empty groups are added too, so at this point group k always lies between strips k and k
        // + 1, which optimizeColumnSpaces relies on to find the strip between two groups.
        columnGroupArray->addObject(group);
        group->release();
    }
}

// Removes the marked strips and then regroups once. With three strips and only the middle one
// marked, two strips remain and the groups on both sides of it become one.
void QVDocxRunTextColumn::removeSpacesAt(const std::vector<bool>& marked)
{
    bool any = false;
    // Goes from the end, so that a removal does not shift the strips still to be looked at.
    for (int64_t i = columnSpaceRectArray->count() - 1; i >= 0; --i) {
        if (static_cast<size_t>(i) < marked.size() && marked[static_cast<size_t>(i)]) {
            columnSpaceRectArray->removeObjectAtIndex(static_cast<long>(i), false);
            any = true;
        }
    }
    if (any) {
        updateColumGroupArrayWhileSpaceUpdated();
    }
}

// Removes strips that do not separate real columns. It judges them by the groups on either side,
// so the groups must have been made before; each pass works on the groups the pass before it left.
void QVDocxRunTextColumn::optimizeColumnSpaces()
{
    // Compared at the end to tell whether the groups still match the strips.
    const int64_t savedCount = columnSpaceRectArray->count();
    if (lineArray->count() <= 1) {
        // A single line needs no columns: its gaps become tabs.
        columnSpaceRectArray->removeAllObjects();
        updateColumGroupArrayWhileSpaceUpdated();
    }
    // Neighbouring groups that never stand side by side, or where one is a single line that
    // continues the other, are one column cut by accident.
    for (bool (*test)(QVArray*, QVArray*) :
         {+[](QVArray* a, QVArray* b) { return !ColumYIntersectLineArrayA(a, b); },
          &IsSingleColumLineArrayA}) {
        // Checked for each test anew, since the first one may have joined the groups down to a
        // single one.
        if (columnGroupArray->count() < 2) {
            continue;
        }
        std::vector<bool> marked(static_cast<size_t>(columnSpaceRectArray->count()), false);
        for (int64_t i = 0; i + 1 < columnGroupArray->count(); ++i) {
            // The marks are collected first and applied after the loop, so group and strip numbers
            // hold still while neighbours are compared. An empty group has no line beside its
            // neighbour's, so the first test joins it as well.
            if (test(groupAt(columnGroupArray, i), groupAt(columnGroupArray, i + 1)) &&
                static_cast<size_t>(i + 1) < marked.size()) {
                // The strip after group i has number i + 1: when groups 0 and 1 belong together,
                // strip 1 goes.
                marked[static_cast<size_t>(i + 1)] = true;
            }
        }
        removeSpacesAt(marked);
    }
    // A narrow inner group (numbers, markers) joins its left neighbour.
    QVArray* narrow = findSmallWidthColumns();
    std::vector<bool> marked(static_cast<size_t>(columnSpaceRectArray->count()), false);
    for (int64_t i = 0; i < narrow->count(); ++i) {
        // The strip with the group's own number is the one on its left, so group 1 of three marks
        // strip 1 and joins group 0. Outer groups are not in the list, so strip 0 is not marked
        // here.
        const long index = columnGroupArray->indexOfObject(narrow->objectAtIndex(i), false);
        if (index >= 0 && static_cast<size_t>(index) < marked.size()) {
            marked[static_cast<size_t>(index)] = true;
        }
    }
    narrow->release();
    removeSpacesAt(marked);
    if (columnSpaceRectArray->count() > 0) {
        const QVRect first = stripAt(columnSpaceRectArray, 0);
        if (first.origin.x > 0.0f) {
            auto* strip = columnSpaceRectArray->objectAtIndexAs<QVRectClass>(0);
            // The first strip is drawn out to the left page edge and keeps its right edge: one
            // from 30 to 50 becomes 0 to 50. Its middle moves from 40 to 25, so the first group's
            // area reaches further left.
            strip->rect = QVRectMake(0.0f, first.origin.y, rightOf(first), first.size.height);
        }
    }
    // The joined groups may still hold lines cut along strips that are gone. Emptying them makes
    // the next createColumGroup cut the whole lines again along the strips that remain.
    if (columnSpaceRectArray->count() != savedCount) {
        QVReleaseAndClear(columnGroupArray);
        columnGroupArray = new QVArray();
    }
}

// Drops groups holding nothing but blanks. The strips stay, so group and strip numbers may no
// longer correspond afterwards, and the passes of optimizeColumnSpaces have to come first.
void QVDocxRunTextColumn::optimizeColumnGroups()
{
    QVArray* blank = findBankSpaceColumns();
    for (int64_t i = 0; i < blank->count(); ++i) {
        columnGroupArray->removeObject(blank->objectAtIndex(i), false, false);
    }
    blank->release();
}

QVArray* QVDocxRunTextColumn::findSmallWidthColumns()
{
    auto* narrow = new QVArray();
    const int64_t count = columnGroupArray->count();
    // The first and last groups are left out, so with fewer than three groups the result is empty.
    for (int64_t i = 1; count >= 3 && i < count - 1; ++i) {
        QVArray* group = groupAt(columnGroupArray, i);
        if (group != nullptr &&
            QVDocxRunTextLine::GetRunTextLineUnionFrame(group).size.width < kMinColumnWidth) {
            narrow->addObject(group);
        }
    }
    return narrow;
}

QVArray* QVDocxRunTextColumn::findBankSpaceColumns()
{
    auto* blank = new QVArray();
    // A single group is kept even if blank, so a block is not left without its one group.
    if (columnGroupArray->count() <= 1) {
        return blank;
    }
    for (int64_t i = 0; i < columnGroupArray->count(); ++i) {
        QVArray* group = groupAt(columnGroupArray, i);
        // Starts true, so a group without lines counts as blank.
        bool allBlank = true;
        for (int64_t l = 0; group != nullptr && l < group->count() && allBlank; ++l) {
            auto* line = group->objectAtIndexAs<QVDocxRunTextLine>(l);
            allBlank = QVDocxRunTextLine::IsBlankSpaceRunTextArray(line->runTextArray);
        }
        if (group != nullptr && allBlank) {
            blank->addObject(group);
        }
    }
    return blank;
}

// Joins the existing groups along the strips that are left. Whole groups are moved and their lines
// are not cut again, so pieces of one line that meet in a group stay separate lines.
void QVDocxRunTextColumn::updateColumGroupArrayWhileSpaceUpdated()
{
    QVArray* old = columnGroupArray;
    columnGroupArray = new QVArray();
    const int64_t strips = columnSpaceRectArray->count();
    // Fewer than two strips enclose no interval, so the lines go into one group. They are appended
    // group after group, not in their order down the page.
    if (strips < 2) {
        auto* all = new QVArray();
        for (int64_t g = 0; g < old->count(); ++g) {
            all->addObjectsFromArray(groupAt(old, g));
        }
        columnGroupArray->addObject(all);
        all->release();
        old->release();
        return;
    }
    // The intervals between neighbouring strips, spanning the whole block (widened), so that
    // the lowest lines of a tall page are placed too.
    std::vector<QVRect> areas;
    const QVRect block = QVRectInset(columnGroupFrame, 0.0f, -kBandStretch);
    for (int64_t i = 1; i < strips; ++i) {
        // The intervals run from strip edge to strip edge, unlike the areas of groupAreaAt: strips
        // from 0 to 50 and from 200 to 220 give 50 to 200.
        const float from = rightOf(stripAt(columnSpaceRectArray, i - 1));
        const float to = leftOf(stripAt(columnSpaceRectArray, i));
        areas.push_back(QVRectMake(from, block.origin.y, to - from, block.size.height));
    }
    // Each old group goes to the interval that holds it, else to the one it overlaps most;
    // one that overlaps none stays a group of its own at its place from the left.
    std::vector<std::vector<QVArray*>> placed(areas.size());
    std::vector<std::pair<float, QVArray*>> alone;
    for (int64_t g = 0; g < old->count(); ++g) {
        QVArray* group = groupAt(old, g);
        // Empty groups end here and do not reach the new list.
        if (group == nullptr || group->count() == 0) {
            continue;
        }
        const QVRect frame = QVDocxRunTextLine::GetRunTextLineUnionFrame(group);
        long best = -1;
        float bestOverlap = 0.0f;
        // The condition on best ends the search at the first interval holding the group, and also
        // skips the search by overlap below.
        for (size_t a = 0; a < areas.size() && best < 0; ++a) {
            if (QVRectContainsRect(areas[a], frame)) {
                best = static_cast<long>(a);
            }
        }
        long most = -1;
        for (size_t a = 0; a < areas.size() && best < 0; ++a) {
            // Only the horizontal overlap counts. A group from 180 to 300 overlaps an interval
            // from 50 to 200 by 20 and one from 220 to 400 by 80, so it goes to the second.
            const float overlap = std::min(rightOf(areas[a]), rightOf(frame)) -
                                  std::max(leftOf(areas[a]), leftOf(frame));
            // The strict comparison starts from zero, so a mere touch does not count and a tie
            // goes to the interval further left.
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                most = static_cast<long>(a);
            }
        }
        best = best >= 0 ? best : most;
        if (best >= 0) {
            placed[static_cast<size_t>(best)].push_back(group);
        } else {
            alone.emplace_back(frame.origin.x, group);
        }
    }
    size_t nextAlone = 0;
    for (size_t a = 0; a <= areas.size(); ++a) {
        // The extra last round has no interval and an infinite limit, so it adds the lone groups
        // that lie right of the last interval's start.
        const float limit = a < areas.size() ? leftOf(areas[a]) : INFINITY;
        // Written as a negation so that a position that is not a number is let through too and
        // does not hold up the groups behind it.
        for (; nextAlone < alone.size() && !(alone[nextAlone].first >= limit); ++nextAlone) {
            columnGroupArray->addObject(alone[nextAlone].second);
        }
        // An interval that received nothing gives no group, so from here on group numbers can fall
        // behind strip numbers; callers check their index for that reason.
        if (a == areas.size() || placed[a].empty()) {
            continue;
        }
        auto* group = new QVArray();
        for (QVArray* part : placed[a]) {
            group->addObjectsFromArray(part);
        }
        columnGroupArray->addObject(group);
        group->release();
    }
    // The lists above hold plain pointers into the old groups, so the old array may go only after
    // their lines have been added to the new ones.
    old->release();
}

// Tells whether some line of one group stands beside a line of the other. The band takes its
// height from the line and its width from a constant, so horizontal distance does not matter; a
// null or empty group gives false.
bool QVDocxRunTextColumn::ColumYIntersectLineArrayA(QVArray* a, QVArray* b)
{
    for (int64_t j = 0; b != nullptr && j < b->count(); ++j) {
        auto* other = b->objectAtIndexAs<QVDocxRunTextLine>(j);
        const QVRect band = QVRectMake(0.0f, other->lineFrame.origin.y, kSideBySideBandWidth,
                                       other->lineFrame.size.height);
        for (int64_t i = 0; a != nullptr && i < a->count(); ++i) {
            if (QVRectIntersectsRect(a->objectAtIndexAs<QVDocxRunTextLine>(i)->lineFrame, band)) {
                return true;
            }
        }
    }
    return false;
}

// Tells whether a group of one line continues a line of the other group, as when a wide gap split
// a line. If both have one line, the first is taken as the single one; if neither has, the answer
// is no.
bool QVDocxRunTextColumn::IsSingleColumLineArrayA(QVArray* a, QVArray* b)
{
    QVArray* single = nullptr;
    QVArray* other = nullptr;
    if (a != nullptr && a->count() == 1) {
        single = a;
        other = b;
    } else if (b != nullptr && b->count() == 1) {
        single = b;
        other = a;
    } else {
        return false;
    }
    auto* line = single->objectAtIndexAs<QVDocxRunTextLine>(0);
    const QVRect band = QVRectInset(line->lineFrame, -kBandStretch, 0.0f);
    for (int64_t i = 0; other != nullptr && i < other->count(); ++i) {
        auto* candidate = other->objectAtIndexAs<QVDocxRunTextLine>(i);
        // Baseline and height must both agree: baselines 700 and 701.5 with heights 12 and 13
        // pass, while a height of 14 is already too far from 12.
        if (QVRectIntersectsRect(candidate->lineFrame, band) &&
            std::fabs(candidate->yBase - line->yBase) < kContinuationTolerance &&
            std::fabs(candidate->lineFrame.size.height - band.size.height) <
                kContinuationTolerance) {
            return true;
        }
    }
    return false;
}

// Tells whether the runs' heights can be ignored when testing them against the area, leaving the
// horizontal extent to decide. Only then does an earlier answer still hold when the block has
// grown taller.
bool QVDocxRunTextColumn::runsInsideHeightOf(QVRect area) const
{
    // Inside the height, a run's box leaves the area's top and height as they are in the
    // union that tells containment; the area's own corners must give them back too.
    const float top = QVRectGetMinY(area);
    const float bottom = QVRectGetMaxY(area);
    // The difference is compared exactly on purpose: rounding in a sum of origin and height could
    // otherwise make containment depend on the height after all.
    return runsUpright_ && top == area.origin.y && bottom - top == area.size.height &&
           (!anyRun_ || (top <= runTopMin_ && runBottomMax_ <= bottom));
}

// Adds the scan index and length of the runs in each area, beginning at that area's own start
// line. No areas means one group of all runs. It returns false when the groups must really be made
// to know the answer, and the spans may then be partly filled.
bool QVDocxRunTextColumn::addScanSpans(const std::vector<int64_t>& from,
                                       const std::vector<QVRect>& areas, ScanSpans& spans)
{
    if (areas.empty()) {
        for (int64_t l = from[0]; l < lineArray->count(); ++l) {
            QVArray* runs = lineArray->objectAtIndexAs<QVDocxRunTextLine>(l)->runTextArray;
            for (int64_t r = 0; runs != nullptr && r < runs->count(); ++r) {
                if (auto* run = runs->objectAtIndexAs<QVDocxRunText>(r)) {
                    spans[0].emplace_back(run->pdfScanIndex, run->pdfScanLength);
                }
            }
        }
        return true;
    }
    std::vector<QVDocxRunText*> inside;
    std::vector<QVDocxRunText*> sorted;
    for (size_t a = 0; a < areas.size(); ++a) {
        for (int64_t l = from[a]; l < lineArray->count(); ++l) {
            QVArray* runs = lineArray->objectAtIndexAs<QVDocxRunTextLine>(l)->runTextArray;
            inside.clear();
            for (int64_t r = 0; r < runs->count(); ++r) {
                auto* run = runs->objectAtIndexAs<QVDocxRunText>(r);
                if (run != nullptr && QVRectContainsRect(areas[a], run->displayRect())) {
                    inside.push_back(run);
                }
            }
            // A line lying wholly inside is used unchanged by createColumGroup, so its runs can be
            // read directly; only a cut line would be made anew.
            if (!inside.empty() && static_cast<int64_t>(inside.size()) < runs->count()) {
                // A part of a line becomes a line of its own, which merges runs that continue
                // each other and orders equal scan indices by place: only making it tells.
                sorted.assign(inside.begin(), inside.end());
                std::stable_sort(sorted.begin(), sorted.end(),
                                 [](QVDocxRunText* x, QVDocxRunText* y) {
                                     return x->pdfScanIndex < y->pdfScanIndex;
                                 });
                // If no two neighbours share an index or continue each other, making the piece
                // would merge nothing, and the runs as they stand give the same positions.
                for (size_t r = 1; r < sorted.size(); ++r) {
                    // A group of two or more starts with a run its successor continues.
                    if (sorted[r]->pdfScanIndex == sorted[r - 1]->pdfScanIndex ||
                        QVDocxRunTextLine::IsLeft2RightMergeContinuation(
                            sorted[r - 1], sorted[r - 1], sorted[r], 1)) {
                        return false;
                    }
                }
            }
            for (QVDocxRunText* run : inside) {
                spans[a].emplace_back(run->pdfScanIndex, run->pdfScanLength);
            }
        }
    }
    return true;
}

// Brings scanRead_ up to date with the lines and strips without making groups, and returns false
// if that is not possible. Each group's spans are kept sorted by scan index between calls.
bool QVDocxRunTextColumn::readScanSpans()
{
    std::vector<QVRect> areas;
    const int64_t strips = columnSpaceRectArray->count();
    for (int64_t i = 1; strips >= 3 && i < strips; ++i) {
        areas.push_back(groupAreaAt(i));
    }
    // The areas share one top and height, so testing the first is enough.
    const bool inside = areas.empty() || runsInsideHeightOf(areas[0]);
    const uint64_t generation = runMergeGeneration.load();
    // Earlier positions are reused only if heights do not matter, no runs were merged since, no
    // lines were taken away and the number of areas is the same.
    const bool reuse = scanRead_.reusable && inside && scanRead_.generation == generation &&
                       scanRead_.lines <= lineArray->count() &&
                       scanRead_.areas.size() == areas.size();
    // A block without areas still has one group.
    const size_t groups = std::max<size_t>(areas.size(), 1);
    if (!reuse) {
        scanRead_.spans.assign(groups, {});
    }
    // A group whose area keeps its horizontal extent keeps what its earlier lines gave.
    std::vector<int64_t> from(groups, reuse ? scanRead_.lines : 0);
    for (size_t a = 0; reuse && a < areas.size(); ++a) {
        if (scanRead_.areas[a].origin.x != areas[a].origin.x ||
            scanRead_.areas[a].size.width != areas[a].size.width) {
            from[a] = 0;
            scanRead_.spans[a].clear();
        }
    }
    ScanSpans added(groups);
    if (!addScanSpans(from, areas, added)) {
        // Some spans may already have been cleared above, so the state is dropped as a whole and
        // the next call begins afresh.
        scanRead_ = ScanRead();
        return false;
    }
    const auto byIndex = [](const auto& x, const auto& y) { return x.first < y.first; };
    for (size_t g = 0; g < groups; ++g) {
        // Later lines after earlier ones among equal indices, as one stable sort of all.
        std::vector<std::pair<int64_t, int64_t>>& spans = scanRead_.spans[g];
        std::stable_sort(added[g].begin(), added[g].end(), byIndex);
        const auto middle = static_cast<std::ptrdiff_t>(spans.size());
        spans.insert(spans.end(), added[g].begin(), added[g].end());
        // Both halves are sorted, as the merge requires, and it keeps elements of the first half
        // ahead of equal ones.
        std::inplace_merge(spans.begin(), spans.begin() + middle, spans.end(), byIndex);
    }
    scanRead_.areas = std::move(areas);
    scanRead_.lines = lineArray->count();
    scanRead_.generation = generation;
    // If heights played a part this time, the result is good for this call but not as a start for
    // a taller block.
    scanRead_.reusable = inside;
    return true;
}

// Tells whether the PDF drew each column in one go, with no other text in between. Groups already
// made are read as they are; if the positions cannot be read without them, they are made here and
// stay in the column.
bool QVDocxRunTextColumn::isPDFScanIndexContinuousRunTextInEveryColumn()
{
    // Only the scan positions are read: without groups, none are made unless a part of a line
    // needs its own line to tell.
    ScanSpans built;
    const ScanSpans* groups = &scanRead_.spans;
    if (columnGroupArray->count() > 0 || !readScanSpans()) {
        createColumGroup();
        for (int64_t g = 0; g < columnGroupArray->count(); ++g) {
            QVArray* group = groupAt(columnGroupArray, g);
            built.emplace_back();
            for (int64_t l = 0; group != nullptr && l < group->count(); ++l) {
                auto* line = group->objectAtIndexAs<QVDocxRunTextLine>(l);
                QVArray* runs = line != nullptr ? line->runTextArray : nullptr;
                for (int64_t r = 0; runs != nullptr && r < runs->count(); ++r) {
                    if (auto* run = runs->objectAtIndexAs<QVDocxRunText>(r)) {
                        built.back().emplace_back(run->pdfScanIndex, run->pdfScanLength);
                    }
                }
            }
            // Integer keys, equal indices in their order, as SortRunTextArrayByIndex sorts.
            std::stable_sort(built.back().begin(), built.back().end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
        }
        groups = &built;
    }
    for (const auto& spans : *groups) {
        for (size_t i = 1; i < spans.size(); ++i) {
            // Each run must begin where the one before it ends: index 10 with length 5 followed by
            // index 15 is continuous, followed by 16 it is not. Groups of one run or none pass.
            if (spans[i - 1].first + spans[i - 1].second != spans[i].first) {
                return false;
            }
        }
    }
    return true;
}

// Returns the gap between the lowest line of the groups and the line before it in its group, or
// zero if there is none to measure. It reads the groups, so without them the result is zero.
float QVDocxRunTextColumn::bottomNeedSpace()
{
    auto* all = new QVArray();
    for (int64_t g = 0; g < columnGroupArray->count(); ++g) {
        all->addObjectsFromArray(groupAt(columnGroupArray, g));
    }
    QVDocxRunTextLine* bottom =
        all->count() > 1 ? QVDocxRunTextLine::FindBottomRunTextLine(all) : nullptr;
    // The line found stays valid after this, since the groups still hold it.
    all->release();
    if (bottom == nullptr) {
        return 0.0f;
    }
    for (int64_t g = 0; g < columnGroupArray->count(); ++g) {
        QVArray* group = groupAt(columnGroupArray, g);
        const long index = group->indexOfObject(bottom, false);
        if (index < 0) {
            continue;
        }
        // The first line of a group has nothing above it in its column.
        if (index == 0) {
            return 0.0f;
        }
        auto* before = group->objectAtIndexAs<QVDocxRunTextLine>(index - 1);
        const float beforeBottom = before->lineFrame.origin.y + before->lineFrame.size.height;
        // Lines of unlike height are not compared. A line at 100 with height 12 and a bottom line
        // at 130 with height 12.5 give 130 - 112 = 18; overlapping lines give zero.
        if (std::fabs(before->lineFrame.size.height - bottom->lineFrame.size.height) <
                kBottomHeightTolerance &&
            bottom->lineFrame.origin.y > beforeBottom) {
            return bottom->lineFrame.origin.y - beforeBottom;
        }
        return 0.0f;
    }
    return 0.0f;
}

// Returns the first block and those directly following it that can share its columns, stopping at
// the first that does not fit. The result lists the given blocks themselves; the joined column
// serves for testing and is released at the end.
QVArray* QVDocxRunTextColumn::FindMergeRunTextColumnArray(QVArray* columns)
{
    auto* result = new QVArray();
    auto* first = columns != nullptr ? columns->objectAtIndexAs<QVDocxRunTextColumn>(0) : nullptr;
    if (first == nullptr) {
        return result;
    }
    result->addObject(first);
    // Retained so that the first block can be released like the candidates that take its place.
    QVDocxRunTextColumn* merged = first->retain();
    for (int64_t i = 1; i < columns->count(); ++i) {
        auto* next = columns->objectAtIndexAs<QVDocxRunTextColumn>(i);
        if (next == nullptr || next->lineArray->count() == 0 || merged->lineArray->count() == 0) {
            break;
        }
        const float gap = next->columnGroupFrame.origin.y - (merged->columnGroupFrame.origin.y +
                                                             merged->columnGroupFrame.size.height);
        // The smaller of the two lines that face each other sets the scale, so a large heading
        // does not excuse a wide gap.
        const float h =
            std::min(lastLineOf(merged->lineArray)->lineFrame.size.height,
                     next->lineArray->objectAtIndexAs<QVDocxRunTextLine>(0)->lineFrame.size.height);
        // Touching lines of height 12 allow a gap of 24, and lines of height 2 still allow 5.
        // Blocks that overlap have a negative gap and pass.
        if (gap > std::max(2.0f * h, kMinMergeGap)) {
            break;
        }
        QVDocxRunTextColumn* candidate =
            CreateRunTextColumnAppending(merged, next->lineArray, merged->isColumnMode);
        // Joining must keep as many strips as the richer block has. If both have three and the
        // joined block two, a free strip of one block is covered by text of the other.
        const int64_t expected =
            std::max(merged->columnSpaceRectArray->count(), next->columnSpaceRectArray->count());
        // Scan ranges 0 to 50 and 30 to 90 overlap, which happens when columns were drawn one
        // after another through both blocks; 0 to 50 and 50 to 90 do not.
        const bool interleave = merged->pdfScanIndexMin < next->pdfScanIndexMax &&
                                next->pdfScanIndexMin < merged->pdfScanIndexMax;
        bool accepted = candidate->columnSpaceRectArray->count() == expected;
        if (!accepted && interleave) {
            // With a strip count that does not match, the drawing order can still prove the join:
            // each joined column must then be continuous.
            accepted = candidate->isPDFScanIndexContinuousRunTextInEveryColumn();
        }
        if (!accepted) {
            candidate->release();
            break;
        }
        // The candidate already contains the earlier lines, so it takes over the role and the
        // reference of the former one, and the next block is measured against the whole join.
        merged->release();
        merged = candidate;
        result->addObject(next);
    }
    merged->release();
    return result;
}
