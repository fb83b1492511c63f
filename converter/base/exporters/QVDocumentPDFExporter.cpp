#include "converter/base/exporters/QVDocumentPDFExporter.h"

#include <memory>
#include <new>

#include "converter/base/exporters/QVPDFExportDocument.h"
#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/gmem.h"

const char* const QVDocumentPDFExporter::kNoPageConverted =
    "No page of the document could be converted.";

namespace {

const char* const kNotStarted = "The output could not be started.";

// The exporter's one exception boundary: its operations do not throw, so whatever a page's work
// throws (an allocation failure of the reader included) ends here and fails that page alone;
// what the packaging throws fails the end. ordinal 0 is the end. outOfMemory (may be null) is
// set when what ended here was an allocation failure.
template <typename Fn> bool completes(int ordinal, Fn&& fn, bool* outOfMemory = nullptr)
{
    try {
        fn();
        return true;
    } catch (const std::bad_alloc&) {
        if (outOfMemory != nullptr) {
            *outOfMemory = true;
        }
        QV_LOG("QVDocumentPDFExporter: %s %d ran out of memory", ordinal > 0 ? "page" : "end",
               ordinal);
        return false;
    } catch (const GMemException&) {
        if (outOfMemory != nullptr) {
            *outOfMemory = true;
        }
        QV_LOG("QVDocumentPDFExporter: %s %d ran out of memory", ordinal > 0 ? "page" : "end",
               ordinal);
        return false;
    } catch (...) {
        if (ordinal > 0) {
            QV_LOG("QVDocumentPDFExporter: page %d threw", ordinal);
        } else {
            QV_LOG("QVDocumentPDFExporter: the end threw");
        }
        return false;
    }
}

} // namespace

QVDocumentPDFExporter::QVDocumentPDFExporter(const char* family) : family_(family)
{ }

QVDocumentPDFExporter::~QVDocumentPDFExporter()
{
    // Never touches the disk: a run that was not ended keeps its work folder.
    dropDocument(false);
}

bool QVDocumentPDFExporter::AcceptsRequest(const char* family, const char* code,
                                           const QVPDFOptions* requestOptions)
{
    return static_cast<bool>(QVFindPDFPageParser(code, family, requestOptions).make);
}

bool QVDocumentPDFExporter::isCancelled() const
{
    std::atomic<bool>* flag = cancelFlag.load();
    return flag != nullptr && flag->load();
}

void QVDocumentPDFExporter::dropDocument(bool removeWork)
{
    if (document_ == nullptr) {
        return;
    }
    if (removeWork) {
        document_->removeWorkFolder();
    }
    document_->dispose();
    document_ = nullptr;
}

int QVDocumentPDFExporter::getWritePagesCount()
{
    return document_ != nullptr ? document_->getWritePagesCount() : 0;
}

int QVDocumentPDFExporter::getMergePagesCount()
{
    return document_ != nullptr ? document_->getMergePagesCount() : 0;
}

bool QVDocumentPDFExporter::mergeDocumentPageTempFileInOrderIfReady()
{
    return document_ != nullptr && document_->mergeDocumentPageTempFileInOrderIfReady();
}

void QVDocumentPDFExporter::convertPDFBegin(QVString* format, QVString* destination, int pageCount)
{
    QVPDFExporter::convertPDFBegin(format, destination, pageCount);
    // A document left by an earlier run that never ended loses its work folder now.
    dropDocument(true);
    endMessage_.clear();
    writtenPages_.store(0);
    {
        std::lock_guard<std::mutex> lock(failureMutex_);
        failedPages_ = 0;
        failureOrdinal_ = 0;
        failureReason_.clear();
    }
    document_ = makeDocument(format, destination, pageCount);
    begun_ = document_ != nullptr && document_->writeDocumentBegin();
    if (!begun_) {
        const char* message = document_ != nullptr ? document_->endFailureMessage() : nullptr;
        endMessage_ = message != nullptr ? message : kNotStarted;
        QV_LOG("QVDocumentPDFExporter: the document could not begin its output");
    }
}

