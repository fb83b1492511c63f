#pragma once
// The consumer that hands the interpreter's reports to the page scanner, unchanged.
//
// Ownership: the scanner is borrowed; the interpreter that owns this adapter points it at the
// scanner of the page being run before each report.
#include "pdf/scan/interpreter/GfxConsumer.h"

class XPDFScanner;

class GfxScannerConsumer : public GfxConsumer {
public:
    explicit GfxScannerConsumer(XPDFScanner* scannerA = nullptr) : scanner(scannerA) { }

    void setScanner(XPDFScanner* scannerA) { scanner = scannerA; }

    void didScanFont(GfxState* state, GfxFont* font, float fontSize) override;
    void didScanText(GfxState* state, unsigned int* unicode, int length, double dx,
                     double dy) override;
    void didScanPath(GfxState* state, bool stroke, bool fill, bool eoFill) override;
    void didScanPathPattern(GfxState* state, bool stroke, bool fill, bool eoFill,
                            char* itemName) override;
    void didScanShadingFill(GfxState* state, GfxShading* shading, char* itemName) override;
    void didScanImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                      GfxImageColorMap* colorMap, int* maskColors, int inlineImg,
                      char* itemName) override;
    void didScanImageMasked(GfxState* state, Object* ref, Stream* str, int width, int height,
                            GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth,
                            int maskHeight, GfxImageColorMap* maskColorMap, int maskInvert,
                            char* itemName) override;
    void didScanImageMaskedSoft(GfxState* state, Object* ref, Stream* str, int width, int height,
                                GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth,
                                int maskHeight, GfxImageColorMap* maskColorMap, double* matte,
                                char* itemName) override;
    void didScanImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                          GfxImageColorMap* colorMap, int invert, int inlineImg, GfxRGB fillColor,
                          char* itemName) override;

private:
    XPDFScanner* scanner;
};
