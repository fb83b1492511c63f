#include "pdf/scan/color/spaces/GfxCalRGBColorSpace.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/spaces/ColorSpaceDictValues.h"
#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"

GfxCalRGBColorSpace::GfxCalRGBColorSpace()
    : white{1, 1, 1}, black{0, 0, 0}, gamma{1, 1, 1}, mat{1, 0, 0, 0, 1, 0, 0, 0, 1}
{ }

GfxCalRGBColorSpace::~GfxCalRGBColorSpace()
{ }

GfxColorSpace* GfxCalRGBColorSpace::copy()
{
    GfxCalRGBColorSpace* cs = new GfxCalRGBColorSpace();
    for (int i = 0; i < 3; ++i) {
        cs->white[i] = white[i];
        cs->black[i] = black[i];
        cs->gamma[i] = gamma[i];
    }
    for (int i = 0; i < 9; ++i) {
        cs->mat[i] = mat[i];
    }
    return cs;
}

GfxColorSpace* GfxCalRGBColorSpace::parse(Array* arr, int)
{
    Object dict;
    if (arr->getLength() < 2 || !arr->get(1, &dict)->isDict()) {
        error(errSyntaxError, -1, "Bad CalRGB color space");
        dict.free();
        return nullptr;
    }
    GfxCalRGBColorSpace* cs = new GfxCalRGBColorSpace();
    readWhiteAndBlackPoints(dict.getDict(), cs->white, cs->black);
    readColorSpaceNumbers(dict.getDict(), "Gamma", 3, cs->gamma);
    readColorSpaceNumbers(dict.getDict(), "Matrix", 9, cs->mat);
    dict.free();
    return cs;
}

void GfxCalRGBColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    *gray = GfxDeviceRGBColorSpace::rgbToGray(color->c[0], color->c[1], color->c[2], 0.299, 0.587,
                                              0.114);
}

void GfxCalRGBColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    GfxDeviceRGBColorSpace::rgbToRGB(color, rgb);
}

void GfxCalRGBColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    GfxDeviceRGBColorSpace::rgbToCMYK(color->c[0], color->c[1], color->c[2], cmyk);
}

void GfxCalRGBColorSpace::getDefaultColor(GfxColor* color)
{
    color->c[0] = color->c[1] = color->c[2] = 0;
}
