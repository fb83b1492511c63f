/*
 * Builds and tears down the page model and writes its finished sections out. Construction gives
 * the page empty lists and a section record carrying the page size; the analysis stages later fill
 * pageSectionArray, which both writers walk in order, leaving the markup to each section. The
 * writers don't set isWriting themselves, so the caller brackets them with writePageBegin and
 * writePageEnd.
 */
#include "docx/analysis/page/QVDocxPage.h"

#include <typeinfo>

#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/pictures/QVDocxTextPathInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

QVDocxPage::QVDocxPage(QVSize pageSize, QVTransform transform, int pdfNumber, int ordinal,
                       bool firstPage, bool lastPage, std::atomic<bool>* flag)
    : language(new QVString(5, "en-US")), allRunTextArray(new QVArray()),
      allRunTextBoxArray(new QVArray()), allRunTextPathArray(new QVArray()),
      allRunImageArray(new QVArray()), allRunPathArray(new QVArray()), allTableArray(new QVArray()),
      pageSectionArray(new QVArray()), pageTransform(transform), pdfPageNumber(pdfNumber),
      pageOrdinal(ordinal), isDocumentFirstPage(firstPage), isDocumentLastPage(lastPage),
      cancelFlag(flag)
{
    // Both records are assigned whole, so the defaults must come before the single fields set
    // below, which they would otherwise overwrite.
    pageBorders = QVDocxUtilities::defaultPageBordersNone();
    sectProperty = QVDocxUtilities::defaultSectPropertyHidden();
    sectProperty.present = 1;
    sectProperty.type = QVDocx_PPr_SectType_Continuous;
    sectProperty.pageWidth = pageSize.width;
    sectProperty.pageHeight = pageSize.height;
}

QVDocxPage::~QVDocxPage()
{
    QVReleaseAndClear(cachedTextBoxParagraphArray);
    QVReleaseAndClear(cachedTextPathText);
    QVReleaseAndClear(cachedTextPathInfo);
    QVReleaseAndClear(cachedTextBoxInfo);
    QVReleaseAndClear(pageSectionArray);
    QVReleaseAndClear(allRunTextArray);
    QVReleaseAndClear(allRunTextBoxArray);
    QVReleaseAndClear(allRunTextPathArray);
    QVReleaseAndClear(allRunImageArray);
    QVReleaseAndClear(allRunPathArray);
    QVReleaseAndClear(allTableArray);
    QVReleaseAndClear(language);
}

QVDocxPage* QVDocxPage::copy()
{
    // The size is read back from sectProperty, so a size set through updatePDFPageSize carries
    // over. What is not assigned below, such as the scan counters and isOCRPage, starts at its
    // default in the new page.
    auto* copied = new QVDocxPage({sectProperty.pageWidth, sectProperty.pageHeight}, pageTransform,
                                  pdfPageNumber, pageOrdinal, isDocumentFirstPage,
                                  isDocumentLastPage, cancelFlag);
    copied->document = document;
    copied->wordOptions = wordOptions;
    copied->imageResolution = imageResolution;
    copied->pageBorderType = pageBorderType;
    copied->pageBorders = pageBorders;
    copied->sectProperty = sectProperty;
    return copied;
}

QVDocxPage* QVDocxPage::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxPage::idClassName()
{
    // Names the pointer type, not the class, and is fixed at compile time: the text depends on the
    // compiler and differs from className().
    return typeid(QVDocxPage*).name();
}

const char* QVDocxPage::className()
{
    return "QVDocxPage";
}

void QVDocxPage::updatePDFPageSize(QVSize size)
{
    // Changes the record only. createPageWithColumn derives margins and section frames from this
    // size, so a later change does not recompute them.
    sectProperty.pageWidth = size.width;
    sectProperty.pageHeight = size.height;
}

void QVDocxPage::writePageBegin()
{
    isWriting = true;
}

void QVDocxPage::writePageEnd()
{
    isWriting = false;
}

void QVDocxPage::writePDFPageBookmark(QVXMLFileWriter* writer)
{
    const char* w = gl_namespace_xmlns_w;
    // The start and end elements are paired by their id, so both must carry the same ordinal.
    // Nothing is written between them, so the bookmark marks a point ahead of the page's first
    // section; ordinal 3 gives id 3 and name 3.
    writer->writeStartElementWithNamespace(w, "bookmarkStart");
    // The cast matches the 32-bit ordinal to the long that %ld reads.
    writer->writeAttributeWithNamespaceFormat(w, "id", "%ld", static_cast<long>(pageOrdinal));
    writer->writeAttributeWithNamespaceFormat(w, "name", "%ld", static_cast<long>(pageOrdinal));
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(w, "bookmarkEnd");
    writer->writeAttributeWithNamespaceFormat(w, "id", "%ld", static_cast<long>(pageOrdinal));
    writer->writeEndElement();
}

void QVDocxPage::writePageWithXMLWriter(QVXMLFileWriter* writer, bool flag)
{
    if (writer == nullptr) {
        return;
    }
    // Comes before the loop so that the bookmark precedes the page's content, and is written even
    // when the page has no sections.
    writePDFPageBookmark(writer);
    for (int64_t i = 0; i < pageSectionArray->count(); ++i) {
        auto* section =
            dynamic_cast<QVDocxPageSection*>(pageSectionArray->objectAtIndex(static_cast<long>(i)));
        // An element of another type makes the cast yield null and is skipped.
        if (section != nullptr) {
            section->writeWithXMLWriter(writer, flag);
        }
    }
}

void QVDocxPage::writePageWithWriter_TXT(QVTextFileWriter* writer, bool)
{
    if (writer == nullptr) {
        return;
    }
    // Plain text output gets the sections alone, with no page bookmark.
    for (int64_t i = 0; i < pageSectionArray->count(); ++i) {
        auto* section =
            dynamic_cast<QVDocxPageSection*>(pageSectionArray->objectAtIndex(static_cast<long>(i)));
        if (section != nullptr) {
            section->writeWithWriter_TXT(writer, false);
        }
    }
}
