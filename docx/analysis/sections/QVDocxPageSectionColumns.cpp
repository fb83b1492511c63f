// A section's column layout, head and foot room, its lines as paragraphs and their alignment.
#include <algorithm>
#include <cmath>
#include <vector>

#include "converter/base/parsers/QVHalvernUtilities.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/tables/table/QVDocxTable.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"

namespace {

// Column gaps narrower than this are not worth a gap of their own in Word; wider ones are
// capped so that a wide gutter does not eat the columns.
constexpr float kMinColumnSpace = 0.2836f;
constexpr float kMaxColumnSpace = 35.45f;
// The gap between two columns' text is the column spacing plus this much of margin.
constexpr float kColumnSpaceMargin = 2.836f;
// A first line is given at least this much head room, and head room beyond it by this
// much more becomes blank paragraphs.
constexpr float kMinHeadLineHeight = 5.0f;
constexpr float kHeadBlankThreshold = 8.0f;
// An empty column is kept as blank filler of this height.
constexpr float kEmptyColumnBlank = 24.0f;
// Space below a line beyond twice its height (and this much slack) becomes blank filler.
constexpr float kBlankAfterSlack = 8.0f;
// Alignment: keys within this distance count as one edge; the tolerance ladder of a line.
constexpr float kAlignKeyTolerance = 3.0f;
// The ladder runs 3, 8, 13 and so on up to 1018, which is 204 rungs. These are whole numbers that
// a float holds exactly, so comparing a rung with kLadderStart or kLadderEnd by == or <= is exact.
constexpr float kLadderStart = 3.0f;
constexpr float kLadderStep = 5.0f;
constexpr float kLadderEnd = 1018.0f;
// A line this narrow or less says nothing about alignment.
constexpr float kAlignMinLineWidth = 2.0f;
// Lines whose left edges are this close are left aligned.
constexpr float kSameLeftEdge = 1.0f;
// A line leaving less than max(its height, this) of its column beside it fills the column.
constexpr float kFillColumnMinRoom = 10.0f;

float floorHundredths(float v)
{
    return std::floor(v * 100.0f) / 100.0f;
}

float topOf(QVDocxRunTextLine* line)
{
    return line->lineFrame.origin.y;
}

// Page y grows downward, so the bottom is the larger y, and the room between two lines is the top
// of the lower one minus the bottom of the upper one.
float bottomOf(QVDocxRunTextLine* line)
{
    return QVRectGetMaxY(line->lineFrame);
}

// The groups as arrays of lines (borrowed); elements that are no array of lines are skipped.
QVArray* groupAt(QVArray* groups, int64_t i)
{
    return groups != nullptr ? groups->objectAtIndexAs<QVArray>(i) : nullptr;
}

// A new array holding the lines of group (anything else is left out).
QVArray* linesOnly(QVArray* group)
{
    // The caller owns the result and must release it. Filtering here lets later code take the
    // elements of a group as lines without checking each one.
    auto* lines = new QVArray();
    for (int64_t i = 0; group != nullptr && i < group->count(); ++i) {
        if (auto* line = group->objectAtIndexAs<QVDocxRunTextLine>(i)) {
            lines->addObject(line);
        }
    }
    return lines;
}

// Blank filler paragraphs are built with this copy, whose present flag is cleared; the section's
// own record keeps its flag because only the copy is written.
QVDocx_SectPr hiddenCopy(const QVDocx_SectPr& sectPr)
{
    QVDocx_SectPr copy = sectPr;
    copy.present = 0;
    return copy;
}

// Appends every element of source to target and releases source.
void appendAndRelease(QVArray* target, QVArray* source)
{
    // The caller must own source and must not touch it afterwards; the paragraphs live on through
    // target.
    target->addObjectsFromArray(source);
    source->release();
}

// New array (caller owns it) of the paragraphs of one column's lines, top to bottom: one per
// line or per line of a group drawn over one another, with the room each needs to keep the
// line where the page has it, and blank filler for large gaps.
QVArray* paragraphsOfLines(QVDocxPageSection* section, QVArray* lines, QVDocx_PPr_JC trend,
                           QVRect contentFrame, QVRect columnFrameA)
{
    auto* paragraphs = new QVArray();
    const QVDocx_SectPr& sectProperty = section->sectProperty;
    const bool severalGroups = section->columnGroupArray->count() >= 2;
    // With two or more columns a line is aligned against the extent of its column's text; with a
    // single column it is aligned against the column frame and contentFrame is not used.
    const QVRect alignContent = severalGroups ? contentFrame : columnFrameA;
    const QVDocx_SectPr fillerSectPr = hiddenCopy(sectProperty);
    // Both edges come from the section's current columnGroupFrame, so the caller has to finish its
    // head room and growth adjustments first. The space before the first line and after the last
    // line is measured from them.
    const float groupTop = section->columnGroupFrame.origin.y;
    const float groupBottom = QVRectGetMaxY(section->columnGroupFrame);
    const int64_t n = lines->count();
    auto lineAt = [lines](int64_t i) { return lines->objectAtIndexAs<QVDocxRunTextLine>(i); };
    // Wraps one line in an array of its own, as the paragraph constructor takes a list of lines.
    // The returned pointer is borrowed: after the release it is paragraphs that keeps the object
    // alive.
    auto addParagraph = [&](QVDocxRunTextLine* line, float before, float height, float after,
                            QVDocx_PPr_JC align) {
        QVArray* one = QVArray::NewArrayWithObjects(line);
        auto* paragraph =
            new QVDocxParagraph(one, before, height, after, columnFrameA, align, sectProperty);
        one->release();
        paragraphs->addObject(paragraph);
        paragraph->release();
        return paragraph;
    };

    // u is the first line not yet turned into a paragraph. It moves on by one for an ordinary line
    // and by the size of the group for lines drawn over one another.
    int64_t u = 0;
    while (u < n) {
        QVDocxRunTextLine* lineU = lineAt(u);
        QVDocxRunTextLine* previousU = u > 0 ? lineAt(u - 1) : nullptr;
        const QVDocx_PPr_JC alignU = QVDocxPageSection::RecognizeTextAlign(
            lineU, previousU, QVDocx_PPr_JC_Left, trend, alignContent, columnFrameA);
        QVArray* overlap = nullptr;
        // An overlap needs at least two lines. The remaining lines are gathered afresh for each u,
        // so the search looks only at lines that have no paragraph yet.
        if (n - u >= 2) {
            QVArray* rest = new QVArray();
            for (int64_t i = u; i < n; ++i) {
                rest->addObject(lineAt(i));
            }
            overlap = QVDocxRunTextLine::FindOverlapRunTextLineY(rest);
            rest->release();
        }
        if (overlap != nullptr && overlap->count() > 0) {
            // Lines drawn over one another: each its own paragraph, together covering their
            // union exactly.
            const int64_t g = overlap->count();
            const QVRect unionFrame = QVDocxRunTextLine::GetRunTextLineUnionFrame(overlap);
            const bool same = QVDocxRunTextLine::IsRunTextLineSameDistanceY(overlap);
            // The y at which the next paragraph of the group starts. It advances by the heights
            // handed out, not by the lines' own tops, because Word stacks the paragraphs one below
            // the other.
            float cursor = topOf(lineU);
            for (int64_t i = 0; i < g; ++i) {
                auto* line = overlap->objectAtIndexAs<QVDocxRunTextLine>(i);
                float height = 0.0f;
                // Evenly spaced lines share the union equally: three lines in a union 30 high get
                // 10 each. Otherwise the height is worked out from the baseline.
                if (same) {
                    height = unionFrame.size.height / static_cast<float>(g);
                } else {
                    const float lineHeight = line->lineFrame.size.height;
                    const float ascent =
                        lineHeight > 0.0f ? (line->yBase - topOf(line)) / lineHeight : 0.0f;
                    // Takes the distance from the cursor down to the baseline and adds the share
                    // below it. For a line with top 100, height 10 and baseline 108 the ascent is
                    // 0.8, so with the cursor at 100 the height is 1.2 * 8 = 9.6. A line of zero
                    // height uses an ascent of 0 to avoid the division.
                    height = (2.0f - ascent) * (line->yBase - cursor);
                }
                const QVDocx_PPr_JC align =
                    i == 0 ? alignU
                           : QVDocxPageSection::RecognizeTextAlign(
                                 line, overlap->objectAtIndexAs<QVDocxRunTextLine>(i - 1),
                                 QVDocx_PPr_JC_Left, trend, alignContent, columnFrameA);
                // Only the very first paragraph of the column gets space before it; the position
                // of a later one follows from the height and the space after of those above.
                const float before = (u == 0 && i == 0) ? topOf(line) - groupTop : 0.0f;
                float after = 0.0f;
                if (i == g - 1) {
                    QVDocxRunTextLine* next = lineAt(u + g);
                    after = next != nullptr ? topOf(next) - bottomOf(line)
                                            : groupBottom - bottomOf(line);
                    // The last line settles the difference between the heights handed out and the
                    // union. With a union of 14 and 12.48 used, 1.52 is added to the space after;
                    // if 15 were used, the last height would shrink by 1.
                    const float rest = unionFrame.size.height - (cursor + height - topOf(lineU));
                    if (rest > 0.0f) {
                        after += rest;
                    } else {
                        height += rest;
                    }
                }
                addParagraph(line, before, height, after, align);
                cursor += height + after;
            }
            // Relies on the group found being the g lines that start at u, as does the lookup of
            // the line after the group above.
            u += g;
            overlap->release();
            continue;
        }
        QVReleaseAndClear(overlap);

        // Past the last line this is expected to be null, and the room below is then measured to
        // the bottom of the column group.
        QVDocxRunTextLine* next = lineAt(u + 1);
        float h = lineU->lineFrame.size.height;
        float b = u == 0 ? topOf(lineU) - groupTop : 0.0f;
        float a = next != nullptr ? topOf(next) - bottomOf(lineU) : groupBottom - bottomOf(lineU);
        // Negative room is taken out of the other side, then out of the height.
        if (b < 0.0f && a < 0.0f) {
            // Both sides are negative, so the height pays for both. The floor of 1 here and below
            // keeps the paragraph height positive however far the neighbours reach into the line.
            h = std::max(h + b + a, 1.0f);
            b = 0.0f;
            a = 0.0f;
        } else if (b < 0.0f) {
            // With b = -3 and a = 10 the space after becomes 7 and the height stays. With b = -3
            // and a = 2 the sum is -1, so the space after becomes 0 and the height loses 1.
            const float s = a + b;
            b = 0.0f;
            if (s < 0.0f) {
                h = std::max(h + s, 1.0f);
                a = 0.0f;
            } else {
                a = s;
            }
        } else if (a < 0.0f) {
            // The mirror case. From the second line on b is 0, so a line that reaches 2 into the
            // next one simply loses 2 of its height.
            const float s = b + a;
            a = 0.0f;
            if (s < 0.0f) {
                h = std::max(h + s, 1.0f);
                b = 0.0f;
            } else {
                b = s;
            }
        }
        float blankAfter = 0.0f;
        // For h = 10 and a = 50, 42 exceeds 20, so the paragraph keeps 20 of space and 30 goes to
        // filler. For a = 27, 19 does not exceed 20 and the whole gap stays as space after.
        if (a - kBlankAfterSlack > 2.0f * h) {
            blankAfter = a - 2.0f * h;
            a = 2.0f * h;
        }
        QVDocxParagraph* paragraph = addParagraph(lineU, b, h, a, alignU);
        // With several columns the filler below a column's last line is left out; a single column
        // does get it. The space after is capped at twice the height in either case.
        if (blankAfter > 0.0f && (!severalGroups || next != nullptr)) {
            QVArray* fillers = QVDocxParagraph::BlankParagraphs(
                blankAfter, h, paragraph->pProperty.leftIndent,
                QVRectGetMaxX(columnFrameA) - QVRectGetMaxX(lineU->lineFrame), trend,
                paragraph->rProperty, fillerSectPr, topOf(lineU) + h + a, columnFrameA);
            appendAndRelease(paragraphs, fillers);
        }
        ++u;
    }
    return paragraphs;
}

} // namespace

