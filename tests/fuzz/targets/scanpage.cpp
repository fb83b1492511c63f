// A whole page scan: the bytes are the content stream of a page whose resources offer an
// ExtGState with a soft mask, a /None colour space and a shading pattern; the events are
// received by a delegate that reads their paths and states, as a page parser would. Nothing
// may escape the scan and every result must be one the scanner documents.
#include <climits>
#include <cstdlib>
#include <string>

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"

namespace {

// Larger pages only cost time: the interpreter's speed is not what is looked for here.
constexpr size_t kMaxContent = 64 * 1024;

const char* const kResources =
    "<< /ExtGState << /G << /ca 0.6 /CA 0.5 /D [[3 1] 0] /LW 2 /SMask << /S /Luminosity /G 3 0 R "
    ">> /TR /Identity >> /T << /ca 0.001 >> >> /ColorSpace << /N [/Separation /None /DeviceGray "
    "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] >> /Pattern << /P 4 0 R >> >>";

const std::vector<std::string> kObjects = {
    "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >> "
    "/Length 0 >>\nstream\n\nendstream",
    "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>"};

} // namespace

VC_FUZZ_TARGET(scanpage)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > kMaxContent) {
        return 0;
    }
    std::string content(reinterpret_cast<const char*>(data), size);
    ScanDocument doc(buildScanPdf({content}, kResources, kObjects));
    RecordingDelegate delegate;
    delegate.detail = static_cast<ScanDetail>(size % 7);
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    const int result = scanner.scanPageAtIndex(doc.page(1), 0, false, true);
    if (result != kXPDFScanDone && result != kXPDFScanFailed) {
        std::abort();
    }
    return 0;
}
