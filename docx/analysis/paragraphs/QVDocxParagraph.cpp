/*
 * Holds one paragraph as two parallel stores: the text lines that analysis fills through
 * addRunTextArray, and the write lines, arrays of runs, tabs, drawings and tables that are written
 * out. convertToWriteRunArrayFloatRunPict carries the text runs from the first store into the
 * second. The tab queries, the leader repair and the plain-text writer work on write lines, so
 * they find nothing until that store is filled. Several methods, the text writer among them,
 * change the paragraph as they run, so the order of calls affects the result.
 */
#include "docx/analysis/paragraphs/QVDocxParagraph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/runs/QVDocxRunTab.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/tables/drawings/QVDocxRunPict.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVTextFileWriter.h"

namespace {

// Line spacing at or below which a paragraph without content is left out.
constexpr float kIgnorableLineSpacing = 1.0f;
// Line spacing above which a plain-text paragraph starts on a line of its own.
constexpr float kTextLineBreakSpacing = 5.0f;

// Answers null when the slot holds something other than an array, which is why the loops over
// write lines test the line before using it.
QVArray* lineAt(QVArray* lines, int64_t i)
{
    return dynamic_cast<QVArray*>(lines->objectAtIndex(static_cast<long>(i)));
}

// The underline kind a leader text stands for, 0 for none ("__", "==", "..", "._" in turn).
int leaderKind(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    // The first match wins, so the order decides mixed leaders: "..__" gives 1, not 4. A pure
    // "._._" contains neither "__" nor ".." and so reaches the last test and gives 6.
    if (std::strstr(text, "__") != nullptr) {
        return 1;
    }
    if (std::strstr(text, "==") != nullptr) {
        return 2;
    }
    if (std::strstr(text, "..") != nullptr) {
        return 4;
    }
    if (std::strstr(text, "._") != nullptr) {
        return 6;
    }
    return 0;
}

} // namespace

// The two arrays and the paragraph text exist from construction on, and the other methods use them
// without a null test. Code that replaces one of them must put another object in its place.
QVDocxParagraph::QVDocxParagraph()
    : writeRunGroupArray(new QVArray()), runTextLineArray(new QVArray()),
      paragraphText(new QVString())
{
    pProperty = QVDocxUtilities::defaultPProperty();
    rProperty = QVDocxUtilities::defaultRProperty();
    sectProperty = QVDocxUtilities::defaultSectPropertyHidden();
}

// Drops this paragraph's references only; arrays and strings shared with a copy live on until the
// copy lets go of them too.
QVDocxParagraph::~QVDocxParagraph()
{
    QVReleaseAndClear(writeRunGroupArray);
    QVReleaseAndClear(runTextLineArray);
    QVReleaseAndClear(paragraphText);
    QVReleaseAndClear(firstWord);
}

// The copy shares the line arrays and strings with the original instead of cloning them: a run
// added to, or a tab removed from, either paragraph shows in both. The property records are
// assigned by value and can then differ. The caller owns the new paragraph.
QVDocxParagraph* QVDocxParagraph::copy()
{
    auto* copied = new QVDocxParagraph();
    copied->copyObjectFieldsFrom(this);
    copied->pProperty = pProperty;
    copied->rProperty = rProperty;
    copied->sectProperty = sectProperty;
    // The constructor has already given the copy an empty array, which must be released before the
    // pointer is overwritten or it would leak. The same holds for the next two members.
    QVReleaseAndClear(copied->writeRunGroupArray);
    copied->writeRunGroupArray = writeRunGroupArray->retain();
    QVReleaseAndClear(copied->runTextLineArray);
    copied->runTextLineArray = runTextLineArray->retain();
    QVReleaseAndClear(copied->paragraphText);
    copied->paragraphText = paragraphText->retain();
    copied->firstWord = firstWord != nullptr ? firstWord->retain() : nullptr;
    copied->resolvedHeight = resolvedHeight;
    copied->isColumnBreak = isColumnBreak;
    copied->yBefore = yBefore;
    copied->yHeight = yHeight;
    copied->yAfter = yAfter;
    copied->firstWordFont_ = firstWordFont_;
    copied->firstWordFontSize_ = firstWordFontSize_;
    copied->firstWordPerChar_ = firstWordPerChar_;
    copied->firstWordHasRun_ = firstWordHasRun_;
    copied->firstWordMeasured_ = firstWordMeasured_;
    copied->firstWordWidth_ = firstWordWidth_;
    copied->columnFrameA = columnFrameA;
    copied->contentFrame = contentFrame;
    return copied;
}

QVDocxParagraph* QVDocxParagraph::retain()
{
    QVObject::retain();
    return this;
}

