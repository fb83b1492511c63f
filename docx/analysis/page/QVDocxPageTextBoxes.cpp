// Text boxes the page makes from runs of its own: oversized initials (and, later, annotations
// and text inside shapes).
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"

namespace {

// The box stands this far out from its text on every side.
constexpr float kBoxPadding = 2.0f;
// The section type of sections inside a text box: they never end with a section record.
constexpr QVDocx_PPr_SectType kInBoxSectionType = 6;

} // namespace

QVDocxRunTextBox* QVDocxPage::NewTextBoxWithRunTextArray(QVArray* runs, QVDocxPage* page)
{
    // A box is numbered from its page's shape counter: without a page there is nothing to
    // number it from.
    if (runs == nullptr || runs->count() == 0 || page == nullptr) {
        return nullptr;
    }
    const QVRect frame =
        QVRectInset(QVDocxRunText::FrameOfRunTextArray(runs), -kBoxPadding, -kBoxPadding);

    auto* info = new QVDocxTextBoxInfo();
    info->displayX = frame.origin.x;
    info->displayY = frame.origin.y;
    info->displayWidth = frame.size.width;
    info->displayHeight = frame.size.height;
    info->filled = false;
    info->stroked = false;
    info->strokeweight = 1.0f;
    info->wrapDistance = QVEdgeInsetsZero;
    info->rotation = 0.0f;

    auto* box = new QVDocxRunTextBox();
    if (auto* first = runs->objectAtIndexAs<QVDocxRun>(0)) {
        box->isOCR = first->isOCR;
        box->isOCRCJK = first->isOCRCJK;
        box->isAnnotation = first->isAnnotation;
        box->formDepth = first->formDepth;
        box->setPdfScanIndex(static_cast<long>(first->pdfScanIndex));
        box->pdfScanIndex_original = first->pdfScanIndex_original;
    }

    // The box's own area: the page with margins that leave exactly the box's frame.
    const float pageWidth = page->sectProperty.pageWidth;
    const float pageHeight = page->sectProperty.pageHeight;
    QVDocx_SectPr record = QVDocxUtilities::defaultSectPropertyHidden();
    record.type = kInBoxSectionType;
    record.pageWidth = pageWidth;
    record.pageHeight = pageHeight;
    record.margins = QVDocxUtilities::defaultPageMarginProperty();
    record.margins.top = frame.origin.y;
    record.margins.left = frame.origin.x;
    record.margins.right = pageWidth - (frame.origin.x + frame.size.width);
    record.margins.bottom = pageHeight - (frame.origin.y + frame.size.height);

    QVArray* sections =
        QVDocxPageSection::CreatePageSection(runs, record, QVDocx_SectionArea_TextBox, false, page);
    for (int64_t i = 0; sections != nullptr && i < sections->count(); ++i) {
        if (auto* section = sections->objectAtIndexAs<QVDocxPageSection>(i)) {
            section->page = page;
            section->createXMLObjects();
        }
    }

    box->pictZIndex = page->shapeIdCounter++;
    if (sections != nullptr && sections->count() > 0) {
        QVReleaseAndClear(box->pageSections);
        box->pageSections = sections;
    } else if (sections != nullptr) {
        sections->release();
    }
    box->setPictInfo(info);
    info->release();
    return box;
}
