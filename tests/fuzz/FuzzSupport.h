#pragma once
// Set-up shared by the fuzz targets: the reader's messages are dropped (printing thousands of
// them per second would be all a fuzzer measures), and the process-wide configuration reads
// the built resource bundle so that CMap and Unicode-map look-ups reach real files.
#include <cstdlib>
#include <string>

#include "pdf/document/base/Error.h"
#include "pdf/document/config/GlobalParams.h"

inline void vcFuzzDropError(void*, ErrorCategory, int, char*)
{ }

inline void vcFuzzSetup()
{
    static const bool done = [] {
        setErrorCallback(vcFuzzDropError, nullptr);
        const char* root = std::getenv("VELLUMCORE_RESOURCE_ROOT");
        std::string base = root && *root ? root : VC_RESOURCE_ROOT_DIR;
        GlobalParams::XPDFSetupGlobalParams(
            (base + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile").c_str());
        return true;
    }();
    (void)done;
}
