#pragma once
// The converter's format dispatch: the one table of output-format codes (with each code's
// format mark, zip rule and options holder), and the seam through which exporters plug into it.
// The table is fixed; an exporter registers, for one of its codes, a factory and optionally the
// preparation of its process-wide options holder. A code without a registered exporter is
// refused like an unknown one.
//
// Ownership: the factory answers a new exporter that the converter deletes through the base;
// table rows are static.
#include <functional>
#include <string>
#include <vector>

class QVPDFExporter;
class QVPDFOptions;

using QVPDFExporterFactory = std::function<QVPDFExporter*()>;
// Destroys and re-creates the format's process-wide options holder and points it at the
// conversion's options copy. Runs on the converter's thread between conversions.
using QVPDFOptionsHolderPreparer = std::function<void(QVPDFOptions* options)>;
// Whether the exporter can serve a request with these options; a refused request fails to
// start like an unknown code.
using QVPDFRequestFilter = std::function<bool(const QVPDFOptions* options)>;

// The process-wide options holders that the dispatch table names.
enum class QVPDFOptionsHolderKind { None, Docx, Excel };

// One row of the dispatch table: what a request in this format does to its options copy and
// its destination.
struct QVPDFOutputFormat {
    const char* code;
    // The options copy's formatMark is set false, set true or left as the request gave it.
    enum class Mark { False, True, Unchanged } mark;
    QVPDFOptionsHolderKind holder;
    // Which option, when set, packs the output into an archive at a free ".zip" name.
    enum class Zip { Never, HtmlPackage, ElementZip, ImageZip, CsvZip } zip;
};

// The row of code (exact, case-sensitive match), or null for a code outside the table.
const QVPDFOutputFormat* QVFindPDFOutputFormat(const char* code);

// Registers (or replaces) the exporter of code; a null factory removes it. False, and nothing
// changes, for a code outside the dispatch table.
bool QVRegisterPDFExporter(const char* code, QVPDFExporterFactory factory,
                           QVPDFOptionsHolderPreparer prepareHolder = nullptr,
                           QVPDFRequestFilter accepts = nullptr);
// Registers the engine's own exporters for the codes that have none registered; every new
// converter calls it, so a code a test unregistered gets its own exporter back.
void QVRegisterBuiltinPDFExporters();
// True when code is in the dispatch table (QVFindPDFOutputFormat answers its row).
bool QVIsPDFOutputFormatCode(const char* code);
// Every code of the dispatch table, in table order; the strings are static.
std::vector<const char*> QVPDFOutputFormatCodes();

// What the dispatch needs of one code; found is false for a code without a registered exporter.
struct QVPDFExporterRegistration {
    bool found = false;
    QVPDFExporterFactory factory;
    QVPDFOptionsHolderPreparer prepareHolder;
    QVPDFRequestFilter accepts;

    // Whether a conversion with these options can start: an exporter is registered and its
    // filter, when it has one, accepts them.
    bool serves(const QVPDFOptions* options) const
    {
        return found && (!accepts || accepts(options));
    }
};
QVPDFExporterRegistration QVFindPDFExporter(const char* code);
