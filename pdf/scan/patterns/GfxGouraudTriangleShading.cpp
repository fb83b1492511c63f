#include "pdf/scan/patterns/GfxGouraudTriangleShading.h"

#include <climits>
#include <cstring>

#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/scan/color/GfxColor.h"
#include "pdf/scan/functions/Function.h"
#include "pdf/scan/patterns/GfxShadingBitBuf.h"
#include "pdf/scan/patterns/MeshDecode.h"

namespace {

constexpr int initialMeshCapacity = 16;

// Doubles *capacity when count has reached it; the array grows only as data is read.
template <typename T> T* growArray(T* array, int count, int* capacity, int elemSize)
{
    if (count < *capacity) {
        return array;
    }
    int newCapacity = *capacity > INT_MAX / 2 ? -1 : *capacity * 2; // gmallocn refuses -1
    array = static_cast<T*>(greallocn(array, newCapacity, elemSize));
    *capacity = newCapacity;
    return array;
}

} // namespace

GfxGouraudTriangleShading::GfxGouraudTriangleShading(int typeA, GfxGouraudVertex* verticesA,
                                                     int nVerticesA, int (*trianglesA)[3],
                                                     int nTrianglesA, Function** funcsA,
                                                     int nFuncsA)
    : GfxShading(typeA), vertices(verticesA), nVertices(nVerticesA), triangles(trianglesA),
      nTriangles(nTrianglesA), funcs(), nFuncs(nFuncsA)
{
    for (int i = 0; i < nFuncs; ++i) {
        funcs[i] = funcsA[i];
    }
}

GfxGouraudTriangleShading::GfxGouraudTriangleShading(GfxGouraudTriangleShading* shading)
    : GfxShading(shading), vertices(nullptr), nVertices(shading->nVertices), triangles(nullptr),
      nTriangles(shading->nTriangles), funcs(), nFuncs(shading->nFuncs)
{
    vertices = static_cast<GfxGouraudVertex*>(gmallocn(nVertices, sizeof(GfxGouraudVertex)));
    if (nVertices > 0) {
        std::memcpy(vertices, shading->vertices, nVertices * sizeof(GfxGouraudVertex));
    }
    triangles = static_cast<int(*)[3]>(gmallocn(nTriangles, 3 * sizeof(int)));
    if (nTriangles > 0) {
        std::memcpy(triangles, shading->triangles, nTriangles * 3 * sizeof(int));
    }
    copyFunctions(funcs, shading->funcs, nFuncs);
}

GfxGouraudTriangleShading::~GfxGouraudTriangleShading()
{
    gfree(vertices);
    gfree(triangles);
    deleteFunctions(funcs, nFuncs);
}

GfxShading* GfxGouraudTriangleShading::copy()
{
    return new GfxGouraudTriangleShading(this);
}

GfxGouraudTriangleShading* GfxGouraudTriangleShading::parse(int typeA, Dict* dict, Stream* str)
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

    int vCapacity = initialMeshCapacity;
    int tCapacity = initialMeshCapacity;
    int nV = 0, nT = 0;
    GfxGouraudVertex* verts = nullptr;
    int(*tris)[3] = nullptr;
    try {
        verts = static_cast<GfxGouraudVertex*>(gmallocn(vCapacity, sizeof(GfxGouraudVertex)));
        tris = static_cast<int(*)[3]>(gmallocn(tCapacity, 3 * sizeof(int)));
        GfxShadingBitBuf buf(str);
        int state = 0;
        while (true) {
            unsigned int flag = 0, xv, yv;
            if (typeA == 4 && !buf.getBits(d.bitsPerFlag, &flag)) {
                break;
            }
            if (!buf.getBits(d.bitsPerCoordinate, &xv) || !buf.getBits(d.bitsPerCoordinate, &yv)) {
                break;
            }
            GfxGouraudVertex v;
            std::memset(&v, 0, sizeof(v));
            v.x = d.x(xv);
            v.y = d.y(yv);
            bool complete = true;
            for (int i = 0; i < d.nComps; ++i) {
                unsigned int cv;
                if (!buf.getBits(d.bitsPerComponent, &cv)) {
                    complete = false;
                    break;
                }
                v.color.c[i] = d.comp(i, cv);
            }
            if (!complete) {
                break;
            }
            buf.flushBits();
            verts = growArray(verts, nV, &vCapacity, sizeof(GfxGouraudVertex));
            verts[nV] = v;
            if (typeA == 4) {
                if (state == 0 || state == 1) {
                    ++state;
                } else if (state == 2 || flag == 0) {
                    if (state == 2) {
                        tris = growArray(tris, nT, &tCapacity, 3 * sizeof(int));
                        tris[nT][0] = nV - 2;
                        tris[nT][1] = nV - 1;
                        tris[nT][2] = nV;
                        ++nT;
                        state = 3;
                    } else {
                        state = 1; // flag 0: this vertex starts a new triangle
                    }
                } else {
                    tris = growArray(tris, nT, &tCapacity, 3 * sizeof(int));
                    if (flag == 1) {
                        tris[nT][0] = tris[nT - 1][1];
                        tris[nT][1] = tris[nT - 1][2];
                    } else {
                        tris[nT][0] = tris[nT - 1][0];
                        tris[nT][1] = tris[nT - 1][2];
                    }
                    tris[nT][2] = nV;
                    ++nT;
                }
            }
            ++nV;
        }
        if (typeA == 5) {
            int perRow = d.verticesPerRow;
            int rows = nV / perRow;
            for (int r = 0; r + 1 < rows; ++r) {
                for (int c = 0; c + 1 < perRow; ++c) {
                    int a = r * perRow + c;
                    int b = (r + 1) * perRow + c;
                    tris = growArray(tris, nT, &tCapacity, 3 * sizeof(int));
                    tris[nT][0] = a;
                    tris[nT][1] = a + 1;
                    tris[nT][2] = b;
                    ++nT;
                    tris = growArray(tris, nT, &tCapacity, 3 * sizeof(int));
                    tris[nT][0] = a + 1;
                    tris[nT][1] = b;
                    tris[nT][2] = b + 1;
                    ++nT;
                }
            }
        }
    } catch (...) {
        gfree(verts);
        gfree(tris);
        deleteFunctions(fs, nFs);
        throw;
    }

    GfxGouraudTriangleShading* shading =
        new GfxGouraudTriangleShading(typeA, verts, nV, tris, nT, fs, nFs);
    if (!shading->init(dict)) {
        delete shading;
        return nullptr;
    }
    return shading;
}

void GfxGouraudTriangleShading::vertexColor(int v, GfxColor* color)
{
    if (nFuncs > 0) {
        double in[funcMaxInputs] = {colToDbl(vertices[v].color.c[0])};
        evalFunctions(funcs, nFuncs, in, color);
    } else {
        *color = vertices[v].color;
    }
}

void GfxGouraudTriangleShading::getTriangle(int i, double* x0, double* y0, GfxColor* color0,
                                            double* x1, double* y1, GfxColor* color1, double* x2,
                                            double* y2, GfxColor* color2)
{
    int a = triangles[i][0], b = triangles[i][1], c = triangles[i][2];
    *x0 = vertices[a].x;
    *y0 = vertices[a].y;
    vertexColor(a, color0);
    *x1 = vertices[b].x;
    *y1 = vertices[b].y;
    vertexColor(b, color1);
    *x2 = vertices[c].x;
    *y2 = vertices[c].y;
    vertexColor(c, color2);
}