// Replaces the section's columns and rebuilds what depends on them. The lines are first cleaned
// and merged, then the group frame and the column record are settled, then head room is taken, and
// last the paragraphs are made from these results. The steps build on one another, so their order
// matters.
void QVDocxPageSection::setColumnGroupArray(QVArray* groups)
{
    // Works on a new outer array: the caller's groups (a copy's source among them) stay as
    // they are.
    auto* work = new QVArray();
    // A null array counts as no groups. The arrays the section holds are still replaced by new
    // empty ones in that case.
    const int64_t groupCount = groups != nullptr ? groups->count() : 0;
    for (int64_t g = 0; g < groupCount; ++g) {
        QVArray* lines = linesOnly(groupAt(groups, g));
        // With several groups each one is merged into bands and flattened again, and a group left
        // without elements is dropped, so it does not become a column. A single group is kept even
        // when it is empty and ends up as blank filler.
        if (groupCount >= 2) {
            QVArray* bands = CreateLineArrayMerged(lines, false, page);
            auto* flat = new QVArray();
            for (int64_t b = 0; b < bands->count(); ++b) {
                flat->addObjectsFromArray(bands->objectAtIndexAs<QVArray>(b));
            }
            bands->release();
            if (flat->count() > 0) {
                work->addObject(flat);
            }
            flat->release();
        } else {
            work->addObject(lines);
        }
        lines->release();
    }
    // Merging returns a new array, so the working one is released and replaced. Scripts are looked
    // at only afterwards, when pieces that belong on one line have been joined.
    if (work->count() > 0) {
        QVArray* merged =
            MergeRunTextLineWithColumGroupArray(work, page != nullptr ? page->cancelFlag : nullptr);
        work->release();
        work = merged;
        RemoveScriptIfNeed(work);
    }
    // The old array is let go only after the last read of groups, so the section's own
    // columnGroupArray may be passed in as the argument.
    QVReleaseAndClear(columnGroupArray);
    columnGroupArray = work;
    QVReleaseAndClear(columnParagraphArray);
    columnParagraphArray = new QVArray();
    QVReleaseAndClear(headBlankParagraphArray);
    headBlankParagraphArray = new QVArray();
    const int64_t n = columnGroupArray->count();
    // Without columns the method stops here: the paragraph arrays are new and empty, while the
    // group frame and the column record keep their values.
    if (n == 0) {
        return;
    }
    // Both calls read the final columnGroupArray, and the code below reads the frame and the
    // columns they set, so they have to stay between the two.
    updateColumnGroupFrame();
    createSectProperty_Cols();

    // Head room.
    float line0HeightMax = 0.0f;
    for (int64_t g = 0; g < n; ++g) {
        QVArray* group = groupAt(columnGroupArray, g);
        if (auto* first =
                group != nullptr ? group->objectAtIndexAs<QVDocxRunTextLine>(0) : nullptr) {
            line0HeightMax = std::max(line0HeightMax, first->lineFrame.size.height);
        }
    }
    float headBlankHeight = 0.0f;
    const float yBankSpace0 = columnGroupFrame.origin.y - sectionFrame.origin.y;
    // The text starts above the section. The top is moved down to the section's top with the
    // bottom held: a section at 50 and a group at 45 give a top of 50 and a height smaller by 5.
    if (yBankSpace0 < 0.0f) {
        columnGroupFrame.origin.y -= yBankSpace0;
        columnGroupFrame.size.height += yBankSpace0;
    } else {
        const float m = std::max(line0HeightMax, kMinHeadLineHeight);
        // With m = 12 and 30 of room, 30 is at least 20, so the frame grows upward by 12 and 18 is
        // left for blank paragraphs. The 12 becomes space before the first lines, as that is
        // measured from the frame's top.
        if (yBankSpace0 >= m + kHeadBlankThreshold) {
            columnGroupFrame.origin.y -= m;
            columnGroupFrame.size.height += m;
            headBlankHeight = yBankSpace0 - m;
        } else {
            // Too little room for blank paragraphs: the frame is pulled up to the section's top
            // and the whole gap becomes space before the first lines. With m = 12 this covers gaps
            // below 20.
            columnGroupFrame.origin.y = sectionFrame.origin.y;
            columnGroupFrame.size.height += yBankSpace0;
        }
    }
    // Foot room.
    const float yBankSpaceN = QVRectGetMaxY(sectionFrame) - QVRectGetMaxY(columnGroupFrame);

    // Columns.
    const QVDocx_Cols& cols = sectProperty.columns;
    const float textWidth =
        sectProperty.pageWidth - sectProperty.margins.left - sectProperty.margins.right;
    const QVDocx_SectPr fillerSectPr = hiddenCopy(sectProperty);
    // Left edge of the current column. It starts at the margin and moves by width plus spacing, so
    // the frames built here follow the column record and not the text's own edges.
    float x = sectProperty.margins.left;
    for (int64_t o = 0; o < n; ++o) {
        QVArray* group = groupAt(columnGroupArray, o);
        const QVRect content = QVDocxRunTextLine::FrameOfLineArray(group);
        float width = textWidth;
        float spacing = 0.0f;
        if (cols.count >= 2) {
            // The record lists a limited number of columns. One beyond the listed ones takes the
            // shared width and spacing, which works because createSectProperty_Cols picks equal
            // columns whenever there are more than the record can list.
            if (o < cols.listedCount) {
                width = cols.columns[o].width;
                spacing = cols.columns[o].spacing;
            } else {
                width = cols.equalWidth;
                spacing = cols.spacing;
            }
        }
        // The columns differ only in x and width. They share the top and height of the group
        // frame, so a column whose text starts lower gets more space before its first line.
        const QVRect columnFrameA = {{x, columnGroupFrame.origin.y},
                                     {width, columnGroupFrame.size.height}};
        const QVDocx_PPr_JC trend = RecognizeTextAlignTrend(group, content, columnFrameA);
        QVArray* paragraphs = nullptr;
        if (group == nullptr || group->count() == 0) {
            paragraphs =
                QVDocxParagraph::BlankParagraphs(kEmptyColumnBlank, kEmptyColumnBlank, 0, 0, trend,
                                                 QVDocxUtilities::defaultRProperty(), fillerSectPr,
                                                 sectionFrame.origin.y, columnFrameA);
        } else {
            paragraphs = paragraphsOfLines(this, group, trend, content, columnFrameA);
        }
        // The first column starts where the section does and needs no break; each later one has to
        // push its first paragraph into the next column.
        if (o > 0) {
            if (QVDocxParagraph* first = QVDocxParagraph::FirstParagraph(paragraphs)) {
                first->isColumnBreak = true;
            }
        }
        if (cols.count >= 2) {
            x += width + spacing;
        }
        // Keeps columnParagraphArray in step with columnGroupArray: the paragraphs at index o
        // belong to the group at index o.
        columnParagraphArray->addObject(paragraphs);
        paragraphs->release();
    }

    // Head blank paragraphs, measured on the paragraph above them.
    if (headBlankHeight > 0.0f) {
        QVDocxParagraph* reference =
            previousSection != nullptr ? previousSection->lastParagraph(false) : nullptr;
        // Without a paragraph in a previous section the section's own first one is measured
        // instead, which is why this step comes after the columns are filled. If there is none
        // either, no head blanks are made.
        if (reference == nullptr) {
            reference = firstParagraph(false);
        }
        if (reference != nullptr) {
            // These blanks stand above the columns, so they are laid out in the section frame and
            // indented to the left edge of the column group.
            QVArray* blanks = QVDocxParagraph::BlankParagraphs(
                headBlankHeight, reference->pProperty.lineSpacing,
                columnGroupFrame.origin.x - sectionFrame.origin.x, 0, QVDocx_PPr_JC_Left,
                reference->rProperty, fillerSectPr, sectionFrame.origin.y, sectionFrame);
            appendAndRelease(headBlankParagraphArray, blanks);
        }
    }
    if (yBankSpaceN > 0.0f) {
        footBlankHeight = yBankSpaceN;
    }
}

