#include "pdf/scan/patterns/GfxPatchMeshShading.h"

#include <climits>
#include <cstring>

#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/patterns/GfxShadingBitBuf.h"
#include "pdf/scan/patterns/MeshDecode.h"

namespace {

constexpr int initialMeshCapacity = 16;

struct Cell {
    int row, col;
};

// Order in which the points of a patch arrive.
const Cell boundaryOrder[12] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3},
                                {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
const Cell interiorOrder[4] = {{1, 1}, {1, 2}, {2, 2}, {2, 1}};
// Corner colours of a flag-0 patch, in arrival order: points [0][0], [0][3], [3][3], [3][0].
const Cell cornerOrder[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// Shared edge of flags 1 to 3 in the previous patch, and its two corner colours.
const Cell sharedEdge[3][4] = {{{0, 3}, {1, 3}, {2, 3}, {3, 3}},
                               {{3, 3}, {3, 2}, {3, 1}, {3, 0}},
                               {{3, 0}, {2, 0}, {1, 0}, {0, 0}}};
const Cell sharedColors[3][2] = {{{0, 1}, {1, 1}}, {{1, 1}, {1, 0}}, {{1, 0}, {0, 0}}};

// One interior point of a Coons patch from its boundary (the same for x and y).
void coonsInterior(double (*p)[4])
{
    p[1][1] = (-4 * p[0][0] + 6 * (p[0][1] + p[1][0]) - 2 * (p[0][3] + p[3][0]) +
               3 * (p[3][1] + p[1][3]) - p[3][3]) /
              9;
    p[1][2] = (-4 * p[0][3] + 6 * (p[0][2] + p[1][3]) - 2 * (p[0][0] + p[3][3]) +
               3 * (p[3][2] + p[1][0]) - p[3][0]) /
              9;
    p[2][1] = (-4 * p[3][0] + 6 * (p[3][1] + p[2][0]) - 2 * (p[3][3] + p[0][0]) +
               3 * (p[0][1] + p[2][3]) - p[0][3]) /
              9;
    p[2][2] = (-4 * p[3][3] + 6 * (p[3][2] + p[2][3]) - 2 * (p[3][0] + p[0][3]) +
               3 * (p[0][2] + p[2][0]) - p[0][0]) /
              9;
}

} // namespace

GfxPatchMeshShading::GfxPatchMeshShading(int typeA, GfxPatch* patchesA, int nPatchesA,
                                         Function** funcsA, int nFuncsA)
    : GfxShading(typeA), patches(patchesA), nPatches(nPatchesA), funcs(), nFuncs(nFuncsA)
{
    for (int i = 0; i < nFuncs; ++i) {
        funcs[i] = funcsA[i];
    }
}

GfxPatchMeshShading::GfxPatchMeshShading(GfxPatchMeshShading* shading)
    : GfxShading(shading), patches(nullptr), nPatches(shading->nPatches), funcs(),
      nFuncs(shading->nFuncs)
{
    patches = static_cast<GfxPatch*>(gmallocn(nPatches, sizeof(GfxPatch)));
    if (nPatches > 0) {
        std::memcpy(patches, shading->patches, nPatches * sizeof(GfxPatch));
    }
    copyFunctions(funcs, shading->funcs, nFuncs);
}

GfxPatchMeshShading::~GfxPatchMeshShading()
{
    gfree(patches);
    deleteFunctions(funcs, nFuncs);
}

GfxShading* GfxPatchMeshShading::copy()
{
    return new GfxPatchMeshShading(this);
}

GfxPatchMeshShading* GfxPatchMeshShading::parse(int typeA, Dict* dict, Stream* str)
{
    MeshDecode d;
    if (!d.read(typeA, dict)) {
        return nullptr;
    }
    Function* fs[gfxShadingMaxFuncs] = {};
    int nFs = 0;
    if (!parseFunctions(dict, fs, &nFs, false)) {
        return nullptr;
    }

    int capacity = initialMeshCapacity;
    int n = 0;
    GfxPatch* list = nullptr;
    try {
        list = static_cast<GfxPatch*>(gmallocn(capacity, sizeof(GfxPatch)));
        GfxShadingBitBuf buf(str);
        while (true) {
            unsigned int flag;
            if (!buf.getBits(d.bitsPerFlag, &flag)) {
                break;
            }
            GfxPatch p;
            std::memset(&p, 0, sizeof(p));
            int nBoundary = flag == 0 ? 12 : 8;
            int nInterior = typeA == 7 ? 4 : 0;
            int nColors = flag == 0 ? 4 : 2;
            bool complete = true;
            // Points read for a shared-edge patch fill the boundary after its first row.
            for (int i = 0; i < nBoundary + nInterior && complete; ++i) {
                Cell cell = i < nBoundary ? boundaryOrder[i + (12 - nBoundary)]
                                          : interiorOrder[i - nBoundary];
                unsigned int xv, yv;
                complete =
                    buf.getBits(d.bitsPerCoordinate, &xv) && buf.getBits(d.bitsPerCoordinate, &yv);
                if (complete) {
                    p.x[cell.row][cell.col] = d.x(xv);
                    p.y[cell.row][cell.col] = d.y(yv);
                }
            }
            for (int i = 0; i < nColors && complete; ++i) {
                Cell corner = flag == 0 ? cornerOrder[i] : cornerOrder[2 + i];
                for (int c = 0; c < d.nComps && complete; ++c) {
                    unsigned int cv;
                    complete = buf.getBits(d.bitsPerComponent, &cv);
                    if (complete) {
                        p.color[corner.row][corner.col].c[c] = d.comp(c, cv);
                    }
                }
            }
            if (!complete) {
                break;
            }
            buf.flushBits();
            if (flag > 3 || (flag != 0 && n == 0)) {
                continue; // no boundary to build this patch on
            }
            if (flag != 0) {
                const GfxPatch& prev = list[n - 1];
                for (int j = 0; j < 4; ++j) {
                    Cell from = sharedEdge[flag - 1][j];
                    p.x[0][j] = prev.x[from.row][from.col];
                    p.y[0][j] = prev.y[from.row][from.col];
                }
                Cell c0 = sharedColors[flag - 1][0], c1 = sharedColors[flag - 1][1];
                p.color[0][0] = prev.color[c0.row][c0.col];
                p.color[0][1] = prev.color[c1.row][c1.col];
            }
            if (n >= capacity) {
                int newCapacity = capacity > INT_MAX / 2 ? -1 : capacity * 2;
                list = static_cast<GfxPatch*>(greallocn(list, newCapacity, sizeof(GfxPatch)));
                capacity = newCapacity;
            }
            list[n++] = p;
        }
    } catch (...) {
        gfree(list);
        deleteFunctions(fs, nFs);
        throw;
    }
    if (typeA == 6) {
        for (int i = 0; i < n; ++i) {
            coonsInterior(list[i].x);
            coonsInterior(list[i].y);
        }
    }

    GfxPatchMeshShading* shading = new GfxPatchMeshShading(typeA, list, n, fs, nFs);
    if (!shading->init(dict)) {
        delete shading;
        return nullptr;
    }
    return shading;
}
