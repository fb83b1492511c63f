// The engine's own exporters, registered for the codes that tests or embedders have not
// claimed first.
#include "converter/base/QVPDFExporterRegistry.h"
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
    for (const char* code : {"xlsx", "csv"}) {
        registerIfAbsent(
            code, [] { return static_cast<QVPDFExporter*>(new QVExcelPDFExporter()); },
            QVExcelPDFExporter::PrepareOptionsHolder, QVExcelPDFExporter::AcceptsOptions);
    }
}
