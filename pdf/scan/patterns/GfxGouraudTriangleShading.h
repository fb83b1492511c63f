#pragma once
// Types 4 (free-form) and 5 (lattice) shadings: triangles of vertices with colours, decoded
// from the mesh data when parsed.
#include "pdf/scan/patterns/GfxShading.h"

class Stream;

struct GfxGouraudVertex {
    double x, y;
    // With functions only component 0 is used: the parametric value.
    GfxColor color;
};

class GfxGouraudTriangleShading : public GfxShading {
public:
    // Takes the arrays (gmallocn) and the functions.
    GfxGouraudTriangleShading(int typeA, GfxGouraudVertex* verticesA, int nVerticesA,
                              int (*trianglesA)[3], int nTrianglesA, Function** funcsA,
                              int nFuncsA);
    explicit GfxGouraudTriangleShading(GfxGouraudTriangleShading* shading);
    ~GfxGouraudTriangleShading() override;

    // A new shading owned by the caller, or null after an error() message. The stream is read
    // from its start and closed.
    static GfxGouraudTriangleShading* parse(int typeA, Dict* dict, Stream* str);
    GfxShading* copy() override;

    int getNTriangles() { return nTriangles; }
    // i in 0 .. getNTriangles() - 1.
    void getTriangle(int i, double* x0, double* y0, GfxColor* color0, double* x1, double* y1,
                     GfxColor* color1, double* x2, double* y2, GfxColor* color2);

    GfxGouraudVertex* vertices;
    int nVertices;
    int (*triangles)[3];
    int nTriangles;
    Function* funcs[gfxShadingMaxFuncs];
    int nFuncs;

private:
    void vertexColor(int v, GfxColor* color);
};
