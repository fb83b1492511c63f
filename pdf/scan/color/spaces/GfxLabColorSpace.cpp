#include "pdf/scan/color/spaces/GfxLabColorSpace.h"

#include <cmath>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/spaces/ColorSpaceDictValues.h"
#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"

namespace {

// XYZ to linear RGB (sRGB primaries).
const double kXYZToRGB[3][3] = {
    {3.240449, -1.537136, -0.498531},
    {-0.969265, 1.876011, 0.041556},
    {0.055643, -0.204026, 1.057229},
};

double labF(double s)
{
    if (s >= 6.0 / 29.0) {
        return s * s * s;
    }
    return (108.0 / 841.0) * (s - 4.0 / 29.0);
}

} // namespace

GfxLabColorSpace::GfxLabColorSpace()
    : white{1, 1, 1}, black{0, 0, 0}, aMin(-100), aMax(100), bMin(-100), bMax(100), kr(1), kg(1),
      kb(1)
{
    computeFactors();
}

GfxLabColorSpace::~GfxLabColorSpace()
{ }

void GfxLabColorSpace::computeFactors()
{
    double k[3];
    for (int i = 0; i < 3; ++i) {
        k[i] = 1 / (kXYZToRGB[i][0] * white[0] + kXYZToRGB[i][1] * white[1] +
                    kXYZToRGB[i][2] * white[2]);
    }
    kr = k[0];
    kg = k[1];
    kb = k[2];
}

GfxColorSpace* GfxLabColorSpace::copy()
{
    GfxLabColorSpace* cs = new GfxLabColorSpace();
    for (int i = 0; i < 3; ++i) {
        cs->white[i] = white[i];
        cs->black[i] = black[i];
    }
    cs->aMin = aMin;
    cs->aMax = aMax;
    cs->bMin = bMin;
    cs->bMax = bMax;
    cs->kr = kr;
    cs->kg = kg;
    cs->kb = kb;
    return cs;
}

GfxColorSpace* GfxLabColorSpace::parse(Array* arr, int)
{
    Object dict;
    if (arr->getLength() < 2 || !arr->get(1, &dict)->isDict()) {
        error(errSyntaxError, -1, "Bad Lab color space");
        dict.free();
        return nullptr;
    }
    GfxLabColorSpace* cs = new GfxLabColorSpace();
    readWhiteAndBlackPoints(dict.getDict(), cs->white, cs->black);
    double r[4];
    if (readColorSpaceNumbers(dict.getDict(), "Range", 4, r)) {
        cs->aMin = r[0];
        cs->aMax = r[1];
        cs->bMin = r[2];
        cs->bMax = r[3];
    }
    dict.free();
    cs->computeFactors();
    return cs;
}

void GfxLabColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    double t = (colToDbl(color->c[0]) + 16) / 116;
    double x = white[0] * labF(t + colToDbl(color->c[1]) / 500);
    double y = white[1] * labF(t);
    double z = white[2] * labF(t - colToDbl(color->c[2]) / 200);
    double k[3] = {kr, kg, kb};
    GfxColorComp* out[3] = {&rgb->r, &rgb->g, &rgb->b};
    for (int i = 0; i < 3; ++i) {
        double v = kXYZToRGB[i][0] * x + kXYZToRGB[i][1] * y + kXYZToRGB[i][2] * z;
        *out[i] = dblToCol(std::sqrt(clip01(v * k[i])));
    }
}

void GfxLabColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    GfxRGB rgb;
    getRGB(color, &rgb);
    *gray = GfxDeviceRGBColorSpace::rgbToGray(rgb.r, rgb.g, rgb.b, 0.299, 0.587, 0.114);
}

void GfxLabColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    GfxRGB rgb;
    getRGB(color, &rgb);
    GfxDeviceRGBColorSpace::rgbToCMYK(rgb.r, rgb.g, rgb.b, cmyk);
}

void GfxLabColorSpace::getDefaultColor(GfxColor* color)
{
    color->c[0] = 0;
    color->c[1] = dblToCol(aMin > 0 ? aMin : aMax < 0 ? aMax : 0);
    color->c[2] = dblToCol(bMin > 0 ? bMin : bMax < 0 ? bMax : 0);
}

void GfxLabColorSpace::getDefaultRanges(double* decodeLow, double* decodeRange, int)
{
    decodeLow[0] = 0;
    decodeRange[0] = 100;
    decodeLow[1] = aMin;
    decodeRange[1] = aMax - aMin;
    decodeLow[2] = bMin;
    decodeRange[2] = bMax - bMin;
}
