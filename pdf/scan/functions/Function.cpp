#include "pdf/scan/functions/Function.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/functions/ExponentialFunction.h"
#include "pdf/scan/functions/IdentityFunction.h"
#include "pdf/scan/functions/PostScriptFunction.h"
#include "pdf/scan/functions/SampledFunction.h"
#include "pdf/scan/functions/StitchingFunction.h"

namespace {

// Function objects read under one top-level parse. Stitching functions may share
// sub-functions by reference, so eight levels of wide arrays could otherwise name billions of
// functions (and copies) from a few objects.
constexpr int kMaxFunctionObjects = 4096;
thread_local int functionObjectsLeft = kMaxFunctionObjects;

// Reads an array of numbers into pairs; false after the message when an element is not one.
bool readPairs(Object* arr, int pairs, double (*out)[2], const char* badValue)
{
    for (int i = 0; i < pairs; ++i) {
        for (int j = 0; j < 2; ++j) {
            Object obj;
            arr->arrayGet(2 * i + j, &obj);
            if (!obj.isNum()) {
                error(errSyntaxError, -1, badValue);
                obj.free();
                return false;
            }
            out[i][j] = obj.getNum();
            obj.free();
        }
    }
    return true;
}

} // namespace

Function::Function() : inputCount(0), outputCount(0), domain(), range(), hasRange(false)
{ }

Function::~Function()
{ }

Function* Function::parse(Object* funcObj, int depth)
{
    if (depth > funcMaxDepth) {
        error(errSyntaxError, -1, "Loop detected in function objects");
        return nullptr;
    }
    if (depth == 0) {
        functionObjectsLeft = kMaxFunctionObjects;
    }
    if (--functionObjectsLeft < 0) {
        error(errSyntaxError, -1, "Too many function objects");
        return nullptr;
    }

    if (funcObj->isName("Identity")) {
        return new IdentityFunction();
    }
    Dict* dict;
    if (funcObj->isStream()) {
        dict = funcObj->streamGetDict();
    } else if (funcObj->isDict()) {
        dict = funcObj->getDict();
    } else {
        error(errSyntaxError, -1, "Expected function dictionary or stream");
        return nullptr;
    }

    Object obj;
    if (!dict->lookup("FunctionType", &obj)->isInt()) {
        error(errSyntaxError, -1, "Function type is missing or wrong type");
        obj.free();
        return nullptr;
    }
    int funcType = obj.getInt();
    obj.free();

    Function* func;
    switch (funcType) {
    case 0:
        func = new SampledFunction(funcObj, dict);
        break;
    case 2:
        func = new ExponentialFunction(funcObj, dict);
        break;
    case 3:
        func = new StitchingFunction(funcObj, dict, depth);
        break;
    case 4:
        func = new PostScriptFunction(funcObj, dict);
        break;
    default:
        error(errSyntaxError, -1, "Unimplemented function type ({0:d})", funcType);
        return nullptr;
    }
    if (!func->isOk()) {
        delete func;
        return nullptr;
    }
    return func;
}

bool Function::init(Dict* dict)
{
    Object obj;
    if (!dict->lookup("Domain", &obj)->isArray()) {
        error(errSyntaxError, -1, "Function is missing domain");
        obj.free();
        return false;
    }
    int len = obj.arrayGetLength();
    if (len > 2 * funcMaxInputs + 1) {
        error(errSyntaxError, -1, "Functions with more than {0:d} inputs are unsupported",
              funcMaxInputs);
        obj.free();
        return false;
    }
    inputCount = len / 2;
    bool ok = readPairs(&obj, inputCount, domain, "Illegal value in function domain array");
    obj.free();
    if (!ok) {
        return false;
    }

    if (!dict->lookup("Range", &obj)->isArray()) {
        hasRange = false;
        outputCount = 0;
        obj.free();
        return true;
    }
    hasRange = true;
    len = obj.arrayGetLength();
    if (len > 2 * funcMaxOutputs + 1) {
        error(errSyntaxError, -1, "Functions with more than {0:d} outputs are unsupported",
              funcMaxOutputs);
        obj.free();
        return false;
    }
    outputCount = len / 2;
    ok = readPairs(&obj, outputCount, range, "Illegal value in function range array");
    obj.free();
    return ok;
}

void Function::copyBase(const Function* from)
{
    inputCount = from->inputCount;
    outputCount = from->outputCount;
    for (int i = 0; i < funcMaxInputs; ++i) {
        domain[i][0] = from->domain[i][0];
        domain[i][1] = from->domain[i][1];
    }
    for (int i = 0; i < funcMaxOutputs; ++i) {
        range[i][0] = from->range[i][0];
        range[i][1] = from->range[i][1];
    }
    hasRange = from->hasRange;
}
