// The OCR library's entry for spreadsheet pages; the engine finds it by name when a run first
// asks for OCR.
#include "converter/base/parsers/QVOCRParserModule.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFPageParserOCR.h"

QVPDFPageParserBase* qv_ocr_new_sheet_parser(QVPDFExportDocument* document,
                                             std::atomic<bool>* cancelFlag)
{
    auto* sheets = dynamic_cast<QVExcelDocument*>(document);
    return sheets != nullptr ? new QVExcelPDFPageParserOCR(sheets, cancelFlag) : nullptr;
}
