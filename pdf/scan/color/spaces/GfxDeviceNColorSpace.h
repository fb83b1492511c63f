#pragma once
// DeviceN: up to 32 named colorants, converted through the tint transform into the alternate
// space.
#include "pdf/scan/color/GfxColorSpace.h"

class Array;
class Function;
class GString;

class GfxDeviceNColorSpace : public GfxColorSpace {
public:
    // Takes the first nCompsA names (the array itself stays the caller's), altA and funcA over.
    GfxDeviceNColorSpace(int nCompsA, GString** namesA, GfxColorSpace* altA, Function* funcA);
    // For copies: copies the names, takes altA and funcA over.
    GfxDeviceNColorSpace(int nCompsA, GString** namesA, GfxColorSpace* altA, Function* funcA,
                         int nonMarkingA, unsigned int overprintMaskA);
    ~GfxDeviceNColorSpace() override;
    // A new space owned by the caller, or null after a message.
    static GfxColorSpace* parse(Array* arr, int recursion);
    // Owned by the caller.
    GfxColorSpace* copy() override;
    GfxColorSpaceMode getMode() override { return csDeviceN; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return nComps; }
    void getDefaultColor(GfxColor* color) override;
    bool isNonMarking() override { return nonMarking != 0; }

    // All owned by this space.
    GString* getColorantName(int i) { return names[i]; }
    GfxColorSpace* getAlt() { return alt; }
    Function* getTintTransformFunc() { return func; }

private:
    void toAlt(GfxColor* color, GfxColor* altColor);

    int nComps; // 0 to 32
    GString* names[gfxColorMaxComps];
    GfxColorSpace* alt;
    Function* func;
    int nonMarking;
};
