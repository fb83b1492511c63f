// A section's write list: blank room, section breaks, the columns and tables in the flow.
//
// The list is what the writers walk: separators that mark the section and its column block,
// the blank paragraphs above and below the text, the paragraphs column by column, the tables
// that fit into blank room or between paragraphs, and the section breaks WordprocessingML needs
// around text of several columns. Tables that fit nowhere float (floatTableArray).
#include <cmath>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/tables/table/QVDocxTable.h"
#include "docx/writers/model/QVDocxProperty.h"
#include "docx/writers/model/QVDocxSeparator.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"

namespace {

// Section type of a break that starts its section on a new page: no w:type is written.
constexpr QVDocx_PPr_SectType kSectTypeNewPage = 0;
// Section type of the sections inside text boxes and table cells: they end without a break.
constexpr QVDocx_PPr_SectType kSectTypeInsideBox = 6;
// Vertical alignment of a section whose text sits at its bottom.
constexpr int32_t kVerticalAlignmentBottom = 2;

// Free room below a column block smaller than this is not worth keeping.
constexpr float kMinColumnFootRoom = 8.0f;
// Foot room up to this is left alone.
constexpr float kMinFootRoom = 1.0f;
// Room above or below a table up to this stays with the table as its extra space; more
// becomes blank paragraphs (a blank paragraph lower than this would not write).
constexpr float kTableRoomForBlanks = 3.1f;
// An overlap between a table and its neighbours in this open range is repaired by borrowing
// spacing; a deeper one is a real overlap, a shallower one is noise.
constexpr float kOverlapRepairDeepest = -10.0f;
constexpr float kOverlapRepairShallowest = -0.1f;
// The gap a repaired overlap leaves.
constexpr float kRepairedGap = 0.1f;
// Two tables overlapping vertically by less than this are stacked, not side by side.
constexpr float kStackedTablesOverlap = 10.0f;
// Room left under the last table of an area that is filled again when some table was not
// placed.
constexpr float kMinRestRoom = 5.0f;
// A table lies in a blank frame when its bounds, shrunk by the first of these margins that
// leaves them larger than 1 point, fit: drawn tables overhang their band a little.
constexpr float kTableShrinkLargest = 20.0f;
constexpr float kTableShrinkStep = 2.0f;
constexpr float kTableShrinkSmallest = 2.0f;
// How far a section's text frame and a column frame reach out for tables.
constexpr float kSectionTableReach = 20.0f;
constexpr float kColumnTableReach = 5.0f;
// The band a table cuts through its column: its bounds, this much taller above and below, and
// far wider than any page.
constexpr float kTableBandGrowY = 5.0f;
constexpr float kTableBandGrowX = 1000.0f;
// Page-wide foot area of a single-column section: a little beyond both page edges.
constexpr float kFootAreaOverhang = 10.0f;
// Paragraph frames smaller than this in either direction do not count for a blank area.
constexpr float kMinParagraphFrameSide = 0.5f;
// Space before the first paragraph of a later page's head section that a reader would drop at
// the page top: more than this, or more than twice the line.
constexpr float kLargeSpaceBefore = 48.0f;
constexpr float kSmallSpaceBefore = 5.0f;
// A page-foot section's last paragraphs give up to this much of their space before, a point
// at a time while it stays above one point, so that the page does not overflow.
constexpr int kFootSpaceTrims = 2;
constexpr float kFootSpaceTrimStep = 1.0f;
// A paragraph that gives room through its line height keeps nine tenths of its font size.
constexpr float kKeptFontShare = 0.9f;

QVDocxParagraph* paragraphAt(QVArray* array, int64_t index)
{
    return array != nullptr ? array->objectAtIndexAs<QVDocxParagraph>(index) : nullptr;
}

QVArray* columnAt(QVArray* columns, int64_t index)
{
    return columns != nullptr ? columns->objectAtIndexAs<QVArray>(index) : nullptr;
}

int64_t countOf(QVArray* array)
{
    return array != nullptr ? array->count() : 0;
}

QVDocxTable* tableAt(QVArray* array, int64_t index)
{
    return array != nullptr ? array->objectAtIndexAs<QVDocxTable>(index) : nullptr;
}

void appendAll(QVDocxPageSection* section, QVArray* objects)
{
    for (int64_t i = 0; i < countOf(objects); ++i) {
        section->addWriteObject(objects->objectAtIndexAs<QVDocxObject>(i));
    }
}

// Rounded to hundredths, halves away from zero.
float roundToHundredths(float value)
{
    return static_cast<float>(std::round(static_cast<double>(value) * 100.0) / 100.0);
}

// The record of blank paragraphs made next to a table: the sample's own, not written,
// continuous, one column.
QVDocx_SectPr blankSpaceRecord(const QVDocxParagraph* sample)
{
    QVDocx_SectPr record = sample->sectProperty;
    record.present = 0;
    record.type = QVDocx_PPr_SectType_Continuous;
    record.columns = QVDocxUtilities::defaultColsProperty();
    return record;
}

// The width and following spacing of column `index` of a record: its listed entry, else the
// equal width and spacing.
void columnMeasure(const QVDocx_Cols& cols, int64_t index, float* width, float* spacing)
{
    if (index >= 0 && index < cols.listedCount && index < kQVDocxMaxGridColumns) {
        *width = cols.columns[index].width;
        *spacing = cols.columns[index].spacing;
        return;
    }
    *width = cols.equalWidth;
    *spacing = cols.spacing;
}

// The vertical overlap of two rectangles (negative when apart).
float verticalOverlap(QVRect a, QVRect b)
{
    return std::fmin(QVRectGetMaxY(a), QVRectGetMaxY(b)) - std::fmax(a.origin.y, b.origin.y);
}

bool needsOverlapRepair(float gap)
{
    return gap > kOverlapRepairDeepest && gap < kOverlapRepairShallowest;
}

// What fills the room below a section's text: blank paragraphs (A), tables with blank
// paragraphs between them (B), nothing (C).
enum class FootCase { A, B, C };

} // namespace

