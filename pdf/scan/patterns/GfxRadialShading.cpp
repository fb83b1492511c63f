#include "pdf/scan/patterns/GfxRadialShading.h"

#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/patterns/PatternEntries.h"

GfxRadialShading::GfxRadialShading(double x0A, double y0A, double r0A, double x1A, double y1A,
                                   double r1A, double t0A, double t1A, Function** funcsA,
                                   int nFuncsA, int extend0A, int extend1A)
    : GfxShading(3), x0(x0A), y0(y0A), r0(r0A), x1(x1A), y1(y1A), r1(r1A), t0(t0A), t1(t1A),
      funcs(), nFuncs(nFuncsA), extend0(extend0A), extend1(extend1A)
{
    for (int i = 0; i < nFuncs; ++i) {
        funcs[i] = funcsA[i];
    }
}

GfxRadialShading::GfxRadialShading(GfxRadialShading* shading)
    : GfxShading(shading), x0(shading->x0), y0(shading->y0), r0(shading->r0), x1(shading->x1),
      y1(shading->y1), r1(shading->r1), t0(shading->t0), t1(shading->t1), funcs(),
      nFuncs(shading->nFuncs), extend0(shading->extend0), extend1(shading->extend1)
{
    copyFunctions(funcs, shading->funcs, nFuncs);
}

GfxRadialShading::~GfxRadialShading()
{
    deleteFunctions(funcs, nFuncs);
}

GfxRadialShading* GfxRadialShading::parse(Dict* dict)
{
    double c[6], t[2];
    int e[2];
    if (!readAxisEntries(dict, c, 6, t, e)) {
        return nullptr;
    }
    Function* fs[gfxShadingMaxFuncs] = {};
    int n = 0;
    if (!parseFunctions(dict, fs, &n, true)) {
        return nullptr;
    }
    GfxRadialShading* shading =
        new GfxRadialShading(c[0], c[1], c[2], c[3], c[4], c[5], t[0], t[1], fs, n, e[0], e[1]);
    if (!shading->init(dict)) {
        delete shading;
        return nullptr;
    }
    return shading;
}

GfxShading* GfxRadialShading::copy()
{
    return new GfxRadialShading(this);
}

void GfxRadialShading::getColor(double t, GfxColor* color)
{
    double in[funcMaxInputs] = {t};
    evalFunctions(funcs, nFuncs, in, color);
}
