// The layout stage: lines, bands and columns of the page body, its margins and its sections.
//
// The steps that cut runs into lines and lines into column blocks are the page sections' own
// (shared with text boxes and table cells); what is the page's is the order of its runs, the
// margins that fit its content and the sections that cover the page from top to bottom.
#include <cmath>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/page/QVDocxPageRunFilters.h"
#include "docx/analysis/paragraphs/QVDocxRunTextColumn.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/tables/table/QVDocxTable.h"
#include "docx/writers/properties/QVDocxCompare.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"

namespace {

// Room kept above the first line of a block, so that accents and tall capitals stay inside.
constexpr float kRoomAboveText = 5.0f;
// Room kept between the text and the right and bottom edges of the page.
constexpr float kRoomBesideText = 1.0f;
// A side no content has measured yet: wider than any page.
constexpr float kUnmeasured = 999999.0f;
// A page without text keeps one-inch margins and header and footer distances.
constexpr float kOneInch = 72.0f;
// Tables never take the left and right margins below half an inch: a table touching the page
// edge would otherwise leave no margin at all.
constexpr float kTableSideMargin = 36.0f;
// A table's frame grows above and below by twice the display width of its top and bottom
// borders, at least this much, so the borders stay inside the content area.
constexpr float kTableLeastBorderRoom = 1.0f;

// The margin steps: whole points below half an inch, then half an inch, one inch, two inches.
// Each limit lies a quarter point under its step so that a room just short of a step still
// takes it (and is then held to the room measured).
constexpr float kWholePointsBelow = 35.75f;
constexpr float kHalfInchBelow = 71.75f;
constexpr float kOneInchBelow = 143.75f;
constexpr float kHalfInch = 36.0f;
constexpr float kTwoInches = 144.0f;
// The header and footer distance of a margin that holds at least half an inch.
constexpr float kHeaderDistance = 35.4f;

float marginStep(float room)
{
    if (room < kWholePointsBelow) {
        return std::ceil(room);
    }
    if (room < kHalfInchBelow) {
        return kHalfInch;
    }
    return room < kOneInchBelow ? kOneInch : kTwoInches;
}

// Narrows the margins so that the table lies inside the content area.
void narrowMarginsByTable(QVDocx_PgMar& margins, QVDocxTable* table, float pageWidth,
                          float pageHeight)
{
    const QVDocx_Borders& borders = table->tblProperty.borders;
    const float borderWidth = DisplayBoarderSize(borders.top) + DisplayBoarderSize(borders.bottom);
    const float grow = 2.0f * std::fmax(borderWidth, kTableLeastBorderRoom);
    const float x = table->bounds.origin.x;
    const float y = table->bounds.origin.y - grow;
    const float width = table->bounds.size.width;
    const float height = table->bounds.size.height + 2.0f * grow;
    margins.top = std::fmin(margins.top, std::fmax(y - kRoomAboveText, 0.0f));
    margins.right = std::fmin(margins.right, std::fmax(pageWidth - (x + width), kTableSideMargin));
    margins.bottom = std::fmin(margins.bottom, std::fmax(pageHeight - (y + height), 0.0f));
    margins.left = std::fmin(margins.left, std::fmax(x, kTableSideMargin));
}

void narrowMarginsByTables(QVDocx_PgMar& margins, QVArray* tables, float pageWidth,
                           float pageHeight)
{
    for (int64_t i = 0; tables != nullptr && i < tables->count(); ++i) {
        if (auto* table = tables->objectAtIndexAs<QVDocxTable>(i)) {
            narrowMarginsByTable(margins, table, pageWidth, pageHeight);
        }
    }
}

} // namespace

