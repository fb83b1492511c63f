#pragma once
// CalGray: converts as DeviceGray; the calibration values are only kept.
#include "pdf/scan/color/GfxColorSpace.h"

class Array;

class GfxCalGrayColorSpace : public GfxColorSpace {
public:
    GfxCalGrayColorSpace();
    ~GfxCalGrayColorSpace() override;
    // A new space owned by the caller, or null after a message.
    static GfxColorSpace* parse(Array* arr, int recursion);
    // Owned by the caller.
    GfxColorSpace* copy() override;
    GfxColorSpaceMode getMode() override { return csCalGray; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return 1; }
    void getDefaultColor(GfxColor* color) override { color->c[0] = 0; }

    double getWhiteX() { return white[0]; }
    double getWhiteY() { return white[1]; }
    double getWhiteZ() { return white[2]; }
    double getBlackX() { return black[0]; }
    double getBlackY() { return black[1]; }
    double getBlackZ() { return black[2]; }
    double getGamma() { return gamma; }

private:
    double white[3];
    double black[3];
    double gamma;
};
