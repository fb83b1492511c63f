#include "pdf/scan/patterns/MeshDecode.h"

#include <cstdint>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

namespace {

// An integer entry; false after the message when it is missing or not an integer.
bool readInt(Dict* dict, const char* key, const char* message, int* out)
{
    Object o;
    bool ok = dict->lookup(key, &o)->isInt();
    if (ok) {
        *out = o.getInt();
    } else {
        error(errSyntaxError, -1, message);
    }
    o.free();
    return ok;
}

bool widthOk(int bits, const char* key)
{
    if (bits >= 1 && bits <= 32) {
        return true;
    }
    error(errSyntaxError, -1, "Invalid {0:s} in shading dictionary", key);
    return false;
}

double maxValue(int bits)
{
    return static_cast<double>((static_cast<uint64_t>(1) << bits) - 1);
}

} // namespace

bool MeshDecode::read(int type, Dict* dict)
{
    if (!readInt(dict, "BitsPerCoordinate",
                 "Missing or invalid BitsPerCoordinate in shading dictionary",
                 &bitsPerCoordinate) ||
        !readInt(dict, "BitsPerComponent",
                 "Missing or invalid BitsPerComponent in shading dictionary", &bitsPerComponent)) {
        return false;
    }
    if (type == 5) {
        if (!readInt(dict, "VerticesPerRow",
                     "Missing or invalid VerticesPerRow in shading dictionary", &verticesPerRow)) {
            return false;
        }
        if (verticesPerRow < 2) {
            error(errSyntaxError, -1, "Invalid VerticesPerRow in shading dictionary");
            return false;
        }
    } else if (!readInt(dict, "BitsPerFlag", "Missing or invalid BitsPerFlag in shading dictionary",
                        &bitsPerFlag) ||
               !widthOk(bitsPerFlag, "BitsPerFlag")) {
        return false;
    }
    if (!widthOk(bitsPerCoordinate, "BitsPerCoordinate") ||
        !widthOk(bitsPerComponent, "BitsPerComponent")) {
        return false;
    }

    Object o;
    if (!dict->lookup("Decode", &o)->isArray() || o.arrayGetLength() < 6) {
        error(errSyntaxError, -1, "Missing or invalid Decode array in shading dictionary");
        o.free();
        return false;
    }
    int len = o.arrayGetLength();
    double first[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        Object e;
        if (o.arrayGet(i, &e)->isNum()) {
            first[i] = e.getNum();
        }
        e.free();
    }
    xMin = first[0];
    xMax = first[1];
    yMin = first[2];
    yMax = first[3];
    nComps = 0;
    for (int i = 4; i + 1 < len && nComps < gfxColorMaxComps; i += 2) {
        Object lo, hi;
        double cLo = o.arrayGet(i, &lo)->isNum() ? lo.getNum() : 0;
        double cHi = o.arrayGet(i + 1, &hi)->isNum() ? hi.getNum() : 0;
        lo.free();
        hi.free();
        cMin[nComps] = cLo;
        cMul[nComps] = (cHi - cLo) / maxValue(bitsPerComponent);
        ++nComps;
    }
    o.free();
    xMul = (xMax - xMin) / maxValue(bitsPerCoordinate);
    yMul = (yMax - yMin) / maxValue(bitsPerCoordinate);
    return true;
}
