// A section's paragraph spacing fixes and the merging of lines into paragraphs: the rounding
// error of exact line spacings is given back on the last paragraph, the space between two
// paragraphs becomes the spacing before of the lower one, blank paragraphs fold into their
// neighbours' spacing, and (when the Word options ask for it) consecutive one-line paragraphs
// that read as one PDF paragraph become a single paragraph with its alignment and indents.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVCharacterSet.h"
#include "foundation/text/QVString.h"

namespace {

// DOCX writes lengths in twentieths of a point.
constexpr double kTwipsPerPoint = 20.0;
// Float error of an indent computed from values already on twips, in twips.
constexpr double kTwipEpsilon = 1e-3;
// A blank paragraph gives its height to the text above only when it is no more than this
// taller than that text's line; a taller one keeps the rest as its own line.
constexpr float kBlankFoldMargin = 8.0f;
// A line whose widest gap between runs exceeds this, or this many line heights, is laid out
// like a table row, not running text.
constexpr float kTableGap = 120.0f;
constexpr float kTableGapHeights = 3.7f;
// Tabs at least this wide mark a line as laid out, not running text.
constexpr float kLayoutTabWidth = 24.0f;
// Lines of one paragraph differ in height by at most this share.
constexpr float kHeightShare = 0.2f;
// Baseline steps inside one paragraph differ by at most this.
constexpr float kStepTolerance = 2.0f;
// A second line may start this many of its heights left or right of the first (a first-line
// indent).
constexpr float kFirstLineIndentHeights = 4.1f;
// Edges count as equal within a tenth of the line height, at least a point.
constexpr float kEdgeShare = 0.1f;
constexpr float kMinEdgeTolerance = 1.0f;
// A group of two whose second line is indented by more than this is a heading and its text.
constexpr float kSecondLineIndent = 1.0f;
// Fewer estimated characters than this, or a narrower text, gives no reliable test of where
// the lines broke.
constexpr float kMinCharacters = 3.0f;
constexpr float kMinUnionWidth = 15.0f;
// A merged paragraph keeps a right indent only when the column reaches this far past its text.
constexpr float kRightIndentSlack = 3.0f;
// Starting value of the search for the smallest indent below the first line.
constexpr float kNoIndent = 9999.9f;

// Characters that open a bullet or a form box: such a line starts an item of its own.
constexpr std::string_view kBulletChars = "·•★☆♦◆◊◇‣⇒➢";
constexpr std::string_view kFormBoxChars = "□√◇◼";
// Leaders of a table of contents.
constexpr std::string_view kDotLeader = "....";
constexpr std::string_view kMiddleDotLeader = "····";
// TeX and others set their leaders as dots with a blank between them.
constexpr std::string_view kSpacedDotLeader = ". . . .";
constexpr std::string_view kEllipsis = "…";

// A table-of-contents leader: four dots in a row, close or spaced.
bool hasLeader(std::string_view text)
{
    return text.find(kDotLeader) != std::string_view::npos ||
           text.find(kMiddleDotLeader) != std::string_view::npos ||
           text.find(kSpacedDotLeader) != std::string_view::npos;
}

std::string_view textOf(QVString* text)
{
    const char* chars = QVString::CharsOf(text);
    return chars != nullptr ? std::string_view(chars, static_cast<size_t>(text->byteLength()))
                            : std::string_view();
}

std::string_view lineTextOf(QVDocxRunTextLine* line)
{
    return line != nullptr ? textOf(line->lineText) : std::string_view();
}

size_t utf8Length(unsigned char lead)
{
    return static_cast<size_t>(QVCharacterSet::_getUtf8CharLength(lead));
}

// The bytes of the first / last UTF-8 character (empty for an empty text).
std::string_view firstCharacter(std::string_view text)
{
    return text.empty() ? text : text.substr(0, std::min(utf8Length(text[0]), text.size()));
}

std::string_view lastCharacter(std::string_view text)
{
    size_t start = text.size();
    while (start > 0) {
        --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) {
            break;
        }
    }
    return text.substr(start);
}

// Whether the text holds any character of set (both UTF-8, so a match is a whole character).
bool containsAnyCharacter(std::string_view text, std::string_view set)
{
    while (!set.empty()) {
        const std::string_view character = firstCharacter(set);
        if (text.find(character) != std::string_view::npos) {
            return true;
        }
        set.remove_prefix(character.size());
    }
    return false;
}

