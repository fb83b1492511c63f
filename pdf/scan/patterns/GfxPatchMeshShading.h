#pragma once
// Types 6 (Coons) and 7 (tensor-product) shadings: patches of 4 x 4 points with corner
// colours, decoded from the mesh data when parsed.
#include "pdf/scan/patterns/GfxShading.h"

class Stream;

struct GfxPatch {
    // [row][column]; rows 0 and 3 and columns 0 and 3 form the boundary.
    double x[4][4];
    double y[4][4];
    // [0][0] at point [0][0], [0][1] at [0][3], [1][0] at [3][0], [1][1] at [3][3].
    GfxColor color[2][2];
};

class GfxPatchMeshShading : public GfxShading {
public:
    // Takes the array (gmallocn) and the functions.
    GfxPatchMeshShading(int typeA, GfxPatch* patchesA, int nPatchesA, Function** funcsA,
                        int nFuncsA);
    explicit GfxPatchMeshShading(GfxPatchMeshShading* shading);
    ~GfxPatchMeshShading() override;

    // A new shading owned by the caller, or null after an error() message. The stream is read
    // from its start and closed. A first patch sharing an edge, and a patch whose flag is above
    // 3, have no defined boundary and are dropped.
    static GfxPatchMeshShading* parse(int typeA, Dict* dict, Stream* str);
    GfxShading* copy() override;

    int getNPatches() { return nPatches; }
    // i in 0 .. getNPatches() - 1; owned by the shading.
    GfxPatch* getPatch(int i) { return &patches[i]; }

    GfxPatch* patches;
    int nPatches;
    Function* funcs[gfxShadingMaxFuncs];
    int nFuncs;
};
