#pragma once
// Helpers for tests of the engine configuration and the character maps: private temporary
// folders, small files, and a configuration installed as the process-wide one for a scope.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdf/document/config/GlobalParams.h"
#include "tests/support/TempFolder.h"

class TempFolder : public testsupport::TempFolder {
public:
    TempFolder() : testsupport::TempFolder("vc-config") { }

    // Writes text to path()/rel, creating folders on the way; answers the full path.
    std::string write(const std::string& rel, const std::string& text) const
    {
        std::string full = file(rel);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary);
        out << text;
        return full;
    }
};

// Makes params the process-wide configuration while alive; puts the previous one back.
class ScopedGlobalParams {
public:
    explicit ScopedGlobalParams(GlobalParams* params) : previous_(globalParams)
    {
        globalParams = params;
    }
    ~ScopedGlobalParams() { globalParams = previous_; }
    ScopedGlobalParams(const ScopedGlobalParams&) = delete;
    ScopedGlobalParams& operator=(const ScopedGlobalParams&) = delete;

private:
    GlobalParams* previous_;
};

// The engine configuration file of the built resource bundle.
inline std::string bundleCMapFile()
{
    const char* root = std::getenv("VELLUMCORE_RESOURCE_ROOT");
    std::string base = root && *root ? root : VC_RESOURCE_ROOT_DIR;
    return base + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile";
}