bool endsWithColon(std::string_view text)
{
    return text.ends_with(":") || text.ends_with("：");
}

bool isWhitespaceByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The predefined sets, built once (their factories answer pooled objects) and kept.
const QVCharacterSet* listSet()
{
    static const QVCharacterSet* const set = [] {
        QVAutoReleasePoolScope pool;
        return new QVCharacterSet(QVCharacterSet::listCharacterSet());
    }();
    return set;
}

const QVCharacterSet* punctuationSet()
{
    static const QVCharacterSet* const set = [] {
        QVAutoReleasePoolScope pool;
        return new QVCharacterSet(QVCharacterSet::punctuationCharacterSet());
    }();
    return set;
}

bool isMember(const QVCharacterSet* set, std::string_view character)
{
    return !character.empty() && set->containsChars(character.data(), character.size());
}

// Whether a blank belongs between two joined lines: after or before a full-width character
// only when that character is punctuation, otherwise always.
bool needsBlankBetween(std::string_view upper, std::string_view lower)
{
    const std::string_view last = lastCharacter(upper);
    if (last.size() > 1) {
        return isMember(punctuationSet(), last);
    }
    const std::string_view first = firstCharacter(lower);
    if (first.size() > 1) {
        return isMember(punctuationSet(), first);
    }
    return true;
}

// The run's choice, from the copy of the Word options the page keeps; a section without a
// page takes the defaults.
bool isMergeParagraphsOn(QVDocxPage* page)
{
    return page != nullptr ? page->wordOptions.isMergeParagraphs
                           : QVPDF2WordOptions().isMergeParagraphs;
}

// Rounded down to twips; a value already on a twip (up to float error) stays there.
float floor20(float value)
{
    return static_cast<float>(
        std::floor(static_cast<double>(value) * kTwipsPerPoint + kTwipEpsilon) / kTwipsPerPoint);
}

QVDocxParagraph* paragraphAt(QVArray* array, int64_t i)
{
    return array != nullptr ? array->objectAtIndexAs<QVDocxParagraph>(i) : nullptr;
}

float lineLeft(QVDocxRunTextLine* line)
{
    return QVRectGetMinX(line->lineFrame);
}

float lineRight(QVDocxRunTextLine* line)
{
    return QVRectGetMaxX(line->lineFrame);
}

float lineCentre(QVDocxRunTextLine* line)
{
    return QVRectGetMidX(line->lineFrame);
}

float lineHeight(QVDocxRunTextLine* line)
{
    return line->lineFrame.size.height;
}

float edgeTolerance(QVDocxRunTextLine* line)
{
    return std::max(kMinEdgeTolerance, lineHeight(line) * kEdgeShare);
}

// The first lines of the paragraphs; false when one is missing.
bool firstLinesOf(QVArray* paragraphs, QVDocxRunTextLine** lines, int64_t count)
{
    for (int64_t i = 0; i < count; ++i) {
        QVDocxParagraph* paragraph = paragraphAt(paragraphs, i);
        lines[i] = paragraph != nullptr ? paragraph->firstRunTextLine() : nullptr;
        if (lines[i] == nullptr) {
            return false;
        }
    }
    return true;
}

float roomOf(QVDocxParagraph* paragraph)
{
    return paragraph->yBefore + paragraph->yHeight + paragraph->yAfter;
}

// Whether the first paragraph of a column must stay a paragraph of its own.
bool standsAlone(QVDocxRunTextLine* line)
{
    if (line == nullptr) {
        return true;
    }
    const std::string_view text = lineTextOf(line);
    if (line->lineText == nullptr || line->lineText->length() <= 1) {
        return true;
    }
    const float widestGap = line->getMaxSpaceWidth();
    if (widestGap > kTableGap || widestGap > kTableGapHeights * lineHeight(line)) {
        return true;
    }
    return hasLeader(text) || endsWithColon(text);
}