// A section-break paragraph ending the section whose last paragraph is `from`: its
// properties, its section record written, of the given type, one column when it ends the text
// above a column block.
static QVDocxProperty* newBreakParagraph(QVDocxParagraph* from, QVDocx_PPr_SectType type,
                                         bool singleColumn)
{
    QVDocx_SectPr record = from->sectProperty;
    record.present = 1;
    record.type = type;
    if (singleColumn) {
        // The block before a column block has one column.
        record.columns.count = 1;
    }
    return QVDocxProperty::NewWrite1BlankParagraphWithProperty(from->pProperty, from->rProperty,
                                                               record);
}

// The type of a break that may carry the page's new-page mark: the first such break of a page
// body's sections starts a new page, every other break is continuous. A section that was not
// handed its page's mark cannot tell whether the page already broke, so it never breaks one.
static QVDocx_PPr_SectType takeNewPageMark(QVDocxPageSection* section, bool canTakeMark)
{
    if (canTakeMark && section->sectionArea == QVDocx_SectionArea_Page &&
        section->newPageBreakWritten != nullptr && !*section->newPageBreakWritten) {
        *section->newPageBreakWritten = true;
        return kSectTypeNewPage;
    }
    return QVDocx_PPr_SectType_Continuous;
}

static void appendBreak(QVDocxPageSection* section, QVDocxParagraph* from, bool canTakeMark,
                        bool singleColumn)
{
    if (from == nullptr) {
        return;
    }
    QVDocxProperty* property =
        newBreakParagraph(from, takeNewPageMark(section, canTakeMark), singleColumn);
    section->addWriteObject(property);
    property->release();
}

