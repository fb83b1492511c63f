#include "xlsx/exporter/QVExcelPDFExporter.h"

#include <new>

#include "converter/QVPDFOptions.h"
#include "foundation/core/QVLog.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/gmem.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFPageParser.h"
#include "xlsx/options/QVExcelManager.h"
#include "xlsx/page/QVExcelPage.h"

QVExcelPDFExporter::QVExcelPDFExporter() = default;

QVExcelPDFExporter::~QVExcelPDFExporter()
{
    QVReleaseAndClear(document);
}

bool QVExcelPDFExporter::AcceptsOptions(const QVPDFOptions* requestOptions)
{
    // The recognising page parser is not part of this engine yet: an OCR request is refused
    // at start rather than answered with empty sheets.
    return requestOptions == nullptr || !requestOptions->ocrEnabled;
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
    return (flag != nullptr && flag->load()) || cancelled_.load();
}

void QVExcelPDFExporter::dropDocument(bool removeWork)
{
    if (document == nullptr)
        return;
    if (removeWork)
        document->removeWorkFolder();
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
    cancelled_.store(false);
    endMessage_.clear();
    document = new QVExcelDocument(format, destination, pageCount);
    begun_ = document->writeDocumentBegin();
    if (!begun_) {
        const char* message = document->endFailureMessage();
        endMessage_ = message != nullptr ? message : "The output could not be started.";
        if (QVLogIsEnabled())
            QVLog("QVExcelPDFExporter: the document could not begin its output");
    }
}

bool QVExcelPDFExporter::convertPDFPage(Page* page, int, int ordinal, int pageCount,
                                        std::atomic<bool>* flag, bool)
{
    QVExcelDocument* target = document;
    if (target == nullptr || !begun_)
        return false;
    if (page == nullptr || !page->isOk()) {
        target->pageFailed(ordinal);
        return false;
    }
    cancelFlag.store(flag);
    if (options != nullptr && options->ocrEnabled) {
        // Refused at start (AcceptsOptions); an exporter driven without that check fails the
        // page instead of writing an empty sheet.
        target->pageFailed(ordinal);
        return false;
    }

    QVExcelPDFPageParser* parser = nullptr;
    bool written = false;
    bool failed = false;
    try {
        parser = new QVExcelPDFPageParser(target, flag);
        parser->options = options;
        const bool built =
            parser->convertPDFPage(page, ordinal, ordinal < 2, ordinal >= pageCount, true);
        target->updateDocumentPageSize(parser->pageSize());
        if (isCancelled()) {
            written = false;
        } else if (!built || parser->excelPage() == nullptr) {
            failed = true;
        } else {
            target->writeDocumentPage(parser->excelPage());
            written = true;
        }
    } catch (const GMemException&) {
        failed = !written;
    } catch (const std::bad_alloc&) {
        failed = !written;
    } catch (...) {
        failed = !written;
    }
    delete parser;
    if (failed && !isCancelled()) {
        if (QVLogIsEnabled())
            QVLog("QVExcelPDFExporter: sheet %d failed", ordinal);
        try {
            target->pageFailed(ordinal);
        } catch (...) {
        }
    }
    return written;
}

int QVExcelPDFExporter::convertPDFEnd(QVPDFInfo* info)
{
    if (isCancelled()) {
        // A cancelled conversion leaves no partial output behind.
        dropDocument(true);
        return 1;
    }
    if (document == nullptr)
        return 1;
    if (!begun_) {
        const char* message = document->endFailureMessage();
        endMessage_ = message != nullptr ? message : "";
        dropDocument(true);
        return 1;
    }
    document->writeDocumentEnd();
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

void QVExcelPDFExporter::convertPDFCancel()
{
    cancelled_.store(true);
}

const char* QVExcelPDFExporter::endFailureMessage()
{
    return endMessage_.empty() ? nullptr : endMessage_.c_str();
}
