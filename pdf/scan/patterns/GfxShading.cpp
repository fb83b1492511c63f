#include "pdf/scan/patterns/GfxShading.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/patterns/GfxAxialShading.h"
#include "pdf/scan/patterns/GfxFunctionShading.h"
#include "pdf/scan/patterns/GfxGouraudTriangleShading.h"
#include "pdf/scan/patterns/GfxPatchMeshShading.h"
#include "pdf/scan/patterns/GfxRadialShading.h"

GfxShading::GfxShading(int typeA)
    : type(typeA), colorSpace(nullptr), hasBackground(0), xMin(0), yMin(0), xMax(0), yMax(0),
      hasBBox(0)
{
    std::memset(name, 0, sizeof(name));
    std::memset(&background, 0, sizeof(background));
}

GfxShading::GfxShading(GfxShading* shading)
    : type(shading->type), colorSpace(shading->colorSpace ? shading->colorSpace->copy() : nullptr),
      background(shading->background), hasBackground(shading->hasBackground), xMin(shading->xMin),
      yMin(shading->yMin), xMax(shading->xMax), yMax(shading->yMax), hasBBox(shading->hasBBox)
{
    std::memcpy(name, shading->name, sizeof(name));
}

GfxShading::~GfxShading()
{
    delete colorSpace;
}

void GfxShading::setName(const char* nameA)
{
    std::memset(name, 0, sizeof(name));
    if (nameA) {
        std::strncpy(name, nameA, sizeof(name) - 1);
    }
}

GfxShading* GfxShading::parse(Object* obj)
{
    Dict* dict;
    if (obj->isDict()) {
        dict = obj->getDict();
    } else if (obj->isStream()) {
        dict = obj->streamGetDict();
    } else {
        return nullptr;
    }
    Object o;
    if (!dict->lookup("ShadingType", &o)->isInt()) {
        error(errSyntaxError, -1, "Invalid ShadingType in shading dictionary");
        o.free();
        return nullptr;
    }
    int typeA = o.getInt();
    o.free();
    switch (typeA) {
    case 1:
        return GfxFunctionShading::parse(dict);
    case 2:
        return GfxAxialShading::parse(dict);
    case 3:
        return GfxRadialShading::parse(dict);
    case 4:
    case 5:
    case 6:
    case 7:
        if (!obj->isStream()) {
            error(errSyntaxError, -1, "Invalid Type {0:d} shading object", typeA);
            return nullptr;
        }
        if (typeA <= 5) {
            return GfxGouraudTriangleShading::parse(typeA, dict, obj->getStream());
        }
        return GfxPatchMeshShading::parse(typeA, dict, obj->getStream());
    default:
        error(errSyntaxError, -1, "Unknown shading type {0:d}", typeA);
        return nullptr;
    }
}

int GfxShading::init(Dict* dict)
{
    Object o;
    dict->lookup("ColorSpace", &o);
    colorSpace = GfxColorSpace::parse(&o, 0);
    o.free();
    if (!colorSpace) {
        error(errSyntaxError, -1, "Bad color space in shading dictionary");
        return 0;
    }

    std::memset(&background, 0, sizeof(background));
    hasBackground = 0;
    if (dict->lookup("Background", &o)->isArray()) {
        int nComps = colorSpace->getNComps();
        if (o.arrayGetLength() == nComps && nComps <= gfxColorMaxComps) {
            for (int i = 0; i < nComps; ++i) {
                Object e;
                // A non-number component stays 0.
                if (o.arrayGet(i, &e)->isNum()) {
                    background.c[i] = dblToCol(e.getNum());
                }
                e.free();
            }
            hasBackground = 1;
        } else {
            error(errSyntaxError, -1, "Bad Background in shading dictionary");
        }
    }
    o.free();

    xMin = yMin = xMax = yMax = 0;
    hasBBox = 0;
    if (dict->lookup("BBox", &o)->isArray()) {
        if (o.arrayGetLength() == 4) {
            double box[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i) {
                Object e;
                if (o.arrayGet(i, &e)->isNum()) {
                    box[i] = e.getNum();
                }
                e.free();
            }
            xMin = box[0];
            yMin = box[1];
            xMax = box[2];
            yMax = box[3];
            hasBBox = 1;
        } else {
            error(errSyntaxError, -1, "Bad BBox in shading dictionary");
        }
    }
    o.free();
    return 1;
}

bool GfxShading::parseFunctions(Dict* dict, Function** funcs, int* nFuncs, bool required)
{
    *nFuncs = 0;
    Object o;
    dict->lookup("Function", &o);
    if (o.isNull() && !required) {
        return true;
    }
    if (o.isArray()) {
        int n = o.arrayGetLength();
        if (n > gfxShadingMaxFuncs) {
            error(errSyntaxError, -1, "Invalid Function array in shading dictionary");
            o.free();
            return false;
        }
        for (int i = 0; i < n; ++i) {
            Object e;
            o.arrayGet(i, &e);
            Function* f = Function::parse(&e);
            e.free();
            if (!f) {
                deleteFunctions(funcs, *nFuncs);
                *nFuncs = 0;
                o.free();
                return false;
            }
            funcs[(*nFuncs)++] = f;
        }
    } else {
        Function* f = Function::parse(&o);
        if (!f) {
            o.free();
            return false;
        }
        funcs[(*nFuncs)++] = f;
    }
    o.free();
    return true;
}

void GfxShading::copyFunctions(Function** to, Function** from, int n)
{
    for (int i = 0; i < n; ++i) {
        to[i] = from[i]->copy();
    }
}

void GfxShading::deleteFunctions(Function** funcs, int n)
{
    for (int i = 0; i < n; ++i) {
        delete funcs[i];
        funcs[i] = nullptr;
    }
}

void GfxShading::evalFunctions(Function** funcs, int nFuncs, double* in, GfxColor* color)
{
    // Function i writes up to funcMaxOutputs values from position i: room for all of them.
    double out[gfxShadingMaxFuncs + funcMaxOutputs] = {};
    for (int i = 0; i < nFuncs && i < gfxShadingMaxFuncs; ++i) {
        funcs[i]->transform(in, &out[i]);
    }
    for (int i = 0; i < gfxColorMaxComps; ++i) {
        color->c[i] = dblToCol(out[i]);
    }
}
