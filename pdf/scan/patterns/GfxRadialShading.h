#pragma once
// Type 3 shading: colour between two circles, as a function of the parameter t.
#include "pdf/scan/patterns/GfxShading.h"

class GfxRadialShading : public GfxShading {
public:
    // Takes the functions.
    GfxRadialShading(double x0A, double y0A, double r0A, double x1A, double y1A, double r1A,
                     double t0A, double t1A, Function** funcsA, int nFuncsA, int extend0A,
                     int extend1A);
    explicit GfxRadialShading(GfxRadialShading* shading);
    ~GfxRadialShading() override;

    // A new shading owned by the caller, or null after an error() message.
    static GfxRadialShading* parse(Dict* dict);
    GfxShading* copy() override;

    // t is not clamped to the domain.
    void getColor(double t, GfxColor* color);

    double x0, y0, r0, x1, y1, r1;
    double t0, t1;
    Function* funcs[gfxShadingMaxFuncs];
    int nFuncs;
    int extend0, extend1;
};
