#pragma once
// A shading pattern: a shading and its pattern matrix.
#include "pdf/scan/patterns/GfxPattern.h"

class GfxShading;

class GfxShadingPattern : public GfxPattern {
public:
    // A new pattern owned by the caller, or null when obj is not a dictionary or its shading
    // fails.
    static GfxShadingPattern* parse(Object* obj);

    // Takes the shading.
    GfxShadingPattern(GfxShading* shadingA, double* matrixA, const char* nameA);
    ~GfxShadingPattern() override;

    GfxPattern* copy() override;

    GfxShading* shading; // owned
    double matrix[6];
};
