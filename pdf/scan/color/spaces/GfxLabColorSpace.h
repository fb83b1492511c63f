#pragma once
// Lab: L*, a*, b* held directly in the components, converted through XYZ to RGB with the
// white point of the space.
#include "pdf/scan/color/GfxColorSpace.h"

class Array;

class GfxLabColorSpace : public GfxColorSpace {
public:
    GfxLabColorSpace();
    ~GfxLabColorSpace() override;
    // A new space owned by the caller, or null after a message.
    static GfxColorSpace* parse(Array* arr, int recursion);
    // Owned by the caller.
    GfxColorSpace* copy() override;
    GfxColorSpaceMode getMode() override { return csLab; }
    void getGray(GfxColor* color, GfxGray* gray) override;
    void getRGB(GfxColor* color, GfxRGB* rgb) override;
    void getCMYK(GfxColor* color, GfxCMYK* cmyk) override;
    int getNComps() override { return 3; }
    void getDefaultColor(GfxColor* color) override;
    void getDefaultRanges(double* decodeLow, double* decodeRange, int maxImgPixel) override;

    double getAMin() { return aMin; }
    double getAMax() { return aMax; }
    double getBMin() { return bMin; }
    double getBMax() { return bMax; }

private:
    // The white-point factors of the three channels.
    void computeFactors();

    double white[3];
    double black[3];
    double aMin, aMax, bMin, bMax;
    double kr, kg, kb;
};
