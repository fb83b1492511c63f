#include "pdf/scan/color/spaces/GfxPatternColorSpace.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

GfxPatternColorSpace::GfxPatternColorSpace(GfxColorSpace* underA) : under(underA)
{ }

GfxPatternColorSpace::~GfxPatternColorSpace()
{
    delete under;
}

GfxColorSpace* GfxPatternColorSpace::copy()
{
    return new GfxPatternColorSpace(under ? under->copy() : nullptr);
}

GfxColorSpace* GfxPatternColorSpace::parse(Array* arr, int recursion)
{
    if (arr->getLength() == 1) {
        return new GfxPatternColorSpace(nullptr);
    }
    if (arr->getLength() != 2) {
        error(errSyntaxError, -1, "Bad Pattern color space");
        return nullptr;
    }
    Object obj;
    arr->get(1, &obj);
    GfxColorSpace* underA = GfxColorSpace::parse(&obj, recursion + 1);
    obj.free();
    if (!underA) {
        error(errSyntaxError, -1, "Bad Pattern color space (underlying color space)");
        return nullptr;
    }
    return new GfxPatternColorSpace(underA);
}

void GfxPatternColorSpace::getGray(GfxColor*, GfxGray* gray)
{
    *gray = 0;
}

void GfxPatternColorSpace::getRGB(GfxColor*, GfxRGB* rgb)
{
    rgb->r = rgb->g = rgb->b = 0;
}

void GfxPatternColorSpace::getCMYK(GfxColor*, GfxCMYK* cmyk)
{
    cmyk->c = cmyk->m = cmyk->y = 0;
    cmyk->k = 1;
}
