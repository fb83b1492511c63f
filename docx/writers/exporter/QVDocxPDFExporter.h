#pragma once
// The exporter of the "docx" and "txt" output formats. One document per conversion collects
// the pages; every page is parsed on its worker by a page parser of its own, which the page
// analysis supplies through a registered factory. Without a factory (or one that does not
// serve the request's options) the request is refused at start.
//
// A page that fails (whatever its work throws included: no operation throws) is reported to
// the document, so that the ordered merge goes on past it. A cancelled run, or one the driver
// ends as failed, removes the document's work folder and leaves no output; a package that
// cannot be written fails convertPDFEnd with the document's message.
//
// Concurrency: convertPDFBegin and convertPDFEnd on the conversion thread; convertPDFPage and
// the merge on the page workers at once. The factory is read once per page under its own lock.
//
// Ownership: the exporter owns its document (deleted by the next convertPDFBegin, by
// convertPDFEnd or by the destructor). Parsers are made and deleted per page.
#include <atomic>
#include <functional>
#include <string>

#include "converter/base/QVPDFExporter.h"

class QVDocxDocument;
class QVPDFPageParserBase;

class QVDocxPDFExporter : public QVPDFExporter {
public:
    // What the page analysis registers: whether it serves a request with these options (OCR
    // or not), and how it makes the parser of one page (a new parser owned by the caller,
    // deleted through the base; document and cancel flag borrowed). Its page model must be a
    // QVDocxPage.
    struct PageParserFactory {
        std::function<bool(const QVPDFOptions* options)> serves;
        std::function<QVPDFPageParserBase*(QVDocxDocument* document, std::atomic<bool>* cancelFlag,
                                           const QVPDFOptions* options)>
            make;
    };

    QVDocxPDFExporter();
    ~QVDocxPDFExporter() override;

    int getWritePagesCount() override;
    int getMergePagesCount() override;
    bool mergeDocumentPageTempFileInOrderIfReady() override;
    void convertPDFBegin(QVString* outputFormat, QVString* destPath, int pageCount) override;
    bool convertPDFPage(Page* page, int pageIndex, int ordinal, int pageCount,
                        std::atomic<bool>* cancelFlag, bool isOnlyText) override;
    int convertPDFEnd(QVPDFInfo* info) override;
    int convertPDFAllPages() override;
    void convertPDFCancel() override;
    const char* endFailureMessage() override;
    // Offers the document an empty numbering entry, which it ignores.
    void creatNumberingTable();

    // Registers (or, with an empty factory, removes) the page parsers; any thread.
    static void SetPageParserFactory(PageParserFactory factory);
    // The converter's hooks: whether a request can be served (a factory is registered and
    // serves its options), and the preparation of the process-wide options holder.
    static bool AcceptsOptions(const QVPDFOptions* options);
    static void PrepareOptionsHolder(QVPDFOptions* options);

    // Owned; null before the first convertPDFBegin and after convertPDFEnd.
    QVDocxDocument* document = nullptr;

private:
    bool isCancelled() const;
    // Deletes the document, removing its work folder first when removeWork is set.
    void dropDocument(bool removeWork);

    bool begun_ = false;
    std::string endMessage_;
};
