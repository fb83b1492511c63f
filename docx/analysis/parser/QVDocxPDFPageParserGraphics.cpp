// The graphics events of the scan: paths, images, shadings and pattern fills become the page's
// path and picture runs.
#include "docx/analysis/parser/QVDocxPDFPageParser.h"

bool QVDocxPDFPageParser::XPDFScannerDelegate_willScanImage(XPDFScanner*, GfxState*, Object*,
                                                            Stream*, GfxImageColorMap*, bool,
                                                            const char*)
{
    closeTextForGraphics();
    return false;
}

void QVDocxPDFPageParser::XPDFScannerDelegate_didScanImage(XPDFScanner*, GfxState*,
                                                           XPDFXObjectImage*)
{
    closeTextForGraphics();
}

void QVDocxPDFPageParser::XPDFScannerDelegate_didScanPath(XPDFScanner*, GfxState*, QVPath*, bool,
                                                          bool, bool)
{
    closeTextForGraphics();
}

void QVDocxPDFPageParser::XPDFScannerDelegate_didScanPathPattern(XPDFScanner*, GfxState*, QVPath*,
                                                                 bool, bool, bool)
{
    closeTextForGraphics();
}

void QVDocxPDFPageParser::XPDFScannerDelegate_didScanShadingFill(XPDFScanner*, GfxState*,
                                                                 GfxShading*)
{
    closeTextForGraphics();
}