// Names the pointer type, in a form that depends on the compiler, so it does not match className()
// and should not be compared with it.
const char* QVDocxParagraph::idClassName()
{
    return typeid(QVDocxParagraph*).name();
}

const char* QVDocxParagraph::className()
{
    return "QVDocxParagraph";
}

bool QVDocxParagraph::IsRunTab(QVObject* object)
{
    return dynamic_cast<QVDocxRunTab*>(object) != nullptr;
}

// The scan goes forward through the first write line and stops at the first text run it meets.
// Null when there is no such line or it has no text run.
QVDocxRunText* QVDocxParagraph::lastRunText()
{
    auto* line = writeRunGroupArray->objectAtIndexAs<QVArray>(0);
    for (int64_t i = 0; line != nullptr && i < line->count(); ++i) {
        if (auto* run = line->objectAtIndexAs<QVDocxRunText>(i)) {
            return run;
        }
    }
    return nullptr;
}

void QVDocxParagraph::addRunTextArray(QVArray* runs)
{
    if (runs == nullptr || runs->count() == 0) {
        return;
    }
    // Runs go to the existing first line if there is one, so repeated calls extend a single line
    // and never start a second.
    if (auto* line = runTextLineArray->objectAtIndexAs<QVDocxRunTextLine>(0)) {
        line->addRunTextArray(runs);
        return;
    }
    auto* line = new QVDocxRunTextLine();
    line->addRunTextArray(runs);
    runTextLineArray->addObject(line);
    // The array holds its own reference by now; this gives up the one from new.
    line->release();
}

bool QVDocxParagraph::IsRunPict(QVObject* object)
{
    return dynamic_cast<QVDocxRunPict*>(object) != nullptr;
}

// Gathers the text runs of the text lines in order, leaving other kinds of objects out. The result
// is a new array, empty rather than null when there is no text, and the caller must release it.
QVArray* QVDocxParagraph::collectAllRunTextArray()
{
    auto* result = new QVArray();
    for (int64_t i = 0; i < runTextLineArray->count(); ++i) {
        auto* line =
            dynamic_cast<QVDocxRunTextLine*>(runTextLineArray->objectAtIndex(static_cast<long>(i)));
        if (line == nullptr || line->runTextArray == nullptr) {
            continue;
        }
        for (int64_t j = 0; j < line->runTextArray->count(); ++j) {
            QVObject* run = line->runTextArray->objectAtIndex(static_cast<long>(j));
            if (dynamic_cast<QVDocxRunText*>(run) != nullptr) {
                result->addObject(run);
            }
        }
    }
    return result;
}

// A paragraph may be dropped only if it has small spacing, no section record, no text run and no
// drawing. Text is looked for in the text lines but drawings in the write lines, so both stores
// must be up to date. Tabs alone do not keep a paragraph.
bool QVDocxParagraph::isCanIgnore()
{
    if (pProperty.lineSpacing > kIgnorableLineSpacing || QVDocxSectPrIsPresent(sectProperty)) {
        return false;
    }
    QVArray* texts = collectAllRunTextArray();
    const bool hasText = texts->count() > 0;
    texts->release();
    if (hasText) {
        return false;
    }
    for (int64_t i = 0; i < writeRunGroupArray->count(); ++i) {
        QVArray* line = lineAt(writeRunGroupArray, i);
        for (int64_t j = 0; line != nullptr && j < line->count(); ++j) {
            if (IsRunPict(line->objectAtIndex(static_cast<long>(j)))) {
                return false;
            }
        }
    }
    return true;
}

// Judges by the first text line alone; no line, or a line without text, counts as blank.
bool QVDocxParagraph::isParagraphBlankText()
{
    if (runTextLineArray->count() == 0) {
        return true;
    }
    auto* first = dynamic_cast<QVDocxRunTextLine*>(runTextLineArray->objectAtIndex(0));
    if (first == nullptr || first->lineText == nullptr || first->lineText->byteLength() == 0) {
        return true;
    }
    return first->lineText->isOnlyWhitespace();
}

// Rebuilds the write lines as exactly one line, even an empty one for a paragraph without content.
// Tabs, and drawings on later lines, are not carried over.
void QVDocxParagraph::convertToWriteRunArrayFloatRunPict()
{
    // The drawings anchored in the first write line stay in front of the text runs.
    auto* merged = new QVArray();
    if (writeRunGroupArray->count() > 0) {
        QVArray* first = lineAt(writeRunGroupArray, 0);
        for (int64_t j = 0; first != nullptr && j < first->count(); ++j) {
            QVObject* object = first->objectAtIndex(static_cast<long>(j));
            if (IsRunPict(object)) {
                merged->addObject(object);
            }
        }
    }
    QVArray* texts = collectAllRunTextArray();
    merged->addObjectsFromArray(texts);
    texts->release();
    // Only after the drawings have been added to the new array may the old lines go, since those
    // lines may hold the last references to them.
    writeRunGroupArray->removeAllObjects();
    writeRunGroupArray->addObject(merged);
    merged->release();
}