QVArray* QVDocxPageSection::MergeRunTextLineWithColumGroupArray(QVArray* groups,
                                                                const std::atomic<bool>* cancel)
{
    // The caller owns the result. It has one inner array per input group, in the same order and
    // even for an empty group, so the number of columns does not change here.
    auto* result = new QVArray();
    for (int64_t g = 0; groups != nullptr && g < groups->count(); ++g) {
        QVArray* left = linesOnly(groupAt(groups, g));
        QVArray* parts = QVDocxRunTextLine::SplitRunTextLineArrayAs1Line(left, cancel);
        left->release();
        auto* kept = new QVArray();
        for (int64_t p = 0; p < parts->count(); ++p) {
            QVArray* together = parts->objectAtIndexAs<QVArray>(p);
            // A part of two or more pieces becomes one merged line; a part of one passes through
            // as it is. The else branch relies on the splitter returning no empty part.
            if (together->count() >= 2) {
                QVDocxRunTextLine* merged = QVDocxRunTextLine::MergeRunTextLineArray(together);
                kept->addObject(merged);
                QVReleaseAndClear(merged);
            } else {
                kept->addObject(together->objectAtIndex(0));
            }
        }
        parts->release();
        // Later code takes neighbours in a group to be neighbours on the page, for example when it
        // measures the gap to the next line, so the order from the top has to be restored after
        // merging.
        QVArray* sorted = QVDocxRunTextLine::SortRunTextLineArrayByTopY(kept);
        result->addObject(sorted);
        sorted->release();
        kept->release();
    }
    return result;
}

