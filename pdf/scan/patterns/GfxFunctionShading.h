#pragma once
// Type 1 shading: colour as a function of (x, y) over a domain.
#include "pdf/scan/patterns/GfxShading.h"

class GfxFunctionShading : public GfxShading {
public:
    // Takes the functions.
    GfxFunctionShading(double x0A, double y0A, double x1A, double y1A, double* matrixA,
                       Function** funcsA, int nFuncsA);
    explicit GfxFunctionShading(GfxFunctionShading* shading);
    ~GfxFunctionShading() override;

    // A new shading owned by the caller, or null after an error() message.
    static GfxFunctionShading* parse(Dict* dict);
    GfxShading* copy() override;

    void getColor(double x, double y, GfxColor* color);

    double x0, y0, x1, y1;
    double matrix[6];
    Function* funcs[gfxShadingMaxFuncs];
    int nFuncs;
};
