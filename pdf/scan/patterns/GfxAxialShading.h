#pragma once
// Type 2 shading: colour along an axis, as a function of the parameter t.
#include "pdf/scan/patterns/GfxShading.h"

class GfxAxialShading : public GfxShading {
public:
    // Takes the functions.
    GfxAxialShading(double x0A, double y0A, double x1A, double y1A, double t0A, double t1A,
                    Function** funcsA, int nFuncsA, int extend0A, int extend1A);
    explicit GfxAxialShading(GfxAxialShading* shading);
    ~GfxAxialShading() override;

    // A new shading owned by the caller, or null after an error() message.
    static GfxAxialShading* parse(Dict* dict);
    GfxShading* copy() override;

    // t is not clamped to the domain.
    void getColor(double t, GfxColor* color);

    double x0, y0, x1, y1;
    double t0, t1;
    Function* funcs[gfxShadingMaxFuncs];
    int nFuncs;
    int extend0, extend1;
};