void QVDocxPageSection::RemoveScriptIfNeed(QVArray* groups)
{
    for (int64_t g = 0; groups != nullptr && g < groups->count(); ++g) {
        QVArray* group = groupAt(groups, g);
        for (int64_t i = 0; group != nullptr && i < group->count(); ++i) {
            auto* line = group->objectAtIndexAs<QVDocxRunTextLine>(i);
            if (line != nullptr && QVDocxRunTextLine::IsScriptLine(line)) {
                // The change is made on the line object itself; the array and its order stay as
                // they are.
                line->removeScript();
            }
        }
    }
}

// Stretches the group frame downward when the text leaves room at the foot of the section, so that
// the last line gets line spacing like the rest. With no room below nothing changes.
void QVDocxPageSection::updateColumnGroupFrame()
{
    const float space = QVRectGetMaxY(sectionFrame) - QVRectGetMaxY(columnGroupFrame);
    if (space <= 0.0f) {
        return;
    }
    auto* all = new QVArray();
    for (int64_t g = 0; g < columnGroupArray->count(); ++g) {
        QVArray* lines = linesOnly(groupAt(columnGroupArray, g));
        all->addObjectsFromArray(lines);
        lines->release();
    }
    const QVRect saved = columnGroupFrame;
    // Room below the text as much as it already shows between its last two lines.
    float grow = 0.0f;
    // A single line has no neighbour to copy a gap from, so the missing part of its Word line
    // height is used: 14 against a frame height of 10 gives 4, if more than 4 is free.
    if (all->count() == 1) {
        auto* line = all->objectAtIndexAs<QVDocxRunTextLine>(0);
        const float extra = line->wordSingleLineHeight - line->lineFrame.size.height;
        if (extra > 0.0f && space > extra) {
            grow = extra;
        }
    } else if (all->count() > 1) {
        QVDocxRunTextLine* bottom = QVDocxRunTextLine::FindBottomRunTextLine(all);
        QVDocxRunTextLine* above = nullptr;
        // Looks for the column that holds the bottom line and takes the line before it there. If
        // the bottom line is the first of its column, the search ends with nothing above and the
        // frame does not grow.
        for (int64_t g = 0; g < columnGroupArray->count() && above == nullptr; ++g) {
            QVArray* group = groupAt(columnGroupArray, g);
            const long at = group != nullptr ? group->indexOfObject(bottom, false) : -1;
            if (at > 0) {
                above = group->objectAtIndexAs<QVDocxRunTextLine>(at - 1);
            } else if (at == 0) {
                break;
            }
        }
        // Only lines of nearly equal height are taken as regular spacing; a heading above small
        // text would give a misleading gap. The gap may exceed the free room by a little less than
        // 1: a gap of 5 is accepted with 4.5 free.
        if (above != nullptr &&
            std::fabs(bottom->lineFrame.size.height - above->lineFrame.size.height) < 2.0f) {
            const float gap = topOf(bottom) - bottomOf(above);
            if (gap > 0.0f && space > gap - 1.0f) {
                grow = gap;
            }
        }
    }
    all->release();
    if (grow <= 0.0f) {
        return;
    }
    // When a vertical alignment is set the frame grows by the same amount at the top and the
    // bottom, which keeps its middle where it was.
    if (sectProperty.verticalAlignment != 0) {
        columnGroupFrame.origin.y -= grow;
        columnGroupFrame.size.height += 2.0f * grow;
    } else {
        columnGroupFrame.size.height += grow;
    }
    // A stretched frame must not run into a table. One hit restores the frame as it was before
    // either kind of growth.
    for (int64_t t = 0; tableArray != nullptr && t < tableArray->count(); ++t) {
        auto* table = tableArray->objectAtIndexAs<QVDocxTable>(t);
        if (table != nullptr && QVRectIntersectsRect(columnGroupFrame, table->bounds)) {
            columnGroupFrame = saved;
            return;
        }
    }
}

