#pragma once
// FunctionType 3: one input split by Bounds into k pieces, each mapped through Encode to its
// own one-input sub-function.
#include "pdf/scan/functions/Function.h"

class StitchingFunction : public Function {
public:
    // depth is this function's own nesting depth; sub-functions are parsed one deeper.
    // Leaves isOk() false after a message.
    StitchingFunction(Object* funcObj, Dict* dict, int depth);
    ~StitchingFunction() override;

    // Owned by the caller, with copies of the sub-functions.
    Function* copy() override { return new StitchingFunction(this); }
    int getType() override { return 3; }
    // Writes as many values as the chosen sub-function gives.
    void transform(double* in, double* out) override;
    bool isOk() override { return ok; }

    int getNumFuncs() { return functionCount; }
    // Owned by this function.
    Function* getFunc(int i) { return functions[i]; }
    double* getBounds() { return bounds; }
    double* getEncode() { return encode; }
    double* getScale() { return encodeScale; }

private:
    explicit StitchingFunction(StitchingFunction* func);

    int functionCount;
    Function** functions; // functionCount slots, null where a sub-function failed
    double* bounds;       // functionCount + 1
    double* encode;       // 2 x functionCount
    double* encodeScale;  // functionCount
    bool ok;
};
