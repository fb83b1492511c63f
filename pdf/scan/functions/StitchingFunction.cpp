#include "pdf/scan/functions/StitchingFunction.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

StitchingFunction::StitchingFunction(Object*, Dict* dict, int depth)
    : functionCount(0), functions(nullptr), bounds(nullptr), encode(nullptr), encodeScale(nullptr),
      ok(false)
{
    if (!init(dict)) {
        return;
    }
    if (inputCount != 1) {
        error(errSyntaxError, -1, "Stitching function with more than one input");
        return;
    }

    Object obj;
    if (!dict->lookup("Functions", &obj)->isArray()) {
        error(errSyntaxError, -1, "Missing 'Functions' entry in stitching function");
        obj.free();
        return;
    }
    int k = obj.arrayGetLength();
    functions = static_cast<Function**>(gmallocn(k, sizeof(Function*)));
    for (int i = 0; i < k; ++i) {
        functions[i] = nullptr;
    }
    functionCount = k;
    for (int i = 0; i < k; ++i) {
        Object sub;
        obj.arrayGet(i, &sub);
        functions[i] = Function::parse(&sub, depth + 1);
        sub.free();
        if (!functions[i]) {
            obj.free();
            return;
        }
        if (functions[i]->getInputSize() != 1 ||
            (i > 0 && functions[i]->getOutputSize() != functions[0]->getOutputSize())) {
            error(errSyntaxError, -1, "Incompatible subfunctions in stitching function");
            obj.free();
            return;
        }
    }
    obj.free();

    bounds = static_cast<double*>(gmallocn(k + 1, sizeof(double)));
    if (!dict->lookup("Bounds", &obj)->isArray() || obj.arrayGetLength() != k - 1) {
        error(errSyntaxError, -1, "Missing or invalid 'Bounds' entry in stitching function");
        obj.free();
        return;
    }
    bounds[0] = domain[0][0];
    for (int i = 1; i < k; ++i) {
        Object elem;
        if (!obj.arrayGet(i - 1, &elem)->isNum()) {
            error(errSyntaxError, -1, "Invalid type in 'Bounds' array in stitching function");
            elem.free();
            obj.free();
            return;
        }
        bounds[i] = elem.getNum();
        elem.free();
    }
    bounds[k] = domain[0][1];
    obj.free();

    encode = static_cast<double*>(gmallocn(2 * k, sizeof(double)));
    if (!dict->lookup("Encode", &obj)->isArray() || obj.arrayGetLength() != 2 * k) {
        error(errSyntaxError, -1, "Missing or invalid 'Encode' entry in stitching function");
        obj.free();
        return;
    }
    for (int i = 0; i < 2 * k; ++i) {
        Object elem;
        if (!obj.arrayGet(i, &elem)->isNum()) {
            error(errSyntaxError, -1, "Invalid type in 'Encode' array in stitching function");
            elem.free();
            obj.free();
            return;
        }
        encode[i] = elem.getNum();
        elem.free();
    }
    obj.free();

    encodeScale = static_cast<double*>(gmallocn(k, sizeof(double)));
    for (int i = 0; i < k; ++i) {
        encodeScale[i] = bounds[i] == bounds[i + 1]
                             ? 0
                             : (encode[2 * i + 1] - encode[2 * i]) / (bounds[i + 1] - bounds[i]);
    }
    ok = true;
}

StitchingFunction::StitchingFunction(StitchingFunction* func)
    : functionCount(func->functionCount), functions(nullptr), bounds(nullptr), encode(nullptr),
      encodeScale(nullptr), ok(func->ok)
{
    copyBase(func);
    int k = functionCount;
    functions = static_cast<Function**>(gmallocn(k, sizeof(Function*)));
    for (int i = 0; i < k; ++i) {
        functions[i] = func->functions[i] ? func->functions[i]->copy() : nullptr;
    }
    if (func->bounds) {
        bounds = static_cast<double*>(gmallocn(k + 1, sizeof(double)));
        std::memcpy(bounds, func->bounds, (k + 1) * sizeof(double));
    }
    if (func->encode) {
        encode = static_cast<double*>(gmallocn(2 * k, sizeof(double)));
        std::memcpy(encode, func->encode, 2 * k * sizeof(double));
    }
    if (func->encodeScale) {
        encodeScale = static_cast<double*>(gmallocn(k, sizeof(double)));
        std::memcpy(encodeScale, func->encodeScale, k * sizeof(double));
    }
}

StitchingFunction::~StitchingFunction()
{
    for (int i = 0; i < functionCount; ++i) {
        delete functions[i];
    }
    gfree(functions);
    gfree(bounds);
    gfree(encode);
    gfree(encodeScale);
}

void StitchingFunction::transform(double* in, double* out)
{
    double x = in[0];
    if (x < domain[0][0]) {
        x = domain[0][0];
    } else if (x > domain[0][1]) {
        x = domain[0][1];
    }
    int k = functionCount;
    int i = 0;
    while (i < k - 1 && !(x < bounds[i + 1])) {
        ++i;
    }
    double t[funcMaxInputs] = {};
    t[0] = encode[2 * i] + (x - bounds[i]) * encodeScale[i];
    functions[i]->transform(t, out);
}
