#pragma once
// DeviceCMYK: cyan, magenta, yellow and black inks, 0 to 1. RGB comes from a blend of the 16
// corners of the CMYK cube, which approximates printed inks better than 1 - c - k.
#include "pdf/scan/color/GfxColorSpace.h"

class GfxDeviceCMYKColorSpace : public GfxColorSpace {
public:
    GfxDeviceCMYKColorSpace();
    ~GfxDeviceCMYKColorSpace() override;
    // Owned by the caller.
    GfxColorSpace* copy() override { return new GfxDeviceCMYKColorSpace(); }
    GfxColorSpaceMode getMode() override { return csDeviceCMYK; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return 4; }
    void getDefaultColor(GfxColor* color) override;
};