// Whether a paragraph may continue the text above by what it is (not where it lies): not
// blank, no wide tabs, no symbol font, no bullet, list mark or leader.
bool canContinue(QVDocxParagraph* paragraph, QVDocxRunTextLine* line)
{
    if (line == nullptr || paragraph->isHaveRunTabForMinWidth(kLayoutTabWidth)) {
        return false;
    }
    auto* firstRun = line->runTextArray != nullptr
                         ? line->runTextArray->objectAtIndexAs<QVDocxRunText>(0)
                         : nullptr;
    if (firstRun == nullptr || firstRun->isSymbolFontName()) {
        return false;
    }
    const std::string_view text = lineTextOf(line);
    if (containsAnyCharacter(text, kBulletChars) || containsAnyCharacter(text, kFormBoxChars)) {
        return false;
    }
    if (isMember(listSet(), firstCharacter(text)) || text.starts_with("o ")) {
        return false;
    }
    return !hasLeader(text) && text.find(kEllipsis) == std::string_view::npos;
}

QVDocx_PPr_JC alignmentForGroup(QVArray* group, int64_t index)
{
    if (index == 1) {
        return QVDocxPageSection::Recognize2LineTextAlignForMerger(group);
    }
    if (index == 2) {
        return QVDocxPageSection::Recognize3LineTextAlignForMerger(group);
    }
    return QVDocxPageSection::Recognize4LineTextAlignForMerger(group);
}

bool isLeftLike(QVDocx_PPr_JC align)
{
    return align == QVDocx_PPr_JC_Left || align == QVDocx_PPr_JC_Both ||
           align == QVDocx_PPr_JC_Distribute;
}

// Whether line q lies where a next line of a paragraph aligned so, after line p, would lie.
bool isPlacedAsNextLine(QVDocxRunTextLine* p, QVDocxRunTextLine* q, QVDocx_PPr_JC align,
                        int64_t index)
{
    const float w = edgeTolerance(p);
    if (isLeftLike(align)) {
        if (index == 1) {
            return std::fabs(lineLeft(p) - lineLeft(q)) <= kFirstLineIndentHeights * lineHeight(q);
        }
        return !(lineLeft(p) > lineLeft(q) + w || lineLeft(q) - w > lineLeft(p));
    }
    if (align == QVDocx_PPr_JC_Right) {
        if (index >= 2 && lineRight(q) - lineRight(p) > w) {
            return false;
        }
        return !(lineRight(p) - lineRight(q) > w);
    }
    if (align == QVDocx_PPr_JC_Center) {
        return !(std::fabs(lineCentre(q) - lineCentre(p)) > w);
    }
    return true;
}

} // namespace

void QVDocxPageSection::optimizeParagraphs()
{
    if (headBlankParagraphArray->count() >= 2) {
        fixErrorHeightSpacingInParagraphs(headBlankParagraphArray);
    }
    for (int64_t i = 0; i < columnParagraphArray->count(); ++i) {
        auto* column = columnParagraphArray->objectAtIndexAs<QVArray>(i);
        if (column != nullptr && column->count() >= 2) {
            fixErrorHeightSpacingInParagraphs(column);
        }
    }
    if (columnParagraphArray->count() > 0) {
        QVArray* fitted = autoFitParagraphSpacing(3);
        QVReleaseAndClear(columnParagraphArray);
        columnParagraphArray = fitted;
    }
    if (!isMergeParagraphsOn(page)) {
        return;
    }
    auto* merged = new QVArray();
    for (int64_t i = 0; i < columnParagraphArray->count(); ++i) {
        auto* column = columnParagraphArray->objectAtIndexAs<QVArray>(i);
        QVArray* joined = column != nullptr ? mergeParagraphsIfNeed(column) : new QVArray();
        merged->addObject(joined);
        joined->release();
    }
    QVReleaseAndClear(columnParagraphArray);
    columnParagraphArray = merged;
}

void QVDocxPageSection::fixErrorHeightSpacingInParagraphs(QVArray* paragraphs)
{
    double exact = 0.0;
    double written = 0.0;
    QVDocxParagraph* last = nullptr;
    for (int64_t i = 0; paragraphs != nullptr && i < paragraphs->count(); ++i) {
        QVDocxParagraph* paragraph = paragraphAt(paragraphs, i);
        if (paragraph == nullptr) {
            continue;
        }
        const double line = paragraph->pProperty.lineSpacing;
        exact += line;
        written += std::round(line * kTwipsPerPoint);
        last = paragraph;
    }
    if (last != nullptr) {
        last->setSpaceLine(
            static_cast<float>(last->pProperty.lineSpacing + (exact - written / kTwipsPerPoint)));
    }
}

