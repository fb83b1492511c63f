// The spreadsheet's part of the OCR library's entry: registers the OCR parser under the
// spreadsheet family when the engine loads the library for a request that asks for OCR.
#include "converter/base/parsers/QVOCRParserRegistration.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFExporter.h"
#include "xlsx/exporter/QVExcelPDFPageParserOCR.h"

namespace {

// A new OCR parser for a page of a spreadsheet document; null for a document of another format.
QVPDFPageParserBase* makeOcrSheetParser(QVPDFExportDocument* document,
                                        std::atomic<bool>* cancelFlag, const QVPDFOptions*)
{
    auto* sheets = dynamic_cast<QVExcelDocument*>(document);
    return sheets != nullptr ? new QVExcelPDFPageParserOCR(sheets, cancelFlag) : nullptr;
}

void registerParsers()
{
    QVRegisterPDFPageParserIfAbsent(QVExcelPDFExporter::kPageParserFamily, "ocr",
                                    {QVPDFRequestWantsOCR, makeOcrSheetParser});
}

const QVOCRParserRegistration registration(registerParsers);

} // namespace
