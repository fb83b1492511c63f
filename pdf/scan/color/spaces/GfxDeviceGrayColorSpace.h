#pragma once
// DeviceGray: one component, 0 black to 1 white.
#include "pdf/scan/color/GfxColorSpace.h"

class GfxDeviceGrayColorSpace : public GfxColorSpace {
public:
    GfxDeviceGrayColorSpace();
    ~GfxDeviceGrayColorSpace() override;
    // Owned by the caller.
    GfxColorSpace* copy() override { return new GfxDeviceGrayColorSpace(); }
    GfxColorSpaceMode getMode() override { return csDeviceGray; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return 1; }
    void getDefaultColor(GfxColor* color) override { color->c[0] = 0; }

    // The gray conversions, shared with CalGray.
    static void grayToGray(GfxColor* color, GfxGray* gray);
    static void grayToRGB(GfxColor* color, GfxRGB* rgb);
    static void grayToCMYK(GfxColor* color, GfxCMYK* cmyk);
};