void QVDocxPageSection::createXMLObjects()
{
    if (writeObjectArray != nullptr) {
        writeObjectArray->removeAllObjects();
    } else {
        writeObjectArray = new QVArray();
    }
    auto addSeparator = [this](QVDocxSeparatorType type) {
        QVDocxSeparator* separator = QVDocxSeparator::NewDocxSeparator(type);
        addWriteObject(separator);
        separator->release();
    };
    addSeparator(QVDocxSeparatorTypeSectionBegin);

    auto* pending = new QVArray(tableArray);
    for (int64_t i = 0; i < pending->count(); ++i) {
        QVDocxTable* table = tableAt(pending, i);
        table->sectProperty = sectProperty;
        table->convertToXMLProperty();
    }

    const bool multiColumn = countOf(columnParagraphArray) >= 2;
    const bool hasHeadBlanks = countOf(headBlankParagraphArray) > 0;
    const bool headOfLaterPage = isPageHeadSection && !isDocumentFirstPage;

    // Head blank paragraphs, with the tables that lie in their room.
    if (hasHeadBlanks) {
        QVDocxParagraph* first = multiColumn ? nullptr : firstParagraph(false);
        for (int64_t i = 0; i < headBlankParagraphArray->count(); ++i) {
            QVDocxParagraph* blank = paragraphAt(headBlankParagraphArray, i);
            if (blank == nullptr) {
                continue;
            }
            if (multiColumn) {
                blank->pProperty.leftIndent = columnGroupFrame.origin.x - sectionFrame.origin.x;
                blank->pProperty.rightIndent = 0.0f;
                blank->pProperty.justification = QVDocx_PPr_JC_Left;
            } else if (first != nullptr) {
                blank->pProperty.justification = first->pProperty.justification;
                blank->pProperty.leftIndent = first->pProperty.leftIndent;
                blank->pProperty.rightIndent = 0.0f;
                if (first->pProperty.justification == QVDocx_PPr_JC_Right &&
                    countOf(first->runTextLineArray) > 0) {
                    blank->pProperty.rightIndent =
                        roundToHundredths(QVRectGetMaxX(first->columnFrameA) -
                                          QVRectGetMaxX(first->contentFrame) - 1.0f);
                }
            }
        }
        if (pending->count() == 0) {
            appendAll(this, headBlankParagraphArray);
        } else {
            QVRect area = FrameOfParagraphArray(headBlankParagraphArray, false);
            area.origin.x = sectionFrame.origin.x;
            area.size.width = sectionFrame.size.width;
            QVArray* candidates = FindTablesInBlankFrame(area, pending);
            if (candidates->count() > 0) {
                QVArray* objects = InsertTables(candidates, headBlankParagraphArray, nullptr,
                                                columnParagraphArray);
                appendAll(this, objects);
                objects->release();
                pending->removeObjectsInArray(candidates);
            } else {
                appendAll(this, headBlankParagraphArray);
            }
            candidates->release();
        }
    }

    // The break before a column block: the text above it has one column.
    if (multiColumn) {
        if (hasHeadBlanks) {
            appendBreak(this,
                        paragraphAt(headBlankParagraphArray, headBlankParagraphArray->count() - 1),
                        headOfLaterPage, true);
        } else if (previousSection != nullptr && countOf(previousSection->columnGroupArray) == 1 &&
                   !(previousSection->isPageHeadSection && !previousSection->isDocumentFirstPage)) {
            appendBreak(this, previousSection->lastParagraph(false), false, true);
        }

        // Column bottoms: the column that ends highest keeps the foot room as its spacing.
        QVDocxParagraph* chosen = nullptr;
        for (int64_t c = 0; c < columnParagraphArray->count(); ++c) {
            QVDocxParagraph* last = LastParagraph(columnAt(columnParagraphArray, c), false);
            if (last != nullptr &&
                (chosen == nullptr || last->pProperty.spaceAfter < chosen->pProperty.spaceAfter)) {
                chosen = last;
            }
        }
        if (chosen != nullptr) {
            footBlankHeight += chosen->pProperty.spaceAfter;
        }
        for (int64_t c = 0; c < columnParagraphArray->count(); ++c) {
            QVDocxParagraph* last = LastParagraph(columnAt(columnParagraphArray, c), false);
            if (last == nullptr) {
                continue;
            }
            last->setSpaceLineAfter(
                last == chosen && footBlankHeight >= kMinColumnFootRoom ? footBlankHeight : 0.0f);
        }
        if (footBlankHeight < kMinColumnFootRoom) {
            footBlankHeight = 0.0f;
        }
        addSeparator(QVDocxSeparatorTypeColumnsBegin);
    }

    writeContentWithTableArray(pending);

    if (multiColumn) {
        addSeparator(QVDocxSeparatorTypeColumnsEnd);
    }

    // The foot: blank room, tables in it, or nothing.
    QVDocxParagraph* last = lastParagraph(false);
    const float foot = footBlankHeight;
    const bool bottomAligned = sectProperty.verticalAlignment == kVerticalAlignmentBottom;
    FootCase footCase = FootCase::C;
    if (foot > kMinFootRoom && (!isPageFootSection || bottomAligned)) {
        footCase = FootCase::A;
        createFootBlankParagraphArray();
        if (multiColumn) {
            appendBreak(this, last, headOfLaterPage && !hasHeadBlanks, false);
        }
    } else if (foot > kMinFootRoom && pending->count() > 0) {
        footCase = FootCase::B;
        if (multiColumn) {
            appendBreak(this, last, true, false);
        }
        QVRect area = QVRectMake(sectionFrame.origin.x, QVRectGetMaxY(sectionFrame) - foot,
                                 sectionFrame.size.width, foot);
        if (!multiColumn) {
            area.origin.x = -kFootAreaOverhang;
            area.size.width =
                2.0f * sectionFrame.origin.x + sectionFrame.size.width + 2.0f * kFootAreaOverhang;
        }
        if (last != nullptr) {
            QVArray* candidates = FindTablesInBlankFrame(area, pending);
            QVArray* objects = CreateParagraphsAndTables(candidates, true, area, last,
                                                         columnParagraphArray, nullptr);
            pending->removeObjectsInArray(candidates);
            // Blank paragraphs below the last placed table would push the page over its foot.
            int64_t end = -1;
            for (int64_t i = 0; i < objects->count(); ++i) {
                if (tableAt(objects, i) != nullptr) {
                    end = i;
                }
            }
            for (int64_t i = 0; i <= end; ++i) {
                addWriteObject(objects->objectAtIndexAs<QVDocxObject>(i));
            }
            objects->release();
            candidates->release();
        }
    }

    // The section's end.
    if (sectProperty.type != kSectTypeInsideBox) {
        if (isDocumentLastPage && isPageFootSection) {
            QVDocx_SectPr record = sectProperty;
            record.present = 1;
            const bool canTakeMark =
                (footCase == FootCase::C || (footCase == FootCase::B && !multiColumn)) &&
                headOfLaterPage;
            record.type = takeNewPageMark(this, canTakeMark);
            QVDocxProperty* property = QVDocxProperty::NewWriteSectProperty(record);
            addWriteObject(property);
            property->release();
        } else if (footCase == FootCase::C && multiColumn) {
            appendBreak(this, last, headOfLaterPage && !hasHeadBlanks, false);
        } else if (isDocumentFirstPage) {
            if (isPageFootSection) {
                appendBreak(this, last, false, false);
            }
        } else if (isPageHeadSection && isPageFootSection) {
            appendBreak(this, last, true, false);
        } else if (isPageHeadSection) {
            if (footCase == FootCase::C || (footCase == FootCase::A && !multiColumn)) {
                appendBreak(this, last, true, false);
            }
        } else if (isPageFootSection) {
            appendBreak(this, last, false, false);
        }
    }

    // A page-foot section's last paragraphs give up a little space before.
    if (isPageFootSection) {
        for (int64_t c = 0; c < countOf(columnParagraphArray); ++c) {
            QVDocxParagraph* end = LastParagraph(columnAt(columnParagraphArray, c), false);
            for (int trim = 0; end != nullptr && trim < kFootSpaceTrims; ++trim) {
                if (end->pProperty.spaceBefore > kFootSpaceTrimStep) {
                    end->setSpaceLineBefore(end->pProperty.spaceBefore - kFootSpaceTrimStep);
                }
            }
        }
    }

    addSeparator(QVDocxSeparatorTypeSectionEnd);

    if (pending->count() > 0) {
        for (int64_t i = 0; i < pending->count(); ++i) {
            tableAt(pending, i)->changeXMLPropertyTextWrappingToNoneInFloatTextBox();
        }
        QVReleaseAndClear(floatTableArray);
        floatTableArray = pending;
    } else {
        pending->release();
    }
}

