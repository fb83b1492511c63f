#include "pdf/scan/color/spaces/GfxIndexedColorSpace.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/Stream.h"

GfxIndexedColorSpace::GfxIndexedColorSpace(GfxColorSpace* baseA, int indexHighA)
    : base(baseA), indexHigh(indexHighA < 0     ? 0
                             : indexHighA > 255 ? 255
                                                : indexHighA),
      lookup(nullptr)
{
    int n = base->getNComps() > 0 ? base->getNComps() : 1;
    lookup = static_cast<unsigned char*>(gmallocn(indexHigh + 1, n));
    std::memset(lookup, 0, static_cast<size_t>(indexHigh + 1) * n);
    overprintMask = base->getOverprintMask();
}

GfxIndexedColorSpace::~GfxIndexedColorSpace()
{
    delete base;
    gfree(lookup);
}

GfxColorSpace* GfxIndexedColorSpace::copy()
{
    GfxIndexedColorSpace* cs = new GfxIndexedColorSpace(base->copy(), indexHigh);
    int n = base->getNComps() > 0 ? base->getNComps() : 1;
    std::memcpy(cs->lookup, lookup, static_cast<size_t>(indexHigh + 1) * n);
    return cs;
}

GfxColorSpace* GfxIndexedColorSpace::parse(Array* arr, int recursion)
{
    if (arr->getLength() != 4) {
        error(errSyntaxError, -1, "Bad Indexed color space");
        return nullptr;
    }
    Object obj;
    arr->get(1, &obj);
    GfxColorSpace* baseA = GfxColorSpace::parse(&obj, recursion + 1);
    obj.free();
    if (!baseA) {
        error(errSyntaxError, -1, "Bad Indexed color space (base color space)");
        return nullptr;
    }
    if (!arr->get(2, &obj)->isInt()) {
        error(errSyntaxError, -1, "Bad Indexed color space (hival)");
        delete baseA;
        obj.free();
        return nullptr;
    }
    int indexHighA = obj.getInt();
    obj.free();
    if (indexHighA < 0 || indexHighA > 255) {
        error(errSyntaxError, -1, "Bad Indexed color space (invalid indexHigh value)");
        delete baseA;
        return nullptr;
    }

    GfxIndexedColorSpace* cs = new GfxIndexedColorSpace(baseA, indexHighA);
    int n = baseA->getNComps();
    arr->get(3, &obj);
    if (obj.isString()) {
        GString* s = obj.getString();
        if (n > 0) {
            if (s->getLength() < (indexHighA + 1) * n) {
                error(errSyntaxError, -1,
                      "Bad Indexed color space (lookup table string too short)");
                // The table keeps at least one entry, which stays 0 when even that is short.
                indexHighA = s->getLength() / n - 1;
                cs->indexHigh = indexHighA < 0 ? 0 : indexHighA;
            }
            if (indexHighA >= 0) {
                std::memcpy(cs->lookup, s->getCString(), static_cast<size_t>(indexHighA + 1) * n);
            }
        }
    } else if (obj.isStream()) {
        Stream* str = obj.getStream();
        str->reset();
        bool shortStream = false;
        for (int i = 0; i <= indexHighA && !shortStream; ++i) {
            for (int j = 0; j < n; ++j) {
                int c = str->getChar();
                if (c == EOF) {
                    error(errSyntaxError, -1,
                          "Bad Indexed color space (lookup table stream too short)");
                    c = 0xff;
                    cs->indexHigh = i - 1 < 0 ? 0 : i - 1;
                    shortStream = true;
                }
                cs->lookup[i * n + j] = static_cast<unsigned char>(c);
            }
        }
        str->close();
    } else {
        error(errSyntaxError, -1, "Bad Indexed color space (lookup table)");
        obj.free();
        delete cs;
        return nullptr;
    }
    obj.free();
    return cs;
}

GfxColor* GfxIndexedColorSpace::mapColorToBase(GfxColor* color, GfxColor* baseColor)
{
    double low[gfxColorMaxComps], range[gfxColorMaxComps];
    int n = base->getNComps();
    base->getDefaultRanges(low, range, indexHigh);
    double x = colToDbl(color->c[0]) + 0.5;
    int idx = x > indexHigh ? indexHigh : x > 0 ? static_cast<int>(x) : 0;
    const unsigned char* entry = &lookup[idx * n];
    for (int i = 0; i < n; ++i) {
        baseColor->c[i] = dblToCol(entry[i] / 255.0 * range[i] + low[i]);
    }
    return baseColor;
}

void GfxIndexedColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    GfxColor baseColor;
    base->getGray(mapColorToBase(color, &baseColor), gray);
}

void GfxIndexedColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    GfxColor baseColor;
    base->getRGB(mapColorToBase(color, &baseColor), rgb);
}

void GfxIndexedColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    GfxColor baseColor;
    base->getCMYK(mapColorToBase(color, &baseColor), cmyk);
}

void GfxIndexedColorSpace::getDefaultRanges(double* decodeLow, double* decodeRange, int maxImgPixel)
{
    decodeLow[0] = 0;
    decodeRange[0] = maxImgPixel;
}
