#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"

GfxDeviceGrayColorSpace::GfxDeviceGrayColorSpace()
{ }

GfxDeviceGrayColorSpace::~GfxDeviceGrayColorSpace()
{ }

void GfxDeviceGrayColorSpace::grayToGray(GfxColor* color, GfxGray* gray)
{
    *gray = clip01(color->c[0]);
}

void GfxDeviceGrayColorSpace::grayToRGB(GfxColor* color, GfxRGB* rgb)
{
    rgb->r = rgb->g = rgb->b = clip01(color->c[0]);
}

void GfxDeviceGrayColorSpace::grayToCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    cmyk->c = cmyk->m = cmyk->y = 0;
    cmyk->k = clipComp(static_cast<long long>(gfxColorComp1) - color->c[0]);
}

void GfxDeviceGrayColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    grayToGray(color, gray);
}

void GfxDeviceGrayColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    grayToRGB(color, rgb);
}

void GfxDeviceGrayColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    grayToCMYK(color, cmyk);
}
