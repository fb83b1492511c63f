#include "pdf/scan/color/spaces/ColorSpaceDictValues.h"

#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

bool readColorSpaceNumbers(Dict* dict, const char* key, int count, double* out)
{
    Object arr;
    bool ok = dict->lookup(key, &arr)->isArray() && arr.arrayGetLength() == count;
    double values[32];
    for (int i = 0; ok && i < count && i < 32; ++i) {
        Object v;
        if (arr.arrayGet(i, &v)->isNum()) {
            values[i] = v.getNum();
        } else {
            ok = false;
        }
        v.free();
    }
    arr.free();
    if (ok) {
        for (int i = 0; i < count && i < 32; ++i) {
            out[i] = values[i];
        }
    }
    return ok;
}

bool readColorSpaceNumber(Dict* dict, const char* key, double* out)
{
    Object v;
    bool ok = dict->lookup(key, &v)->isNum();
    if (ok) {
        *out = v.getNum();
    }
    v.free();
    return ok;
}

void readWhiteAndBlackPoints(Dict* dict, double* white, double* black)
{
    readColorSpaceNumbers(dict, "WhitePoint", 3, white);
    readColorSpaceNumbers(dict, "BlackPoint", 3, black);
}
