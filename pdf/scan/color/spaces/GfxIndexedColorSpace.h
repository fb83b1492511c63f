#pragma once
// Indexed: one component, an index into a palette of colours of a base space.
#include "pdf/scan/color/GfxColorSpace.h"

class Array;

class GfxIndexedColorSpace : public GfxColorSpace {
public:
    // Takes baseA over; allocates a zeroed lookup of indexHighA + 1 entries (at least one).
    GfxIndexedColorSpace(GfxColorSpace* baseA, int indexHighA);
    ~GfxIndexedColorSpace() override;
    // A new space owned by the caller, or null after a message.
    static GfxColorSpace* parse(Array* arr, int recursion);
    // Owned by the caller.
    GfxColorSpace* copy() override;
    GfxColorSpaceMode getMode() override { return csIndexed; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return 1; }
    void getDefaultColor(GfxColor* color) override { color->c[0] = 0; }
    void getDefaultRanges(double* decodeLow, double* decodeRange, int maxImgPixel) override;

    // Owned by this space.
    GfxColorSpace* getBase() { return base; }
    // 0 to 255.
    int getIndexHigh() { return indexHigh; }
    // (indexHigh + 1) x base components bytes, owned by this space.
    unsigned char* getLookup() { return lookup; }
    // The base colour of the palette entry nearest to color's index; returns baseColor.
    GfxColor* mapColorToBase(GfxColor* color, GfxColor* baseColor);

private:
    GfxColorSpace* base;
    int indexHigh;
    unsigned char* lookup;
};
