// The line built from its runs: merges, left-to-right order, line spaces and lineText, and the
// line's queries over its runs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLineSpace.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"

namespace {

// Runs of one text-show operation this far apart read as separate words; farther, as a tab.
constexpr float kJoinedGap = 1.0f;
constexpr float kTabGap = 5.0f;

QVDocxRunText* runAt(QVArray* runs, int64_t i)
{
    return runs != nullptr ? runs->objectAtIndexAs<QVDocxRunText>(i) : nullptr;
}

const auto runsOf = QVArrayObjectsAs<QVDocxRunText>;

// The factory may return null, and then nothing is added. A null left or right stands for an end
// of the line, where no neighbouring run exists. The array keeps its own reference, so the one
// from creation is released here.
void addSpace(QVArray* spaces, QVDocxRunText* left, QVDocxRunText* right)
{
    if (QVDocxRunTextLineSpace* space =
            QVDocxRunTextLineSpace::NewRunTextLineSpaceWithLeftRunText(left, right)) {
        spaces->addObject(space);
        space->release();
    }
}

} // namespace

// Runs are merged in scan order first and only then put in left-to-right order, because merging
// looks for groups at the front of the scan-ordered list. The merged runs replace runTextArray,
// and the line info, spaces and lineText are derived from them afterwards. A line without runs
// returns early and keeps its earlier values.
void QVDocxRunTextLine::processRunTextArray()
{
    if (runTextArray == nullptr || runTextArray->count() == 0) {
        return;
    }
    QVArray* pending = SortRunTextArrayByIndex(runTextArray);
    std::vector<QVDocxRunText*> merged;
    // Each group is a prefix of what is left, so the walk only moves forward.
    int64_t start = 0;
    while (start < pending->count()) {
        QVArray* group = FindLeft2RightMergeRunTextArray(pending, start);
        QVDocxRunText* run = MergeLeft2RightRunTextArray(group, false);
        if (run != nullptr) {
            // A group whose merge yields null contributes no run to the line.
            merged.push_back(run);
        }
        // With five runs grouped as three and two, start goes 0, 3, 5. An empty group still
        // advances by one, otherwise the loop would never end.
        start += group->count() > 0 ? group->count() : 1;
        group->release();
    }

    // Left to right: repeatedly the leftmost of what is left (the earlier of equals), which
    // is a stable sort unless a position is NaN.
    bool comparable = true;
    // A NaN compares false with every number, which breaks the ordering std::stable_sort requires
    // and makes its behaviour undefined, so one NaN sends the whole line to the selection loop
    // below.
    for (QVDocxRunText* run : merged) {
        comparable = comparable && !std::isnan(run->ctmInfo.xLeft);
    }
    auto* ordered = new QVArray();
    if (comparable) {
        std::stable_sort(merged.begin(), merged.end(), [](QVDocxRunText* a, QVDocxRunText* b) {
            return a->ctmInfo.xLeft < b->ctmInfo.xLeft;
        });
        for (QVDocxRunText* run : merged) {
            ordered->addObject(run);
        }
    }
    std::vector<bool> taken(merged.size(), false);
    // Selection by repeated scan, quadratic but well defined with NaN. For xLeft 3, NaN, 1 the
    // order becomes 1, 3, NaN; for NaN, 3, 1 the NaN is picked first and stays, since nothing
    // compares less than it.
    for (size_t n = 0; !comparable && n < merged.size(); ++n) {
        size_t best = merged.size();
        for (size_t i = 0; i < merged.size(); ++i) {
            if (!taken[i] &&
                (best == merged.size() || merged[i]->ctmInfo.xLeft < merged[best]->ctmInfo.xLeft)) {
                best = i;
            }
        }
        taken[best] = true;
        ordered->addObject(merged[best]);
    }
    // The merged runs stay alive through pending until the line holds them.
    QVReleaseAndClear(runTextArray);
    runTextArray = ordered;
    pending->release();
    updateLineInfo(runTextArray);
    // This call also replaces lineText. The returned array already carries a reference for the
    // line, so it is stored without a further retain or release.
    QVArray* spaces = _findRowSpace(runTextArray);
    QVReleaseAndClear(lineSpaceArray);
    lineSpaceArray = spaces;
}

// Walks neighbouring pairs once, building lineText and the space list together. The runs must
// already be in left-to-right order, as gaps are measured from one run's right edge to the next
// one's left. Spaces are requested at both ends of the line and at breaks in the text, not at
// ordinary word gaps. Without runs the result is an empty array and lineText stays as it was.
QVArray* QVDocxRunTextLine::_findRowSpace(QVArray* runs)
{
    auto* spaces = new QVArray();
    const std::vector<QVDocxRunText*> all = runsOf(runs);
    if (all.empty()) {
        return spaces;
    }
    auto* text = new QVString(all[0]->Text);
    addSpace(spaces, nullptr, all[0]);
    for (size_t i = 1; i < all.size(); ++i) {
        QVDocxRunText* left = all[i - 1];
        QVDocxRunText* right = all[i];
        const float gap = right->ctmInfo.xLeft - left->ctmInfo.xRight;
        // Text continuity is tested before distance: a run starting at 10 with length 4 must be
        // followed by one starting at 14, or a separator is written however close the two are.
        if (left->textScanIndex + left->textScanLength != right->textScanIndex) {
            text->appendChars(" | ");
            addSpace(spaces, left, right);
        } else if (gap < kJoinedGap) {
            // Joined as drawn.
        } else if (left->pdfScanIndex == right->pdfScanIndex && !(gap < kTabGap)) {
            text->appendChar('\t');
        } else {
            text->appendChar(' ');
        }
        text->appendString(right->Text);
    }
    addSpace(spaces, all.back(), nullptr);
    QVReleaseAndClear(lineText);
    lineText = text;
    return spaces;
}

