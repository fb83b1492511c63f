#include "pdf/scan/color/spaces/GfxCalGrayColorSpace.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/spaces/ColorSpaceDictValues.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"

GfxCalGrayColorSpace::GfxCalGrayColorSpace() : white{1, 1, 1}, black{0, 0, 0}, gamma(1)
{ }

GfxCalGrayColorSpace::~GfxCalGrayColorSpace()
{ }

GfxColorSpace* GfxCalGrayColorSpace::copy()
{
    GfxCalGrayColorSpace* cs = new GfxCalGrayColorSpace();
    for (int i = 0; i < 3; ++i) {
        cs->white[i] = white[i];
        cs->black[i] = black[i];
    }
    cs->gamma = gamma;
    return cs;
}

GfxColorSpace* GfxCalGrayColorSpace::parse(Array* arr, int)
{
    Object dict;
    if (arr->getLength() < 2 || !arr->get(1, &dict)->isDict()) {
        error(errSyntaxError, -1, "Bad CalGray color space");
        dict.free();
        return nullptr;
    }
    GfxCalGrayColorSpace* cs = new GfxCalGrayColorSpace();
    readWhiteAndBlackPoints(dict.getDict(), cs->white, cs->black);
    readColorSpaceNumber(dict.getDict(), "Gamma", &cs->gamma);
    dict.free();
    return cs;
}

void GfxCalGrayColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    GfxDeviceGrayColorSpace::grayToGray(color, gray);
}

void GfxCalGrayColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    GfxDeviceGrayColorSpace::grayToRGB(color, rgb);
}

void GfxCalGrayColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    GfxDeviceGrayColorSpace::grayToCMYK(color, cmyk);
}
