#pragma once
// A receiver of what the interpreter reports, in content order. The page scanner is reached
// through the page by default; another consumer (a page renderer, a test) joins by handing one
// of these to Gfx::setConsumer, without any operator changing.
//
// Ownership: everything passed in is borrowed for the call. Item names are already built
// (form depth and name around the resource name) and at most 1023 bytes.
#include "pdf/scan/color/GfxColor.h"

class GfxFont;
class GfxImageColorMap;
class GfxShading;
class GfxState;
class Object;
class Stream;

class GfxConsumer {
public:
    virtual ~GfxConsumer() = default;

    virtual void didScanFont(GfxState* state, GfxFont* font, float fontSize) = 0;
    virtual void didScanText(GfxState* state, unsigned int* unicode, int length, double dx,
                             double dy) = 0;
    virtual void didScanPath(GfxState* state, bool stroke, bool fill, bool eoFill) = 0;
    virtual void didScanPathPattern(GfxState* state, bool stroke, bool fill, bool eoFill,
                                    char* itemName) = 0;
    virtual void didScanShadingFill(GfxState* state, GfxShading* shading, char* itemName) = 0;
    virtual void didScanImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                              GfxImageColorMap* colorMap, int* maskColors, int inlineImg,
                              char* itemName) = 0;
    virtual void didScanImageMasked(GfxState* state, Object* ref, Stream* str, int width,
                                    int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                    int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                                    int maskInvert, char* itemName) = 0;
    virtual void didScanImageMaskedSoft(GfxState* state, Object* ref, Stream* str, int width,
                                        int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                        int maskWidth, int maskHeight,
                                        GfxImageColorMap* maskColorMap, double* matte,
                                        char* itemName) = 0;
    virtual void didScanImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                                  GfxImageColorMap* colorMap, int invert, int inlineImg,
                                  GfxRGB fillColor, char* itemName) = 0;
};
