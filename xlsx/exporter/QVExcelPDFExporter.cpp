#include "xlsx/exporter/QVExcelPDFExporter.h"

#include "converter/base/QVPDFOptions.h"
#include "foundation/core/QVLog.h"
#include "pdf/document/Page.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFPageParser.h"
#include "xlsx/exporter/QVExcelPDFPageParserOCR.h"
#include "xlsx/options/QVExcelManager.h"
#include "xlsx/page/QVExcelPage.h"

namespace {

// The exporter's one exception boundary: its operations do not throw, so whatever a page's work
// throws (an allocation failure of the reader included) ends here and fails that page alone.
template <typename Fn> bool completes(int ordinal, Fn&& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        QV_LOG("QVExcelPDFExporter: sheet %d threw", ordinal);
        return false;
    }
}

} // namespace

QVExcelPDFExporter::QVExcelPDFExporter() = default;

QVExcelPDFExporter::~QVExcelPDFExporter()
{
    QVReleaseAndClear(document);
}

QVExcelPDFExporter::PageParserMaker QVExcelPDFExporter::PageParserForOptions(
    const QVPDFOptions* requestOptions)
{
    if (requestOptions != nullptr && requestOptions->ocrEnabled) {
        return [](QVExcelDocument* target, std::atomic<bool>* flag) -> QVPDFPageParserBase* {
            return new QVExcelPDFPageParserOCR(target, flag);
        };
    }
    return [](QVExcelDocument* target, std::atomic<bool>* flag) -> QVPDFPageParserBase* {
        return new QVExcelPDFPageParser(target, flag);
    };
}

bool QVExcelPDFExporter::AcceptsOptions(const QVPDFOptions* requestOptions)
{
    return PageParserForOptions(requestOptions) != nullptr;
}

void QVExcelPDFExporter::PrepareOptionsHolder(QVPDFOptions* requestOptions)
{
    QVExcelManager::DestoryInstance();
    QVExcelManager::SharedInstance()->setOptions(
        requestOptions != nullptr ? requestOptions->excelOptions : nullptr);
}

bool QVExcelPDFExporter::isCancelled() const
{
    std::atomic<bool>* flag = cancelFlag.load();
    return flag != nullptr && flag->load();
}

void QVExcelPDFExporter::dropDocument(bool removeWork)
{
    if (document == nullptr) {
        return;
    }
    if (removeWork) {
        document->removeWorkFolder();
    }
    QVReleaseAndClear(document);
}

int QVExcelPDFExporter::getWritePagesCount()
{
    return document != nullptr ? document->getWritePagesCount() : 0;
}

int QVExcelPDFExporter::getMergePagesCount()
{
    return document != nullptr ? document->getMergePagesCount() : 0;
}

bool QVExcelPDFExporter::mergeDocumentPageTempFileInOrderIfReady()
{
    return document != nullptr && document->mergeDocumentPageTempFileInOrderIfReady();
}

void QVExcelPDFExporter::convertPDFBegin(QVString* format, QVString* destination, int pageCount)
{
    QVPDFExporter::convertPDFBegin(format, destination, pageCount);
    // A document left by a cancelled run has already lost its work folder.
    QVReleaseAndClear(document);
    endMessage_.clear();
    pageFailure_.clear();
    // The one read of the options holder: from here on the run's options travel as values.
    document = new QVExcelDocument(format, destination, pageCount,
                                   QVExcelManager::SharedInstance()->values());
    begun_ = document->writeDocumentBegin();
    if (!begun_) {
        const char* message = document->endFailureMessage();
        endMessage_ = message != nullptr ? message : "The output could not be started.";
        QV_LOG("QVExcelPDFExporter: the document could not begin its output");
    }
}

bool QVExcelPDFExporter::convertPDFPage(Page* page, int, int ordinal, int pageCount,
                                        std::atomic<bool>* flag, bool)
{
    // Under the driver the run's flag is in place before convertPDFBegin and flag is that same
    // one; a caller driving the exporter by hand may give it with its pages only.
    std::atomic<bool>* unset = nullptr;
    cancelFlag.compare_exchange_strong(unset, flag);
    QVExcelDocument* target = document;
    if (target == nullptr || !begun_) {
        return false;
    }

    bool written = false;
    QVPDFPageParserBase* parser = nullptr;
    // A request no parser serves is refused at start (AcceptsOptions); an exporter driven
    // without that check fails the page instead of writing an empty sheet.
    const PageParserMaker makeParser = PageParserForOptions(options);
    if (page != nullptr && page->isOk() && makeParser != nullptr) {
        completes(ordinal, [&] {
            parser = makeParser(target, cancelFlag.load());
            parser->options = options;
            const bool built =
                parser->convertPDFPage(page, ordinal, ordinal < 2, ordinal >= pageCount, true);
            // A parser that reads no page geometry reports a zero size, which changes nothing.
            target->updateDocumentPageSize(parser->pageSize());
            QVExcelPage* sheet = dynamic_cast<QVExcelPage*>(parser->pageModel());
            if (built && !isCancelled() && sheet != nullptr) {
                target->writeDocumentPage(sheet);
                written = true;
            } else if (auto* ocr = dynamic_cast<QVExcelPDFPageParserOCR*>(parser)) {
                notePageFailure(ocr->failureMessage());
            }
        });
        delete parser;
    }
    // A page whose work threw is noted too, so that the ordered merge goes past its sheet.
    // After a cancel nothing is merged or kept any more: no note is needed.
    if (!written && !isCancelled()) {
        QV_LOG("QVExcelPDFExporter: sheet %d failed", ordinal);
        completes(ordinal, [&] { target->pageFailed(ordinal); });
    }
    return written;
}

int QVExcelPDFExporter::convertPDFEnd(QVPDFInfo* info)
{
    if (isCancelled() || (info != nullptr && info->runFailed)) {
        // A cancelled or failed conversion leaves no partial output behind.
        dropDocument(true);
        return 1;
    }
    if (document == nullptr) {
        return 1;
    }
    if (!begun_) {
        const char* message = document->endFailureMessage();
        endMessage_ = message != nullptr ? message : "";
        dropDocument(true);
        return 1;
    }
    if (document->getWritePagesCount() == 0 && !pageFailure_.empty()) {
        // Not one page could be recognised: no empty workbook is passed off as a success.
        endMessage_ = pageFailure_;
        dropDocument(true);
        return 1;
    }
    document->writeDocumentEnd();
    // A cancel that comes while the package is written still keeps an earlier file.
    document->cancelFlag = cancelFlag.load();
    const int result = document->packetZipFileIfNeed(info);
    if (result != 0) {
        const char* message = document->endFailureMessage();
        endMessage_ = message != nullptr ? message : "";
    }
    // A failed run leaves nothing behind; after a success there is no work folder left.
    dropDocument(result != 0);
    return result != 0 ? result : 0;
}

int QVExcelPDFExporter::convertPDFAllPages()
{
    return 0;
}

void QVExcelPDFExporter::notePageFailure(const char* message)
{
    if (message == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(pageFailureMutex_);
    if (pageFailure_.empty()) {
        pageFailure_ = message;
    }
}

const char* QVExcelPDFExporter::endFailureMessage()
{
    return endMessage_.empty() ? nullptr : endMessage_.c_str();
}