void QVDocxPageSection::createFootBlankParagraphArray()
{
    if (footBlankHeight <= kMinFootRoom) {
        return;
    }
    QVDocxParagraph* first = firstParagraph(false);
    if (first == nullptr) {
        return;
    }
    QVDocx_SectPr record = first->sectProperty;
    record.present = 0;
    QVArray* blanks = QVDocxParagraph::BlankParagraphs(
        footBlankHeight, first->pProperty.lineSpacing,
        columnGroupFrame.origin.x - sectionFrame.origin.x, 0.0f, QVDocx_PPr_JC_Left,
        first->rProperty, record, QVRectGetMaxY(sectionFrame) - footBlankHeight, sectionFrame);
    appendAll(this, blanks);
    blanks->release();
}

// Replaces column `index` of the section's paragraph columns with `objects`.
static void replaceColumn(QVArray* columns, int64_t index, QVArray* objects)
{
    columns->removeObjectAtIndex(static_cast<long>(index), false);
    columns->insertObjectAtIndex(static_cast<long>(index), objects);
}

// Places `table` between the paragraphs of one column when its band holds paragraphs; answers
// whether it was placed. The column is rebuilt around it either way.
static bool placeTableInColumn(QVArray* columns, int64_t index, QVDocxTable* table)
{
    QVArray* column = columnAt(columns, index);
    const QVRect band = QVRectInset(table->bounds, -kTableBandGrowX, -kTableBandGrowY);
    int64_t firstHit = -1;
    int64_t lastHit = -1;
    for (int64_t i = 0; i < countOf(column); ++i) {
        QVDocxParagraph* paragraph = paragraphAt(column, i);
        if (paragraph != nullptr && QVRectContainsRect(band, paragraph->contentFrame)) {
            if (firstHit < 0) {
                firstHit = i;
            }
            lastHit = i;
        }
    }
    if (firstHit < 0) {
        return false;
    }
    QVArray* hits = column->subarrayWithRange({firstHit, lastHit - firstHit + 1});
    for (int64_t i = 0; i < hits->count(); ++i) {
        if (paragraphAt(hits, i) == nullptr) {
            // A table placed earlier lies in this band: replacing the band would lose it.
            hits->release();
            return false;
        }
    }
    QVArray* before = column->subarrayWithRange({0, firstHit});
    QVArray* after = column->subarrayWithRange({lastHit + 1, column->count() - lastHit - 1});
    QVArray* beforeColumns = before->count() > 0 ? QVArray::NewArrayWithObjects(before) : nullptr;
    QVArray* afterColumns = after->count() > 0 ? QVArray::NewArrayWithObjects(after) : nullptr;
    QVArray* tables = QVArray::NewArrayWithObjects(table);
    QVArray* objects = QVDocxPageSection::InsertTables(tables, hits, beforeColumns, afterColumns);
    const bool placed = tables->count() > 0;

    auto* rebuilt = new QVArray(before);
    rebuilt->addObjectsFromArray(objects);
    rebuilt->addObjectsFromArray(after);
    replaceColumn(columns, index, rebuilt);

    rebuilt->release();
    objects->release();
    tables->release();
    if (afterColumns != nullptr) {
        afterColumns->release();
    }
    if (beforeColumns != nullptr) {
        beforeColumns->release();
    }
    after->release();
    before->release();
    hits->release();
    return placed;
}

