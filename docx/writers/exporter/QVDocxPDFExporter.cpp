#include "docx/writers/exporter/QVDocxPDFExporter.h"

#include "converter/base/options/QVPDFOptions.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/exporter/QVDocxManager.h"

const char* const QVDocxPDFExporter::kPageParserFamily = "wordprocessing";

QVDocxPDFExporter::QVDocxPDFExporter() : QVDocumentPDFExporter(kPageParserFamily)
{ }

QVPDFExportDocument* QVDocxPDFExporter::makeDocument(QVString* format, QVString* destination,
                                                     int pageCount)
{
    // The one read of the options holder: from here on the run's options travel as values.
    const QVPDF2WordOptions values = QVDocxManager::SharedInstance()->values();
    return new QVDocxDocument(format, destination, pageCount, values);
}

void QVDocxPDFExporter::PrepareOptionsHolder(QVPDFOptions* requestOptions)
{
    QVDocxManager::DestoryInstance();
    QVDocxManager::SharedInstance()->setOptions(
        requestOptions != nullptr ? requestOptions->wordOptions : nullptr);
}