QVArray* QVDocxPageSection::autoFitParagraphSpacing(int)
{
    auto* columns = new QVArray();
    for (int64_t c = 0; c < columnParagraphArray->count(); ++c) {
        auto* source = columnParagraphArray->objectAtIndexAs<QVArray>(c);
        auto* column = new QVArray();
        columns->addObject(column);
        column->release();
        QVDocxParagraph* above = nullptr;
        for (int64_t i = 0; source != nullptr && i < source->count(); ++i) {
            QVObject* object = source->objectAtIndex(static_cast<long>(i));
            column->addObject(object);
            auto* below = dynamic_cast<QVDocxParagraph*>(object);
            if (above == nullptr || below == nullptr) {
                above = below;
                continue;
            }
            const bool aboveBlank = above->isParagraphBlankText();
            const bool belowBlank = below->isParagraphBlankText();
            if (aboveBlank) {
                above = below;
                continue;
            }
            if (belowBlank) {
                QVDocxRunTextLine* line = above->firstRunTextLine();
                const float h = line != nullptr ? lineHeight(line) : 0.0f;
                const float after = above->pProperty.spaceAfter;
                if (line == nullptr || h <= after) {
                    above = below;
                    continue;
                }
                // The text's room below grows with its spacing after, so that the paragraph
                // it may join later still keeps that space below it.
                const float blankLine = below->pProperty.lineSpacing;
                if (h < blankLine - kBlankFoldMargin) {
                    // The text keeps one of its lines of space below; the blank keeps the rest.
                    above->setSpaceLineAfter(h);
                    below->setBlankParagraphSpaceLine(blankLine - (h - after));
                    above->yAfter += h - after;
                    above = below;
                } else {
                    // The blank is no taller than a line: its whole room goes below the text.
                    const float taken =
                        blankLine + below->pProperty.spaceBefore + below->pProperty.spaceAfter;
                    above->setSpaceLineAfter(after + taken);
                    above->yAfter += taken;
                    column->removeLastObject();
                }
                continue;
            }
            const float gap = above->pProperty.spaceAfter + below->pProperty.spaceBefore;
            if (gap > 0.0f) {
                above->setSpaceLineAfter(0.0f);
                above->yAfter = 0.0f;
                below->setSpaceLineBefore(gap);
                below->yBefore = gap;
            }
            above = below;
        }
    }
    return columns;
}

QVArray* QVDocxPageSection::mergeParagraphsIfNeed(QVArray* paragraphs)
{
    auto* result = new QVArray();
    auto* left = paragraphs != nullptr ? new QVArray(paragraphs) : new QVArray();
    while (left->count() > 0) {
        if (paragraphAt(left, 0) == nullptr) {
            // Anything but a paragraph passes through as it is.
            result->addObject(left->objectAtIndex(0));
            left->removeObjectAtIndex(0, false);
            continue;
        }
        QVDocx_PPr_JC align = QVDocx_PPr_JC_Left;
        QVArray* group = findMergeParagraphs(left, &align);
        QVDocxParagraph* merged = mergeParagraphs(group, align);
        if (merged != nullptr) {
            result->addObject(merged);
            merged->release();
        }
        if (group->count() > 0) {
            left->removeObjectsInArray(group);
        } else {
            left->removeObjectAtIndex(0, false);
        }
        group->release();
    }
    left->release();
    return result;
}