void QVDocxPageSection::writeContentWithTableArray(QVArray* tables)
{
    const int64_t columnCount = countOf(columnParagraphArray);
    if (countOf(tables) > 0 && columnCount > 0) {
        const QVRect reach =
            QVRectInset(columnGroupFrame, -kSectionTableReach, -kSectionTableReach);
        const QVDocx_Cols& cols = sectProperty.columns;
        const float textWidth =
            sectProperty.pageWidth - sectProperty.margins.left - sectProperty.margins.right;
        auto* placed = new QVArray();
        auto* candidates = new QVArray(tables);
        for (int64_t k = 0; k < candidates->count(); ++k) {
            QVDocxTable* table = tableAt(candidates, k);
            if (table == nullptr || !QVRectContainsRect(reach, table->bounds)) {
                continue;
            }
            float x = sectProperty.margins.left;
            for (int64_t t = 0; t < columnCount; ++t) {
                float width = textWidth;
                float spacing = 0.0f;
                if (cols.count >= 2) {
                    columnMeasure(cols, t, &width, &spacing);
                }
                const QVRect frame =
                    QVRectMake(x, columnGroupFrame.origin.y, width, columnGroupFrame.size.height);
                if (cols.count >= 2) {
                    x += width + spacing;
                }
                if (!QVRectContainsRect(QVRectInset(frame, -kColumnTableReach, -kColumnTableReach),
                                        table->bounds)) {
                    continue;
                }
                table->blankFrame = frame;
                if (placeTableInColumn(columnParagraphArray, t, table)) {
                    placed->addObject(table);
                }
                break;
            }
        }
        tables->removeObjectsInArray(placed);
        candidates->release();
        placed->release();
    }

    const bool headOfLaterPage = isPageHeadSection && !isDocumentFirstPage;
    for (int64_t c = 0; c < columnCount; ++c) {
        QVArray* column = columnAt(columnParagraphArray, c);
        QVDocxParagraph* first =
            headOfLaterPage ? QVDocxParagraph::FirstParagraph(column) : nullptr;
        for (int64_t i = 0; i < countOf(column); ++i) {
            auto* object = column->objectAtIndexAs<QVDocxObject>(i);
            if (object != nullptr && object == first) {
                // A reader drops space before at the top of a new page: large space becomes
                // blank paragraphs (or, when tiny against a thin line, part of the line).
                const float b = first->pProperty.spaceBefore;
                const float l = first->pProperty.lineSpacing;
                if (b > kLargeSpaceBefore || b > 2.0f * l) {
                    if (b < kSmallSpaceBefore) {
                        first->setSpaceLine(b + l);
                    } else {
                        QVDocx_SectPr record = first->sectProperty;
                        record.present = 0;
                        QVArray* blanks = QVDocxParagraph::BlankParagraphs(
                            b, l, first->pProperty.leftIndent, first->pProperty.rightIndent,
                            first->pProperty.justification, first->rProperty, record,
                            first->contentFrame.origin.y - first->yBefore, first->columnFrameA);
                        QVDocxParagraph* top = paragraphAt(blanks, 0);
                        if (top != nullptr) {
                            top->isColumnBreak = first->isColumnBreak;
                            top->sectProperty.present = first->sectProperty.present;
                            first->isColumnBreak = false;
                            first->sectProperty.present = 0;
                        }
                        appendAll(this, blanks);
                        blanks->release();
                    }
                    first->yBefore = 0.0f;
                    first->setSpaceLineBefore(0.0f);
                }
            }
            if (object != nullptr) {
                addWriteObject(object);
            }
        }
    }
}

