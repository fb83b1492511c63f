// pdf-inspect text: one line per text event of a page, as the page parsers receive it:
//   "TEXT" DX DY TEXT-OBJECT SHOW
// TEXT is the event's UTF-8 text between double quotes, as it stands (the scanner has already
// turned control characters into blanks or removed them); DX and DY are the advance in text
// space ("%g"); TEXT-OBJECT and SHOW are the numbers of the run's text object and
// text-showing operator. Reading the last four fields from the end gives the text back whole.
#include <cstdio>
#include <string>

#include "foundation/text/QVString.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "pdf/scan/state/GfxState.h"
#include "platform/paths/QVPlatformPaths.h"
#include "tools/pdf-inspect/InspectPageCommands.h"

namespace {

// Glyph names and CMaps turn codes into text: the configuration comes from the resource
// bundle beside the library unless one exists already.
void setUpConfiguration()
{
    if (globalParams) {
        return;
    }
    const std::string cmapFile =
        qv_platform_resource_root() + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile";
    GlobalParams::XPDFSetupGlobalParams(cmapFile.c_str());
}

class TextPrinter : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState* state, QVString* text,
                                         QVSize advance) override
    {
        const char* bytes = text ? text->UTF8String() : nullptr;
        const double dx = advance.width, dy = advance.height;
        std::printf("\"%s\" %g %g %d %d\n", bytes ? bytes : "", dx == 0 ? 0.0 : dx,
                    dy == 0 ? 0.0 : dy, state->textObjectNumber, state->showTextNumber);
    }
};

} // namespace

int runText(XPDFDocument* doc, int pageNum)
{
    setUpConfiguration();
    TextPrinter printer;
    int result;
    {
        // Graphics are skipped: no image is exported, so no work folder is needed.
        XPDFScanner scanner(&printer, nullptr, nullptr);
        result = scanner.scanPageAtIndex(doc->getPage(pageNum), pageNum - 1, true, true);
    }
    std::fflush(stdout);
    if (result == kXPDFScanDone) {
        return 0;
    }
    std::fprintf(stderr, "pdf-inspect: page %d could not be scanned\n", pageNum);
    return 1;
}
