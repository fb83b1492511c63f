#include "pdf/scan/patterns/GfxShadingPattern.h"

#include <cstring>

#include "pdf/document/objects/Object.h"
#include "pdf/scan/patterns/GfxShading.h"
#include "pdf/scan/patterns/PatternEntries.h"

GfxShadingPattern* GfxShadingPattern::parse(Object* obj)
{
    if (!obj->isDict()) {
        return nullptr;
    }
    Object o;
    obj->dictLookup("Shading", &o);
    GfxShading* shadingA = GfxShading::parse(&o);
    o.free();
    if (!shadingA) {
        return nullptr;
    }
    double matrixA[6] = {1, 0, 0, 1, 0, 0};
    readMatrix(obj->getDict(), matrixA);
    return new GfxShadingPattern(shadingA, matrixA, "ShadingPattern");
}

GfxShadingPattern::GfxShadingPattern(GfxShading* shadingA, double* matrixA, const char* nameA)
    : GfxPattern(2, nameA), shading(shadingA)
{
    std::memcpy(matrix, matrixA, sizeof(matrix));
}

GfxShadingPattern::~GfxShadingPattern()
{
    delete shading;
}

GfxPattern* GfxShadingPattern::copy()
{
    return new GfxShadingPattern(shading->copy(), matrix, name);
}