bool QVDocumentPDFExporter::convertPDFPage(Page* page, int, int ordinal, int pageCount,
                                           std::atomic<bool>* flag, bool)
{
    // Under the driver the run's flag is in place before convertPDFBegin and flag is that same
    // one; a caller driving the exporter by hand may give it with its pages only: it is stored
    // once, never raced over by every worker.
    std::atomic<bool>* unset = nullptr;
    cancelFlag.compare_exchange_strong(unset, flag);
    QVPDFExportDocument* target = document_;
    if (target == nullptr || !begun_) {
        return false;
    }

    bool written = false;
    const char* reason = nullptr;
    std::unique_ptr<QVPDFPageParserBase> parser;
    bool outOfMemory = false;
    if (page != nullptr && page->isOk()) {
        completes(
            ordinal,
            [&] {
                const QVPDFPageParserFactory factory =
                    QVFindPDFPageParser(QVString::CharsOf(outputFormat), family_, options);
                // A request no parser serves is refused at start; an exporter driven without that
                // check fails the page instead of writing an empty one.
                if (factory.make) {
                    parser.reset(factory.make(target, cancelFlag.load(), options));
                }
                if (parser == nullptr) {
                    return;
                }
                parser->options = options;
                const bool built = parser->convertPDFPage(page, ordinal, ordinal < 2,
                                                          ordinal >= pageCount, target->textOnly());
                if (built && !isCancelled() && parser->pageModel() != nullptr &&
                    target->writeParsedPage(parser->pageModel())) {
                    target->updateDocumentPageSize(parser->pageSize());
                    written = true;
                }
            },
            &outOfMemory);
        // A parser that threw may still tell why; the text lives as long as the parser.
        if (!written && parser != nullptr) {
            reason = parser->failureMessage();
        }
        if (!written && outOfMemory && (reason == nullptr || reason[0] == 0)) {
            reason = "Out of memory";
        }
    }
    if (written) {
        writtenPages_.fetch_add(1);
        return !isCancelled();
    }
    // After a cancel nothing is merged or kept any more: no note is needed.
    if (!isCancelled()) {
        QV_LOG("QVDocumentPDFExporter: page %d failed", ordinal);
        notePageFailure(ordinal, reason);
        completes(ordinal, [&] {
            target->pageFailed(ordinal);
            // The pages behind it may be ready already: they need not wait for the next page.
            target->mergeDocumentPageTempFileInOrderIfReady();
        });
    }
    return false;
}

void QVDocumentPDFExporter::notePageFailure(int ordinal, const char* reason)
{
    std::lock_guard<std::mutex> lock(failureMutex_);
    ++failedPages_;
    // The first page in page order, whatever order the workers finish in.
    if (reason != nullptr && reason[0] != 0 &&
        (failureOrdinal_ == 0 || ordinal < failureOrdinal_)) {
        failureOrdinal_ = ordinal;
        failureReason_ = reason;
    }
}

int QVDocumentPDFExporter::convertPDFEnd(QVPDFInfo* info)
{
    if (isCancelled() || (info != nullptr && info->runFailed)) {
        // A cancelled or failed conversion leaves nothing behind: its pages may hold the
        // decrypted text of the PDF.
        dropDocument(true);
        return 1;
    }
    if (document_ == nullptr) {
        return 1;
    }
    if (!begun_) {
        dropDocument(true);
        return 1;
    }
    bool everyPageFailed = false;
    {
        std::lock_guard<std::mutex> lock(failureMutex_);
        if (writtenPages_.load() == 0 && failedPages_ > 0) {
            // No empty document is passed off as a success.
            everyPageFailed = true;
            // A page the parser built but the document could not write leaves its reason with
            // the document (a full disk, a file-size limit).
            const char* written = document_->endFailureMessage();
            endMessage_ = !failureReason_.empty()                 ? failureReason_
                          : written != nullptr && written[0] != 0 ? std::string(written)
                                                                  : std::string(kNoPageConverted);
        }
    }
    if (everyPageFailed) {
        dropDocument(true);
        return 1;
    }
    // A cancel that comes while the package is written still keeps an earlier file.
    document_->setCancelFlag(cancelFlag.load());
    bool finished = false;
    completes(0, [&] { finished = document_->finishDocument(info); });
    if (!finished) {
        const char* message = document_->endFailureMessage();
        endMessage_ = message != nullptr ? message : "";
    }
    // A failed run leaves nothing behind; after a success there is no work folder left.
    dropDocument(!finished);
    return finished ? 0 : 1;
}

const char* QVDocumentPDFExporter::endFailureMessage()
{
    return endMessage_.empty() ? nullptr : endMessage_.c_str();
}
