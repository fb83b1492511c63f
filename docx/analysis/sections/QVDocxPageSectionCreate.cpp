// Cutting the runs of a text box or table cell into sections, the line bands, the blank section.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextColumn.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/paragraphs/QVFreeSlots.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/runs/QVRunTextLayout.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"

namespace {

// Two bands belong together when the gap between them stays under this many of the smaller
// line height, and never under the floor.
constexpr float kBandGapLineFactor = 1.5f;
constexpr float kBandGapFloor = 5.0f;
// Vertical alignment of a box or cell: the tolerance grows with the smaller free side; text
// clearly nearer the bottom (by more than this) is bottom aligned.
constexpr float kCenterToleranceFactor = 0.2f;
constexpr float kCenterToleranceBase = 3.0f;
constexpr float kCenterMinSideFactor = 0.1f;
constexpr float kCenterMinSideBase = 2.0f;
constexpr float kBottomLead = 5.0f;
// A centred or bottom-aligned first section keeps at most this much of room above its text.
constexpr float kMaxHeadRoom = 8.0f;
// Line height of the blank paragraph of an empty page, points.
constexpr float kBlankLineHeight = 12.0f;

QVDocxRunTextLine* lineAt(QVArray* lines, int64_t i)
{
    return lines != nullptr ? lines->objectAtIndexAs<QVDocxRunTextLine>(i) : nullptr;
}

QVDocxRunTextColumn* columnAt(QVArray* columns, int64_t i)
{
    return columns != nullptr ? columns->objectAtIndexAs<QVDocxRunTextColumn>(i) : nullptr;
}

// Removes the elements of taken from left; when a finder answered nothing that left holds,
// the first element goes instead, so that every loop over left ends.
void takeOut(QVArray* left, QVArray* taken)
{
    const int64_t before = left->count();
    if (taken != nullptr) {
        left->removeObjectsInArray(taken);
    }
    if (left->count() == before && before > 0) {
        left->removeObjectAtIndex(0, false);
    }
}

// Renumbers the scan order of runs (in place) and then their text order.
void renumber(QVArray* runs)
{
    QVDocxRun::UpdateRunArrayPDFScanIndex(runs);
    QVDocxRunText::UpdateRunTextArrayPDFScanIndex(runs);
}

// New array (caller owns it) of all lines of the columns, in column order.
QVArray* linesOfColumns(QVArray* columns)
{
    auto* lines = new QVArray();
    for (int64_t i = 0; columns != nullptr && i < columns->count(); ++i) {
        if (QVDocxRunTextColumn* column = columnAt(columns, i)) {
            lines->addObjectsFromArray(column->lineArray);
        }
    }
    return lines;
}

bool cancelled(const QVDocxPage* page)
{
    return page != nullptr && page->cancelFlag != nullptr &&
           page->cancelFlag->load(std::memory_order_relaxed);
}

// The groups CollectSameBaseLineRunTexts makes of runs and of what each group leaves, in that
// order: the first run left and every later one within the baseline tolerance of it. The runs
// are found through their baselines sorted, so the walk costs n log n, not n per group. Empty
// when a run is held twice (the plain walk then).
std::vector<std::vector<QVDocxRunText*>> baselineGroups(QVArray* orderedRuns,
                                                        const QVDocxPage* page)
{
    std::vector<std::vector<QVDocxRunText*>> groups;
    const std::vector<QVDocxRunText*> runs = QVArrayObjectsAs<QVDocxRunText>(orderedRuns);
    std::vector<QVDocxRunText*> distinct = runs;
    std::sort(distinct.begin(), distinct.end());
    if (std::adjacent_find(distinct.begin(), distinct.end()) != distinct.end()) {
        return groups;
    }
    // A run whose baseline is not finite is within the tolerance of no run, itself included.
    std::vector<size_t> byBase;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (std::isfinite(runs[i]->ctmInfo.yBase)) {
            byBase.push_back(i);
        }
    }
    const auto baseOf = [&runs](size_t i) { return runs[i]->ctmInfo.yBase; };
    std::stable_sort(byBase.begin(), byBase.end(),
                     [&](size_t a, size_t b) { return baseOf(a) < baseOf(b); });
    std::vector<size_t> slotOf(runs.size(), runs.size());
    for (size_t k = 0; k < byBase.size(); ++k) {
        slotOf[byBase[k]] = k;
    }
    QVFreeSlots freeRuns(runs.size());
    QVFreeSlots freeSlots(byBase.size());
    for (size_t first = freeRuns.find(0); first < runs.size(); first = freeRuns.find(first)) {
        if (cancelled(page)) {
            break;
        }
        const float base = baseOf(first);
        std::vector<size_t> taken;
        if (slotOf[first] == runs.size()) {
            taken.push_back(first);
        } else {
            // The difference grows with the baseline, so the runs within the tolerance are one
            // stretch of the sorted baselines.
            const auto near = [base](float y) {
                return std::fabs(y - base) < kQVRunTextSameBaselineTolerance;
            };
            const auto low = std::partition_point(byBase.begin(), byBase.end(), [&](size_t i) {
                return baseOf(i) < base && !near(baseOf(i));
            });
            const auto high = std::partition_point(byBase.begin(), byBase.end(), [&](size_t i) {
                return baseOf(i) <= base || near(baseOf(i));
            });
            const size_t end = static_cast<size_t>(high - byBase.begin());
            for (size_t k = freeSlots.find(static_cast<size_t>(low - byBase.begin())); k < end;
                 k = freeSlots.find(k)) {
                taken.push_back(byBase[k]);
                freeSlots.take(k);
            }
            std::sort(taken.begin(), taken.end());
        }
        std::vector<QVDocxRunText*> group;
        for (size_t i : taken) {
            freeRuns.take(i);
            if (slotOf[i] != runs.size()) {
                freeSlots.take(slotOf[i]);
            }
            group.push_back(runs[i]);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

// A line of the group's runs appended to lines; a blank-only group (and, when trimming, the
// blank runs) go to removed instead.
void addLine(QVArray* lines, QVArray* group, QVArray* removed, bool trimBlankRuns)
{
    if (QVDocxRunTextLine::IsBlankSpaceRunTextArray(group)) {
        if (removed != nullptr) {
            removed->addObjectsFromArray(group);
        }
        return;
    }
    if (trimBlankRuns) {
        QVArray* blanks = QVDocxRunTextLine::FindBlankSpaceRunTextArray(group);
        if (removed != nullptr) {
            removed->addObjectsFromArray(blanks);
        }
        group->removeObjectsInArray(blanks);
        blanks->release();
    }
    auto* line = new QVDocxRunTextLine();
    line->setRunTextArray(group);
    lines->addObject(line);
    line->release();
}

// New array (caller owns it) of the lines of runs ordered by baseline, their runs not yet
// merged: runs of one baseline form a line; blank-only groups (and, when trimming, blank runs)
// go to removed instead. A cancelled page ends it early.
QVArray* unprocessedLines(QVArray* orderedRuns, QVArray* removed, bool trimBlankRuns,
                          const QVDocxPage* page)
{
    auto* lines = new QVArray();
    const std::vector<std::vector<QVDocxRunText*>> groups = baselineGroups(orderedRuns, page);
    if (!groups.empty() || cancelled(page)) {
        for (const std::vector<QVDocxRunText*>& runs : groups) {
            auto* group = new QVArray();
            for (QVDocxRunText* run : runs) {
                group->addObject(run);
            }
            addLine(lines, group, removed, trimBlankRuns);
            group->release();
        }
        return lines;
    }
    auto* left = new QVArray(orderedRuns);
    while (left->count() > 0 && !cancelled(page)) {
        QVArray* group = QVDocxRunText::CollectSameBaseLineRunTexts(left);
        takeOut(left, group);
        if (group != nullptr && group->count() > 0) {
            addLine(lines, group, removed, trimBlankRuns);
        }
        QVReleaseAndClear(group);
    }
    left->release();
    return lines;
}

void processLines(QVArray* lines, const QVDocxPage* page)
{
    for (int64_t i = 0; i < lines->count() && !cancelled(page); ++i) {
        lineAt(lines, i)->processRunTextArray();
    }
}

int64_t stripCount(QVDocxRunTextColumn* column)
{
    return column->columnSpaceRectArray != nullptr ? column->columnSpaceRectArray->count() : 0;
}

// The band walk of column mode. Bands are added to the combination that starts at band s
// while its column structure holds; each combination is built only when the walk reaches it,
// from the one before and the next band's lines, so a page of n bands costs n bands' lines,
// not n squared.
class BandWalk {
public:
    explicit BandWalk(QVArray* bands) : bands_(bands) { }

    // New array (caller owns it) of the accepted combinations, top to bottom.
    QVArray* run()
    {
        auto* result = new QVArray();
        const int64_t n = bands_->count();
        int64_t s = 0;
        while (s < n) {
            QVDocxRunTextColumn* accepted = columnAt(bands_, s)->retain();
            int64_t o = s + 1;
            for (; o < n; ++o) {
                // The lines of bands s..o.
                QVDocxRunTextColumn* longer = QVDocxRunTextColumn::CreateRunTextColumnAppending(
                    accepted, columnAt(bands_, o)->lineArray, true);
                if (!accepts(accepted, longer, o)) {
                    longer->release();
                    break;
                }
                accepted->release();
                accepted = longer;
            }
            result->addObject(accepted);
            accepted->release();
            s = o;
        }
        return result;
    }

private:
    float gapAbove(int64_t o)
    {
        return columnAt(bands_, o)->columnGroupFrame.origin.y -
               QVRectGetMaxY(columnAt(bands_, o - 1)->columnGroupFrame);
    }

    bool accepts(QVDocxRunTextColumn* m, QVDocxRunTextColumn* next, int64_t o)
    {
        QVDocxRunTextColumn* above = columnAt(bands_, o - 1);
        QVDocxRunTextColumn* alone = columnAt(bands_, o);
        QVDocxRunTextLine* aboveLast = lineAt(above->lineArray, above->lineArray->count() - 1);
        QVDocxRunTextLine* aloneFirst = lineAt(alone->lineArray, 0);
        const float smaller =
            std::min(aboveLast != nullptr ? aboveLast->lineFrame.size.height : 0,
                     aloneFirst != nullptr ? aloneFirst->lineFrame.size.height : 0);
        const float allowed = std::max(smaller * kBandGapLineFactor, kBandGapFloor);
        const float gap = gapAbove(o);
        const int64_t mStrips = stripCount(m);
        const int64_t nStrips = stripCount(next);
        if (nStrips < mStrips) {
            return false;
        }
        if (stripCount(alone) > nStrips) {
            return false;
        }
        if (nStrips == mStrips) {
            if (!next->isPDFScanIndexContinuousRunTextInEveryColumn()) {
                return false;
            }
            // A wide gap ends the section, except below a column that runs on past the end of
            // its neighbour (a page's short last column): text drawn before what the section
            // already holds would be read after it.
            const bool runsOnAlone = stripCount(alone) < nStrips;
            return gap <= allowed || (runsOnAlone && alone->pdfScanIndexMin < m->pdfScanIndexMax);
        }
        const int64_t n = bands_->count();
        if (o + 2 < n) {
            return gap <= allowed && gap <= gapAbove(o + 1);
        }
        return gap <= allowed;
    }

    QVArray* bands_;
};

} // namespace

QVArray* QVDocxPageSection::CreatePageSection(QVArray* runs, const QVDocx_SectPr& sectPr,
                                              QVDocx_SectionArea area, bool isColumnMode,
                                              QVDocxPage* page)
{
    auto* sections = new QVArray();
    if (runs == nullptr || runs->count() == 0) {
        return sections;
    }
    // 0. Text drawn twice at one place: the later copy stays.
    auto* removed = new QVArray();
    auto* work = new QVArray(runs);
    while (work->count() > 0) {
        QVArray* group = QVDocxRunTextLine::FindDuplicateRunTexts(work);
        for (int64_t i = 0; group != nullptr && i + 1 < group->count(); ++i) {
            removed->addObject(group->objectAtIndex(static_cast<long>(i)));
        }
        takeOut(work, group);
        QVReleaseAndClear(group);
    }
    work->release();
    if (removed->count() > 0) {
        runs->removeObjectsInArray(removed);
    }
    removed->release();
    renumber(runs);

    // 1. Order by baseline, the earlier run first among equals.
    auto* left = new QVArray(runs);
    auto* ordered = new QVArray();
    while (left->count() > 0) {
        QVDocxRunText* top = QVDocxRunText::FindMinBaseLineRunText(left);
        if (top == nullptr) {
            break;
        }
        ordered->addObject(top);
        left->removeObjectAtIndex(left->indexOfObject(top, false), false);
    }
    left->release();

    // 2. Lines; blank runs trimmed as the run's Word options say (the defaults without a page).
    const bool trim = page != nullptr ? page->wordOptions.isTrimmingBlankSpaceCharacters
                                      : QVPDF2WordOptions().isTrimmingBlankSpaceCharacters;
    auto* dropped = new QVArray();
    QVArray* lines = unprocessedLines(ordered, dropped, trim, page);
    ordered->release();
    if (dropped->count() > 0) {
        runs->removeObjectsInArray(dropped);
    }
    dropped->release();
    // The dropped runs leave gaps in the scan order; closing them first lets the runs around a
    // dropped blank merge.
    renumber(runs);
    processLines(lines, page);

    // 3. Oversized initials.
    ExtractOversizedInitials(lines, page);

    // 4.-6. Bands, their column structure and merged blocks.
    QVArray* columns = CreateRunTextColumnArray(lines, isColumnMode, page);
    lines->release();

    // 7. Vertical alignment of a box or cell.
    QVDocx_SectPr record = sectPr;
    const QVDocx_PgMar& margins = sectPr.margins;
    int32_t alignment = 0;
    if (!isColumnMode && columns->count() > 0) {
        QVRect u = columnAt(columns, 0)->columnGroupFrame;
        for (int64_t i = 1; i < columns->count(); ++i) {
            u = QVRectUnion(u, columnAt(columns, i)->columnGroupFrame);
        }
        const float above = u.origin.y - margins.top;
        const float below = sectPr.pageHeight - margins.bottom - QVRectGetMaxY(u);
        const float side = std::min(above, below);
        const float tolerance =
            side > 0.1f ? kCenterToleranceFactor * side + kCenterToleranceBase : 0.0f;
        if (std::fabs(above - below) < tolerance) {
            alignment = above >= kCenterMinSideFactor * side + kCenterMinSideBase ? 1 : 0;
        } else {
            alignment = above > below + kBottomLead ? 2 : 0;
        }
        record.verticalAlignment = alignment;
    }

    // 8. One section per block, top to bottom, each starting where the one above ended.
    const int64_t n = columns->count();
    QVDocxPageSection* previous = nullptr;
    for (int64_t k = 0; k < n; ++k) {
        QVDocxRunTextColumn* column = columnAt(columns, k);
        auto* section = new QVDocxPageSection(record);
        section->page = page;
        section->sectionArea = area;
        section->columnGroupFrame = column->columnGroupFrame;
        section->previousSection = previous != nullptr ? previous->retain() : nullptr;
        section->isDocumentFirstPage = true;
        section->isDocumentLastPage = true;
        section->isPageHeadSection = k == 0;
        section->isPageFootSection = k == n - 1;
        const float columnTop = column->columnGroupFrame.origin.y;
        float top = margins.top;
        if (previous != nullptr) {
            top = QVRectGetMaxY(previous->sectionFrame);
        } else if (alignment != 0 && !isColumnMode) {
            float lift = 0.0f;
            if (columnTop >= margins.top) {
                lift = std::min(columnTop - margins.top,
                                std::min(0.5f * column->bottomNeedSpace(), kMaxHeadRoom));
            }
            top = columnTop - lift;
        }
        const float bottom = k == n - 1 ? sectPr.pageHeight - margins.bottom
                                        : QVRectGetMaxY(column->columnGroupFrame);
        section->sectionFrame = {{margins.left, top},
                                 {sectPr.pageWidth - margins.left - margins.right, bottom - top}};
        section->setColumnGroupArray(column->columnGroupArray);
        section->optimizeParagraphs();
        sections->addObject(section);
        section->release();
        previous = section;
    }
    columns->release();
    return sections;
}

QVArray* QVDocxPageSection::CreateRunTextLineArray(QVArray* orderedRuns, QVArray* removed,
                                                   bool trimBlankRuns, QVDocxPage* page)
{
    auto* dropped = new QVArray();
    QVArray* lines = unprocessedLines(orderedRuns, dropped, trimBlankRuns, page);
    // A dropped blank leaves a gap in the scan order that would read as a text-order break
    // inside its line (and a free strip down the text); the kept runs are numbered again
    // before the lines join their runs. Not after: a joined run spans the numbers of the runs
    // it took in, and numbering again would give those numbers to runs no line holds, a hole
    // in every column's scan order.
    if (page != nullptr) {
        page->allRunTextArray->removeObjectsInArray(dropped);
        page->updateAllPDFScanIndex();
    } else {
        auto* kept = new QVArray(orderedRuns);
        kept->removeObjectsInArray(dropped);
        renumber(kept);
        kept->release();
    }
    if (removed != nullptr) {
        removed->addObjectsFromArray(dropped);
    }
    dropped->release();
    processLines(lines, page);
    return lines;
}

void QVDocxPageSection::ExtractOversizedInitials(QVArray* lines, QVDocxPage* page)
{
    if (lines == nullptr || page == nullptr) {
        return;
    }
    bool extracted = false;
    // A band's lines change as their initials leave; the bands below are of other lines.
    QVArray* bands = QVDocxRunTextLine::SplitRunTextLineArrayIntersectY(lines);
    for (int64_t b = 0; b < bands->count(); ++b) {
        QVArray* band = bands->objectAtIndexAs<QVArray>(b);
        QVArray* initials = QVDocxRunTextLine::FindFirstBigFontRunTextLine(band);
        for (int64_t r = 0; initials != nullptr && r < initials->count(); ++r) {
            auto* run = initials->objectAtIndexAs<QVDocxRunText>(r);
            QVArray* one = QVArray::NewArrayWithObjects(run);
            QVDocxRunTextBox* box = QVDocxPage::NewTextBoxWithRunTextArray(one, page);
            one->release();
            const bool boxed = box != nullptr;
            if (box != nullptr) {
                page->allRunTextBoxArray->addObject(box);
                box->release();
            }
            // Without a box the letter stays in its line rather than being lost.
            if (!boxed) {
                continue;
            }
            extracted = true;
            for (int64_t i = 0; i < band->count(); ++i) {
                QVDocxRunTextLine* line = lineAt(band, i);
                if (line->runTextArray->indexOfObject(run, false) < 0) {
                    continue;
                }
                line->runTextArray->removeObject(run, false, false);
                if (line->runTextArray->count() == 0) {
                    // A line that held only the initial is gone with it.
                    lines->removeObject(line, false, false);
                } else {
                    line->processRunTextArray();
                }
            }
        }
        QVReleaseAndClear(initials);
    }
    bands->release();
    if (extracted) {
        QVArray* sorted = QVDocxRunTextLine::SortRunTextLineArrayByTopY(lines);
        lines->removeAllObjects();
        lines->addObjectsFromArray(sorted);
        sorted->release();
    }
}

QVArray* QVDocxPageSection::CreateRunTextColumnArray(QVArray* lines, bool isColumnMode,
                                                     QVDocxPage* page)
{
    // 4. Bands.
    QVArray* bandLines = CreateLineArrayMerged(lines, false, page);
    auto* bands = new QVArray();
    for (int64_t i = 0; i < bandLines->count(); ++i) {
        QVDocxRunTextColumn* band = QVDocxRunTextColumn::CreateRunTextColumn(
            bandLines->objectAtIndexAs<QVArray>(i), isColumnMode);
        bands->addObject(band);
        band->release();
    }
    bandLines->release();

    // 5. Column structure.
    QVArray* combinations = nullptr;
    if (isColumnMode) {
        combinations = BandWalk(bands).run();
    } else {
        combinations = bands->retain();
    }
    bands->release();

    // 6. Merging stacked blocks of one column structure.
    auto* result = new QVArray();
    while (combinations->count() > 0) {
        QVArray* group = QVDocxRunTextColumn::FindMergeRunTextColumnArray(combinations);
        QVDocxRunTextColumn* column = nullptr;
        if (group != nullptr && group->count() >= 2) {
            QVArray* all = linesOfColumns(group);
            column = QVDocxRunTextColumn::CreateRunTextColumn(all, isColumnMode);
            all->release();
        } else {
            column = columnAt(combinations, 0)->retain();
        }
        takeOut(combinations, group);
        QVReleaseAndClear(group);
        column->createColumGroup();
        if (isColumnMode) {
            column->optimizeColumnSpaces();
            column->createColumGroup();
            column->optimizeColumnGroups();
        }
        result->addObject(column);
        column->release();
    }
    combinations->release();
    return result;
}

QVArray* QVDocxPageSection::CreateLineArrayMerged(QVArray* lines, bool, QVDocxPage* page)
{
    auto* result = new QVArray();
    QVArray* bands = QVDocxRunTextLine::SplitRunTextLineArrayIntersectY(lines);
    for (int64_t b = 0; b < bands->count() && !cancelled(page); ++b) {
        QVArray* band = bands->objectAtIndexAs<QVArray>(b);
        if (band == nullptr || band->count() < 2) {
            if (band != nullptr && band->count() > 0) {
                result->addObject(band);
            }
            continue;
        }
        // Lines of one band: pieces that follow each other in text order, and inside those the
        // lines that write as one line, merged.
        auto* rebuilt = new QVArray();
        QVArray* pieces = QVDocxRunTextLine::SplitRunTextLineArrayContinuous(band);
        QVArray* groups = QVDocxRunTextLine::SplitRunTextLineArrayIndexContinuous(
            pieces, page != nullptr ? page->cancelFlag : nullptr);
        pieces->release();
        for (int64_t g = 0; g < groups->count() && !cancelled(page); ++g) {
            QVArray* continuous = groups->objectAtIndexAs<QVArray>(g);
            while (continuous != nullptr && continuous->count() > 0) {
                QVArray* together =
                    QVDocxRunTextLine::FindRunTextLineArrayAs1Line(continuous, true);
                if (together->count() >= 2 &&
                    !QVDocxRunTextLine::IsRunLineArrayPDFTextIndexContinuous(together)) {
                    QVArray* first = QVArray::NewArrayWithObjects(together->objectAtIndex(0));
                    together->release();
                    together = first;
                }
                takeOut(continuous, together);
                if (together->count() >= 2) {
                    QVArray* sorted = QVDocxRunTextLine::SortRunTextLineArrayByBaseY(together);
                    if (QVDocxRunTextLine::IsScriptRunTextLineArray(sorted)) {
                        QVDocxRunTextLine::SetupScriptRunTextLineArray(sorted);
                    }
                    QVDocxRunTextLine* merged = QVDocxRunTextLine::MergeRunTextLineArray(sorted);
                    rebuilt->addObject(merged);
                    QVReleaseAndClear(merged);
                    sorted->release();
                } else if (together->count() == 1) {
                    rebuilt->addObject(together->objectAtIndex(0));
                }
                together->release();
            }
        }
        groups->release();
        QVArray* sorted = QVDocxRunTextLine::SortRunTextLineArrayByBaseY(rebuilt);
        rebuilt->release();
        if (sorted->count() > 0) {
            result->addObject(sorted);
        }
        sorted->release();
    }
    bands->release();
    return result;
}

QVDocxPageSection* QVDocxPageSection::BlankPageSectionWithSectProperty(const QVDocx_SectPr& sectPr,
                                                                       QVDocx_SectionArea area)
{
    auto* section = new QVDocxPageSection(sectPr);
    section->sectionArea = area;
    const QVDocx_PgMar& margins = sectPr.margins;
    const float contentWidth = sectPr.pageWidth - margins.left - margins.right;
    const float contentHeight = sectPr.pageHeight - margins.top - margins.bottom;
    section->sectionFrame = {{margins.left, margins.top}, {contentWidth, contentHeight}};

    auto* paragraph = new QVDocxParagraph();
    paragraph->pProperty = QVDocxUtilities::defaultPProperty();
    paragraph->rProperty = QVDocxUtilities::defaultRProperty();
    paragraph->sectProperty = sectPr;
    paragraph->sectProperty.present = 0;
    paragraph->sectProperty.type = QVDocx_PPr_SectType_Continuous;
    paragraph->sectProperty.columns = QVDocxUtilities::defaultColsProperty();
    paragraph->yBefore = paragraph->pProperty.spaceBefore;
    paragraph->yHeight = kBlankLineHeight;
    paragraph->yAfter = paragraph->pProperty.spaceAfter;
    paragraph->pProperty.lineSpacing = kBlankLineHeight;
    paragraph->contentFrame = {{margins.left, margins.top}, {1.0f, kBlankLineHeight}};
    // Floating objects are anchored by the column a paragraph was laid out in.
    paragraph->columnFrameA = section->sectionFrame;

    // The column exists, holding no text line; its paragraph column holds the blank paragraph.
    auto* group = new QVArray();
    section->columnGroupArray->addObject(group);
    group->release();
    auto* column = new QVArray();
    column->addObject(paragraph);
    section->columnParagraphArray->addObject(column);
    column->release();
    paragraph->release();

    section->columnGroupFrame = {{margins.left, margins.top}, {1.0f, kBlankLineHeight}};
    section->footBlankHeight = contentHeight - kBlankLineHeight - 1.0f;
    return section;
}
