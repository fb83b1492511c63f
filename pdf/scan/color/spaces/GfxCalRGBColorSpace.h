#pragma once
// CalRGB: converts as DeviceRGB (with the 0.299/0.587/0.114 luminance for gray); the
// calibration values are only kept.
#include "pdf/scan/color/GfxColorSpace.h"

class Array;

class GfxCalRGBColorSpace : public GfxColorSpace {
public:
    GfxCalRGBColorSpace();
    ~GfxCalRGBColorSpace() override;
    // A new space owned by the caller, or null after a message.
    static GfxColorSpace* parse(Array* arr, int recursion);
    // Owned by the caller.
    GfxColorSpace* copy() override;
    GfxColorSpaceMode getMode() override { return csCalRGB; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return 3; }
    void getDefaultColor(GfxColor* color) override;

    double* getWhitePoint() { return white; }
    double* getBlackPoint() { return black; }
    double* getGamma() { return gamma; }
    // Nine entries, row by row.
    double* getMatrix() { return mat; }

private:
    double white[3];
    double black[3];
    double gamma[3];
    double mat[9];
};
