#pragma once
// The engine configuration of a test: the built resource bundle, and the process-wide
// configuration read from it as the page driver sets it up. Programs that use it are compiled
// with VC_RESOURCE_ROOT_DIR, the folder this build puts the bundle in.
#include <cstdlib>
#include <string>

#include "pdf/document/config/GlobalParams.h"

namespace testsupport {

// The folder holding Resources.bundle: VELLUMCORE_RESOURCE_ROOT as CTest sets it, or this
// build's own when it is unset or empty.
inline std::string resourceRoot()
{
    const char* root = std::getenv("VELLUMCORE_RESOURCE_ROOT");
    return root != nullptr && *root != '\0' ? root : VC_RESOURCE_ROOT_DIR;
}

// The engine configuration file of the built resource bundle.
inline std::string bundleCMapFile()
{
    return resourceRoot() + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile";
}

// The process-wide configuration over the bundle, made by the first call of the process (the
// engine's own set-up runs once); it lives until the process ends. Annotations, CMaps and the
// standard fonts' data are read through it.
inline void setUpEngineConfiguration()
{
    GlobalParams::XPDFSetupGlobalParams(bundleCMapFile().c_str());
}

} // namespace testsupport