// Fills the section's column record from the groups. With fewer than two it returns without
// touching the record. Otherwise it tries equal columns first and falls back to widths taken from
// the text edges.
void QVDocxPageSection::createSectProperty_Cols()
{
    const int64_t n = columnGroupArray != nullptr ? columnGroupArray->count() : 0;
    if (n < 2) {
        return;
    }
    QVDocx_Cols& cols = sectProperty.columns;
    const float left = sectProperty.margins.left;
    const float textWidth = sectProperty.pageWidth - left - sectProperty.margins.right;
    cols.count = n;
    cols.separator = true;
    cols.listedCount = 0;
    // Serves as the first guess: the test for equal columns reads it and replaces it only when it
    // succeeds. If equal columns are forced by their number alone, this value stays in use.
    float space = minSeparatedColumSpace();
    // The record lists at most kQVDocxMaxGridColumns columns; more than that can only be
    // written as equal columns.
    const bool equal = isPageSectionEquallySeparatedColums(&space) || n > kQVDocxMaxGridColumns;
    if (equal) {
        // n widths and n - 1 spacings fill the text width exactly: 451 wide with two columns and a
        // spacing of 20 gives 215.5 each.
        const float width = (textWidth - static_cast<float>(n - 1) * space) / static_cast<float>(n);
        cols.spacing = space;
        cols.equalWidth = width;
        cols.listedCount = static_cast<int32_t>(std::min<int64_t>(n, kQVDocxMaxGridColumns));
        for (int32_t i = 0; i < cols.listedCount; ++i) {
            cols.columns[i] = {width, space};
        }
        return;
    }
    cols.spacing = 0.0f;
    cols.equalWidth = 0.0f;
    float x = left;
    for (int64_t i = 0; i + 1 < n; ++i) {
        const float nextLeft = _minLeftXOfLineArrayA(groupAt(columnGroupArray, i + 1));
        // Space behind a line counts as part of its column, so the gap runs from the end of that
        // space to the leftmost text of the next column. The clamp on the next line also turns an
        // overlap into the smallest spacing.
        float gap = nextLeft - _maxRightXOfLineArrayA_SpaceBehind(groupAt(columnGroupArray, i));
        gap = std::clamp(gap, kMinColumnSpace, kMaxColumnSpace);
        // With x = 72, text ending at 250.5 and the next column at 262.5, the gap is 12, the width
        // rounds up from 178.5 to 179 and x becomes 263. The next width is measured from 263, so
        // the rounding does not add up over the columns.
        const float width = std::ceil(nextLeft - gap - x);
        cols.columns[i] = {width, gap};
        x += width + gap;
    }
    // The last column takes what is left up to the right margin, including the earlier rounding,
    // and has no spacing behind it.
    cols.columns[n - 1] = {sectProperty.pageWidth - sectProperty.margins.right - x, 0.0f};
    cols.listedCount = static_cast<int32_t>(n);
}

