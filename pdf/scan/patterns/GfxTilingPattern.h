#pragma once
// A tiling pattern: its cell, steps, resources and content stream, drawn by the imaging code.
#include "pdf/document/objects/Object.h"
#include "pdf/scan/patterns/GfxPattern.h"

class GfxTilingPattern : public GfxPattern {
public:
    // A new pattern owned by the caller, or null when obj is not a stream.
    static GfxTilingPattern* parse(Object* obj);

    // Copies both objects (a shared reference each) and the name.
    GfxTilingPattern(int paintTypeA, int tilingTypeA, double* bboxA, double xStepA, double yStepA,
                     Object* resDictA, double* matrixA, Object* contentStreamA, const char* nameA);
    ~GfxTilingPattern() override;

    GfxPattern* copy() override;

    int paintType;
    int tilingType;
    double bbox[4];
    double xStep, yStep;
    Object resDict;
    double matrix[6];
    Object contentStream;
};