QVArray* QVDocxPageSection::findMergeParagraphs(QVArray* paragraphs, QVDocx_PPr_JC* align)
{
    if (paragraphs == nullptr || paragraphs->count() <= 1) {
        return paragraphs != nullptr ? new QVArray(paragraphs) : new QVArray();
    }
    auto* group = new QVArray();
    QVDocxParagraph* accepted = paragraphAt(paragraphs, 0);
    if (accepted == nullptr) {
        group->addObject(paragraphs->objectAtIndex(0));
        return group;
    }
    group->addObject(accepted);
    QVDocxRunTextLine* p = accepted->firstRunTextLine();
    if (standsAlone(p)) {
        return group;
    }
    QVDocx_PPr_JC alignment = QVDocx_PPr_JC_Left;
    float step = 0.0f;
    for (int64_t i = 1; i < paragraphs->count(); ++i) {
        QVDocxParagraph* next = paragraphAt(paragraphs, i);
        if (next == nullptr) {
            break;
        }
        QVDocxRunTextLine* q = next->firstRunTextLine();
        if (!canContinue(next, q)) {
            break;
        }
        if (std::fabs(lineHeight(q) - lineHeight(p)) > kHeightShare * lineHeight(p)) {
            break;
        }
        if (!accepted->isHaveSameFontSizeParagraph(next)) {
            break;
        }
        float t = std::fabs(q->yBase - p->yBase);
        if (i >= 2) {
            if (std::fabs(t - step) > kStepTolerance) {
                break;
            }
            t = step;
        }
        step = t;
        group->addObject(next);
        bool fits = t <= 0.0f || testAllHeightEnough(group, t);
        const QVDocx_PPr_JC u = fits ? alignmentForGroup(group, i) : QVDocx_PPr_JC_Left;
        fits = fits && canBeExtendWidth(group, u) && isPlacedAsNextLine(p, q, u, i);
        if (!fits) {
            group->removeLastObject();
            break;
        }
        accepted = next;
        p = q;
        alignment = u;
        if (endsWithColon(lineTextOf(q))) {
            break;
        }
    }
    if (group->count() >= 2) {
        if (align != nullptr) {
            *align = alignment;
        }
        QVDocxParagraph* first = paragraphAt(group, 0);
        QVDocxParagraph* second = paragraphAt(group, 1);
        if (group->count() == 2 &&
            second->pProperty.leftIndent > first->pProperty.leftIndent + kSecondLineIndent) {
            group->removeLastObject();
        }
    }
    return group;
}

QVDocxParagraph* QVDocxPageSection::mergeParagraphs(QVArray* paragraphs, QVDocx_PPr_JC align)
{
    const int64_t count = paragraphs != nullptr ? paragraphs->count() : 0;
    if (count == 0) {
        return nullptr;
    }
    QVDocxParagraph* first = paragraphAt(paragraphs, 0);
    if (count == 1) {
        return first != nullptr ? first->retain() : nullptr;
    }
    QVDocxParagraph* last = paragraphAt(paragraphs, count - 1);
    if (first == nullptr || last == nullptr) {
        return nullptr;
    }
    auto* lines = new QVArray();
    float total = 0.0f;
    bool columnBreak = false;
    for (int64_t i = 0; i < count; ++i) {
        QVDocxParagraph* paragraph = paragraphAt(paragraphs, i);
        if (paragraph == nullptr) {
            continue;
        }
        lines->addObjectsFromArray(paragraph->runTextLineArray);
        total += roomOf(paragraph);
        columnBreak = columnBreak || paragraph->isColumnBreak;
    }
    for (int64_t i = 0; i + 1 < lines->count(); ++i) {
        auto* upper = lines->objectAtIndexAs<QVDocxRunTextLine>(i);
        auto* lower = lines->objectAtIndexAs<QVDocxRunTextLine>(i + 1);
        if (upper == nullptr || lower == nullptr) {
            continue;
        }
        const std::string_view upperText = lineTextOf(upper);
        const std::string_view lowerText = lineTextOf(lower);
        const bool spaced = (!upperText.empty() && isWhitespaceByte(upperText.back())) ||
                            (!lowerText.empty() && isWhitespaceByte(lowerText.front()));
        if (!spaced && needsBlankBetween(upperText, lowerText)) {
            upper->addBlankSpaceTextBehind();
        }
    }
    auto* merged =
        new QVDocxParagraph(lines, first->yBefore, total - first->yBefore - last->yAfter,
                            last->yAfter, first->columnFrameA, align, first->sectProperty);
    lines->release();
    merged->rProperty = first->rProperty;
    merged->isColumnBreak = columnBreak;
    QVDocx_PPr& pPr = merged->pProperty;
    if (align == QVDocx_PPr_JC_Center) {
        pPr.firstLine = 0.0f;
        pPr.leftIndent = std::max(0.0f, Ind_MinLeftOfParagraphs(paragraphs));
    } else {
        pPr.leftIndent = std::max(0.0f, floor20(Ind_SubMinLeftOfParagraphs(paragraphs)));
        pPr.firstLine = floor20(first->pProperty.leftIndent - pPr.leftIndent);
    }
    const float columnRight = QVRectGetMaxX(merged->columnFrameA);
    const float textRight = QVRectGetMaxX(merged->contentFrame);
    if (columnRight > textRight + kRightIndentSlack) {
        pPr.rightIndent = std::max(0.0f, floor20(columnRight - textRight - kRightIndentSlack));
    }
    pPr.justification = align;
    return merged;
}