// Derives one spacing from the narrowest gap between neighbouring columns. A gap of 14.5 less the
// margin of 2.836 is 11.664, which is cut to 11.66. The result lies between kMinColumnSpace and
// kMaxColumnSpace.
float QVDocxPageSection::minSeparatedColumSpace()
{
    const int64_t n = columnGroupArray != nullptr ? columnGroupArray->count() : 0;
    if (n < 2) {
        return kMinColumnSpace;
    }
    float smallest = 0.0f;
    for (int64_t i = 0; i + 1 < n; ++i) {
        const float gap = _minLeftXOfLineArrayA(groupAt(columnGroupArray, i + 1)) -
                          _maxRightXOfLineArrayA_SpaceBehind(groupAt(columnGroupArray, i));
        // A value of 0 in smallest means none found yet. Columns that touch or overlap are
        // skipped, and if that holds for every pair the result falls back to the minimum.
        if (gap > 0.0f && (smallest <= 0.0f || gap < smallest)) {
            smallest = gap;
        }
    }
    const float v = smallest - kColumnSpaceMargin;
    const float space = v > kMaxColumnSpace ? kMaxColumnSpace : floorHundredths(v);
    return std::max(space, kMinColumnSpace);
}

// Tests whether equal columns fit the text: the middle of each gap they would have must fall
// strictly between the text on its two sides. On success space is rewritten from the tightest
// clearance found; on failure it is left alone.
bool QVDocxPageSection::isPageSectionEquallySeparatedColums(float* space)
{
    const int64_t n = columnGroupArray != nullptr ? columnGroupArray->count() : 0;
    if (n < 2 || space == nullptr) {
        return true;
    }
    const float left = sectProperty.margins.left;
    const float textWidth = sectProperty.pageWidth - left - sectProperty.margins.right;
    const float s = *space;
    const float w = (textWidth - static_cast<float>(n - 1) * s) / static_cast<float>(n);
    // The smallest distance from a gap's middle to the text beside it. Starting at s means the
    // spacing written back is not larger than the one passed in.
    float m = s;
    for (int64_t i = 0; i + 1 < n; ++i) {
        // The middle of the i-th gap of equal columns: i + 1 columns and i gaps to its left.
        const float split =
            left + static_cast<float>(i + 1) * w + static_cast<float>(i) * s + s / 2.0f;
        const float rightEdge = _maxRightXOfLineArrayA_SpaceBehind(groupAt(columnGroupArray, i));
        const float leftEdge = _minLeftXOfLineArrayA(groupAt(columnGroupArray, i + 1));
        if (!(rightEdge < split && split < leftEdge)) {
            return false;
        }
        m = std::min({m, split - rightEdge, leftEdge - split});
        if (m < kMinColumnSpace) {
            return false;
        }
    }
    // Turns the clearance into a spacing, taking off more as it grows: 3 becomes 2.836, 5 becomes
    // 4 and 7.5 becomes 5.5. Up to 1 it is used as it is.
    if (m <= 1.0f) {
        *space = m;
    } else if (m < kColumnSpaceMargin) {
        *space = floorHundredths(m);
    } else if (m < 4.0f) {
        *space = kColumnSpaceMargin;
    } else if (m < 6.0f) {
        *space = floorHundredths(m - 1.0f);
    } else if (m < kMaxColumnSpace) {
        *space = floorHundredths(m - 2.0f);
    } else {
        *space = kMaxColumnSpace;
    }
    return true;
}

