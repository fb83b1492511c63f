#include "pdf/scan/functions/ExponentialFunction.h"

#include <cmath>
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

ExponentialFunction::ExponentialFunction(Object*, Dict* dict) : c0(), c1(), exponent(1), ok(false)
{
    if (!init(dict)) {
        return;
    }
    if (inputCount != 1) {
        error(errSyntaxError, -1, "Exponential function with more than one input");
        return;
    }

    Object obj;
    if (dict->lookup("C0", &obj)->isArray()) {
        int len = obj.arrayGetLength();
        if (hasRange && len != outputCount) {
            error(errSyntaxError, -1, "Function's C0 array is wrong length");
            obj.free();
            return;
        }
        if (len > funcMaxOutputs) {
            error(errSyntaxError, -1, "Functions with more than {0:d} outputs are unsupported",
                  funcMaxOutputs);
            obj.free();
            return;
        }
        outputCount = len;
        for (int i = 0; i < outputCount; ++i) {
            Object elem;
            if (!obj.arrayGet(i, &elem)->isNum()) {
                error(errSyntaxError, -1, "Illegal value in function C0 array");
                elem.free();
                obj.free();
                return;
            }
            c0[i] = elem.getNum();
            elem.free();
        }
    } else {
        if (hasRange && outputCount != 1) {
            error(errSyntaxError, -1, "Function's C0 array is wrong length");
            obj.free();
            return;
        }
        outputCount = 1;
        c0[0] = 0;
    }
    obj.free();

    if (dict->lookup("C1", &obj)->isArray()) {
        if (obj.arrayGetLength() != outputCount) {
            error(errSyntaxError, -1, "Function's C1 array is wrong length");
            obj.free();
            return;
        }
        for (int i = 0; i < outputCount; ++i) {
            Object elem;
            if (!obj.arrayGet(i, &elem)->isNum()) {
                error(errSyntaxError, -1, "Illegal value in function C1 array");
                elem.free();
                obj.free();
                return;
            }
            c1[i] = elem.getNum();
            elem.free();
        }
    } else {
        if (outputCount != 1) {
            error(errSyntaxError, -1, "Function's C1 array is wrong length");
            obj.free();
            return;
        }
        c1[0] = 1;
    }
    obj.free();

    if (!dict->lookup("N", &obj)->isNum()) {
        error(errSyntaxError, -1, "Function has missing or invalid N");
        obj.free();
        return;
    }
    exponent = obj.getNum();
    obj.free();
    ok = true;
}

ExponentialFunction::ExponentialFunction(ExponentialFunction* func)
    : c0(), c1(), exponent(func->exponent), ok(func->ok)
{
    copyBase(func);
    std::memcpy(c0, func->c0, sizeof(c0));
    std::memcpy(c1, func->c1, sizeof(c1));
}

ExponentialFunction::~ExponentialFunction()
{ }

void ExponentialFunction::transform(double* in, double* out)
{
    double x = in[0];
    if (x < domain[0][0]) {
        x = domain[0][0];
    } else if (x > domain[0][1]) {
        x = domain[0][1];
    }
    double t = std::pow(x, exponent);
    for (int i = 0; i < outputCount; ++i) {
        double v = (c1[i] - c0[i]) * t + c0[i];
        if (hasRange) {
            if (v < range[i][0]) {
                v = range[i][0];
            } else if (v > range[i][1]) {
                v = range[i][1];
            }
        }
        out[i] = v;
    }
}
