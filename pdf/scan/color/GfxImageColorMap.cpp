#include "pdf/scan/color/GfxImageColorMap.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/spaces/GfxIndexedColorSpace.h"
#include "pdf/scan/color/spaces/GfxSeparationColorSpace.h"
#include "pdf/scan/functions/Function.h"

namespace {

constexpr int kTableSize = 256;

GfxColorComp* newTable()
{
    return static_cast<GfxColorComp*>(gmallocn(kTableSize, sizeof(GfxColorComp)));
}

} // namespace

GfxImageColorMap::GfxImageColorMap(int bitsA, Object* decode, GfxColorSpace* colorSpaceA)
    : colorSpace(colorSpaceA), bits(bitsA), nComps(0), colorSpace2(nullptr), nComps2(0), lookup(),
      lookup2(), decodeLow(), decodeRange(), ok(1)
{
    // Tables are indexed by one byte: deeper samples arrive as their high byte.
    if (bits < 1 || bits > 16) {
        ok = 0;
        return;
    }
    int maxPixel = (1 << bits) - 1;
    int tableMax = bits > 8 ? 255 : maxPixel; // largest byte a sample can arrive as
    int spaceComps = colorSpace->getNComps();
    // An image needs at least one component per pixel.
    if (spaceComps < 1) {
        ok = 0;
        return;
    }

    if (decode->isNull()) {
        nComps = spaceComps;
        for (int i = 0; i < gfxColorMaxComps; ++i) {
            decodeLow[i] = 0;
            decodeRange[i] = 1;
        }
        colorSpace->getDefaultRanges(decodeLow, decodeRange, maxPixel);
    } else if (decode->isArray()) {
        nComps = decode->arrayGetLength() / 2;
        if (nComps < spaceComps) {
            ok = 0;
            return;
        }
        if (nComps > spaceComps) {
            error(errSyntaxWarning, -1, "Too many elements in Decode array");
            nComps = spaceComps;
        }
        for (int i = 0; i < nComps; ++i) {
            Object lo, hi;
            decode->arrayGet(2 * i, &lo);
            decode->arrayGet(2 * i + 1, &hi);
            bool nums = lo.isNum() && hi.isNum();
            if (nums) {
                decodeLow[i] = lo.getNum();
                decodeRange[i] = hi.getNum() - lo.getNum();
            }
            lo.free();
            hi.free();
            if (!nums) {
                ok = 0;
                return;
            }
        }
    } else {
        ok = 0;
        return;
    }

    // The decoded value of table entry k; bytes past the depth's largest sample repeat it.
    auto decoded = [&](int i, int k) {
        int s = k > tableMax ? tableMax : k;
        return decodeLow[i] + s * decodeRange[i] / tableMax;
    };
    for (int i = 0; i < nComps; ++i) {
        lookup[i] = newTable();
        for (int k = 0; k < kTableSize; ++k) {
            lookup[i][k] = dblToCol(decoded(i, k));
        }
    }

    if (colorSpace->getMode() == csIndexed) {
        GfxIndexedColorSpace* indexed = static_cast<GfxIndexedColorSpace*>(colorSpace);
        colorSpace2 = indexed->getBase();
        nComps2 = colorSpace2->getNComps();
        int indexHigh = indexed->getIndexHigh();
        const unsigned char* palette = indexed->getLookup();
        double low[gfxColorMaxComps], range[gfxColorMaxComps];
        for (int j = 0; j < gfxColorMaxComps; ++j) {
            low[j] = 0;
            range[j] = 1;
        }
        colorSpace2->getDefaultRanges(low, range, indexHigh);
        for (int j = 0; j < nComps2; ++j) {
            lookup2[j] = newTable();
        }
        for (int k = 0; k < kTableSize; ++k) {
            double x = decoded(0, k) + 0.5;
            int index = x > indexHigh ? indexHigh : x > 0 ? static_cast<int>(x) : 0;
            for (int j = 0; j < nComps2; ++j) {
                lookup2[j][k] = dblToCol(palette[index * nComps2 + j] / 255.0 * range[j] + low[j]);
            }
        }
    } else if (colorSpace->getMode() == csSeparation) {
        GfxSeparationColorSpace* sep = static_cast<GfxSeparationColorSpace*>(colorSpace);
        colorSpace2 = sep->getAlt();
        nComps2 = colorSpace2->getNComps();
        for (int j = 0; j < nComps2; ++j) {
            lookup2[j] = newTable();
        }
        for (int k = 0; k < kTableSize; ++k) {
            double in[funcMaxInputs] = {decoded(0, k)};
            GfxColor altColor;
            GfxSeparationColorSpace::tintToAlt(sep->getFunc(), in, colorSpace2, &altColor);
            for (int j = 0; j < nComps2; ++j) {
                lookup2[j][k] = altColor.c[j];
            }
        }
    }
}

