#include "pdf/scan/color/spaces/GfxDeviceNColorSpace.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/spaces/GfxSeparationColorSpace.h"
#include "pdf/scan/functions/Function.h"

GfxDeviceNColorSpace::GfxDeviceNColorSpace(int nCompsA, GString** namesA, GfxColorSpace* altA,
                                           Function* funcA)
    : nComps(nCompsA), names(), alt(altA), func(funcA), nonMarking(1)
{
    overprintMask = 0;
    for (int i = 0; i < nComps; ++i) {
        names[i] = namesA[i];
        if (names[i]->cmp("None")) {
            nonMarking = 0;
        }
        if (!names[i]->cmp("Cyan")) {
            overprintMask |= 0x01;
        } else if (!names[i]->cmp("Magenta")) {
            overprintMask |= 0x02;
        } else if (!names[i]->cmp("Yellow")) {
            overprintMask |= 0x04;
        } else if (!names[i]->cmp("Black")) {
            overprintMask |= 0x08;
        } else {
            overprintMask = 0x0f;
        }
    }
}

GfxDeviceNColorSpace::GfxDeviceNColorSpace(int nCompsA, GString** namesA, GfxColorSpace* altA,
                                           Function* funcA, int nonMarkingA,
                                           unsigned int overprintMaskA)
    : nComps(nCompsA), names(), alt(altA), func(funcA), nonMarking(nonMarkingA)
{
    for (int i = 0; i < nComps; ++i) {
        names[i] = namesA[i]->copy();
    }
    overprintMask = overprintMaskA;
}

GfxDeviceNColorSpace::~GfxDeviceNColorSpace()
{
    for (int i = 0; i < nComps; ++i) {
        delete names[i];
    }
    delete alt;
    delete func;
}

GfxColorSpace* GfxDeviceNColorSpace::copy()
{
    return new GfxDeviceNColorSpace(nComps, names, alt->copy(), func->copy(), nonMarking,
                                    overprintMask);
}

GfxColorSpace* GfxDeviceNColorSpace::parse(Array* arr, int recursion)
{
    if (arr->getLength() != 4 && arr->getLength() != 5) {
        error(errSyntaxError, -1, "Bad DeviceN color space");
        return nullptr;
    }
    Object obj;
    if (!arr->get(1, &obj)->isArray()) {
        error(errSyntaxError, -1, "Bad DeviceN color space (names)");
        obj.free();
        return nullptr;
    }
    int count = obj.arrayGetLength();
    if (count > gfxColorMaxComps) {
        error(errSyntaxError, -1, "DeviceN color space with too many ({0:d} > {1:d}) components",
              count, gfxColorMaxComps);
        count = gfxColorMaxComps;
    }
    GString* namesA[gfxColorMaxComps];
    for (int i = 0; i < count; ++i) {
        Object elem;
        if (!obj.arrayGet(i, &elem)->isName()) {
            error(errSyntaxError, -1, "Bad DeviceN color space (names)");
            elem.free();
            obj.free();
            for (int j = 0; j < i; ++j) {
                delete namesA[j];
            }
            return nullptr;
        }
        namesA[i] = new GString(elem.getName());
        elem.free();
    }
    obj.free();

    arr->get(2, &obj);
    GfxColorSpace* altA = GfxColorSpace::parse(&obj, recursion + 1);
    obj.free();
    Function* funcA = nullptr;
    if (!altA) {
        error(errSyntaxError, -1, "Bad DeviceN color space (alternate color space)");
    } else {
        arr->get(3, &obj);
        funcA = Function::parse(&obj);
        obj.free();
    }
    if (!funcA) {
        for (int i = 0; i < count; ++i) {
            delete namesA[i];
        }
        delete altA;
        return nullptr;
    }
    return new GfxDeviceNColorSpace(count, namesA, altA, funcA);
}

void GfxDeviceNColorSpace::toAlt(GfxColor* color, GfxColor* altColor)
{
    double in[funcMaxInputs] = {};
    for (int i = 0; i < nComps; ++i) {
        in[i] = colToDbl(color->c[i]);
    }
    GfxSeparationColorSpace::tintToAlt(func, in, alt, altColor);
}

void GfxDeviceNColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    GfxColor altColor;
    toAlt(color, &altColor);
    alt->getGray(&altColor, gray);
}

void GfxDeviceNColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    GfxColor altColor;
    toAlt(color, &altColor);
    alt->getRGB(&altColor, rgb);
}

void GfxDeviceNColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    GfxColor altColor;
    toAlt(color, &altColor);
    alt->getCMYK(&altColor, cmyk);
}

void GfxDeviceNColorSpace::getDefaultColor(GfxColor* color)
{
    for (int i = 0; i < nComps; ++i) {
        color->c[i] = gfxColorComp1;
    }
}
