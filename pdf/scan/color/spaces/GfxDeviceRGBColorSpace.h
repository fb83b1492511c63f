#pragma once
// DeviceRGB: red, green and blue, 0 to 1.
#include "pdf/scan/color/GfxColorSpace.h"

class GfxDeviceRGBColorSpace : public GfxColorSpace {
public:
    GfxDeviceRGBColorSpace();
    ~GfxDeviceRGBColorSpace() override;
    // Owned by the caller.
    GfxColorSpace* copy() override { return new GfxDeviceRGBColorSpace(); }
    GfxColorSpaceMode getMode() override { return csDeviceRGB; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return 3; }
    void getDefaultColor(GfxColor* color) override;

    // The RGB conversions, shared with CalRGB and Lab. The weights are the gray luminance
    // factors of the family (0.3, 0.59, 0.11 or 0.299, 0.587, 0.114).
    static GfxGray rgbToGray(GfxColorComp r, GfxColorComp g, GfxColorComp b, double wr, double wg,
                             double wb);
    static void rgbToRGB(GfxColor* color, GfxRGB* rgb);
    static void rgbToCMYK(GfxColorComp r, GfxColorComp g, GfxColorComp b, GfxCMYK* cmyk);
};