QVArray* QVDocxPageSection::InsertTables(QVArray* tables, QVArray* paragraphs, QVArray* before,
                                         QVArray* after)
{
    QVDocxParagraph* first = QVDocxParagraph::FirstParagraph(paragraphs);
    QVDocxParagraph* last = LastParagraph(paragraphs, true);
    const bool blank = first != nullptr && last != nullptr && first->isParagraphBlankText() &&
                       last->isParagraphBlankText();
    QVArray* result = CreateParagraphsAndTables(
        tables, blank, FrameOfParagraphArray(paragraphs, false), first, before, after);
    if (result == nullptr) {
        result = new QVArray();
    }
    if (result->count() == 0 || !blank) {
        result->addObjectsFromArray(paragraphs);
    }
    return result;
}

QVArray* QVDocxPageSection::CreateParagraphsAndTables(QVArray* tables, bool isBlank,
                                                      QVRect blankFrame, QVDocxParagraph* sample,
                                                      QVArray* before, QVArray* after)
{
    if (tables == nullptr) {
        return nullptr;
    }
    auto* result = new QVArray();
    if (sample == nullptr || !isBlank) {
        // Tables go only into blank room, and blank paragraphs need a sample to copy.
        tables->removeAllObjects();
        return result;
    }
    tables->sortUsingComparator(Comparator_SortTableArraysByXY);
    const QVDocx_SectPr record = blankSpaceRecord(sample);
    auto addBlanks = [&](float height, float originY) {
        QVArray* blanks = QVDocxParagraph::BlankParagraphs(
            height, sample->pProperty.lineSpacing, sample->pProperty.leftIndent,
            sample->pProperty.rightIndent, sample->pProperty.justification, sample->rProperty,
            record, originY, sample->columnFrameA);
        result->addObjectsFromArray(blanks);
        blanks->release();
    };

    const float top = blankFrame.origin.y;
    const float bottom = QVRectGetMaxY(blankFrame);
    float cursor = top;
    bool somethingLeftOut = false;
    auto* sorted = new QVArray(tables);
    const int64_t n = sorted->count();
    for (int64_t i = 0; i < n; ++i) {
        QVDocxTable* table = tableAt(sorted, i);
        QVDocxTable* previous = i > 0 ? tableAt(sorted, i - 1) : nullptr;
        QVDocxTable* next = i + 1 < n ? tableAt(sorted, i + 1) : nullptr;
        const QVRect bounds = table->bounds;
        float nextTop = bottom;
        if (next != nullptr && verticalOverlap(bounds, next->bounds) < kStackedTablesOverlap) {
            nextTop = next->bounds.origin.y;
        }
        float gapAbove = bounds.origin.y - cursor;
        float gapBelow = nextTop - QVRectGetMaxY(bounds);

        // A shallow overlap with the text above or below is taken out of its spacing, or out
        // of the other gap.
        if (needsOverlapRepair(gapAbove)) {
            if (BorrowParagraphArray0(before, gapAbove)) {
                gapAbove = kRepairedGap;
            } else if (gapBelow > -gapAbove) {
                gapBelow += gapAbove - kRepairedGap;
                gapAbove = kRepairedGap;
            }
        }
        if (needsOverlapRepair(gapBelow)) {
            if (BorrowParagraphArrayN(after, gapBelow)) {
                gapBelow = kRepairedGap;
            } else if (gapAbove > -gapBelow) {
                gapAbove += gapBelow - kRepairedGap;
                gapBelow = kRepairedGap;
            }
        }
        if (needsOverlapRepair(gapAbove) && BorrowParagraphArrayN(after, gapBelow + gapAbove)) {
            gapBelow = 0.0f;
            gapAbove = kRepairedGap;
        }
        if (needsOverlapRepair(gapBelow) && BorrowParagraphArray0(before, gapBelow + gapAbove)) {
            gapAbove = 0.0f;
            gapBelow = kRepairedGap;
        }

        // A table that still overlaps is placed only beside a table to its right.
        QVDocxTable* neighbour =
            (gapAbove < kRepairedGap || gapBelow >= kRepairedGap) ? previous : next;
        const bool besideRight =
            neighbour != nullptr && neighbour->bounds.origin.x > bounds.origin.x;
        const bool fits =
            gapAbove > kOverlapRepairShallowest && gapBelow > kOverlapRepairShallowest;
        if (!fits && !besideRight) {
            tables->removeObject(table, false, false);
            somethingLeftOut = true;
            continue;
        }

        float spaceAbove = gapAbove;
        if (gapAbove > kTableRoomForBlanks) {
            if (cursor == top && sample->rProperty.fontSize > gapAbove &&
                GiveYSpaceByColumGroup(gapAbove, false, before)) {
                spaceAbove = 0.0f;
            } else {
                addBlanks(gapAbove, cursor);
                spaceAbove = 0.0f;
            }
        }
        result->addObject(table);
        table->changeXMLPropertyTextWrappingToNone();

        float spaceBelow = 0.0f;
        if (i + 1 < n) {
            cursor = std::fmax(cursor, QVRectGetMaxY(bounds));
        } else {
            cursor = bottom;
            spaceBelow = bottom - QVRectGetMaxY(bounds);
            if (spaceBelow > kTableRoomForBlanks) {
                if (sample->rProperty.fontSize > spaceBelow &&
                    GiveYSpaceByColumGroup(spaceBelow, true, after)) {
                    spaceBelow = 0.0f;
                } else {
                    addBlanks(spaceBelow, bottom - spaceBelow);
                    spaceBelow = 0.0f;
                }
            }
        }
        table->extraTopSpace = spaceAbove > 0.0f ? spaceAbove : 0.0f;
        table->extraBottomSpace = spaceBelow > 0.0f ? spaceBelow : 0.0f;
    }
    sorted->release();

    if (somethingLeftOut && bottom - cursor > kMinRestRoom) {
        addBlanks(bottom - cursor, cursor);
    }
    return result;
}

