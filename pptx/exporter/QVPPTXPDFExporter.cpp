/*
 * Fits presentations into the document exporter: it supplies the run's QVPPTXDocument and
 * registers a factory of slide parsers for requests that want text. The constructor registers that
 * factory, so it is in place before a run can begin.
 */
#include "pptx/exporter/QVPPTXPDFExporter.h"

#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "pptx/package/QVPPTXDocument.h"
#include "pptx/parser/QVPPTXPDFPageParser.h"

const char* const QVPPTXPDFExporter::kPageParserFamily = "presentation";

namespace {

QVPDFPageParserBase* makeSlideParser(QVPDFExportDocument* document, std::atomic<bool>* cancelFlag,
                                     const QVPDFOptions*)
{
    // A document of another class gives null, not a parser that would write into the wrong type.
    auto* presentation = dynamic_cast<QVPPTXDocument*>(document);
    return presentation != nullptr ? new QVPPTXPDFPageParser(presentation, cancelFlag) : nullptr;
}

} // namespace

QVPPTXPDFExporter::QVPPTXPDFExporter() : QVDocumentPDFExporter(kPageParserFamily)
{
    RegisterPageParsers();
}

void QVPPTXPDFExporter::RegisterPageParsers()
{
    QVRegisterPDFPageParserIfAbsent(kPageParserFamily, "text",
                                    {QVPDFRequestWantsText, makeSlideParser});
}

QVPDFExportDocument* QVPPTXPDFExporter::makeDocument(QVString* format, QVString* destination,
                                                     int pageCount)
{
    return new QVPPTXDocument(format, destination, pageCount);
}

QVPPTXDocument* QVPPTXPDFExporter::document() const
{
    return dynamic_cast<QVPPTXDocument*>(currentDocument());
}
