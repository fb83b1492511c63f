#pragma once
// An office package writer that the document exporter drives: what the document interface asks
// that every package writer already has (the page size, the cancel flag, the first failure, the
// work folder) answered once, from the package writer. A format's document derives from it and
// adds its own pages, merge, end and disposal.
//
// Concurrency and ownership: the package writer's and the format document's; nothing of its own.
#include <atomic>

#include "converter/base/exporters/QVPDFExportDocument.h"
#include "converter/base/package/QVPDFPackageWriter.h"

class QVPDFPackageDocument : public QVPDFPackageWriter, public QVPDFExportDocument {
public:
    void updateDocumentPageSize(QVSize size) override
    {
        QVPDFPackageWriter::updateDocumentPageSize(size);
    }
    void setCancelFlag(std::atomic<bool>* flag) override { cancelFlag = flag; }
    const char* endFailureMessage() const override
    {
        return QVPDFPackageWriter::endFailureMessage();
    }
    void removeWorkFolder() override { QVPDFPackageWriter::removeWorkFolder(); }
};
