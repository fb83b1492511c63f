/*
 * Keeps a page section alive, writes it out as XML or plain text, and finds paragraphs in it. The
 * content exists in two forms: paragraphs grouped by column, and a flat write list in output order
 * that stays null until an object is added or a copy takes over its source's list. Both writers
 * walk the write list alone, so a section without one writes nothing. The lookups search one form
 * or the other, chosen by a flag or by whether the write list exists. Taking vertical room out of
 * a section changes the paragraph columns' spacing and reads no write list.
 */
#include "docx/analysis/sections/QVDocxPageSection.h"

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"

namespace {

// Blank paragraphs written in a row in plain text, at most: more would only add empty lines.
constexpr int kMaxBlankParagraphsInRow = 2;
// Placing a floating object: its anchor is probed this far right of its corner; a column
// reaches this far up, down and (at the section's right edge) to the right, and to x 0 when it
// starts within the slack of the section's left edge; a paragraph more than kInsertFarBelow
// above the anchor is no candidate.
constexpr float kInsertProbeShift = 30.0f;
constexpr float kInsertReach = 1000.0f;
constexpr float kInsertEdgeSlack = 10.0f;
constexpr float kInsertFarBelow = 99999.0f;

// Drawings anchored in a paragraph without text of its own are written with it: text boxes
// carry text.
bool holdsDrawing(QVDocxParagraph* paragraph)
{
    // Two levels are searched, the groups and then the runs in each, and the first picture run
    // settles the answer. A missing array or group counts as holding nothing.
    QVArray* lines = paragraph->writeRunGroupArray;
    for (int64_t i = 0; lines != nullptr && i < lines->count(); ++i) {
        auto* line = lines->objectAtIndexAs<QVArray>(i);
        for (int64_t j = 0; line != nullptr && j < line->count(); ++j) {
            if (QVDocxParagraph::IsRunPict(line->objectAtIndex(static_cast<long>(j)))) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The write list is left null here, which is why its readers test it first, while the arrays made
// here are used without a test.
QVDocxPageSection::QVDocxPageSection()
    : columnGroupArray(new QVArray()), columnParagraphArray(new QVArray()),
      headBlankParagraphArray(new QVArray()), tableArray(new QVArray()),
      floatTableArray(new QVArray())
{
    sectProperty = QVDocxUtilities::defaultSectPropertyHidden();
}

// The delegated constructor runs first and sets the hidden record, which the body then replaces.
QVDocxPageSection::QVDocxPageSection(const QVDocx_SectPr& sectPr) : QVDocxPageSection()
{
    sectProperty = sectPr;
}

QVDocxPageSection* QVDocxPageSection::copy()
{
    auto* section = new QVDocxPageSection();
    section->page = page;
    section->sectProperty = sectProperty;
    section->sectionArea = sectionArea;
    section->isDocumentFirstPage = isDocumentFirstPage;
    section->isDocumentLastPage = isDocumentLastPage;
    section->isPageHeadSection = isPageHeadSection;
    section->isPageFootSection = isPageFootSection;
    section->previousSection = previousSection != nullptr ? previousSection->retain() : nullptr;
    section->sectionFrame = sectionFrame;
    section->columnGroupFrame = columnGroupFrame;
    // Besides taking the groups, this lays out the section and builds paragraphs again. The page,
    // record, area and flags are therefore set before it, and the paragraph columns, head blanks
    // and foot room are put in after it, or the rebuilt values would replace the source's.
    section->setColumnGroupArray(columnGroupArray);
    QVReleaseAndClear(section->columnParagraphArray);
    section->columnParagraphArray = new QVArray(columnParagraphArray);
    QVReleaseAndClear(section->headBlankParagraphArray);
    section->headBlankParagraphArray = new QVArray(headBlankParagraphArray);
    section->footBlankHeight = footBlankHeight;
    QVReleaseAndClear(section->tableArray);
    // Both sections now hold the same array, so a table added through one shows up in the other.
    // The paragraph columns and head blanks above get outer arrays of their own.
    section->tableArray = tableArray->retain();
    // A shared write list means that addWriteObject on either section appends for both. When the
    // source has none, each section later makes its own.
    if (writeObjectArray != nullptr) {
        section->writeObjectArray = writeObjectArray->retain();
    }
    return section;
}

// The page is borrowed and so is not released. Dropping previousSection may destroy that section
// too, which then drops its own predecessor in turn.
QVDocxPageSection::~QVDocxPageSection()
{
    QVReleaseAndClear(columnGroupArray);
    QVReleaseAndClear(columnParagraphArray);
    QVReleaseAndClear(previousSection);
    QVReleaseAndClear(headBlankParagraphArray);
    QVReleaseAndClear(tableArray);
    QVReleaseAndClear(floatTableArray);
    QVReleaseAndClear(writeObjectArray);
}

// Narrows the return type so that a caller such as copy() can store the result without a cast.
QVDocxPageSection* QVDocxPageSection::retain()
{
    QVObject::retain();
    return this;
}

// Names the pointer type, fixed at compile time, so an object of a derived class that does not
// override this gives the same string. The spelling depends on the compiler.
const char* QVDocxPageSection::idClassName()
{
    return typeid(QVDocxPageSection*).name();
}

const char* QVDocxPageSection::className()
{
    return "QVDocxPageSection";
}

void QVDocxPageSection::addWriteObject(QVDocxObject* object)
{
    if (writeObjectArray == nullptr) {
        writeObjectArray = new QVArray();
    }
    writeObjectArray->addObject(object);
}

QVDocxParagraph* QVDocxPageSection::LastParagraph(QVArray* list, bool includeSectionCarriers)
{
    // A null list starts the index at -1, so the loop is skipped and the answer is null.
    for (int64_t i = list != nullptr ? list->count() - 1 : -1; i >= 0; --i) {
        auto* paragraph = dynamic_cast<QVDocxParagraph*>(list->objectAtIndex(static_cast<long>(i)));
        if (paragraph == nullptr) {
            continue;
        }
        if (includeSectionCarriers || !QVDocxSectPrIsPresent(paragraph->sectProperty)) {
            return paragraph;
        }
    }
    return nullptr;
}

QVArray* QVDocxPageSection::collectAllRunTextArray()
{
    auto* result = new QVArray();
    auto collect = [result](QVArray* list) {
        for (int64_t i = 0; list != nullptr && i < list->count(); ++i) {
            QVObject* object = list->objectAtIndex(static_cast<long>(i));
            if (auto* paragraph = dynamic_cast<QVDocxParagraph*>(object)) {
                QVArray* runs = paragraph->collectAllRunTextArray();
                result->addObjectsFromArray(runs);
                runs->release();
            }
        }
    };
    // An existing write list wins even when it is empty; the columns are not added to it, as their
    // paragraphs could then be collected twice. Objects that are not paragraphs are passed over,
    // so runs inside tables are not in the result.
    if (writeObjectArray != nullptr) {
        collect(writeObjectArray);
    } else {
        for (int64_t c = 0; c < columnParagraphArray->count(); ++c) {
            collect(
                dynamic_cast<QVArray*>(columnParagraphArray->objectAtIndex(static_cast<long>(c))));
        }
    }
    return result;
}

void QVDocxPageSection::writeWithXMLWriter(QVXMLFileWriter* writer, bool)
{
    for (int64_t i = 0;
         writer != nullptr && writeObjectArray != nullptr && i < writeObjectArray->count(); ++i) {
        auto* object =
            dynamic_cast<QVDocxObject*>(writeObjectArray->objectAtIndex(static_cast<long>(i)));
        if (object == nullptr) {
            continue;
        }
        // The object receives the address of this section's own member, not a copy, so the section
        // must outlive any use of it. With a write list shared through copy(), the objects point
        // to the record of the section that wrote last.
        object->sectionProperty = &sectProperty;
        auto* paragraph = dynamic_cast<QVDocxParagraph*>(object);
        if (paragraph != nullptr && paragraph->isCanIgnore()) {
            continue;
        }
        object->writeWithXMLWriter(writer);
    }
}

void QVDocxPageSection::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    writeWithXMLWriter(writer, false);
}

void QVDocxPageSection::writeWithWriter_TXT(QVTextFileWriter* writer, bool flag)
{
    int blanksInRow = 0;
    for (int64_t i = 0;
         writer != nullptr && writeObjectArray != nullptr && i < writeObjectArray->count(); ++i) {
        auto* object =
            dynamic_cast<QVDocxObject*>(writeObjectArray->objectAtIndex(static_cast<long>(i)));
        if (object == nullptr) {
            continue;
        }
        object->sectionProperty = &sectProperty;
        auto* paragraph = dynamic_cast<QVDocxParagraph*>(object);
        if (paragraph == nullptr) {
            object->writeWithWriter_TXT(writer, flag);
            blanksInRow = 0;
        } else if (paragraph->isCanIgnore()) {
            // An ignorable paragraph neither counts as a blank nor ends a row of them: blank,
            // ignorable, blank, blank still writes just two blanks.
            continue;
        } else if (!paragraph->isParagraphBlankText() || holdsDrawing(paragraph)) {
            paragraph->writeWithWriter_TXT(writer, flag);
            blanksInRow = 0;
        } else {
            if (blanksInRow < kMaxBlankParagraphsInRow) {
                paragraph->writeWithWriter_TXT(writer, flag);
            }
            // Counts dropped blanks as well, so a row stays cut until text, a drawing or another
            // kind of object resets it. Of five blanks in a row, those met at counts 0 and 1 are
            // written and those at 2, 3 and 4 are dropped.
            ++blanksInRow;
        }
    }
}

namespace {

// Answers false for null, so the finders can pass in the result of a cast directly and tables drop
// out.
bool carriesNoSection(QVDocxParagraph* paragraph)
{
    return paragraph != nullptr && !QVDocxSectPrIsPresent(paragraph->sectProperty);
}

// The first / last QVDocxParagraph of a mixed array that carries no section record.
QVDocxParagraph* firstPlainParagraph(QVArray* list)
{
    for (int64_t i = 0; list != nullptr && i < list->count(); ++i) {
        auto* paragraph = list->objectAtIndexAs<QVDocxParagraph>(i);
        if (carriesNoSection(paragraph)) {
            return paragraph;
        }
    }
    return nullptr;
}

QVDocxParagraph* lastPlainParagraph(QVArray* list)
{
    for (int64_t i = list != nullptr ? list->count() - 1 : -1; i >= 0; --i) {
        auto* paragraph = list->objectAtIndexAs<QVDocxParagraph>(i);
        if (carriesNoSection(paragraph)) {
            return paragraph;
        }
    }
    return nullptr;
}

// Unlike lastPlainParagraph, this accepts a paragraph that carries a section record, so its space
// after can be reduced as well.
QVDocxParagraph* lastParagraphOf(QVArray* list)
{
    for (int64_t i = list != nullptr ? list->count() - 1 : -1; i >= 0; --i) {
        if (auto* paragraph = list->objectAtIndexAs<QVDocxParagraph>(i)) {
            return paragraph;
        }
    }
    return nullptr;
}

} // namespace

QVDocxParagraph* QVDocxPageSection::firstParagraph(bool fromWriteList)
{
    if (fromWriteList) {
        return firstPlainParagraph(writeObjectArray);
    }
    // Columns are searched in their stored order, and one without a plain paragraph gives way to
    // the next. The answer is the first in reading order, not necessarily the highest on the page.
    for (int64_t c = 0; c < columnParagraphArray->count(); ++c) {
        if (QVDocxParagraph* paragraph =
                firstPlainParagraph(columnParagraphArray->objectAtIndexAs<QVArray>(c))) {
            return paragraph;
        }
    }
    return nullptr;
}

QVDocxParagraph* QVDocxPageSection::lastParagraph(bool fromWriteList)
{
    if (fromWriteList) {
        return lastPlainParagraph(writeObjectArray);
    }
    for (int64_t c = columnParagraphArray->count() - 1; c >= 0; --c) {
        if (QVDocxParagraph* paragraph =
                lastPlainParagraph(columnParagraphArray->objectAtIndexAs<QVArray>(c))) {
            return paragraph;
        }
    }
    return nullptr;
}

QVDocxParagraph* QVDocxPageSection::getParagraphForInsertPoint(QVPoint point, bool fromWriteList)
{
    // An object is anchored a little right of its corner, so that a corner on a column edge
    // falls into the column.
    const QVPoint probe = {point.x + kInsertProbeShift, point.y};
    QVDocxParagraph* candidate = nullptr;
    if (fromWriteList) {
        for (int64_t i = 0; writeObjectArray != nullptr && i < writeObjectArray->count(); ++i) {
            auto* paragraph = writeObjectArray->objectAtIndexAs<QVDocxParagraph>(i);
            if (!carriesNoSection(paragraph) || paragraph->isColumnBreak) {
                continue;
            }
            // The paragraph's column reaches far up and down, and to the page edge when it
            // lies at the section's edge.
            QVRect area = paragraph->columnFrameA;
            area.origin.y -= kInsertReach;
            area.size.height += 2.0f * kInsertReach;
            if (area.origin.x - sectionFrame.origin.x < kInsertEdgeSlack) {
                // The width takes the old right edge before the origin moves, so that edge stays
                // put: x 55 and width 200 become x 0 and width 255. Swapping the two lines would
                // lose the 55.
                area.size.width = QVRectGetMaxX(area);
                area.origin.x = 0.0f;
            }
            if (QVRectGetMaxX(sectionFrame) - QVRectGetMaxX(area) < kInsertEdgeSlack) {
                area.size.width += kInsertReach;
            }
            if (!QVRectContainsPoint(area, probe)) {
                continue;
            }
            // The first paragraph whose bottom, less half a line, lies below the point is taken.
            // With bottoms at 100, 120 and 140 and a line spacing of 14, the limits are 93, 113
            // and 133, so a point at y 115 gets the third paragraph.
            if (QVRectGetMaxY(paragraph->contentFrame) - 0.5f * paragraph->pProperty.lineSpacing >
                point.y) {
                return paragraph;
            }
            // Remembers the latest paragraph above the point, which is the answer when the point
            // lies below all the text of its column.
            candidate = paragraph;
        }
        return candidate;
    }
    const bool severalColumns = columnParagraphArray->count() >= 2;
    for (int64_t c = 0; c < columnParagraphArray->count(); ++c) {
        auto* column = columnParagraphArray->objectAtIndexAs<QVArray>(c);
        if (column == nullptr) {
            continue;
        }
        // A single column is tested against the whole section frame. With several, the first
        // paragraph supplies the column's frame, and a column without one cannot be matched.
        // Neither area is stretched as in the write list search.
        QVRect area = sectionFrame;
        if (severalColumns) {
            QVDocxParagraph* first = QVDocxParagraph::FirstParagraph(column);
            if (first == nullptr) {
                continue;
            }
            area = first->columnFrameA;
        }
        if (!QVRectContainsPoint(area, probe)) {
            continue;
        }
        for (int64_t i = 0; i < column->count(); ++i) {
            auto* paragraph = column->objectAtIndexAs<QVDocxParagraph>(i);
            if (!carriesNoSection(paragraph) || paragraph->paragraphText == nullptr ||
                paragraph->paragraphText->length() == 0) {
                continue;
            }
            const float below = point.y - QVRectGetMidY(paragraph->contentFrame);
            // The difference is positive when the paragraph's middle is above the point. Later
            // matches replace earlier ones, so the last such paragraph in column order wins; a
            // point above all the text gives null.
            if (below > 1.0f && below < kInsertFarBelow) {
                candidate = paragraph;
            }
        }
    }
    return candidate;
}

// Each column gives up the amount separately, first from the space before its first paragraph,
// then from the space after its last. With amount 12, 8 before and 10 after, the 8 becomes 0 and
// the remaining 4 leaves 6 after. Spacing between paragraphs is untouched, and any shortfall is
// dropped without notice.
void QVDocxPageSection::moveUpParagraphIfNeed(float amount)
{
    if (amount < 0.0f) {
        return;
    }
    for (int64_t c = 0; c < columnParagraphArray->count(); ++c) {
        auto* column = columnParagraphArray->objectAtIndexAs<QVArray>(c);
        QVDocxParagraph* first = QVDocxParagraph::FirstParagraph(column);
        if (first == nullptr) {
            continue;
        }
        float rest = amount;
        const float before = first->pProperty.spaceBefore;
        if (before > 0.0f) {
            const float taken = std::min(before, amount);
            first->setSpaceLineBefore(before - taken);
            rest = amount - taken;
        }
        QVDocxParagraph* last = lastParagraphOf(column);
        const float after = last->pProperty.spaceAfter;
        if (rest > 0.0f && after > 0.0f) {
            last->setSpaceLineAfter(after - std::min(after, rest));
        }
    }
}

const char* QVDocxPageSection::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    char* indent = _newTabSpace(level);
    const QVRect& s = sectionFrame;
    const QVRect& g = columnGroupFrame;
    QVString text(
        "%s<%s>[columns:%d][headBlankParagraphs:%d][footBlankHeight:%g][documentFirstPage:%d]"
        "[documentLastPage:%d][pageHeadSection:%d][pageFootSection:%d][tables:%d]"
        "[sectionFrame:{{%g, %g}, {%g, %g}}][columnGroupFrame:{{%g, %g}, {%g, %g}}]",
        indent != nullptr ? indent : "", className(), static_cast<int>(columnGroupArray->count()),
        static_cast<int>(headBlankParagraphArray->count()), static_cast<double>(footBlankHeight),
        isDocumentFirstPage, isDocumentLastPage, isPageHeadSection, isPageFootSection,
        static_cast<int>(tableArray->count()), static_cast<double>(s.origin.x),
        static_cast<double>(s.origin.y), static_cast<double>(s.size.width),
        static_cast<double>(s.size.height), static_cast<double>(g.origin.x),
        static_cast<double>(g.origin.y), static_cast<double>(g.size.width),
        static_cast<double>(g.size.height));
    // The indent was allocated for this call and has been formatted into the text by now, so it
    // can be freed.
    std::free(indent);
    const char* chars = QVString::CharsOf(&text);
    // The characters belong to a local string that ends with this call, so the member keeps a copy
    // for the returned pointer to refer to.
    description_ = chars != nullptr ? chars : "";
    return description_.c_str();
}
