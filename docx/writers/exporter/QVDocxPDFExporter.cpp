#include "docx/writers/exporter/QVDocxPDFExporter.h"

#include <mutex>

#include "converter/base/QVPDFOptions.h"
#include "converter/base/QVPDFPageParserBase.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/exporter/QVDocxManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"

namespace {

std::mutex gFactoryMutex;

QVDocxPDFExporter::PageParserFactory& factoryStore()
{
    // Never destroyed: a factory may be registered from a static initialiser elsewhere.
    static auto* store = new QVDocxPDFExporter::PageParserFactory();
    return *store;
}

QVDocxPDFExporter::PageParserFactory currentFactory()
{
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    return factoryStore();
}

// The exporter's one exception boundary: whatever a page's work throws (an allocation failure
// of the reader included) ends here and fails that page alone.
template <typename Fn> bool completes(int ordinal, Fn&& fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        QV_LOG("QVDocxPDFExporter: page %d threw", ordinal);
        return false;
    }
}

} // namespace

QVDocxPDFExporter::QVDocxPDFExporter() = default;

QVDocxPDFExporter::~QVDocxPDFExporter()
{
    delete document;
    document = nullptr;
}

void QVDocxPDFExporter::SetPageParserFactory(PageParserFactory factory)
{
    std::lock_guard<std::mutex> lock(gFactoryMutex);
    factoryStore() = std::move(factory);
}

bool QVDocxPDFExporter::AcceptsOptions(const QVPDFOptions* requestOptions)
{
    const PageParserFactory factory = currentFactory();
    return factory.make && (!factory.serves || factory.serves(requestOptions));
}

void QVDocxPDFExporter::PrepareOptionsHolder(QVPDFOptions* requestOptions)
{
    QVDocxManager::DestoryInstance();
    QVDocxManager::SharedInstance()->options = requestOptions;
}

bool QVDocxPDFExporter::isCancelled() const
{
    std::atomic<bool>* flag = cancelFlag.load();
    return flag != nullptr && flag->load();
}

void QVDocxPDFExporter::dropDocument(bool removeWork)
{
    if (document == nullptr) {
        return;
    }
    if (removeWork) {
        document->removeWorkFolder();
    }
    delete document;
    document = nullptr;
}

int QVDocxPDFExporter::getWritePagesCount()
{
    return document != nullptr ? document->getWritePagesCount() : 0;
}

int QVDocxPDFExporter::getMergePagesCount()
{
    return document != nullptr ? document->getMergePagesCount() : 0;
}

bool QVDocxPDFExporter::mergeDocumentPageTempFileInOrderIfReady()
{
    QV_LOG("QVDocxPDFExporter::mergeDocumentPageTempFileInOrderIfReady()");
    return document != nullptr && document->mergeDocumentPageTempFileInOrderIfReady();
}

void QVDocxPDFExporter::convertPDFBegin(QVString* format, QVString* destination, int pageCount)
{
    QVPDFExporter::convertPDFBegin(format, destination, pageCount);
    // A document left by an earlier run that never ended loses its work folder now.
    dropDocument(true);
    endMessage_.clear();
    document = new QVDocxDocument(format, destination, pageCount);
    begun_ = document->writeDocumentBegin();
    if (!begun_) {
        const char* message = document->endFailureMessage();
        endMessage_ = message != nullptr ? message : "The output could not be started.";
        QV_LOG("QVDocxPDFExporter: the document could not begin its output");
    }
}

bool QVDocxPDFExporter::convertPDFPage(Page* page, int, int ordinal, int pageCount,
                                       std::atomic<bool>* flag, bool)
{
    QV_LOG("QVDocxPDFExporter::convertPDFPage(%d/%d)\n\n", ordinal, pageCount);
    // Under the driver the run's flag is in place before convertPDFBegin and flag is that same
    // one; a caller driving the exporter by hand may give it with its pages only: it is stored
    // once, never raced over by every worker.
    std::atomic<bool>* unset = nullptr;
    cancelFlag.compare_exchange_strong(unset, flag);
    QVDocxDocument* target = document;
    if (target == nullptr || !begun_) {
        return false;
    }
    bool written = false;
    const PageParserFactory factory = currentFactory();
    if (page != nullptr && page->isOk() && factory.make) {
        QVPDFPageParserBase* parser = nullptr;
        completes(ordinal, [&] {
            parser = factory.make(target, cancelFlag.load(), options);
            if (parser == nullptr) {
                return;
            }
            parser->options = options;
            const bool built = parser->convertPDFPage(
                page, ordinal, ordinal < 2, ordinal >= pageCount, target->isOutputFormatOnlyText());
            auto* model = dynamic_cast<QVDocxPage*>(parser->pageModel());
            if (!built || model == nullptr || isCancelled()) {
                return;
            }
            target->writeDocumentPage2TempFile(model);
            if (isCancelled()) {
                return;
            }
            target->updateDocumentPageSize(parser->pageSize());
            written = !isCancelled();
        });
        delete parser;
    }
    if (!written && !isCancelled()) {
        QV_LOG("QVDocxPDFExporter: page %d failed", ordinal);
        target->pageFailed(ordinal);
    }
    return written;
}

void QVDocxPDFExporter::creatNumberingTable()
{
    QV_LOG("QVDocxPDFExporter::creatNumberingTable()");
    if (document != nullptr) {
        document->collectNumberWithStart(nullptr, nullptr, nullptr, nullptr);
    }
}

int QVDocxPDFExporter::convertPDFEnd(QVPDFInfo* info)
{
    QV_LOG("QVDocxPDFExporter::convertPDFEnd()");
    if (isCancelled() || (info != nullptr && info->runFailed)) {
        // A cancelled or failed conversion leaves nothing behind: its pages may hold the
        // decrypted text of the PDF.
        dropDocument(true);
        return 1;
    }
    if (document == nullptr) {
        return 1;
    }
    if (!begun_) {
        dropDocument(true);
        return 1;
    }
    creatNumberingTable();
    document->writeDocumentEnd();
    // A cancel that comes while the package is zipped still leaves no archive.
    document->cancelFlag = cancelFlag.load();
    const bool packaged = document->packetZipFileIfNeed(info);
    if (!packaged) {
        const char* message = document->endFailureMessage();
        endMessage_ = message != nullptr ? message : "The document could not be written.";
    }
    dropDocument(!packaged);
    QV_LOG("QVDocxPDFExporter::convertPDFEnd()-End");
    return packaged ? 0 : 1;
}

int QVDocxPDFExporter::convertPDFAllPages()
{
    QV_LOG("QVDocxPDFExporter::convertPDFAllPages()");
    return 0;
}

void QVDocxPDFExporter::convertPDFCancel()
{
    QVPDFExporter::convertPDFCancel();
}

const char* QVDocxPDFExporter::endFailureMessage()
{
    return endMessage_.empty() ? nullptr : endMessage_.c_str();
}
