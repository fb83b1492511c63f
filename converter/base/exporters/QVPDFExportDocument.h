#pragma once
// What the document exporter asks of an office format's document (spreadsheet, word
// processing): the one protocol between the page driver's calls and the writing of the output.
// The document owns everything about its output (work folder, page files, package); the
// exporter only drives it.
//
// Order: writeDocumentBegin once; then from the page workers at once writeParsedPage or
// pageFailed for each ordinal (exactly one of them per ordinal), mergeDocumentPageTempFileIn-
// OrderIfReady, the counts and updateDocumentPageSize; then, once every worker has ended,
// either finishDocument or removeWorkFolder, and dispose.
//
// Contract, one line per operation:
//   writeDocumentBegin   opens the output in a fresh work folder; false (with
//                        endFailureMessage) when it could not.
//   textOnly             whether pages are scanned for their text alone (graphics skipped).
//   writeParsedPage      enters a parser's page model; false when the model is not of this
//                        format or its ordinal has no place in the document (nothing entered).
//   pageFailed           the ordinal will never have a page: the ordered merge goes past it.
//   mergeDocumentPageTempFileInOrderIfReady  appends what is next in page order; true when it
//                        appended something (the spreadsheet answers its shared strings' step).
//   getWritePagesCount / getMergePagesCount  pages entered / pages in the output so far.
//   updateDocumentPageSize  raises the largest page size seen.
//   setCancelFlag        the run's cancel flag, polled while the output is packaged.
//   finishDocument       closes the output and packages it at the destination; true when it
//                        stands there complete, else endFailureMessage says why.
//   endFailureMessage    the first failure's text (borrowed from the document), or null.
//   removeWorkFolder     deletes the work folder the document made; nothing else.
//   dispose              lets go of the exporter's hold: the document may be gone afterwards.
#include <atomic>

#include "foundation/graphics/QVGeometry.h"

class QVObject;
struct QVPDFInfo;

class QVPDFExportDocument {
public:
    virtual bool writeDocumentBegin() = 0;
    virtual bool textOnly() const = 0;
    // The model is borrowed; the document retains what it keeps of it.
    virtual bool writeParsedPage(QVObject* pageModel) = 0;
    virtual void pageFailed(int ordinal) = 0;
    virtual bool mergeDocumentPageTempFileInOrderIfReady() = 0;
    virtual int getWritePagesCount() = 0;
    virtual int getMergePagesCount() = 0;
    virtual void updateDocumentPageSize(QVSize size) = 0;
    // Borrowed; null for none.
    virtual void setCancelFlag(std::atomic<bool>* flag) = 0;
    // info is the driver's word on the run (may be null).
    virtual bool finishDocument(QVPDFInfo* info) = 0;
    virtual const char* endFailureMessage() const = 0;
    virtual void removeWorkFolder() = 0;
    virtual void dispose() = 0;

protected:
    // Disposed of through dispose(), never deleted through the interface.
    ~QVPDFExportDocument() = default;
};