bool QVDocxPageSection::testAllHeightEnough(QVArray* paragraphs, float distance)
{
    float total = 0.3f * distance;
    int64_t n = 0;
    for (int64_t i = 0; paragraphs != nullptr && i < paragraphs->count(); ++i) {
        if (QVDocxParagraph* paragraph = paragraphAt(paragraphs, i)) {
            total += roomOf(paragraph);
            ++n;
        }
    }
    return total - static_cast<float>(n) * distance > std::min(-distance / 5.0f, -1.0f);
}

bool QVDocxPageSection::canBeExtendWidth(QVArray* paragraphs, QVDocx_PPr_JC align)
{
    const int64_t count = paragraphs != nullptr ? paragraphs->count() : 0;
    if (count == 0) {
        return false;
    }
    QVRect unionFrame = QVRectZero;
    float characters = 0.0f;
    for (int64_t i = 0; i < count; ++i) {
        QVDocxParagraph* paragraph = paragraphAt(paragraphs, i);
        if (paragraph == nullptr) {
            return false;
        }
        const QVRect frame = paragraph->contentFrame;
        unionFrame = i == 0 ? frame : QVRectUnion(unionFrame, frame);
        if (frame.size.height > 0.0f) {
            characters += frame.size.width / frame.size.height;
        }
    }
    if (characters < kMinCharacters || unionFrame.size.width < kMinUnionWidth) {
        return false;
    }
    for (int64_t i = 1; i < count; ++i) {
        QVDocxRunTextLine* previous = paragraphAt(paragraphs, i - 1)->firstRunTextLine();
        if (previous == nullptr) {
            return false;
        }
        const float word = paragraphAt(paragraphs, i)->firstWordWidth();
        if (isLeftLike(align)) {
            // The first word would have fitted at the end of the line above.
            if (lineRight(previous) + word - QVRectGetMaxX(unionFrame) < 1.0f) {
                return false;
            }
        } else if (align == QVDocx_PPr_JC_Right) {
            if (i >= 2 && lineLeft(previous) - word > QVRectGetMinX(unionFrame) - 0.5f) {
                return false;
            }
        } else if (align == QVDocx_PPr_JC_Center) {
            if (unionFrame.size.width + 0.5f > previous->lineFrame.size.width + word) {
                return false;
            }
        }
    }
    return true;
}

QVDocx_PPr_JC QVDocxPageSection::Recognize2LineTextAlignForMerger(QVArray* paragraphs)
{
    const int64_t count = paragraphs != nullptr ? paragraphs->count() : 0;
    if (count != 2) {
        QVDocxParagraph* first = paragraphAt(paragraphs, 0);
        return first != nullptr ? first->pProperty.justification : QVDocx_PPr_JC_Left;
    }
    QVDocxRunTextLine* lines[2] = {};
    if (!firstLinesOf(paragraphs, lines, 2)) {
        return QVDocx_PPr_JC_Left;
    }
    QVDocxRunTextLine* a = lines[0];
    QVDocxRunTextLine* b = lines[1];
    const float w = edgeTolerance(a);
    const bool leftEqual = std::fabs(lineLeft(a) - lineLeft(b)) < w;
    const bool rightEqual = std::fabs(lineRight(a) - lineRight(b)) < w;
    if (leftEqual) {
        return rightEqual ? QVDocx_PPr_JC_Both : QVDocx_PPr_JC_Left;
    }
    if (rightEqual) {
        // A first line that starts further in while the column's middle lies right of it is
        // an indented first line of running text, not right-aligned text.
        const QVRect column = paragraphAt(paragraphs, 0)->columnFrameA;
        if (lineLeft(a) > lineLeft(b) && QVRectGetMidX(column) > lineLeft(a)) {
            return QVDocx_PPr_JC_Left;
        }
        return QVDocx_PPr_JC_Right;
    }
    return std::fabs(lineCentre(a) - lineCentre(b)) < w ? QVDocx_PPr_JC_Center : QVDocx_PPr_JC_Left;
}