// Turns leader text drawn over the same stretch as a word into an underline of that word. The
// first loop sorts runs into leaders and candidates, the second matches them by horizontal
// overlap; vertical position is not compared.
void QVDocxParagraph::fixOutsideSpacingError()
{
    std::vector<QVDocxRunText*> leaders;
    std::vector<QVDocxRunText*> candidates;
    int kind = 0;
    for (int64_t i = 0; i < writeRunGroupArray->count(); ++i) {
        QVArray* line = lineAt(writeRunGroupArray, i);
        for (int64_t j = 0; line != nullptr && j < line->count(); ++j) {
            auto* run = dynamic_cast<QVDocxRunText*>(line->objectAtIndex(static_cast<long>(j)));
            if (run == nullptr) {
                continue;
            }
            const int found = leaderKind(QVString::CharsOf(run->Text));
            if (found != 0) {
                leaders.push_back(run);
                // A later leader overwrites the kind, so one kind serves the whole paragraph.
                kind = found;
            } else if (run->outsideSpacing < 0.6f * run->textWidth) {
                candidates.push_back(run);
            }
        }
    }
    if (leaders.empty()) {
        return;
    }
    for (QVDocxRunText* candidate : candidates) {
        const QVRect frame = candidate->ctmInfo.frame;
        // A short word must be covered almost entirely, a longer one by more than 5: a width of 3
        // needs over 2.9, a width of 40 needs over 5.
        const float needed = std::min(candidate->textWidth - 0.1f, 5.0f);
        float width = 0.0f;
        bool overlaps = false;
        for (QVDocxRunText* leader : leaders) {
            const QVRect other = leader->ctmInfo.frame;
            const float left = std::max(frame.origin.x, other.origin.x);
            const float right = std::min(QVRectGetMaxX(frame), QVRectGetMaxX(other));
            if (right - left > needed) {
                // The leader is blanked but stays in the list, so another word over the same
                // leader is still underlined.
                leader->setRunTextChars(" ");
                width += leader->textWidth;
                overlaps = true;
            }
        }
        if (overlaps) {
            candidate->rProperty.underline = kind;
            // The leader's width is added back to the spacing but never pushes it above zero: -12
            // with a width of 4 becomes -8, while 2 with 4 becomes 0.
            candidate->outsideSpacing = std::min(0.0f, candidate->outsideSpacing + width);
        }
    }
}

// The caller must release the new array, which is empty when there are no tabs.
QVArray* QVDocxParagraph::getRunTabArray()
{
    auto* tabs = new QVArray();
    for (int64_t i = 0; i < writeRunGroupArray->count(); ++i) {
        QVArray* line = lineAt(writeRunGroupArray, i);
        for (int64_t j = 0; line != nullptr && j < line->count(); ++j) {
            QVObject* object = line->objectAtIndex(static_cast<long>(j));
            if (IsRunTab(object)) {
                tabs->addObject(object);
            }
        }
    }
    return tabs;
}

bool QVDocxParagraph::isHaveRunTab()
{
    QVArray* tabs = getRunTabArray();
    const bool any = tabs->count() > 0;
    tabs->release();
    return any;
}

bool QVDocxParagraph::isHaveRunTabForMinWidth(float width)
{
    const float height = contentFrame.size.height;
    // A width below the content height is replaced by twice that height: with height 12, asking
    // for 10 tests against 24, asking for 30 tests against 30.
    const float limit = width < height ? 2.0f * height : width;
    QVArray* tabs = getRunTabArray();
    bool wider = false;
    for (int64_t i = 0; i < tabs->count(); ++i) {
        auto* tab = dynamic_cast<QVDocxRunTab*>(tabs->objectAtIndex(static_cast<long>(i)));
        if (tab != nullptr && tab->tabWidth > limit) {
            wider = true;
        }
    }
    tabs->release();
    return wider;
}

