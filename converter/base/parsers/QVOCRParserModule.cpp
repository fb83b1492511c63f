/*
 * Loads the OCR library on first request and keeps the outcome as text, empty for success. Both
 * public functions read that one stored result, but asking for the failure before any load was
 * requested gives null and loads nothing.
 */
#include "converter/base/parsers/QVOCRParserModule.h"

#include <dlfcn.h>

#include <atomic>
#include <string>

#include "foundation/core/QVLog.h"
#include "platform/paths/QVPlatformPaths.h"

namespace {

// Empty when the library is loaded and its parsers registered.
std::string load()
{
    const std::string folder = qv_platform_library_folder();
    if (folder.empty()) {
        return "the engine library's folder is not known";
    }
    // A full path: no search path of the environment decides which code runs.
    const std::string path = folder + "/" + kQVOCRParserModuleFile;
    // RTLD_NOW makes unresolved symbols fail here, not during a later call. The handle stays open
    // after success because the registered parsers' code lives in the library.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        return why != nullptr ? why : path + ": cannot be loaded";
    }
    const auto registerParsers = reinterpret_cast<decltype(&qv_ocr_register_parsers)>(
        dlsym(handle, "qv_ocr_register_parsers"));
    if (registerParsers == nullptr) {
        return path + ": no OCR parser entry";
    }
    registerParsers();
    return std::string();
}

const std::string& failure()
{
    // Initialised once, with concurrent callers waiting; a failure is therefore logged once and
    // not retried.
    static const std::string loaded = [] {
        std::string why = load();
        if (!why.empty()) {
            QV_LOG("OCR library: %s", why.c_str());
        }
        return why;
    }();
    return loaded;
}

std::atomic<bool> asked{false};

} // namespace

bool QVLoadOCRParserModule()
{
    asked.store(true);
    return failure().empty();
}

const char* QVOCRParserModuleFailure()
{
    if (!asked.load()) {
        return nullptr;
    }
    const std::string& why = failure();
    return why.empty() ? nullptr : why.c_str();
}
