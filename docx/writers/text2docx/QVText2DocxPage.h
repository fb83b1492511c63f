#pragma once
// The one page model of the text-to-DOCX tool: the document's section properties (page size,
// margins, continuous section) and its one page section, built from the text file. Writing it
// gives the fragment the document merges into word/document.xml: a bookmark named after the
// ordinal, one paragraph per line, one blank paragraph per further column, and w:sectPr.
//
// Reading the text: chunks end after a line feed or at kChunkBytes bytes; a chunk cut by the
// size ends on a UTF-8 character boundary and the rest of the character starts the next chunk.
// Each chunk becomes one paragraph holding its bytes up to the line feed (a carriage return
// stays; a zero byte ends the text).
//
// Ownership: reference-counted. The page owns its sections, runs and language; the document
// is borrowed.
#include <cstdint>

#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVArray;
class QVString;
class QVText2DocxDocument;
class QVXMLFileWriter;

class QVText2DocxPage : public QVObject {
public:
    // Longest paragraph read from the file, in bytes (one buffer of this plus the zero).
    static constexpr int64_t kChunkBytes = 10023;

    QVText2DocxPage();
    QVText2DocxPage(QVSize size, QVDocx_PgMar margins, QVTransform transform, int pdfPageIndex,
                    int ordinal, bool isDocumentFirstPage, bool isDocumentLastPage);
    ~QVText2DocxPage() override;
    // A new page with the same size, margins, transform, numbers, flags, borders and section
    // record; no sections, no runs, no document. Owned by the caller.
    QVText2DocxPage* copy() override;
    const char* className() override { return "QVText2DocxPage"; }

    // Builds the one section from the file at path (an unreadable file gives no text
    // paragraphs) and its write list.
    void processTextFile(const char* path, QVDocx_RPr runProperty, QVDocx_PPr paragraphProperty,
                         int columnCount);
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
};
