#include "pdf/scan/patterns/GfxFunctionShading.h"

#include <cstring>

#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/patterns/PatternEntries.h"

GfxFunctionShading::GfxFunctionShading(double x0A, double y0A, double x1A, double y1A,
                                       double* matrixA, Function** funcsA, int nFuncsA)
    : GfxShading(1), x0(x0A), y0(y0A), x1(x1A), y1(y1A), funcs(), nFuncs(nFuncsA)
{
    std::memcpy(matrix, matrixA, sizeof(matrix));
    for (int i = 0; i < nFuncs; ++i) {
        funcs[i] = funcsA[i];
    }
}

GfxFunctionShading::GfxFunctionShading(GfxFunctionShading* shading)
    : GfxShading(shading), x0(shading->x0), y0(shading->y0), x1(shading->x1), y1(shading->y1),
      funcs(), nFuncs(shading->nFuncs)
{
    std::memcpy(matrix, shading->matrix, sizeof(matrix));
    copyFunctions(funcs, shading->funcs, nFuncs);
}

GfxFunctionShading::~GfxFunctionShading()
{
    deleteFunctions(funcs, nFuncs);
}

GfxFunctionShading* GfxFunctionShading::parse(Dict* dict)
{
    double d[4] = {0, 1, 0, 1}; // x0, x1, y0, y1 as the array gives them
    Object o;
    if (dict->lookup("Domain", &o)->isArray() && o.arrayGetLength() == 4) {
        readNumbers(&o, d, 4);
    }
    o.free();
    double m[6] = {1, 0, 0, 1, 0, 0};
    readMatrix(dict, m);
    Function* fs[gfxShadingMaxFuncs] = {};
    int n = 0;
    if (!parseFunctions(dict, fs, &n, true)) {
        return nullptr;
    }
    GfxFunctionShading* shading = new GfxFunctionShading(d[0], d[2], d[1], d[3], m, fs, n);
    if (!shading->init(dict)) {
        delete shading;
        return nullptr;
    }
    return shading;
}

GfxShading* GfxFunctionShading::copy()
{
    return new GfxFunctionShading(this);
}

void GfxFunctionShading::getColor(double x, double y, GfxColor* color)
{
    double in[funcMaxInputs] = {x, y};
    evalFunctions(funcs, nFuncs, in, color);
}
