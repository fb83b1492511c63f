#pragma once
// The entries every mesh shading (types 4 to 7) shares: bit widths and the Decode ranges, and
// the mapping of raw values onto them.
#include "pdf/scan/color/GfxColor.h"

class Dict;

struct MeshDecode {
    int bitsPerCoordinate = 0;
    int bitsPerComponent = 0;
    int bitsPerFlag = 0;
    int verticesPerRow = 0;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double xMul = 0, yMul = 0;
    double cMin[gfxColorMaxComps] = {};
    double cMul[gfxColorMaxComps] = {};
    int nComps = 0;

    // Reads the entries of a type 4 to 7 dictionary; false after an error() message. Widths
    // outside 1 .. 32 and a VerticesPerRow below 2 are refused.
    bool read(int type, Dict* dict);
    double x(unsigned int v) const { return xMin + xMul * v; }
    double y(unsigned int v) const { return yMin + yMul * v; }
    GfxColorComp comp(int i, unsigned int v) const { return dblToCol(cMin[i] + cMul[i] * v); }
};
