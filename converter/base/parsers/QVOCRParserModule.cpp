#include "converter/base/parsers/QVOCRParserModule.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "foundation/core/QVLog.h"
#include "platform/paths/QVPlatformPaths.h"

namespace {

struct Module {
    decltype(&qv_ocr_new_sheet_parser) sheetParser = nullptr;
    std::string failure;
};

Module load()
{
    Module module;
    const std::string folder = qv_platform_library_folder();
    if (folder.empty()) {
        module.failure = "the engine library's folder is not known";
        return module;
    }
    // A full path: no search path of the environment decides which code runs.
    const std::string path = folder + "/" + kQVOCRParserModuleFile;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        module.failure = why != nullptr ? why : path + ": cannot be loaded";
        return module;
    }
    module.sheetParser = reinterpret_cast<decltype(&qv_ocr_new_sheet_parser)>(
        dlsym(handle, "qv_ocr_new_sheet_parser"));
    if (module.sheetParser == nullptr) {
        module.failure = path + ": no OCR parser entry";
    }
    return module;
}

const Module& module()
{
    static const Module loaded = [] {
        Module m = load();
        if (!m.failure.empty()) {
            QV_LOG("OCR library: %s", m.failure.c_str());
        }
        return m;
    }();
    return loaded;
}

std::atomic<bool> asked{false};

} // namespace

decltype(&qv_ocr_new_sheet_parser) QVOCRSheetParserEntry()
{
    asked.store(true);
    return module().sheetParser;
}

const char* QVOCRParserModuleFailure()
{
    if (!asked.load()) {
        return nullptr;
    }
    const Module& m = module();
    return m.failure.empty() ? nullptr : m.failure.c_str();
}