// Returns 0 when there is no line, which a caller cannot tell from text that starts at x = 0.
float QVDocxPageSection::_minLeftXOfLineArrayA(QVArray* lines)
{
    bool any = false;
    float result = 0.0f;
    for (int64_t i = 0; lines != nullptr && i < lines->count(); ++i) {
        if (auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(i)) {
            const float x = line->lineFrame.origin.x;
            result = any ? std::min(result, x) : x;
            any = true;
        }
    }
    return result;
}

float QVDocxPageSection::_maxRightXOfLineArrayA_SpaceBehind(QVArray* lines)
{
    bool any = false;
    float result = 0.0f;
    for (int64_t i = 0; lines != nullptr && i < lines->count(); ++i) {
        auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(i);
        if (line == nullptr) {
            continue;
        }
        // The trailing space is asked for only when the line has runs; without them the frame's
        // right edge is used alone.
        const float behind = line->runTextArray != nullptr && line->runTextArray->count() > 0
                                 ? line->behindTextSpaceWidth()
                                 : 0.0f;
        const float x = QVRectGetMaxX(line->lineFrame) + behind;
        result = any ? std::max(result, x) : x;
        any = true;
    }
    return result;
}

// Returns the size of the largest set of lines that share an edge with one of them. Left edges 72,
// 74 and 76 give 3, because 74 is within 3 of both others, although 72 and 76 do not match each
// other. With at least one line the result is 1 or more, as a line matches itself.
int QVDocxPageSection::NumberOf(QVArray* lines, QVDocx_PPr_JC align)
{
    struct Key {
        float a;
        float b;
    };
    std::vector<Key> keys;
    for (int64_t i = 0; lines != nullptr && i < lines->count(); ++i) {
        auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(i);
        if (line == nullptr) {
            continue;
        }
        const QVRect f = line->lineFrame;
        switch (align) {
        case QVDocx_PPr_JC_Right:
            keys.push_back({QVRectGetMaxX(f), 0.0f});
            break;
        case QVDocx_PPr_JC_Center:
            keys.push_back({QVRectGetMidX(f), 0.0f});
            break;
        case QVDocx_PPr_JC_Both:
        case QVDocx_PPr_JC_Distribute:
            // Justified text has to agree on both edges at once. The other alignments leave b at
            // 0, so only their one key decides.
            keys.push_back({f.origin.x, QVRectGetMaxX(f)});
            break;
        default:
            keys.push_back({f.origin.x, 0.0f});
            break;
        }
    }
    int best = 0;
    for (const Key& k : keys) {
        int count = 0;
        for (const Key& other : keys) {
            if (std::fabs(k.a - other.a) < kAlignKeyTolerance &&
                std::fabs(k.b - other.b) < kAlignKeyTolerance) {
                ++count;
            }
        }
        best = std::max(best, count);
    }
    return best;
}

QVDocx_PPr_JC QVDocxPageSection::RecognizeTextAlignTrend(QVArray* lines, QVRect contentFrame,
                                                         QVRect columnFrame)
{
    // The first line (often indented or a heading) does not vote.
    auto* rest = new QVArray();
    for (int64_t i = 1; lines != nullptr && i < lines->count(); ++i) {
        rest->addObject(lines->objectAtIndex(static_cast<long>(i)));
    }
    const int64_t n = rest->count();
    if (n == 0) {
        rest->release();
        return QVDocx_PPr_JC_Left;
    }
    const float count = static_cast<float>(n);
    const float l = static_cast<float>(NumberOf(rest, QVDocx_PPr_JC_Left)) / count;
    const float r = static_cast<float>(NumberOf(rest, QVDocx_PPr_JC_Right)) / count;
    const float c = static_cast<float>(NumberOf(rest, QVDocx_PPr_JC_Center)) / count;
    const float j = static_cast<float>(NumberOf(rest, QVDocx_PPr_JC_Both)) / count;
    rest->release();
    const float err = std::fabs(QVRectGetMidX(contentFrame) - QVRectGetMidX(columnFrame));
    // One or two voting lines are too few for shares to mean much, so centring also needs the
    // text's middle within 3 of the column's middle; otherwise the trend is left.
    if (n <= 2) {
        return err < kAlignKeyTolerance && l <= c ? QVDocx_PPr_JC_Center : QVDocx_PPr_JC_Left;
    }
    if (l >= r) {
        if (c > l) {
            return QVDocx_PPr_JC_Center;
        }
        // Left edges agree at least as well as right ones. If half the lines or more match on both
        // edges the column is justified: 8 of 10 such lines give 0.8.
        return j >= 0.5f ? QVDocx_PPr_JC_Both : QVDocx_PPr_JC_Left;
    }
    if (c > r) {
        return QVDocx_PPr_JC_Center;
    }
    // Right edges agree best here. If left edges still agree better than centres, both sides look
    // aligned and the text counts as justified; if not, it is right aligned.
    return l > c ? QVDocx_PPr_JC_Both : QVDocx_PPr_JC_Right;
}

