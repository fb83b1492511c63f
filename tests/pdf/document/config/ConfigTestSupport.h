#pragma once
// Helpers for tests of the engine configuration and the character maps: private temporary
// folders, small files, and a configuration installed as the process-wide one for a scope.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pdf/document/config/GlobalParams.h"
#include "tests/support/EngineConfiguration.h"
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

using testsupport::bundleCMapFile;