GfxImageColorMap::GfxImageColorMap(GfxImageColorMap* map)
    : colorSpace(map->colorSpace->copy()), bits(map->bits), nComps(map->nComps),
      colorSpace2(nullptr), nComps2(map->nComps2), lookup(), lookup2(), decodeLow(), decodeRange(),
      ok(1)
{
    if (colorSpace->getMode() == csIndexed) {
        colorSpace2 = static_cast<GfxIndexedColorSpace*>(colorSpace)->getBase();
    } else if (colorSpace->getMode() == csSeparation) {
        colorSpace2 = static_cast<GfxSeparationColorSpace*>(colorSpace)->getAlt();
    }
    for (int i = 0; i < gfxColorMaxComps; ++i) {
        decodeLow[i] = map->decodeLow[i];
        decodeRange[i] = map->decodeRange[i];
        if (map->lookup[i]) {
            lookup[i] = newTable();
            std::memcpy(lookup[i], map->lookup[i], kTableSize * sizeof(GfxColorComp));
        }
        if (map->lookup2[i]) {
            lookup2[i] = newTable();
            std::memcpy(lookup2[i], map->lookup2[i], kTableSize * sizeof(GfxColorComp));
        }
    }
    ok = map->ok;
}

GfxImageColorMap::~GfxImageColorMap()
{
    delete colorSpace;
    for (int i = 0; i < gfxColorMaxComps; ++i) {
        gfree(lookup[i]);
        gfree(lookup2[i]);
    }
}

GfxColorSpace* GfxImageColorMap::pixelColor(unsigned char* x, GfxColor* color)
{
    if (colorSpace2) {
        for (int j = 0; j < nComps2; ++j) {
            color->c[j] = lookup2[j][x[0]];
        }
        return colorSpace2;
    }
    for (int i = 0; i < nComps; ++i) {
        color->c[i] = lookup[i][x[i]];
    }
    return colorSpace;
}

void GfxImageColorMap::getGray(unsigned char* x, GfxGray* gray)
{
    GfxColor color;
    pixelColor(x, &color)->getGray(&color, gray);
}

void GfxImageColorMap::getRGB(unsigned char* x, GfxRGB* rgb)
{
    GfxColor color;
    pixelColor(x, &color)->getRGB(&color, rgb);
}

void GfxImageColorMap::getCMYK(unsigned char* x, GfxCMYK* cmyk)
{
    GfxColor color;
    pixelColor(x, &color)->getCMYK(&color, cmyk);
}

void GfxImageColorMap::getColor(unsigned char* x, GfxColor* color)
{
    int tableMax = bits > 8 ? 255 : (1 << bits) - 1;
    for (int i = 0; i < nComps; ++i) {
        int s = x[i] > tableMax ? tableMax : x[i];
        color->c[i] = dblToCol(decodeLow[i] + s * decodeRange[i] / tableMax);
    }
}

void GfxImageColorMap::getGrayByteLine(unsigned char* in, unsigned char* out, int n)
{
    int step = colorSpace2 ? 1 : nComps;
    for (int p = 0; p < n; ++p, in += step) {
        GfxGray gray;
        getGray(in, &gray);
        out[p] = colToByte(gray);
    }
}

void GfxImageColorMap::getRGBByteLine(unsigned char* in, unsigned char* out, int n)
{
    int step = colorSpace2 ? 1 : nComps;
    for (int p = 0; p < n; ++p, in += step, out += 3) {
        GfxRGB rgb;
        getRGB(in, &rgb);
        out[0] = colToByte(rgb.r);
        out[1] = colToByte(rgb.g);
        out[2] = colToByte(rgb.b);
    }
}

void GfxImageColorMap::getCMYKByteLine(unsigned char* in, unsigned char* out, int n)
{
    int step = colorSpace2 ? 1 : nComps;
    for (int p = 0; p < n; ++p, in += step, out += 4) {
        GfxCMYK cmyk;
        getCMYK(in, &cmyk);
        out[0] = colToByte(cmyk.c);
        out[1] = colToByte(cmyk.m);
        out[2] = colToByte(cmyk.y);
        out[3] = colToByte(cmyk.k);
    }
}
