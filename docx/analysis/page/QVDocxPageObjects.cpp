// The page's write lists: every section builds its own once tables are known.
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/tables/table/QVDocxTable.h"
#include "foundation/containers/QVArray.h"

namespace {

// A table belongs to a section that holds more than this share of its area.
constexpr float kTableShareInSection = 0.5f;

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

} // namespace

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
}

void QVDocxPage::insertAllFloatRunPicts()
{ }

void QVDocxPage::doInsertAllRunPictArray(QVArray*)
{ }

QVRect QVDocxPage::zoomRect(QVRect rect, float)
{
    return rect;
}

bool QVDocxPage::haveTextUpperInRect(QVRect, int64_t, int64_t)
{
    return false;
}
bool QVDocxPage::haveTextBoxUpperInRect(QVRect, int64_t, int64_t)
{
    return false;
}
bool QVDocxPage::haveImageUpperInRect(QVRect, int64_t, int64_t)
{
    return false;
}
bool QVDocxPage::haveShapeUpperInRect(QVRect, int64_t, int64_t)
{
    return false;
}
bool QVDocxPage::haveTableUpperInRect(QVRect, int64_t, int64_t)
{
    return false;
}
