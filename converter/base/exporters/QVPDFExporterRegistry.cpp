/*
 * Looks output codes up in a constant table and keeps the exporters registered for them in a map
 * behind one mutex. Registration consults the table first, so the map holds no code that the table
 * lacks. A lookup hands out a copy of the entry, so the caller runs its callables without the
 * lock, and a later replacement or removal does not affect that copy.
 */
#include "converter/base/exporters/QVPDFExporterRegistry.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

using Mark = QVPDFOutputFormat::Mark;
using Zip = QVPDFOutputFormat::Zip;
using Holder = QVPDFOptionsHolderKind;

const QVPDFOutputFormat kFormats[] = {
    {"docx", Mark::False, Holder::Docx, Zip::Never},
    {"txt", Mark::False, Holder::Docx, Zip::Never},
    {"html", Mark::True, Holder::Docx, Zip::HtmlPackage},
    {"pptx", Mark::Unchanged, Holder::None, Zip::Never},
    {"element", Mark::True, Holder::None, Zip::ElementZip},
    {"elements", Mark::True, Holder::None, Zip::ElementZip},
    {"image", Mark::True, Holder::None, Zip::ImageZip},
    {"tga", Mark::True, Holder::None, Zip::ImageZip},
    {"jp2", Mark::True, Holder::None, Zip::ImageZip},
    {"jpg", Mark::True, Holder::None, Zip::ImageZip},
    {"jpeg", Mark::True, Holder::None, Zip::ImageZip},
    {"bmp", Mark::True, Holder::None, Zip::ImageZip},
    {"png", Mark::True, Holder::None, Zip::ImageZip},
    {"gif", Mark::True, Holder::None, Zip::ImageZip},
    {"tif", Mark::True, Holder::None, Zip::ImageZip},
    {"tiff", Mark::True, Holder::None, Zip::ImageZip},
    {"xlsx", Mark::True, Holder::Excel, Zip::Never},
    {"csv", Mark::True, Holder::Excel, Zip::CsvZip},
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, QVPDFExporterRegistration> entries;
};

Registry& registry()
{
    // Never destroyed: exporters may register from static initialisers of other units.
    static Registry* instance = new Registry();
    return *instance;
}

} // namespace

const QVPDFOutputFormat* QVFindPDFOutputFormat(const char* code)
{
    if (code == nullptr) {
        return nullptr;
    }
    for (const QVPDFOutputFormat& format : kFormats) {
        // The first match wins, so each code needs one row. "jpg" and "jpeg" are separate rows,
        // and "JPG" matches neither.
        if (strcmp(format.code, code) == 0) {
            return &format;
        }
    }
    return nullptr;
}

bool QVIsPDFOutputFormatCode(const char* code)
{
    return QVFindPDFOutputFormat(code) != nullptr;
}

std::vector<const char*> QVPDFOutputFormatCodes()
{
    std::vector<const char*> codes;
    for (const QVPDFOutputFormat& format : kFormats) {
        codes.push_back(format.code);
    }
    return codes;
}

bool QVRegisterPDFExporter(const char* code, QVPDFExporterFactory factory,
                           QVPDFOptionsHolderPreparer prepareHolder, QVPDFRequestFilter accepts)
{
    // This also turns away null, before code is used to build a map key.
    if (!QVIsPDFOutputFormatCode(code)) {
        return false;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!factory) {
        // Erasing a code that has no entry does nothing and still answers true.
        r.entries.erase(code);
        return true;
    }
    // Creates the entry on first registration. All three callables are overwritten, so a preparer
    // or filter omitted this time clears the earlier one.
    QVPDFExporterRegistration& entry = r.entries[code];
    entry.found = true;
    entry.factory = std::move(factory);
    entry.prepareHolder = std::move(prepareHolder);
    entry.accepts = std::move(accepts);
    return true;
}

QVPDFExporterRegistration QVFindPDFExporter(const char* code)
{
    if (code == nullptr) {
        return {};
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.entries.find(code);
    // The copy is made while the lock is still held. A miss gives a default record, which serves()
    // refuses because found is false.
    return it == r.entries.end() ? QVPDFExporterRegistration() : it->second;
}
