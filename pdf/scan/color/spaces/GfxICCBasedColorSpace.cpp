#include "pdf/scan/color/spaces/GfxICCBasedColorSpace.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/scan/color/spaces/ColorSpaceDictValues.h"
#include "pdf/scan/color/spaces/GfxDeviceCMYKColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/color/spaces/GfxDeviceRGBColorSpace.h"

GfxICCBasedColorSpace::GfxICCBasedColorSpace(int nCompsA, GfxColorSpace* altA,
                                             Ref* iccProfileStreamA)
    : nComps(nCompsA), alt(altA), rangeMin{0, 0, 0, 0}, rangeMax{1, 1, 1, 1}, iccProfileStream()
{
    if (iccProfileStreamA) {
        iccProfileStream = *iccProfileStreamA;
    } else {
        iccProfileStream.num = iccProfileStream.gen = 0;
    }
}

GfxICCBasedColorSpace::~GfxICCBasedColorSpace()
{
    delete alt;
}

GfxColorSpace* GfxICCBasedColorSpace::copy()
{
    GfxICCBasedColorSpace* cs = new GfxICCBasedColorSpace(nComps, alt->copy(), &iccProfileStream);
    for (int i = 0; i < 4; ++i) {
        cs->rangeMin[i] = rangeMin[i];
        cs->rangeMax[i] = rangeMax[i];
    }
    return cs;
}

GfxColorSpace* GfxICCBasedColorSpace::parse(Array* arr, int recursion)
{
    if (arr->getLength() < 2) {
        error(errSyntaxError, -1, "Bad ICCBased color space");
        return nullptr;
    }
    Ref ref = {0, 0};
    Object obj;
    if (arr->getNF(1, &obj)->isRef()) {
        ref.num = obj.getRefNum();
        ref.gen = obj.getRefGen();
    }
    obj.free();
    Object stream;
    if (!arr->get(1, &stream)->isStream()) {
        error(errSyntaxError, -1, "Bad ICCBased color space (stream)");
        stream.free();
        return nullptr;
    }
    Dict* dict = stream.streamGetDict();
    // Below one component a space has nothing to convert, and a negative count would reach
    // the image colour maps.
    if (!dict->lookup("N", &obj)->isInt() || obj.getInt() < 1) {
        error(errSyntaxError, -1, "Bad ICCBased color space (N)");
        obj.free();
        stream.free();
        return nullptr;
    }
    int n = obj.getInt();
    obj.free();
    if (n > 4) {
        error(errSyntaxError, -1, "ICCBased color space with too many ({0:d} > 4) components", n);
        n = 4;
    }

    GfxColorSpace* alt = nullptr;
    if (!dict->lookup("Alternate", &obj)->isNull()) {
        alt = GfxColorSpace::parse(&obj, recursion + 1);
    }
    obj.free();
    if (!alt) {
        switch (n) {
        case 1:
            alt = new GfxDeviceGrayColorSpace();
            break;
        case 3:
            alt = new GfxDeviceRGBColorSpace();
            break;
        case 4:
            alt = new GfxDeviceCMYKColorSpace();
            break;
        default:
            error(errSyntaxError, -1, "Bad ICCBased color space - invalid N");
            stream.free();
            return nullptr;
        }
    }

    GfxICCBasedColorSpace* cs = new GfxICCBasedColorSpace(n, alt, &ref);
    double r[8];
    if (readColorSpaceNumbers(dict, "Range", 2 * n, r)) {
        for (int i = 0; i < n; ++i) {
            cs->rangeMin[i] = r[2 * i];
            cs->rangeMax[i] = r[2 * i + 1];
        }
    }
    stream.free();
    return cs;
}

GfxColor* GfxICCBasedColorSpace::altColor(GfxColor* color, GfxColor* buf)
{
    if (alt->getNComps() <= nComps) {
        return color;
    }
    *buf = {};
    for (int i = 0; i < nComps; ++i) {
        buf->c[i] = color->c[i];
    }
    return buf;
}

void GfxICCBasedColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    GfxColor buf;
    alt->getGray(altColor(color, &buf), gray);
}

void GfxICCBasedColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    GfxColor buf;
    alt->getRGB(altColor(color, &buf), rgb);
}

void GfxICCBasedColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    GfxColor buf;
    alt->getCMYK(altColor(color, &buf), cmyk);
}

void GfxICCBasedColorSpace::getDefaultColor(GfxColor* color)
{
    for (int i = 0; i < nComps; ++i) {
        double v = rangeMin[i] > 0 ? rangeMin[i] : rangeMax[i] < 0 ? rangeMax[i] : 0;
        color->c[i] = dblToCol(v);
    }
}

void GfxICCBasedColorSpace::getDefaultRanges(double* decodeLow, double* decodeRange,
                                             int maxImgPixel)
{
    // An alternate with fewer components than N leaves the rest at 0 to 1.
    for (int i = 0; i < nComps; ++i) {
        decodeLow[i] = 0;
        decodeRange[i] = 1;
    }
    alt->getDefaultRanges(decodeLow, decodeRange, maxImgPixel);
}
