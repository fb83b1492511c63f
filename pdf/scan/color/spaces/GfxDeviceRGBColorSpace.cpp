#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"

GfxDeviceRGBColorSpace::GfxDeviceRGBColorSpace()
{ }

GfxDeviceRGBColorSpace::~GfxDeviceRGBColorSpace()
{ }

GfxGray GfxDeviceRGBColorSpace::rgbToGray(GfxColorComp r, GfxColorComp g, GfxColorComp b, double wr,
                                          double wg, double wb)
{
    return clipTrunc(wr * r + wg * g + wb * b + 0.5);
}

void GfxDeviceRGBColorSpace::rgbToRGB(GfxColor* color, GfxRGB* rgb)
{
    rgb->r = clip01(color->c[0]);
    rgb->g = clip01(color->c[1]);
    rgb->b = clip01(color->c[2]);
}

void GfxDeviceRGBColorSpace::rgbToCMYK(GfxColorComp r, GfxColorComp g, GfxColorComp b,
                                       GfxCMYK* cmyk)
{
    GfxColorComp c = clipComp(static_cast<long long>(gfxColorComp1) - r);
    GfxColorComp m = clipComp(static_cast<long long>(gfxColorComp1) - g);
    GfxColorComp y = clipComp(static_cast<long long>(gfxColorComp1) - b);
    GfxColorComp k = c < m ? (c < y ? c : y) : (m < y ? m : y);
    cmyk->c = c - k;
    cmyk->m = m - k;
    cmyk->y = y - k;
    cmyk->k = k;
}

void GfxDeviceRGBColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    *gray = rgbToGray(color->c[0], color->c[1], color->c[2], 0.3, 0.59, 0.11);
}

void GfxDeviceRGBColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    rgbToRGB(color, rgb);
}

void GfxDeviceRGBColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    rgbToCMYK(color->c[0], color->c[1], color->c[2], cmyk);
}

void GfxDeviceRGBColorSpace::getDefaultColor(GfxColor* color)
{
    color->c[0] = color->c[1] = color->c[2] = 0;
}
