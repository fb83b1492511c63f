#include "converter/QVPDFExporterRegistry.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

const char* const kCodes[] = {"docx",  "txt", "html", "pptx", "element", "elements",
                              "image", "tga", "jp2",  "jpg",  "jpeg",    "bmp",
                              "png",   "gif", "tif",  "tiff", "xlsx",    "csv"};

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

bool QVIsPDFOutputFormatCode(const char* code)
{
    if (code == nullptr) {
        return false;
    }
    for (const char* known : kCodes) {
        if (strcmp(known, code) == 0) {
            return true;
        }
    }
    return false;
}

bool QVRegisterPDFExporter(const char* code, QVPDFExporterFactory factory,
                           QVPDFOptionsHolderPreparer prepareHolder, QVPDFRequestFilter accepts)
{
    if (!QVIsPDFOutputFormatCode(code)) {
        return false;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!factory) {
        r.entries.erase(code);
        return true;
    }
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
    return it == r.entries.end() ? QVPDFExporterRegistration() : it->second;
}
