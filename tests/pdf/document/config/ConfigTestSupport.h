#pragma once
// Helpers for tests of the engine configuration and the character maps: private temporary
// folders, small files, and a configuration installed as the process-wide one for a scope.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdf/document/config/GlobalParams.h"

class TempFolder {
public:
    TempFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vc-config-XXXXXX";
        char* made = mkdtemp(pattern.data());
        path_ = made ? made : "";
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

    // Writes text to path()/rel, creating folders on the way; answers the full path.
    std::string write(const std::string& rel, const std::string& text) const
    {
        std::string full = path_ + "/" + rel;
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        std::ofstream out(full, std::ios::binary);
        out << text;
        return full;
    }

private:
    std::string path_;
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
