// The engine's own exporters, registered for the codes that tests or embedders have not
// claimed first.
#include "converter/base/exporters/QVPDFExporterRegistry.h"
#include "converter/elements/QVElementPDFExporter.h"
#include "converter/pageimages/QVImagePDFExporter.h"
#include "docx/writers/exporter/QVDocxPDFExporter.h"
#include "pptx/exporter/QVPPTXPDFExporter.h"
#include "xlsx/exporter/QVExcelPDFExporter.h"

namespace {

void registerIfAbsent(const char* code, QVPDFExporterFactory factory,
                      QVPDFOptionsHolderPreparer prepare, QVPDFRequestFilter accepts)
{
    if (!QVFindPDFExporter(code).found) {
        QVRegisterPDFExporter(code, std::move(factory), std::move(prepare), std::move(accepts));
    }
}

} // namespace

void QVRegisterBuiltinPDFExporters()
{
    // The sheet codes' page parsers are the engine's own; the converter's start check asks
    // for a parser of the request's code.
    QVExcelPDFExporter::RegisterPageParsers();
    for (const char* code : {"xlsx", "csv"}) {
        registerIfAbsent(
            code, [] { return static_cast<QVPDFExporter*>(new QVExcelPDFExporter()); },
            QVExcelPDFExporter::PrepareOptionsHolder,
            [code](const QVPDFOptions* options) {
                return QVDocumentPDFExporter::AcceptsRequest(QVExcelPDFExporter::kPageParserFamily,
                                                             code, options);
            });
    }
    for (const char* code : {"element", "elements"}) {
        registerIfAbsent(
            code, [] { return static_cast<QVPDFExporter*>(new QVElementPDFExporter()); }, nullptr,
            nullptr);
    }
    // The image codes only choose the page-image exporter; the options name the file format.
    for (const char* code :
         {"image", "tga", "jp2", "jpg", "jpeg", "bmp", "png", "gif", "tif", "tiff"}) {
        registerIfAbsent(
            code, [] { return static_cast<QVPDFExporter*>(new QVImagePDFExporter()); }, nullptr,
            nullptr);
    }
    // The word-processing codes share the page analysis's parser; html waits for its writer.
    QVDocxPDFExporter::RegisterPageParsers();
    for (const char* code : {"docx", "txt"}) {
        registerIfAbsent(
            code, [] { return static_cast<QVPDFExporter*>(new QVDocxPDFExporter()); },
            QVDocxPDFExporter::PrepareOptionsHolder,
            [code](const QVPDFOptions* options) {
                return QVDocumentPDFExporter::AcceptsRequest(QVDocxPDFExporter::kPageParserFamily,
                                                             code, options);
            });
    }
    // A request with OCR finds no presentation parser and is refused at start.
    QVPPTXPDFExporter::RegisterPageParsers();
    registerIfAbsent(
        "pptx", [] { return static_cast<QVPDFExporter*>(new QVPPTXPDFExporter()); }, nullptr,
        [](const QVPDFOptions* options) {
            return QVDocumentPDFExporter::AcceptsRequest(QVPPTXPDFExporter::kPageParserFamily,
                                                         "pptx", options);
        });
}
