// Text through a whole page scan: the bytes are the content stream of a page whose resources
// offer simple, Type 3, vertical and horizontal CID fonts, optional-content groups (one off)
// and a shading pattern for pattern-filled text; the delegate reads every text event and its
// state as a page parser would. Nothing may escape the scan and every result must be one the
// scanner documents.
#include <cstdlib>
#include <string>

#include "foundation/text/QVString.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/MemStream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"
#include "tests/pdf/scan/text/TextPdfSupport.h"

namespace {

// Larger pages only cost time: the interpreter's speed is not what is looked for here.
constexpr size_t kMaxContent = 64 * 1024;

volatile size_t sink;

class TextReader : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState* state, QVString* text,
                                         QVSize advance) override
    {
        const char* bytes = text->UTF8String();
        sink = (bytes ? std::string(bytes).size() : 0) +
               static_cast<size_t>(state->textObjectNumber + state->showTextNumber) +
               static_cast<size_t>(advance.width != 0);
    }
};

} // namespace

VC_FUZZ_TARGET(scantext)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > kMaxContent) {
        return 0;
    }
    using namespace texttest;
    std::vector<std::string> objects = fontObjects();
    objects.push_back("<< /Type /OCG /Name (On) >>");
    objects.push_back("<< /Type /OCG /Name (Off) >>");
    const std::string resourcesText = resources(
        "/Properties << /On 5 0 R /Off 6 0 R >> /Pattern << /P << /PatternType 2 /Shading << "
        "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] /Function << /FunctionType 2 "
        "/Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >> >>");
    std::string bytes =
        buildTextPdf(std::string(reinterpret_cast<const char*>(data), size), resourcesText, objects,
                     "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >>");
    Object dict;
    dict.initNull();
    PDFDoc doc(new MemStream(bytes.data(), 0, static_cast<unsigned>(bytes.size()), &dict), nullptr,
               nullptr, nullptr);
    Page* page = doc.isOk() && doc.getCatalog() ? doc.getCatalog()->getPage(1) : nullptr;
    TextReader reader;
    XPDFScanner scanner(&reader, nullptr, nullptr);
    const int result = scanner.scanPageAtIndex(page, 0, true, false);
    if (result != kXPDFScanDone && result != kXPDFScanFailed) {
        std::abort();
    }
    return 0;
}