// The stops are allocated with calloc, so the caller must free them. Without tabs, or if
// allocation fails, the count stays 0 and the pointer null.
QVDocx_Tabs QVDocxParagraph::createTabsPropertyInParagraph()
{
    QVDocx_Tabs result = {0, nullptr};
    QVArray* tabs = getRunTabArray();
    const int64_t count = tabs->count();
    if (count > 0) {
        result.tabs =
            static_cast<QVDocx_Tab*>(std::calloc(static_cast<size_t>(count), sizeof(QVDocx_Tab)));
    }
    if (result.tabs != nullptr) {
        const char* kind = pProperty.justification == QVDocx_PPr_JC_Right ? "right" : "left";
        for (int64_t i = 0; i < count; ++i) {
            auto* tab = dynamic_cast<QVDocxRunTab*>(tabs->objectAtIndex(static_cast<long>(i)));
            QVDocx_Tab& stop = result.tabs[result.count++];
            qv_utf8_copy(stop.name, sizeof stop.name, "none");
            qv_utf8_copy(stop.kind, sizeof stop.kind, kind);
            // Stops are measured from the column's left edge: a tab at 200 in a column starting at
            // 72 gives 128.
            stop.position = tab->tabPosition - columnFrameA.origin.x;
        }
    }
    tabs->release();
    return result;
}

void QVDocxParagraph::removeRunTabs()
{
    for (int64_t i = 0; i < writeRunGroupArray->count(); ++i) {
        QVArray* line = lineAt(writeRunGroupArray, i);
        // Walks backwards so that a removal does not shift the slots still to be visited.
        for (int64_t j = line != nullptr ? line->count() - 1 : -1; j >= 0; --j) {
            if (IsRunTab(line->objectAtIndex(static_cast<long>(j)))) {
                line->removeObjectAtIndex(static_cast<long>(j), false);
            }
        }
    }
}

void QVDocxParagraph::writeWithWriter_TXT(QVTextFileWriter* writer, bool flag)
{
    if (writer == nullptr) {
        return;
    }
    // The separator comes before the test for empty content, so a paragraph without write lines
    // still leaves its space or line break.
    if (flag || isColumnBreak) {
        writer->write(" ");
    } else if (pProperty.lineSpacing > kTextLineBreakSpacing) {
        writer->writeLineBreak();
    }
    const int64_t lines = writeRunGroupArray->count();
    if (lines == 0) {
        return;
    }
    if (lines == 1) {
        if (isHaveRunTab()) {
            // This stays set after writing, so tab stops created later come out as "left" even for
            // a paragraph that was right-aligned.
            pProperty.justification = QVDocx_PPr_JC_Left;
        }
    } else {
        removeRunTabs();
    }
    if (!flag) {
        float size = rProperty.fontSize;
        // An empty, tightly spaced paragraph uses a smaller unit: with font size 12 and spacing 3
        // the unit is 5, so indents count from 10 and 20 instead of 24 and 48.
        if (paragraphText->byteLength() == 0 && pProperty.lineSpacing < 5.0f &&
            pProperty.lineSpacing < size) {
            size = 5.0f;
        }
        const QVDocx_PPr_JC align = pProperty.justification;
        if (align == QVDocx_PPr_JC_Left || align == QVDocx_PPr_JC_Both ||
            align == QVDocx_PPr_JC_Distribute) {
            const float indent = pProperty.firstLine + pProperty.leftIndent;
            if (indent > 4 * size) {
                writer->write("    ");
            } else if (indent > 2 * size) {
                writer->write("  ");
            }
        } else if (align == QVDocx_PPr_JC_Center && pProperty.leftIndent > 2 * size) {
            writer->write("  ");
        }
    }
    // Tables first, then everything else in order; lines drawn right to left in reading order.
    const bool rightToLeft = QVDocxRunTextLine::IsRightToLeftWriteRunGroupArray(writeRunGroupArray);
    // The first pass writes the tables of every line, the second the rest, so a table on the last
    // line still precedes text on the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int64_t i = 0; i < lines; ++i) {
            QVArray* line = lineAt(writeRunGroupArray, i);
            QVArray* logical = QVDocxRunTextLine::NewLogicalOrderWriteRunArray(line, rightToLeft);
            // Null means the line is written in its stored order; otherwise the reordered array is
            // a temporary one, released after the line.
            if (logical != nullptr) {
                line = logical;
            }
            for (int64_t j = 0; line != nullptr && j < line->count(); ++j) {
                auto* object =
                    dynamic_cast<QVDocxObject*>(line->objectAtIndex(static_cast<long>(j)));
                if (object == nullptr) {
                    continue;
                }
                const bool isTable = std::strcmp(object->className(), "QVDocxTable") == 0;
                if ((pass == 0) != isTable) {
                    continue;
                }
                object->sectionProperty = sectionProperty;
                object->writeWithWriter_TXT(writer, flag);
            }
            QVReleaseAndClear(logical);
        }
    }
}
