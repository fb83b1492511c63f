#include "xlsx/exporter/QVExcelPDFExporter.h"

#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFPageParser.h"
#include "xlsx/options/QVExcelManager.h"

const char* const QVExcelPDFExporter::kPageParserFamily = "spreadsheet";

namespace {

// A new text parser for a page of a spreadsheet document; null for a document of another
// format.
QVPDFPageParserBase* makeSheetParser(QVPDFExportDocument* document, std::atomic<bool>* cancelFlag,
                                     const QVPDFOptions*)
{
    auto* sheets = dynamic_cast<QVExcelDocument*>(document);
    return sheets != nullptr ? new QVExcelPDFPageParser(sheets, cancelFlag) : nullptr;
}

} // namespace

QVExcelPDFExporter::QVExcelPDFExporter() : QVDocumentPDFExporter(kPageParserFamily)
{
    RegisterPageParsers();
}

void QVExcelPDFExporter::RegisterPageParsers()
{
    // The OCR parser comes with the OCR library (QVExcelPDFPageParserOCREntry.cpp).
    QVRegisterPDFPageParserIfAbsent(kPageParserFamily, "text",
                                    {QVPDFRequestWantsText, makeSheetParser});
}

void QVExcelPDFExporter::PrepareOptionsHolder(QVPDFOptions* requestOptions)
{
    QVExcelManager::DestoryInstance();
    QVExcelManager::SharedInstance()->setOptions(
        requestOptions != nullptr ? requestOptions->excelOptions : nullptr);
}

QVPDFExportDocument* QVExcelPDFExporter::makeDocument(QVString* format, QVString* destination,
                                                      int pageCount)
{
    // The one read of the options holder: from here on the run's options travel as values.
    return new QVExcelDocument(format, destination, pageCount,
                               QVExcelManager::SharedInstance()->values());
}

QVExcelDocument* QVExcelPDFExporter::document() const
{
    return dynamic_cast<QVExcelDocument*>(currentDocument());
}
