#pragma once
// ICCBased: N components converted through the alternate space; the profile is never read.
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"

class Array;

class GfxICCBasedColorSpace : public GfxColorSpace {
public:
    // Takes altA over. iccProfileStreamA may be null (no reference).
    GfxICCBasedColorSpace(int nCompsA, GfxColorSpace* altA, Ref* iccProfileStreamA);
    ~GfxICCBasedColorSpace() override;
    // A new space owned by the caller, or null after a message.
    static GfxColorSpace* parse(Array* arr, int recursion);
    // Owned by the caller.
    GfxColorSpace* copy() override;
    GfxColorSpaceMode getMode() override { return csICCBased; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return nComps; }
    void getDefaultColor(GfxColor* color) override;
    void getDefaultRanges(double* decodeLow, double* decodeRange, int maxImgPixel) override;

    // Owned by this space.
    GfxColorSpace* getAlt() { return alt; }
    Ref getICCProfileStreamRef() { return iccProfileStream; }

private:
    // The colour as the alternate reads it: components past N, when the alternate has more,
    // are 0 rather than whatever the caller's array held.
    GfxColor* altColor(GfxColor* color, GfxColor* buf);

    int nComps; // 1 to 4
    GfxColorSpace* alt;
    double rangeMin[4];
    double rangeMax[4];
    Ref iccProfileStream;
};
