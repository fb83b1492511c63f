#pragma once
// Base of the office formats' exporters (spreadsheet, word processing): one road from the page
// driver's calls to a format's document. convertPDFBegin makes the run's document and begins
// it; convertPDFPage has a page parser, chosen by the request's options from the page-parser
// registry, parse the page on its worker and hands the page model to the document;
// convertPDFEnd packages the output or removes what was made. A format adds only its document
// (makeDocument), its parsers (registered under its family) and its options holder.
//
// One path per request:
// - Parser: looked up for every page by the output-format code and the format's family
//   (QVFindPDFPageParser) with the exporter's options; a request that none serves is refused
//   at start (AcceptsRequest), and a page that finds none fails.
// - Failed page: a page that was not written (no usable page, no parser, a parse that failed,
//   a model the document does not take, or work that threw) is told to the document, so that
//   the ordered merge goes past it; its parser's failureMessage is kept. A run in which every
//   page failed ends failed with the message of the first failed page (in page order) that
//   gave one, else kNoPageConverted, and writes nothing: an earlier output stays as it was.
// - Cancel: the base's cancelFlag, adopted from the first page when a caller driving the
//   exporter by hand set none; a cancelled run, or one the driver ends as failed
//   (QVPDFInfo::runFailed), removes the work folder and keeps nothing. The flag is handed to
//   the document for packaging, so that a cancel then still leaves no output.
// - Failure: the message of a begin or end that failed is the document's first failure
//   (endFailureMessage()), read before the document goes.
// - Exceptions: the exporter's one guard is around each page's work; whatever it throws fails
//   that page alone.
//
// Concurrency: convertPDFBegin and convertPDFEnd on the conversion thread; convertPDFPage, the
// merge and the counts on the page workers at once. The failed pages' record has its own lock.
//
// Ownership: the exporter holds the run's document from convertPDFBegin until convertPDFEnd,
// the next convertPDFBegin or its destructor, which dispose of it; page parsers are made and
// deleted per page. The family name is a static string.
#include <atomic>
#include <mutex>
#include <string>

#include "converter/base/exporters/QVPDFExporter.h"

class QVPDFExportDocument;

class QVDocumentPDFExporter : public QVPDFExporter {
public:
    // The end's message when every page failed and none said why.
    static const char* const kNoPageConverted;

    ~QVDocumentPDFExporter() override;

    int getWritePagesCount() override;
    int getMergePagesCount() override;
    bool mergeDocumentPageTempFileInOrderIfReady() override;
    void convertPDFBegin(QVString* outputFormat, QVString* destPath, int pageCount) override;
    bool convertPDFPage(Page* page, int pageIndex, int ordinal, int pageCount,
                        std::atomic<bool>* cancelFlag, bool isOnlyText) override;
    int convertPDFEnd(QVPDFInfo* info) override;
    const char* endFailureMessage() override;

    // Whether a page parser of code (may be null: the family's alone) or family serves a
    // request with options: the converter's start check for the family's codes.
    static bool AcceptsRequest(const char* family, const char* code, const QVPDFOptions* options);

protected:
    // family: the page-parser family of the format (a static string).
    explicit QVDocumentPDFExporter(const char* family);

    // The format's document of one run, not yet begun; the exporter disposes of it.
    virtual QVPDFExportDocument* makeDocument(QVString* outputFormat, QVString* destPath,
                                              int pageCount) = 0;
    // The run's document; null before convertPDFBegin and after convertPDFEnd. Borrowed.
    QVPDFExportDocument* currentDocument() const { return document_; }

private:
    bool isCancelled() const;
    // Lets go of the document, removing its work folder first when removeWork is set.
    void dropDocument(bool removeWork);
    // Counts a page that was not written and keeps its parser's reason (may be null).
    void notePageFailure(int ordinal, const char* reason);

    const char* const family_;
    QVPDFExportDocument* document_ = nullptr;
    // False when the document could not begin its output; no page is then parsed.
    bool begun_ = false;
    // The failure of the begin or the end, kept after the document is gone.
    std::string endMessage_;
    std::atomic<int> writtenPages_{0};
    // The failed pages' record: how many, and the reason of the first in page order.
    std::mutex failureMutex_;
    int failedPages_ = 0;
    int failureOrdinal_ = 0;
    std::string failureReason_;
};
