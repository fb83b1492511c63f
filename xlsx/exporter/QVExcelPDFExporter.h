#pragma once
// The exporter of the "xlsx" and "csv" output formats. One document per conversion collects
// the pages; every page is parsed on its worker by a page parser of its own.
//
// Pages are scanned for text only (graphics skipped): a spreadsheet has no place for them.
// A page that fails (whatever its work throws included: no operation throws) is reported to the
// document so that the ordered merge goes past it. A run cancelled through cancelFlag (even
// while its package is being written), or one the driver ends as failed (QVPDFInfo::runFailed),
// removes the document's work folder and leaves no package; a package that cannot be written
// fails convertPDFEnd with the document's message.
//
// Ownership: the exporter owns one reference to its document (released by the next
// convertPDFBegin, by convertPDFEnd or by the destructor).
#include <atomic>
#include <mutex>
#include <string>

#include "converter/base/QVPDFExporter.h"

class QVExcelDocument;
class QVPDFPageParserBase;

class QVExcelPDFExporter : public QVPDFExporter {
public:
    QVExcelPDFExporter();
    ~QVExcelPDFExporter() override;

    int getWritePagesCount() override;
    int getMergePagesCount() override;
    bool mergeDocumentPageTempFileInOrderIfReady() override;
    void convertPDFBegin(QVString* outputFormat, QVString* destPath, int pageCount) override;
    bool convertPDFPage(Page* page, int pageIndex, int ordinal, int pageCount,
                        std::atomic<bool>* cancelFlag, bool isOnlyText) override;
    int convertPDFEnd(QVPDFInfo* info) override;
    int convertPDFAllPages() override;
    const char* endFailureMessage() override;

    // Makes a page parser for one page: a new parser owned by the caller, who deletes it
    // through the base; document and cancelFlag are borrowed by it.
    using PageParserMaker = QVPDFPageParserBase* (*)(QVExcelDocument* document,
                                                     std::atomic<bool>* cancelFlag);
    // The maker of the parser that serves a request with these options (the OCR parser when
    // OCR is on, else the text parser), or null when no parser does. Every page of the request
    // is parsed by what it makes.
    static PageParserMaker PageParserForOptions(const QVPDFOptions* options);

    // The converter's hooks for the sheet codes: whether a request's options can be served
    // (some parser serves them), and the preparation of the process-wide options holder.
    static bool AcceptsOptions(const QVPDFOptions* options);
    static void PrepareOptionsHolder(QVPDFOptions* options);

    // Owned; null before the first convertPDFBegin and after convertPDFEnd.
    QVExcelDocument* document = nullptr;

private:
    bool isCancelled() const;
    // Releases the document, removing its work folder first when removeWork is set.
    void dropDocument(bool removeWork);

    // False when the document could not begin its output; no page is then parsed.
    bool begun_ = false;
    // The failure of the last convertPDFEnd, kept after the document is gone.
    std::string endMessage_;
    // Keeps the first reason a page gave for failing; a run in which no page could be written
    // ends with it (say, the OCR language data that is missing).
    void notePageFailure(const char* message);
    std::mutex pageFailureMutex_;
    std::string pageFailure_;
};
