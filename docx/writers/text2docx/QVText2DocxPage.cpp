// The tool's page: reading the text file into the page section, and writing the page.
#include "docx/writers/text2docx/QVText2DocxPage.h"
#include "docx/analysis/page/QVDocxPage.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "docx/writers/text2docx/QVText2DocxPageSection.h"
#include "docx/writers/text2docx/QVText2DocxTextFlow.h"
#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Margin steps, points: the smallest margins a word processor offers in its presets.
constexpr float kFirstStep = 35.75f;
constexpr float kSecondStep = 71.75f;
constexpr float kThirdStep = 143.75f;

} // namespace

QVText2DocxPage::QVText2DocxPage()
    : pageBorders(QVText2DocxUtilities::defaultPageBordersNone()),
      sectProperty(QVText2DocxUtilities::defaultSectPropertyHidden()),
      transform(QVTransformIdentity), language(new QVString(-1, "en-US")),
      allRunTextArray_(new QVArray()), pageSections_(new QVArray())
{ }

QVText2DocxPage::QVText2DocxPage(QVSize size, QVDocx_PgMar margins, QVTransform pageTransform,
                                 int pageIndex, int pageOrdinal, bool first, bool last)
    : QVText2DocxPage()
{
    sectProperty.present = 1;
    sectProperty.type = QVDocx_PPr_SectType_Continuous;
    sectProperty.pageWidth = size.width;
    sectProperty.pageHeight = size.height;
    sectProperty.margins = margins;
    transform = pageTransform;
    pdfPageIndex = pageIndex;
    ordinal = pageOrdinal;
    isDocumentFirstPage = first;
    isDocumentLastPage = last;
}

QVText2DocxPage::~QVText2DocxPage()
{
    QVReleaseAndClear(pageSections_);
    QVReleaseAndClear(allRunTextArray_);
    QVReleaseAndClear(language);
    QV_LOG("QVText2DocxPage-dealloc");
}

QVText2DocxPage* QVText2DocxPage::copy()
{
    auto* page = new QVText2DocxPage(QVSize{sectProperty.pageWidth, sectProperty.pageHeight},
                                     sectProperty.margins, transform, pdfPageIndex, ordinal,
                                     isDocumentFirstPage, isDocumentLastPage);
    page->pageBorderType = pageBorderType;
    page->pageBorders = pageBorders;
    page->sectProperty = sectProperty;
    // The page record never owns a column array: only sections do.
    page->sectProperty.columns = QVText2DocxUtilities::defaultColsProperty();
    return page;
}

void QVText2DocxPage::processTextFile(const char* path, QVDocx_RPr runProperty,
                                      QVDocx_PPr paragraphProperty, int columnCount,
                                      const std::string& encoding)
{
    QVReleaseAndClear(pageSections_);
    pageSections_ = new QVArray();
    auto* section = new QVText2DocxPageSection(sectProperty);
    section->sectionArea = 0;
    section->page = this;
    section->isDocumentFirstPage = isDocumentFirstPage;
    section->isDocumentLastPage = isDocumentLastPage;
    section->isPageHeadSection = true;
    section->isPageFootSection = true;
    section->setupPageWithColumNumber(columnCount);

    const QVRect frame{{0.0f, 0.0f}, {1.0f, 1.0f}};
    auto* flow = new QVText2DocxTextFlow(path, encoding, runProperty, paragraphProperty,
                                         section->sectProperty, frame);
    section->addObjectToColumn(flow, 0);
    textFlow_ = flow;
    flow->release();
    pageSections_->addObject(section);
    section->release();
    createXMLObjects();
}

void QVText2DocxPage::createXMLObjects()
{
    for (int64_t i = 0; pageSections_ != nullptr && i < pageSections_->count(); ++i) {
        if (auto* section = pageSections_->objectAtIndexAs<QVText2DocxPageSection>(i)) {
            section->createXMLObjects();
        }
    }
}

void QVText2DocxPage::writePDFPageBookmark(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("w:bookmarkStart");
    writer->writeAttributeFormat("w:id", "%ld", static_cast<long>(ordinal));
    writer->writeAttributeFormat("w:name", "%ld", static_cast<long>(ordinal));
    writer->writeEndElement();
    writer->writeStartElement("w:bookmarkEnd");
    writer->writeAttributeFormat("w:id", "%ld", static_cast<long>(ordinal));
    writer->writeEndElement();
}

void QVText2DocxPage::writePageWithXMLWriter(QVXMLFileWriter* writer)
{
    writePDFPageBookmark(writer);
    for (int64_t i = 0; pageSections_ != nullptr && i < pageSections_->count(); ++i) {
        if (auto* section = pageSections_->objectAtIndexAs<QVText2DocxPageSection>(i)) {
            section->writeWithXMLWriter(writer);
        }
    }
}

float QVText2DocxPage::PageMarginStepValue(float value)
{
    if (value < kFirstStep) {
        return std::ceil(value);
    }
    if (value < kSecondStep) {
        return 36.0f;
    }
    return value < kThirdStep ? 72.0f : 144.0f;
}

QVDocx_PgMar QVText2DocxPage::bestPgMarWithMaxPGMar(QVDocx_PgMar maximum)
{
    // The converted pages snap their margins the same way.
    return QVDocxPage::bestPgMarWithMaxPGMar(maximum);
}