QVArray* QVDocxPageSection::FindTablesInBlankFrame(QVRect frame, QVArray* tables)
{
    auto* found = new QVArray();
    for (int64_t i = 0; i < countOf(tables); ++i) {
        QVDocxTable* table = tableAt(tables, i);
        if (table == nullptr) {
            continue;
        }
        QVRect test = table->bounds;
        for (float d = kTableShrinkLargest; d >= kTableShrinkSmallest; d -= kTableShrinkStep) {
            if (table->bounds.size.width - 2.0f * d > 1.0f &&
                table->bounds.size.height - 2.0f * d > 1.0f) {
                test = QVRectInset(table->bounds, d, d);
                break;
            }
        }
        if (QVRectContainsRect(frame, test)) {
            found->addObject(table);
        }
    }
    return found;
}

// Top to bottom; tables that overlap vertically left to right, then by top. Not a strict weak
// order (overlap is not transitive), which is why the array's quick sort uses it and nothing
// relies on the order of tables it calls equal.
int QVDocxPageSection::Comparator_SortTableArraysByXY(const void* a, const void* b)
{
    const auto* first = dynamic_cast<QVDocxTable*>(*static_cast<QVObject* const*>(a));
    const auto* second = dynamic_cast<QVDocxTable*>(*static_cast<QVObject* const*>(b));
    if (first == nullptr || second == nullptr) {
        return (first != nullptr ? 0 : 1) - (second != nullptr ? 0 : 1);
    }
    const QVRect r1 = first->bounds;
    const QVRect r2 = second->bounds;
    if (r2.origin.y > QVRectGetMaxY(r1)) {
        return -1;
    }
    if (r1.origin.y > QVRectGetMaxY(r2)) {
        return 1;
    }
    if (r2.origin.x > QVRectGetMaxX(r1)) {
        return -1;
    }
    if (r1.origin.x > QVRectGetMaxX(r2)) {
        return 1;
    }
    if (r2.origin.y - 1.0f > r1.origin.y) {
        return -1;
    }
    if (r1.origin.y > r2.origin.y + 1.0f) {
        return 1;
    }
    return 0;
}

