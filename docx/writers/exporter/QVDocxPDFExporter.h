#pragma once
// The exporter of the "docx" and "txt" output formats: the document exporter (begin, pages,
// failed pages, cancel, end) over a word-processing document. What is its own: the document,
// made with the word-processing options read once from the options holder when the run begins,
// and the preparation of that holder. Its page parser is the page analysis's, registered under
// the family; a request no registered parser serves (OCR, until scanned pages are analysed) is
// refused at start.
//
// Ownership: the run's document belongs to the base (deleted at the end).
#include "converter/base/exporters/QVDocumentPDFExporter.h"

class QVDocxPDFExporter : public QVDocumentPDFExporter {
public:
    // The page-parser family of the word-processing codes. A parser registered under it makes
    // pages whose model is a QVDocxPage of the QVDocxDocument it is given.
    static const char* const kPageParserFamily;

    QVDocxPDFExporter();

    // The converter's hooks: whether a page parser of the family serves a request's options
    // (AcceptsRequest asks for one code's), and the preparation of the options holder.
    static bool AcceptsOptions(const QVPDFOptions* options)
    {
        return AcceptsRequest(kPageParserFamily, nullptr, options);
    }
    static void PrepareOptionsHolder(QVPDFOptions* options);
    // Registers the page analysis's parser under the family unless a parser of its name is
    // there already (a test's stand-in keeps its place). Every exporter does it when made.
    static void RegisterPageParsers();

protected:
    QVPDFExportDocument* makeDocument(QVString* outputFormat, QVString* destPath,
                                      int pageCount) override;
};
