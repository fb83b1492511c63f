// The page's write lists, every section building its own once tables are known, and the
// floating drawings: the layer each picture and shape is written on, and the paragraph each
// drawing, text box and floating table is anchored in.
#include <cstdint>
#include <limits>
#include <utility>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/tables/table/QVDocxTable.h"
#include "docx/writers/model/QVDocxSeparator.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "docx/writers/textboxes/QVDocxRunTextPath.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"

namespace {

// A table belongs to a section that holds more than this share of its area.
constexpr float kTableShareInSection = 0.5f;

// How far an object must reach into a drawing's box to count as lying over it: edges that
// merely touch do not hide anything. Tables carry their ruling on their border, hence more.
constexpr float kUpperInset = 2.0f;
constexpr float kTableUpperInset = 3.0f;
// A picture more transparent than this never covers the text: it stays behind.
constexpr float kFrontPictureMinAlpha = 0.6f;
// Past this many floating objects the per-object paragraph search costs more than it gives:
// all of them go to the first paragraph.
constexpr int64_t kMaxSearchedFloatObjects = 50;
// Everything drawn after a drawing counts as lying over it, however many objects the page
// holds.
constexpr int64_t kLastScanIndex = std::numeric_limits<int64_t>::max();
// The paragraph made to anchor drawings on a page whose sections hold none: one point high,
// so that it takes almost no room from the page's flow.
constexpr float kAnchorParagraphLineSpacing = 1.0f;

// Where a drawing sits: a picture answers through the const slot, every other drawing through
// its own.
QVRect drawingRect(QVDocxRunPict* pict)
{
    if (auto* image = dynamic_cast<QVDocxRunImage*>(pict)) {
        return std::as_const(*image).displayRect();
    }
    return pict->displayRect();
}

bool scanIndexIn(const QVDocxRun* run, int64_t from, int64_t to)
{
    return run->pdfScanIndex >= from && run->pdfScanIndex <= to;
}

// The first section whose band holds the table, lies inside it or covers more than half of
// it; the first section when none does. Null only without sections.
QVDocxPageSection* sectionForTable(QVArray* sections, QVRect bounds)
{
    const float halfArea = kTableShareInSection * bounds.size.width * bounds.size.height;
    for (int64_t i = 0; sections != nullptr && i < sections->count(); ++i) {
        auto* section = sections->objectAtIndexAs<QVDocxPageSection>(i);
        if (section == nullptr) {
            continue;
        }
        const QVRect frame = section->sectionFrame;
        const QVRect common = QVRectIntersection(frame, bounds);
        if (QVRectContainsRect(frame, bounds) || QVRectContainsRect(bounds, frame) ||
            common.size.width * common.size.height > halfArea) {
            return section;
        }
    }
    return sections != nullptr ? sections->objectAtIndexAs<QVDocxPageSection>(0) : nullptr;
}

// The first paragraph of the first section's write list that has one; when no section has
// any, a blank paragraph (borrowed; the first section keeps it) made in the first section, so
// that no drawing of the page is lost. Null only for a page without sections.
QVDocxParagraph* firstAnchorParagraph(QVArray* sections, bool* made)
{
    *made = false;
    for (QVDocxPageSection* section : QVArrayObjectsAs<QVDocxPageSection>(sections)) {
        if (QVDocxParagraph* paragraph = section->firstParagraph(true)) {
            return paragraph;
        }
    }
    auto* first = sections != nullptr ? sections->objectAtIndexAs<QVDocxPageSection>(0) : nullptr;
    if (first == nullptr) {
        return nullptr;
    }
    auto* paragraph = new QVDocxParagraph();
    paragraph->pProperty.lineSpacing = kAnchorParagraphLineSpacing;
    paragraph->yHeight = kAnchorParagraphLineSpacing;
    paragraph->columnFrameA = first->sectionFrame;
    paragraph->contentFrame = {first->sectionFrame.origin, {1.0f, kAnchorParagraphLineSpacing}};
    // Inside the section's begin marker, so that the HTML writer keeps it in the section.
    long at = 0;
    if (first->writeObjectArray != nullptr) {
        auto* opening = first->writeObjectArray->objectAtIndexAs<QVDocxSeparator>(0);
        if (opening != nullptr && opening->separatorType == QVDocxSeparatorTypeSectionBegin) {
            at = 1;
        }
    }
    if (first->writeObjectArray == nullptr) {
        first->addWriteObject(paragraph);
    } else {
        first->writeObjectArray->insertObjectAtIndex(at, paragraph);
    }
    paragraph->release();
    *made = true;
    return paragraph;
}

} // namespace