// The returned text lives in description_, so the pointer holds only until the next call rebuilds
// it or the line is destroyed.
const char* QVDocxRunTextLine::descriptionN(int)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    std::string spaces;
    for (int64_t i = 0; lineSpaceArray != nullptr && i < lineSpaceArray->count(); ++i) {
        if (auto* space = lineSpaceArray->objectAtIndexAs<QVDocxRunTextLineSpace>(i)) {
            QVString item("(%f-%f)", space->spaceRect.origin.x, space->spaceRect.size.width);
            spaces += QVString::CharsOf(&item) != nullptr ? QVString::CharsOf(&item) : "";
        }
    }
    const char* text = QVString::CharsOf(lineText);
    const QVRect& f = lineFrame;
    QVString description(
        "[yBase:%f][yBottomMax:%f][lineFrame:{{%g, %g}, {%g, %g}}][wordSingleLineHeight:%f]"
        "[runTextArray.count:%lld][lineSpaceArray.count:%lld][lineText:%s][pdfScanIndex:%lld~%lld]"
        "[lineSpaceArray:%s]",
        yBase, f.origin.y + f.size.height, f.origin.x, f.origin.y, f.size.width, f.size.height,
        wordSingleLineHeight,
        static_cast<long long>(runTextArray != nullptr ? runTextArray->count() : 0),
        static_cast<long long>(lineSpaceArray != nullptr ? lineSpaceArray->count() : 0),
        text != nullptr ? text : "", static_cast<long long>(pdfScanIndexMin),
        static_cast<long long>(pdfScanIndexMax), spaces.c_str());
    const char* chars = QVString::CharsOf(&description);
    description_ = chars != nullptr ? chars : "";
    return description_.c_str();
}

bool QVDocxRunTextLine::isOCR()
{
    for (QVDocxRunText* run : runsOf(runTextArray)) {
        if (run->isOCR) {
            return true;
        }
    }
    return false;
}

// Sums the runs' own widths without the gaps between them. As1LineGroups weighs this sum against
// the frame widths when it decides whether lines sit side by side.
float QVDocxRunTextLine::allRunTextWidth()
{
    float width = 0.0f;
    for (QVDocxRunText* run : runsOf(runTextArray)) {
        width += run->textWidth;
    }
    return width;
}

// Fewer than three runs give 0 even when two runs stand apart. Overlapping runs have negative
// gaps, which never exceed the starting 0. Gaps of 4 and 7 give 7.
float QVDocxRunTextLine::getMaxSpaceWidth()
{
    const std::vector<QVDocxRunText*> all = runsOf(runTextArray);
    if (all.size() < 3) {
        return 0.0f;
    }
    float widest = 0.0f;
    for (size_t i = 1; i < all.size(); ++i) {
        const float gap = all[i]->ctmInfo.xLeft - all[i - 1]->ctmInfo.xRight;
        if (gap > widest) {
            widest = gap;
        }
    }
    return widest;
}

float QVDocxRunTextLine::getTextWidth(QVString* text)
{
    QVDocxRunText* first = runAt(runTextArray, 0);
    if (first == nullptr) {
        return 0.0f;
    }
    const QVDocx_RPr& property = first->rProperty;
    // The first run's font and size measure the whole text. strnlen stops at the end of the fixed
    // buffer should the name fill it without a terminator.
    return TextWidthInFont(property.fontName, strnlen(property.fontName, sizeof property.fontName),
                           property.fontSize, text);
}

float QVDocxRunTextLine::TextWidthInFont(const char* fontName, size_t fontLength, float fontSize,
                                         QVString* text)
{
    auto* font = new QVString(static_cast<long>(fontLength), fontName);
    const float width =
        QVPDFFontUtilities::SystemFont_GetFontWidthForString(font, fontSize, false, text);
    font->release();
    return width;
}

float QVDocxRunTextLine::behindTextSpaceWidth()
{
    QVDocxRunText* last =
        runAt(runTextArray, runTextArray != nullptr ? runTextArray->count() - 1 : 0);
    return last != nullptr ? last->spaceWidth : 0.0f;
}

float QVDocxRunTextLine::addBlankSpaceTextBehind()
{
    QVDocxRunText* last =
        runAt(runTextArray, runTextArray != nullptr ? runTextArray->count() - 1 : 0);
    if (last == nullptr) {
        return 0.0f;
    }
    const float added = last->addBlankSpaceTextBehind();
    // The last run has just been changed, so the values the line derives from its runs are
    // refreshed.
    updateLineInfo(runTextArray);
    return added;
}

void QVDocxRunTextLine::removeScript()
{
    for (QVDocxRunText* run : runsOf(runTextArray)) {
        // Rounds down to half points: 10.74 doubles to 21.48, floors to 21 and becomes 10.5.
        const float size = std::floor(2.0f * run->ctmInfo.fontSize.height) / 2.0f;
        run->rProperty.fontSize = size;
        run->rProperty.script = QVDocx_RPr_Script_Baseline;
        run->ctmInfo.yBase = run->ctmInfo.yBottom;
    }
}

bool QVDocxRunTextLine::IsScriptLine(QVDocxRunTextLine* line)
{
    return line != nullptr && IsAllScriptRunTextArray(line->runTextArray);
}