QVRect QVDocxPageSection::FrameOfParagraphArray(QVArray* paragraphs, bool)
{
    bool any = false;
    QVRect frame = QVRectZero;
    for (int64_t i = 0; i < countOf(paragraphs); ++i) {
        QVDocxParagraph* paragraph = paragraphAt(paragraphs, i);
        if (paragraph == nullptr) {
            continue;
        }
        const QVRect own = paragraph->getParagraphFrame();
        if (own.size.width <= kMinParagraphFrameSide || own.size.height <= kMinParagraphFrameSide) {
            continue;
        }
        frame = any ? QVRectUnion(frame, own) : own;
        any = true;
    }
    return frame;
}

bool QVDocxPageSection::BorrowParagraph(QVDocxParagraph* paragraph, float amount, bool fromEnd,
                                        bool apply)
{
    if (paragraph == nullptr) {
        return false;
    }
    QVDocx_PPr& p = paragraph->pProperty;
    const float need = kRepairedGap - amount;
    float& own = fromEnd ? p.spaceAfter : p.spaceBefore;
    if (own >= need) {
        if (apply) {
            own = own + amount - kRepairedGap;
        }
        return true;
    }
    const float before = p.spaceBefore;
    const float after = p.spaceAfter;
    if (before + after >= need) {
        if (apply) {
            const float left = before + after + amount - kRepairedGap;
            p.spaceBefore = fromEnd ? left : 0.0f;
            p.spaceAfter = fromEnd ? 0.0f : left;
        }
        return true;
    }
    if (paragraph->isParagraphBlankText() && p.lineSpacing >= need) {
        if (apply) {
            p.lineSpacing = p.lineSpacing + amount - kRepairedGap;
        }
        return true;
    }
    const int64_t lines = countOf(paragraph->runTextLineArray);
    const float giveable =
        static_cast<float>(lines) *
        (before + p.lineSpacing + after - kKeptFontShare * paragraph->rProperty.fontSize);
    if (giveable >= need) {
        if (apply) {
            p.spaceBefore = 0.0f;
            p.spaceAfter = 0.0f;
            p.lineSpacing += (amount + before + after - kRepairedGap) /
                             static_cast<float>(lines > 1 ? lines : 1);
        }
        return true;
    }
    return false;
}

bool QVDocxPageSection::BorrowParagraphColumn(QVArray* column, bool fromEnd, bool apply,
                                              float amount)
{
    const int64_t n = countOf(column);
    for (int64_t k = 0; k < n; ++k) {
        QVDocxParagraph* paragraph = paragraphAt(column, fromEnd ? n - 1 - k : k);
        if (paragraph != nullptr && BorrowParagraph(paragraph, amount, fromEnd, apply)) {
            return true;
        }
    }
    return false;
}

// Every column gives the room or none does.
static bool borrowFromEveryColumn(QVArray* columns, float amount, bool fromEnd)
{
    if (countOf(columns) == 0) {
        return false;
    }
    for (int64_t c = 0; c < columns->count(); ++c) {
        if (!QVDocxPageSection::BorrowParagraphColumn(columnAt(columns, c), fromEnd, false,
                                                      amount)) {
            return false;
        }
    }
    for (int64_t c = 0; c < columns->count(); ++c) {
        QVDocxPageSection::BorrowParagraphColumn(columnAt(columns, c), fromEnd, true, amount);
    }
    return true;
}

bool QVDocxPageSection::BorrowParagraphArray0(QVArray* columns, float amount)
{
    return borrowFromEveryColumn(columns, amount, true);
}

bool QVDocxPageSection::BorrowParagraphArrayN(QVArray* columns, float amount)
{
    return borrowFromEveryColumn(columns, amount, false);
}

bool QVDocxPageSection::GiveYSpaceByColumn(float amount, bool toStart, QVArray* column)
{
    if (amount < 0.0f) {
        return false;
    }
    QVDocxParagraph* paragraph =
        toStart ? QVDocxParagraph::FirstParagraph(column) : LastParagraph(column, true);
    if (paragraph == nullptr) {
        return false;
    }
    if (toStart) {
        paragraph->setSpaceLineBefore(paragraph->pProperty.spaceBefore + amount);
    } else {
        paragraph->setSpaceLineAfter(paragraph->pProperty.spaceAfter + amount);
    }
    return true;
}

bool QVDocxPageSection::GiveYSpaceByColumGroup(float amount, bool toStart, QVArray* columns)
{
    bool taken = false;
    for (int64_t c = 0; c < countOf(columns); ++c) {
        taken = GiveYSpaceByColumn(amount, toStart, columnAt(columns, c)) || taken;
    }
    return taken;
}