void QVDocxPage::createPageWithColumn()
{
    // Lines are gathered from the highest baseline down.
    allRunTextArray->sortUsingComparator(Comparator_SortRunByYBaseAscending);
    // The blank runs the lines drop leave the page and its scan order is numbered again
    // before the lines join their runs.
    auto* ordered = new QVArray(allRunTextArray);
    QVArray* lines = QVDocxPageSection::CreateRunTextLineArray(
        ordered, nullptr, wordOptions.isTrimmingBlankSpaceCharacters, this);
    ordered->release();

    QVDocxPageSection::ExtractOversizedInitials(lines, this);
    QVArray* columns = QVDocxPageSection::CreateRunTextColumnArray(lines, true, this);
    lines->release();

    const float pageWidth = sectProperty.pageWidth;
    const float pageHeight = sectProperty.pageHeight;
    QVDocx_PgMar margins;
    if (columns->count() > 0) {
        QVDocx_PgMar room = {kUnmeasured, kUnmeasured, kUnmeasured, kUnmeasured, 0, 0, 0};
        float lowestColumn = 0.0f;
        for (int64_t i = 0; i < columns->count(); ++i) {
            auto* column = columns->objectAtIndexAs<QVDocxRunTextColumn>(i);
            if (column == nullptr) {
                continue;
            }
            const QVRect f = column->columnGroupFrame;
            room.top = std::fmin(room.top, std::fmax(f.origin.y - kRoomAboveText, 0.0f));
            room.right = std::fmin(
                room.right,
                std::fmax(pageWidth - (f.origin.x + f.size.width) - kRoomBesideText, 0.0f));
            room.left = std::fmin(room.left, std::fmax(f.origin.x, 0.0f));
            lowestColumn = std::fmax(lowestColumn, f.origin.y + f.size.height);
        }
        // One more line height below the lowest text, so the last line never spills over.
        QVDocxRunText* lowest = QVDocxRunText::FindBottomAfterRunText(allRunTextArray);
        const float bottom = lowest != nullptr ? lowest->doubleBottomLine() : lowestColumn;
        room.bottom =
            std::fmin(room.bottom, std::fmax(pageHeight - bottom - kRoomBesideText, 0.0f));
        narrowMarginsByTables(room, allTableArray, pageWidth, pageHeight);
        margins = bestPgMarWithMaxPGMar(room);
    } else {
        margins = {kOneInch, kOneInch, kOneInch, kOneInch, kOneInch, kOneInch, 0};
        if (allTableArray->count() > 0) {
            QVDocx_PgMar room = {kOneInch, kOneInch, kOneInch, kOneInch, 0, 0, 0};
            narrowMarginsByTables(room, allTableArray, pageWidth, pageHeight);
            margins = bestPgMarWithMaxPGMar(room);
        }
    }
    sectProperty.margins = margins;

    // A drawn page frame keeps its distance from the page edge: its space is measured from
    // the text, so it grows by the margin on its side.
    if (pageBorderType > 0) {
        QVDocx_Borders borders = pageBorders;
        borders.top.space += margins.top;
        borders.left.space += margins.left;
        borders.bottom.space += margins.bottom;
        borders.right.space += margins.right;
        sectProperty.pageBorderType = pageBorderType;
        sectProperty.pageBorders = borders;
    }

    // One section per block, top to bottom, together covering the content area.
    auto* sections = new QVArray();
    const float contentLeft = margins.left;
    const float contentWidth = pageWidth - margins.left - margins.right;
    const float contentBottom = pageHeight - margins.bottom;
    const int64_t count = columns->count();
    QVDocxPageSection* previous = nullptr;
    for (int64_t k = 0; k < count; ++k) {
        auto* column = columns->objectAtIndexAs<QVDocxRunTextColumn>(k);
        if (column == nullptr) {
            continue;
        }
        const QVRect frame = column->columnGroupFrame;
        const float top = previous == nullptr ? margins.top
                                              : previous->sectionFrame.origin.y +
                                                    previous->sectionFrame.size.height;
        const float bottom = k == count - 1 ? contentBottom : frame.origin.y + frame.size.height;
        auto* section = new QVDocxPageSection(sectProperty);
        section->sectionArea = QVDocx_SectionArea_Page;
        section->page = this;
        section->sectionFrame = {{contentLeft, top}, {contentWidth, bottom - top}};
        section->columnGroupFrame = frame;
        section->previousSection = previous != nullptr ? previous->retain() : nullptr;
        section->isPageHeadSection = previous == nullptr;
        section->isPageFootSection = k == count - 1;
        section->isDocumentFirstPage = isDocumentFirstPage;
        section->isDocumentLastPage = isDocumentLastPage;
        section->setColumnGroupArray(column->columnGroupArray);
        section->optimizeParagraphs();
        sections->addObject(section);
        section->release();
        previous = section;
    }
    columns->release();
    QVReleaseAndClear(pageSectionArray);
    pageSectionArray = sections;
}

QVDocx_PgMar QVDocxPage::bestPgMarWithMaxPGMar(QVDocx_PgMar room)
{
    QVDocx_PgMar best = QVDocxUtilities::defaultPageMarginProperty();
    best.top = marginStep(room.top);
    best.right = marginStep(room.right);
    best.bottom = marginStep(room.bottom);
    best.left = marginStep(room.left);
    // Left and right come out equal from half an inch up, top and bottom from one inch up
    // (fmin keeps the side that is a number).
    const float sides = std::fmin(best.right, best.left);
    if (sides > kWholePointsBelow) {
        best.left = best.right = sides;
    }
    const float ends = std::fmin(best.bottom, best.top);
    if (ends > kHalfInchBelow) {
        best.top = best.bottom = ends;
    }
    // No margin may exceed the room measured on its side; left and right stay paired.
    if (best.top > room.top) {
        best.top = room.top;
    }
    if (best.left > room.left) {
        best.left = room.left;
        if (best.right > room.left) {
            best.right = room.left;
        }
    }
    if (best.right > room.right) {
        best.right = room.right;
        if (best.left > room.right) {
            best.left = room.right;
        }
    }
    if (best.bottom > room.bottom) {
        best.bottom = room.bottom;
    }
    best.header = best.top >= kHalfInch ? kHeaderDistance : 0.0f;
    best.footer = best.bottom >= kHalfInch ? kHeaderDistance : 0.0f;
    best.gutter = 0.0f;
    return best;
}
