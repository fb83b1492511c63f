#pragma once
// The exporter of the "pptx" output format: the document exporter (begin, pages, failed
// pages, cancel, end) over a presentation document. What is its own: the document and the page
// parsers of the presentation family. A request with OCR finds no parser of the family and is
// refused at start.
//
// Slides are numbered by the pages' places in the request (pages 5, 9 and 12 give slides 1, 2
// and 3), and each is written as soon as its page is parsed.
//
// Ownership: the run's document belongs to the base (disposed of at the end).
#include "converter/base/exporters/QVDocumentPDFExporter.h"

class QVPPTXDocument;

class QVPPTXPDFExporter : public QVDocumentPDFExporter {
public:
    // The page-parser family of the presentation code.
    static const char* const kPageParserFamily;

    // Registers the family's page parsers first when they are missing.
    QVPPTXPDFExporter();

    // Registers the text parser (every request without OCR) under the family unless one of
    // its name is there; any thread.
    static void RegisterPageParsers();
    // The converter's start check: whether a parser of the family serves a request's options.
    static bool AcceptsOptions(const QVPDFOptions* options)
    {
        return AcceptsRequest(kPageParserFamily, nullptr, options);
    }

    // The run's document; null before convertPDFBegin and after convertPDFEnd. Borrowed.
    QVPPTXDocument* document() const;

protected:
    QVPDFExportDocument* makeDocument(QVString* outputFormat, QVString* destPath,
                                      int pageCount) override;
};