QVDocx_PPr_JC QVDocxPageSection::Recognize3LineTextAlignForMerger(QVArray* paragraphs)
{
    if (paragraphs == nullptr || paragraphs->count() != 3) {
        return QVDocx_PPr_JC_Left;
    }
    QVDocxRunTextLine* lines[3] = {};
    if (!firstLinesOf(paragraphs, lines, 3)) {
        return QVDocx_PPr_JC_Left;
    }
    QVDocxRunTextLine* a = lines[0];
    QVDocxRunTextLine* b = lines[1];
    QVDocxRunTextLine* c = lines[2];
    const float w = edgeTolerance(a);
    auto near = [w](float x, float y) { return std::fabs(x - y) < w; };
    const bool abLeft = near(lineLeft(a), lineLeft(b));
    const bool bcLeft = near(lineLeft(b), lineLeft(c));
    const bool acLeft = near(lineLeft(a), lineLeft(c));
    const bool abRight = near(lineRight(a), lineRight(b));
    const bool bcRight = near(lineRight(b), lineRight(c));
    const bool acRight = near(lineRight(a), lineRight(c));
    const bool anyRight = abRight || bcRight || acRight;
    const bool acCentre = near(lineCentre(a), lineCentre(c));
    const bool abCentre = near(lineCentre(a), lineCentre(b));
    const bool bcCentre = near(lineCentre(b), lineCentre(c));
    if (abLeft) {
        if (bcLeft && anyRight) {
            return QVDocx_PPr_JC_Both;
        }
        if (abRight && bcRight) {
            return QVDocx_PPr_JC_Right;
        }
        return acCentre && abCentre ? QVDocx_PPr_JC_Center : QVDocx_PPr_JC_Left;
    }
    if (bcLeft) {
        if (anyRight) {
            return QVDocx_PPr_JC_Both;
        }
        return acCentre && abCentre ? QVDocx_PPr_JC_Center : QVDocx_PPr_JC_Left;
    }
    if (abRight) {
        if (bcRight) {
            return QVDocx_PPr_JC_Right;
        }
        return acCentre && bcCentre ? QVDocx_PPr_JC_Center : QVDocx_PPr_JC_Left;
    }
    if (abCentre) {
        return acCentre && bcCentre ? QVDocx_PPr_JC_Center : QVDocx_PPr_JC_Left;
    }
    if (bcRight) {
        return acLeft ? QVDocx_PPr_JC_Both : QVDocx_PPr_JC_Right;
    }
    if (bcCentre) {
        return QVDocx_PPr_JC_Center;
    }
    if (!acCentre) {
        return QVDocx_PPr_JC_Left;
    }
    return paragraphAt(paragraphs, 1)->pProperty.justification;
}

QVDocx_PPr_JC QVDocxPageSection::Recognize4LineTextAlignForMerger(QVArray* paragraphs)
{
    const int64_t count = paragraphs != nullptr ? paragraphs->count() : 0;
    if (count < 3) {
        return QVDocx_PPr_JC_Left;
    }
    auto* three =
        QVArray::NewArrayWithObjects(paragraphs->objectAtIndex(0), paragraphs->objectAtIndex(1),
                                     paragraphs->objectAtIndex(static_cast<long>(count - 1)));
    const QVDocx_PPr_JC align = Recognize3LineTextAlignForMerger(three);
    three->release();
    return align;
}

float QVDocxPageSection::Ind_MinLeftOfParagraphs(QVArray* paragraphs)
{
    bool any = false;
    float smallest = 0.0f;
    for (int64_t i = 0; paragraphs != nullptr && i < paragraphs->count(); ++i) {
        if (QVDocxParagraph* paragraph = paragraphAt(paragraphs, i)) {
            const float left = paragraph->pProperty.leftIndent;
            smallest = any ? std::min(smallest, left) : left;
            any = true;
        }
    }
    return smallest;
}

float QVDocxPageSection::Ind_SubMinLeftOfParagraphs(QVArray* paragraphs)
{
    const int64_t count = paragraphs != nullptr ? paragraphs->count() : 0;
    if (count == 0) {
        return 0.0f;
    }
    if (count == 1) {
        QVDocxParagraph* only = paragraphAt(paragraphs, 0);
        return only != nullptr ? only->pProperty.leftIndent : 0.0f;
    }
    float smallest = kNoIndent;
    for (int64_t i = 1; i < count; ++i) {
        if (QVDocxParagraph* paragraph = paragraphAt(paragraphs, i)) {
            smallest = std::min(smallest, paragraph->pProperty.leftIndent);
        }
    }
    return smallest;
}
