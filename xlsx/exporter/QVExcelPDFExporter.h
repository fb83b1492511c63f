#pragma once
// The exporter of the "xlsx" and "csv" output formats: the document exporter (begin, pages,
// failed pages, cancel, end) over a spreadsheet document. What is its own: the document, made
// with the options read once from the options holder when the run begins; the text parser of
// the spreadsheet family (its OCR parser comes with the OCR library); and the preparation of
// the options holder.
//
// Ownership: the run's document belongs to the base (one reference, released at the end).
#include "converter/base/exporters/QVDocumentPDFExporter.h"

class QVExcelDocument;

class QVExcelPDFExporter : public QVDocumentPDFExporter {
public:
    // The page-parser family of the sheet codes.
    static const char* const kPageParserFamily;

    // Registers the family's page parsers first when they are missing.
    QVExcelPDFExporter();

    // Registers the text parser (every request without OCR) under the family unless one of its
    // name is there; any thread.
    static void RegisterPageParsers();
    // The converter's hooks for the sheet codes: whether a page parser of the family serves a
    // request's options (AcceptsRequest asks for one code's), and the preparation of the
    // options holder.
    static bool AcceptsOptions(const QVPDFOptions* options)
    {
        return AcceptsRequest(kPageParserFamily, nullptr, options);
    }
    static void PrepareOptionsHolder(QVPDFOptions* options);

    // The run's document; null before convertPDFBegin and after convertPDFEnd. Borrowed.
    QVExcelDocument* document() const;

protected:
    QVPDFExportDocument* makeDocument(QVString* outputFormat, QVString* destPath,
                                      int pageCount) override;
};