QVDocxPage::ImageCollector QVDocxPage::imageCollector = nullptr;

void QVDocxPage::createPageXMLObjects()
{
    for (int64_t i = 0; allTableArray != nullptr && i < allTableArray->count(); ++i) {
        auto* table = allTableArray->objectAtIndexAs<QVDocxTable>(i);
        if (table == nullptr) {
            continue;
        }
        if (QVDocxPageSection* section = sectionForTable(pageSectionArray, table->bounds)) {
            section->tableArray->addObject(table);
        }
    }
    isNewPageBreakWritten = false;
    for (int64_t i = 0; pageSectionArray != nullptr && i < pageSectionArray->count(); ++i) {
        if (auto* section = pageSectionArray->objectAtIndexAs<QVDocxPageSection>(i)) {
            section->createXMLObjects();
        }
    }
    // The drawings refer to their pictures by the relationship the document makes for each
    // file; the title stays the picture's name.
    for (QVDocxRunImage* image : QVArrayObjectsAs<QVDocxRunImage>(allRunImageArray)) {
        if (document == nullptr || imageCollector == nullptr || image->imagePath == nullptr ||
            image->imagePath->byteLength() == 0) {
            continue;
        }
        if (QVString* relationshipId = imageCollector(document, image->imagePath, false)) {
            image->setImageRelationshipId(relationshipId);
            relationshipId->release();
        }
    }
}

void QVDocxPage::insertAllFloatRunPicts()
{
    for (QVDocxRunImage* image : QVArrayObjectsAs<QVDocxRunImage>(allRunImageArray)) {
        QVDocxImageInfo* info = image->imageInfo();
        if (info != nullptr && !(info->alpha > kFrontPictureMinAlpha)) {
            continue;
        }
        const QVRect rect = std::as_const(*image).displayRect();
        const int64_t from = image->pdfScanIndex;
        if (!haveTextUpperInRect(rect, from, kLastScanIndex) &&
            !haveTextBoxUpperInRect(rect, from, kLastScanIndex) &&
            !haveTableUpperInRect(rect, from, kLastScanIndex) &&
            !haveShapeUpperInRect(rect, from, kLastScanIndex)) {
            image->pictLayer = QVDocxRunPict::kLayerInFrontOfText;
        }
    }
    for (QVDocxRunPath* path : QVArrayObjectsAs<QVDocxRunPath>(allRunPathArray)) {
        const QVRect rect = path->displayRect();
        const int64_t from = path->pdfScanIndex;
        if (!haveTextUpperInRect(rect, from, kLastScanIndex) &&
            !haveTextBoxUpperInRect(rect, from, kLastScanIndex) &&
            !haveTableUpperInRect(rect, from, kLastScanIndex) &&
            !haveImageUpperInRect(rect, from, kLastScanIndex)) {
            path->pictLayer = QVDocxRunPict::kLayerInFrontOfText;
        }
    }

    auto* picts = new QVArray();
    picts->addObjectsFromArray(allRunImageArray);
    picts->addObjectsFromArray(allRunPathArray);
    picts->addObjectsFromArray(allRunTextBoxArray);
    picts->addObjectsFromArray(allRunTextPathArray);
    for (QVDocxPageSection* section : QVArrayObjectsAs<QVDocxPageSection>(pageSectionArray)) {
        picts->addObjectsFromArray(section->floatTableArray);
    }
    doInsertAllRunPictArray(picts);
    picts->release();
}

