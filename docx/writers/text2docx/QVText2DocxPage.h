#pragma once
// The one page model of the text-to-DOCX tool: the document's section properties (page size,
// margins, continuous section) and its one page section, built from the text file. Writing it
// gives the fragment the document merges into word/document.xml: a bookmark named after the
// ordinal, one paragraph per line, one blank paragraph per further column, and w:sectPr.
//
// The text is not read when the section is built: the first column's group holds a text flow
// (QVText2DocxTextFlow), which reads the file paragraph by paragraph while the page is
// written, so that a text of any size is written in bounded memory.
//
// Ownership: reference-counted. The page owns its sections, runs and language; the document
// is borrowed.
#include <cstdint>
#include <string>

#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVArray;
class QVString;
class QVText2DocxDocument;
class QVText2DocxTextFlow;
class QVXMLFileWriter;

class QVText2DocxPage : public QVObject {
public:
    QVText2DocxPage();
    QVText2DocxPage(QVSize size, QVDocx_PgMar margins, QVTransform transform, int pdfPageIndex,
                    int ordinal, bool isDocumentFirstPage, bool isDocumentLastPage);
    ~QVText2DocxPage() override;
    // A new page with the same size, margins, transform, numbers, flags, borders and section
    // record; no sections, no runs, no document. Owned by the caller.
    QVText2DocxPage* copy() override;
    const char* className() override { return "QVText2DocxPage"; }

    // Builds the one section and its write list, whose text flow reads the file at path in
    // the given character set (guessed from the file when empty) once the page is written. An
    // unreadable file gives no text paragraphs.
    void processTextFile(const char* path, QVDocx_RPr runProperty, QVDocx_PPr paragraphProperty,
                         int columnCount, const std::string& encoding = std::string());
    void createXMLObjects();
    void writePageBegin() { }
    void writePageEnd() { }
    void writePageWithXMLWriter(QVXMLFileWriter* writer);
    void writePDFPageBookmark(QVXMLFileWriter* writer);

    // Margin steps: below 35.75 rounded up, then 36, 72 and 144.
    static float PageMarginStepValue(float value);
    static QVDocx_PgMar bestPgMarWithMaxPGMar(QVDocx_PgMar maximum);

    // Borrowed.
    QVArray* pageSections() const { return pageSections_; }
    QVArray* allRunTextArray() const { return allRunTextArray_; }
    // Borrowed: the text flow of the last processTextFile, or null.
    QVText2DocxTextFlow* textFlow() const { return textFlow_; }

    QVText2DocxDocument* document = nullptr;
    int32_t pageBorderType = 0;
    QVDocx_Borders pageBorders{};
    QVDocx_SectPr sectProperty;
    QVTransform transform{};
    int32_t pdfPageIndex = 0;
    int32_t ordinal = 0;
    bool isDocumentFirstPage = false;
    bool isDocumentLastPage = false;
    // Owned; "en-US".
    QVString* language = nullptr;

private:
    QVArray* allRunTextArray_ = nullptr;
    QVArray* pageSections_ = nullptr;
    // Borrowed from the section's group that holds it.
    QVText2DocxTextFlow* textFlow_ = nullptr;
};
