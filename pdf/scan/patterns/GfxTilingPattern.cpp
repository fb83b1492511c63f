#include "pdf/scan/patterns/GfxTilingPattern.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/scan/patterns/PatternEntries.h"

GfxTilingPattern* GfxTilingPattern::parse(Object* obj)
{
    if (!obj->isStream()) {
        return nullptr;
    }
    Dict* dict = obj->streamGetDict();
    Object o;

    int paintType = 1;
    if (dict->lookup("PaintType", &o)->isInt()) {
        paintType = o.getInt();
    } else {
        error(errSyntaxWarning, -1, "Invalid or missing PaintType in pattern");
    }
    o.free();

    int tilingType = 1;
    if (dict->lookup("TilingType", &o)->isInt()) {
        tilingType = o.getInt();
    } else {
        error(errSyntaxWarning, -1, "Invalid or missing TilingType in pattern");
    }
    o.free();

    double bbox[4] = {0, 0, 1, 1};
    if (dict->lookup("BBox", &o)->isArray() && o.arrayGetLength() == 4) {
        readNumbers(&o, bbox, 4);
    } else {
        error(errSyntaxError, -1, "Invalid or missing BBox in pattern");
    }
    o.free();

    double xStep = 1;
    if (dict->lookup("XStep", &o)->isNum()) {
        xStep = o.getNum();
    } else {
        error(errSyntaxError, -1, "Invalid or missing XStep in pattern");
    }
    o.free();
    double yStep = 1;
    if (dict->lookup("YStep", &o)->isNum()) {
        yStep = o.getNum();
    } else {
        error(errSyntaxError, -1, "Invalid or missing YStep in pattern");
    }
    o.free();

    Object resDict;
    if (!dict->lookup("Resources", &resDict)->isDict()) {
        resDict.free();
        resDict.initNull();
        error(errSyntaxError, -1, "Invalid or missing Resources in pattern");
    }

    double matrix[6] = {1, 0, 0, 1, 0, 0};
    readMatrix(dict, matrix);

    GfxTilingPattern* pattern = new GfxTilingPattern(paintType, tilingType, bbox, xStep, yStep,
                                                     &resDict, matrix, obj, "TilingPattern");
    resDict.free();
    return pattern;
}

GfxTilingPattern::GfxTilingPattern(int paintTypeA, int tilingTypeA, double* bboxA, double xStepA,
                                   double yStepA, Object* resDictA, double* matrixA,
                                   Object* contentStreamA, const char* nameA)
    : GfxPattern(1, nameA), paintType(paintTypeA), tilingType(tilingTypeA), xStep(xStepA),
      yStep(yStepA)
{
    std::memcpy(bbox, bboxA, sizeof(bbox));
    std::memcpy(matrix, matrixA, sizeof(matrix));
    resDictA->copy(&resDict);
    contentStreamA->copy(&contentStream);
}

GfxTilingPattern::~GfxTilingPattern()
{
    resDict.free();
    contentStream.free();
}

GfxPattern* GfxTilingPattern::copy()
{
    return new GfxTilingPattern(paintType, tilingType, bbox, xStep, yStep, &resDict, matrix,
                                &contentStream, name);
}