void QVDocxPage::doInsertAllRunPictArray(QVArray* picts)
{
    if (picts == nullptr || picts->count() == 0) {
        return;
    }
    bool madeAnchor = false;
    QVDocxParagraph* first = firstAnchorParagraph(pageSectionArray, &madeAnchor);
    if (first == nullptr) {
        return;
    }
    // The paragraph made to hold them is the page's only one: nothing to search.
    const bool searchEach = picts->count() <= kMaxSearchedFloatObjects && !madeAnchor;
    for (QVDocxRunPict* pict : QVArrayObjectsAs<QVDocxRunPict>(picts)) {
        QVDocxParagraph* anchor = nullptr;
        const QVRect rect = drawingRect(pict);
        for (int64_t i = 0; searchEach && pageSectionArray != nullptr &&
                            i < pageSectionArray->count() && anchor == nullptr;
             ++i) {
            auto* section = pageSectionArray->objectAtIndexAs<QVDocxPageSection>(i);
            if (section != nullptr && rect.origin.y < QVRectGetMaxY(section->sectionFrame)) {
                anchor = section->getParagraphForInsertPoint(rect.origin, true);
            }
        }
        if (anchor != nullptr) {
            anchor->insertFloatRunPict(pict);
            continue;
        }
        first->insertFloatRunPict(pict);
        // Past every section, or held by a paragraph made only to keep it: placed against the
        // page. Many objects together stay with the first paragraph, as anchored.
        if (searchEach || madeAnchor) {
            pict->anchorParagraph = nullptr;
        }
    }
}

QVRect QVDocxPage::zoomRect(QVRect rect, float d)
{
    // A side no longer than 2d shrinks to a thin strip at its middle instead of vanishing.
    constexpr float kStrip = 0.2f;
    QVRect zoomed = rect;
    if (rect.size.width > 2.0f * d) {
        zoomed.origin.x = rect.origin.x + d;
        zoomed.size.width = rect.size.width - 2.0f * d;
    } else {
        zoomed.origin.x = rect.origin.x + 0.5f * rect.size.width - 0.5f * kStrip;
        zoomed.size.width = kStrip;
    }
    if (rect.size.height > 2.0f * d) {
        zoomed.origin.y = rect.origin.y + d;
        zoomed.size.height = rect.size.height - 2.0f * d;
    } else {
        zoomed.origin.y = rect.origin.y + 0.5f * rect.size.height - 0.5f * kStrip;
        zoomed.size.height = kStrip;
    }
    return zoomed;
}

bool QVDocxPage::haveTextUpperInRect(QVRect rect, int64_t from, int64_t to)
{
    const QVRect zoomed = zoomRect(rect, kUpperInset);
    for (QVDocxRunText* run : QVArrayObjectsAs<QVDocxRunText>(allRunTextArray)) {
        if (scanIndexIn(run, from, to) &&
            QVRectIntersectsRect(std::as_const(*run).displayRect(), zoomed)) {
            return true;
        }
    }
    return false;
}

bool QVDocxPage::haveTextBoxUpperInRect(QVRect rect, int64_t, int64_t)
{
    // A text box is written as a shape of its own over the page: whatever was drawn first, a
    // drawing it overlaps stays behind the text.
    const QVRect zoomed = zoomRect(rect, kUpperInset);
    for (QVDocxRunTextBox* box : QVArrayObjectsAs<QVDocxRunTextBox>(allRunTextBoxArray)) {
        if (QVRectIntersectsRect(box->displayRect(), zoomed)) {
            return true;
        }
    }
    return false;
}

bool QVDocxPage::haveImageUpperInRect(QVRect rect, int64_t from, int64_t to)
{
    const QVRect zoomed = zoomRect(rect, kUpperInset);
    for (QVDocxRunImage* image : QVArrayObjectsAs<QVDocxRunImage>(allRunImageArray)) {
        if (scanIndexIn(image, from, to) &&
            QVRectIntersectsRect(std::as_const(*image).displayRect(), zoomed)) {
            return true;
        }
    }
    return false;
}

bool QVDocxPage::haveShapeUpperInRect(QVRect rect, int64_t from, int64_t to)
{
    const QVRect zoomed = zoomRect(rect, kUpperInset);
    for (QVDocxRunPath* path : QVArrayObjectsAs<QVDocxRunPath>(allRunPathArray)) {
        if (scanIndexIn(path, from, to) && QVRectIntersectsRect(path->displayRect(), zoomed)) {
            return true;
        }
    }
    return false;
}

bool QVDocxPage::haveTableUpperInRect(QVRect rect, int64_t from, int64_t to)
{
    const QVRect zoomed = zoomRect(rect, kTableUpperInset);
    for (QVDocxTable* table : QVArrayObjectsAs<QVDocxTable>(allTableArray)) {
        if (scanIndexIn(table, from, to) && QVRectIntersectsRect(table->bounds, zoomed)) {
            return true;
        }
    }
    return false;
}
