#include "docx/writers/exporter/QVDocxPDFExporter.h"

#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/exporter/QVDocxManager.h"

const char* const QVDocxPDFExporter::kPageParserFamily = "wordprocessing";

namespace {

QVPDFPageParserBase* makePageParser(QVPDFExportDocument* document, std::atomic<bool>* cancelFlag,
                                    const QVPDFOptions*)
{
    auto* pages = dynamic_cast<QVDocxDocument*>(document);
    return pages != nullptr ? new QVDocxPDFPageParser(pages, cancelFlag) : nullptr;
}

} // namespace

QVDocxPDFExporter::QVDocxPDFExporter() : QVDocumentPDFExporter(kPageParserFamily)
{
    RegisterPageParsers();
}

void QVDocxPDFExporter::RegisterPageParsers()
{
    // Scanned pages are not analysed for these outputs yet: an OCR request finds no parser and
    // is refused at start, rather than giving empty pages.
    QVRegisterPDFPageParserIfAbsent(kPageParserFamily, "text",
                                    {QVPDFRequestWantsText, makePageParser});
}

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
