#include "pdf/scan/color/spaces/GfxSeparationColorSpace.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/functions/Function.h"

GfxSeparationColorSpace::GfxSeparationColorSpace(GString* nameA, GfxColorSpace* altA,
                                                 Function* funcA)
    : name(nameA), alt(altA), func(funcA), nonMarking(!nameA->cmp("None"))
{
    if (!name->cmp("Cyan")) {
        overprintMask = 0x01;
    } else if (!name->cmp("Magenta")) {
        overprintMask = 0x02;
    } else if (!name->cmp("Yellow")) {
        overprintMask = 0x04;
    } else if (!name->cmp("Black")) {
        overprintMask = 0x08;
    } else {
        overprintMask = 0x0f;
    }
}

GfxSeparationColorSpace::GfxSeparationColorSpace(GString* nameA, GfxColorSpace* altA,
                                                 Function* funcA, int nonMarkingA,
                                                 unsigned int overprintMaskA)
    : name(nameA), alt(altA), func(funcA), nonMarking(nonMarkingA)
{
    overprintMask = overprintMaskA;
}

GfxSeparationColorSpace::~GfxSeparationColorSpace()
{
    delete name;
    delete alt;
    delete func;
}

GfxColorSpace* GfxSeparationColorSpace::copy()
{
    return new GfxSeparationColorSpace(name->copy(), alt->copy(), func->copy(), nonMarking,
                                       overprintMask);
}

GfxColorSpace* GfxSeparationColorSpace::parse(Array* arr, int recursion)
{
    if (arr->getLength() != 4) {
        error(errSyntaxError, -1, "Bad Separation color space");
        return nullptr;
    }
    Object obj;
    if (!arr->get(1, &obj)->isName()) {
        error(errSyntaxError, -1, "Bad Separation color space (name)");
        obj.free();
        return nullptr;
    }
    GString* nameA = new GString(obj.getName());
    obj.free();
    arr->get(2, &obj);
    GfxColorSpace* altA = GfxColorSpace::parse(&obj, recursion + 1);
    obj.free();
    if (!altA) {
        error(errSyntaxError, -1, "Bad Separation color space (alternate color space)");
        delete nameA;
        return nullptr;
    }
    arr->get(3, &obj);
    Function* funcA = Function::parse(&obj);
    obj.free();
    if (!funcA) {
        delete nameA;
        delete altA;
        return nullptr;
    }
    return new GfxSeparationColorSpace(nameA, altA, funcA);
}

void GfxSeparationColorSpace::tintToAlt(Function* func, double* in, GfxColorSpace* alt,
                                        GfxColor* altColor)
{
    double out[funcMaxOutputs] = {};
    func->transform(in, out);
    int n = alt->getNComps();
    for (int i = 0; i < n && i < gfxColorMaxComps; ++i) {
        altColor->c[i] = dblToCol(out[i]);
    }
}

void GfxSeparationColorSpace::getGray(GfxColor* color, GfxGray* gray)
{
    double in[funcMaxInputs] = {colToDbl(color->c[0])};
    GfxColor altColor;
    tintToAlt(func, in, alt, &altColor);
    alt->getGray(&altColor, gray);
}

void GfxSeparationColorSpace::getRGB(GfxColor* color, GfxRGB* rgb)
{
    double in[funcMaxInputs] = {colToDbl(color->c[0])};
    GfxColor altColor;
    tintToAlt(func, in, alt, &altColor);
    alt->getRGB(&altColor, rgb);
}

void GfxSeparationColorSpace::getCMYK(GfxColor* color, GfxCMYK* cmyk)
{
    double in[funcMaxInputs] = {colToDbl(color->c[0])};
    GfxColor altColor;
    tintToAlt(func, in, alt, &altColor);
    alt->getCMYK(&altColor, cmyk);
}
