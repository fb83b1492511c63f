#include "pdf/scan/color/spaces/GfxDeviceCMYKColorSpace.h"

namespace {

// RGB of each corner of the CMYK cube, indexed by the bits C M Y K (C the highest).
const double kCorners[16][3] = {
    {1, 1, 1},                // 0 0 0 0
    {0.1373, 0.1216, 0.1255}, // 0 0 0 1
    {1, 0.9490, 0},           // 0 0 1 0
    {0.1098, 0.1020, 0},      // 0 0 1 1
    {0.9255, 0, 0.5490},      // 0 1 0 0
    {0.1412, 0, 0},           // 0 1 0 1
    {0.9294, 0.1098, 0.1412}, // 0 1 1 0
    {0.1333, 0, 0},           // 0 1 1 1
    {0, 0.6784, 0.9373},      // 1 0 0 0
    {0, 0.0588, 0.1412},      // 1 0 0 1
    {0, 0.6510, 0.3137},      // 1 0 1 0
    {0, 0.0745, 0},           // 1 0 1 1
    {0.1804, 0.1922, 0.5725}, // 1 1 0 0
    {0, 0, 0.0078},           // 1 1 0 1
    {0.2118, 0.2119, 0.2235}, // 1 1 1 0
    {0, 0, 0},                // 1 1 1 1
};

} // namespace

GfxDeviceCMYKColorSpace::GfxDeviceCMYKColorSpace()
{ }

GfxDeviceCMYKColorSpace::~GfxDeviceCMYKColorSpace()
{ }

void GfxDeviceCMYKColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    double v = static_cast<double>(gfxColorComp1) - color->c[3] - 0.3 * color->c[0] -
               0.59 * color->c[1] - 0.11 * color->c[2] + 0.5;
    *gray = clipTrunc(v);
}

void GfxDeviceCMYKColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    // The blend of the 16 corners, each weighted by the product of its four factors, taken
    // one ink at a time (K, then Y, M, C): 15 interpolations instead of 16 four-way products.
    double t[16][3];
    for (int i = 0; i < 16; ++i) {
        t[i][0] = kCorners[i][0];
        t[i][1] = kCorners[i][1];
        t[i][2] = kCorners[i][2];
    }
    int n = 16;
    for (int ink = 3; ink >= 0; --ink) {
        double v = colToDbl(color->c[ink]);
        double v1 = 1 - v;
        n /= 2;
        for (int j = 0; j < n; ++j) {
            for (int ch = 0; ch < 3; ++ch) {
                t[j][ch] = v1 * t[2 * j][ch] + v * t[2 * j + 1][ch];
            }
        }
    }
    rgb->r = clip01(dblToCol(t[0][0]));
    rgb->g = clip01(dblToCol(t[0][1]));
    rgb->b = clip01(dblToCol(t[0][2]));
}

void GfxDeviceCMYKColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    cmyk->c = clip01(color->c[0]);
    cmyk->m = clip01(color->c[1]);
    cmyk->y = clip01(color->c[2]);
    cmyk->k = clip01(color->c[3]);
}

void GfxDeviceCMYKColorSpace::getDefaultColor(GfxColor* color)
{
    color->c[0] = color->c[1] = color->c[2] = 0;
    color->c[3] = gfxColorComp1;
}