// Chooses one line's alignment in stages: cases that settle it at once, then the side of the
// column the text lies on, then the ladder of tolerances. The early returns also bypass the symbol
// font check at the end.
QVDocx_PPr_JC QVDocxPageSection::RecognizeTextAlign(QVDocxRunTextLine* line,
                                                    QVDocxRunTextLine* previous, QVDocx_PPr_JC,
                                                    QVDocx_PPr_JC trend, QVRect contentFrame,
                                                    QVRect columnFrame)
{
    if (line == nullptr) {
        return trend;
    }
    const QVRect f = line->lineFrame;
    if (f.size.width <= kAlignMinLineWidth) {
        return trend;
    }
    // Compared with the line above and ahead of the trend, so it wins over a justified or centred
    // trend too: left edges of 72 and 72.8 give left.
    if (previous != nullptr &&
        std::fabs(previous->lineFrame.origin.x - f.origin.x) <= kSameLeftEdge) {
        return QVDocx_PPr_JC_Left;
    }
    if (std::max(f.size.height, kFillColumnMinRoom) >
        QVHalvernUtilities::WidthOfNoneIntersectRect(columnFrame, f)) {
        return trend;
    }
    const float columnMid = QVRectGetMidX(columnFrame);
    // If all of the text lies in one half of the column, that side decides and the line's own
    // edges are not looked at.
    if (QVRectGetMaxX(contentFrame) < columnMid) {
        return QVDocx_PPr_JC_Left;
    }
    if (contentFrame.origin.x > columnMid) {
        return QVDocx_PPr_JC_Right;
    }
    const float eL = std::fabs(f.origin.x - contentFrame.origin.x);
    const float eR = std::fabs(QVRectGetMaxX(f) - QVRectGetMaxX(contentFrame));
    const float eC = std::fabs(QVRectGetMidX(f) - QVRectGetMidX(contentFrame));
    QVDocx_PPr_JC result = trend;
    bool decided = false;
    if (trend == QVDocx_PPr_JC_Center) {
        // Centred trend. Reading taken: once the left edge matches at some tolerance (before
        // the right edge matched alone), the line is justified when its right edge lies within
        // the ladder's last tolerance (1018), else left. A right edge matching first gives
        // right; matching neither keeps the centre.
        if (eC < kAlignKeyTolerance) {
            // A centred line whose edges both match as well spans the full text width, which is
            // what a justified line looks like.
            result = eL < kAlignKeyTolerance && eR < kAlignKeyTolerance ? QVDocx_PPr_JC_Both
                                                                        : QVDocx_PPr_JC_Center;
            decided = true;
        }
        for (float t = kLadderStart; !decided && t <= kLadderEnd; t += kLadderStep) {
            // Right needs the right edge to match while the left one still does not. With eL = 20
            // and eR = 6 nothing matches at 3, and at 8 only the right edge does.
            if (eR < t && eL >= t) {
                result = QVDocx_PPr_JC_Right;
                decided = true;
            } else if (eL < t) {
                result = eR < kLadderEnd ? QVDocx_PPr_JC_Both : QVDocx_PPr_JC_Left;
                decided = true;
            }
        }
        if (!decided) {
            result = QVDocx_PPr_JC_Center;
        }
    } else {
        // Left (or justified) and right trends look first at the edge they favour.
        const bool rightTrend = trend == QVDocx_PPr_JC_Right;
        // Swapping the roles of the edges lets one loop serve both trends; the favoured edge is
        // tested first on each rung.
        const float favoured = rightTrend ? eR : eL;
        const float other = rightTrend ? eL : eR;
        const QVDocx_PPr_JC favouredAlign = rightTrend ? QVDocx_PPr_JC_Right : QVDocx_PPr_JC_Left;
        const QVDocx_PPr_JC otherAlign = rightTrend ? QVDocx_PPr_JC_Left : QVDocx_PPr_JC_Right;
        for (float t = kLadderStart; !decided && t <= kLadderEnd; t += kLadderStep) {
            if (favoured < t) {
                // With a left trend, eL = 4 and eR = 6 both match at 8 and give justified. With eL
                // = 10 and eR = 4 only the right edge matches at 8, so the line is right aligned
                // despite the trend.
                result = other < t ? QVDocx_PPr_JC_Both : favouredAlign;
                decided = true;
            } else if (other < t) {
                result = otherAlign;
                // Centring is considered on the first rung only, once neither edge is within 3.
                // Later rungs are loose enough for an edge to match by chance.
                decided = true;
            } else if (t == kLadderStart && eC < kAlignKeyTolerance) {
                result = QVDocx_PPr_JC_Center;
                decided = true;
            }
        }
        if (!decided) {
            result = rightTrend ? QVDocx_PPr_JC_Right : trend;
        }
    }
    // Symbol fonts draw bullets and markers whose boxes say nothing about alignment.
    if (result != QVDocx_PPr_JC_Left) {
        // Only the first run is looked at, since a marker opens its line. A line without runs, or
        // one that starts with another kind of object, keeps the result found above.
        QVDocxRunText* first = line->runTextArray != nullptr
                                   ? line->runTextArray->objectAtIndexAs<QVDocxRunText>(0)
                                   : nullptr;
        if (first != nullptr && first->isSymbolFontName()) {
            return QVDocx_PPr_JC_Left;
        }
    }
    return result;
}
