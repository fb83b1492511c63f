/*
 * Supplies neutral answers for exporter steps that a subclass leaves alone: no pages, no merge, an
 * end result of 0.
 */
#include "converter/base/exporters/QVPDFExporter.h"

#include "foundation/text/QVString.h"

QVPDFExporter::~QVPDFExporter()
{
    QVReleaseAndClear(outputFormat);
    QVReleaseAndClear(destPath);
}

int QVPDFExporter::getWritePagesCount()
{
    return 0;
}

int QVPDFExporter::getMergePagesCount()
{
    return 0;
}

bool QVPDFExporter::mergeDocumentPageTempFileInOrderIfReady()
{
    return false;
}

void QVPDFExporter::convertPDFBegin(QVString* format, QVString* destination, int)
{
    if (format != nullptr) {
        // Retained before the old string is released, so passing the string already held cannot
        // drop its last reference in between.
        format->retain();
        QVReleaseAndClear(outputFormat);
        outputFormat = format;
    }
    if (destination != nullptr) {
        destination->retain();
        QVReleaseAndClear(destPath);
        destPath = destination;
    }
}

bool QVPDFExporter::convertPDFPage(Page*, int, int, int, std::atomic<bool>*, bool)
{
    return false;
}

int QVPDFExporter::convertPDFEnd(QVPDFInfo*)
{
    return 0;
}

int QVPDFExporter::convertPDFAllPages()
{
    return 0;
}

void QVPDFExporter::convertPDFCancel()
{
    // Loaded once, so the null test and the store use the same flag even if the member changes
    // meanwhile.
    std::atomic<bool>* flag = cancelFlag.load();
    if (flag != nullptr) {
        flag->store(true);
    }
}

const char* QVPDFExporter::endFailureMessage()
{
    return nullptr;
}

std::string QVPDFExporter::takePageMessage(int)
{
    return std::string();
}
