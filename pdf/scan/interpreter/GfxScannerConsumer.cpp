// Each report goes to the matching callback of the page scanner.
#include "pdf/scan/interpreter/GfxScannerConsumer.h"

#include "pdf/scan/scanner/XPDFScanner.h"

void GfxScannerConsumer::didScanFont(GfxState* state, GfxFont* font, float fontSize)
{
    scanner->xpdf_callBack_didScanFont(state, font, fontSize);
}

void GfxScannerConsumer::didScanText(GfxState* state, unsigned int* unicode, int length, double dx,
                                     double dy)
{
    scanner->xpdf_callBack_didScanText(state, unicode, length, dx, dy);
}

void GfxScannerConsumer::didScanPath(GfxState* state, bool stroke, bool fill, bool eoFill)
{
    scanner->xpdf_callBack_didScanPath(state, stroke, fill, eoFill);
}

void GfxScannerConsumer::didScanPathPattern(GfxState* state, bool stroke, bool fill, bool eoFill,
                                            char* itemName)
{
    scanner->xpdf_callBack_didScanPathPattern(state, stroke, fill, eoFill, itemName);
}

void GfxScannerConsumer::didScanShadingFill(GfxState* state, GfxShading* shading, char* itemName)
{
    scanner->xpdf_callBack_didScanShadingFill(state, shading, itemName);
}

void GfxScannerConsumer::didScanImage(GfxState* state, Object* ref, Stream* str, int width,
                                      int height, GfxImageColorMap* colorMap, int* maskColors,
                                      int inlineImg, char* itemName)
{
    scanner->xpdf_callBack_didScanImage(state, ref, str, width, height, colorMap, maskColors,
                                        inlineImg, itemName);
}

void GfxScannerConsumer::didScanImageMasked(GfxState* state, Object* ref, Stream* str, int width,
                                            int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                            int maskWidth, int maskHeight,
                                            GfxImageColorMap* maskColorMap, int maskInvert,
                                            char* itemName)
{
    scanner->xpdf_callBack_didScanImageMasked(state, ref, str, width, height, colorMap, maskStr,
                                              maskWidth, maskHeight, maskColorMap, maskInvert,
                                              itemName);
}

void GfxScannerConsumer::didScanImageMaskedSoft(GfxState* state, Object* ref, Stream* str,
                                                int width, int height, GfxImageColorMap* colorMap,
                                                Stream* maskStr, int maskWidth, int maskHeight,
                                                GfxImageColorMap* maskColorMap, double* matte,
                                                char* itemName)
{
    scanner->xpdf_callBack_didScanImageMaskedSoft(state, ref, str, width, height, colorMap, maskStr,
                                                  maskWidth, maskHeight, maskColorMap, matte,
                                                  itemName);
}

void GfxScannerConsumer::didScanImageMask(GfxState* state, Object* ref, Stream* str, int width,
                                          int height, GfxImageColorMap* colorMap, int invert,
                                          int inlineImg, GfxRGB fillColor, char* itemName)
{
    scanner->xpdf_callBack_didScanImageMask(state, ref, str, width, height, colorMap, invert,
                                            inlineImg, fillColor, itemName);
}
