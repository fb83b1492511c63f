#pragma once
// A shading of a page's resources (types 1 to 7). Immutable after parsing; nothing renders it
// here: the imaging code and the page parsers read its fields and colours.
#include "pdf/scan/color/GfxColor.h"

class Dict;
class Function;
class GfxColorSpace;
class Object;

// Most functions a shading may name, one per colour component.
constexpr int gfxShadingMaxFuncs = 32;

class GfxShading {
public:
    explicit GfxShading(int typeA);
    // Copies the common part (colour space copied, same name).
    explicit GfxShading(GfxShading* shading);
    virtual ~GfxShading();

    GfxShading(const GfxShading&) = delete;
    GfxShading& operator=(const GfxShading&) = delete;

    // A new shading owned by the caller, or null after an error() message.
    static GfxShading* parse(Object* obj);
    // A new, independent shading owned by the caller.
    virtual GfxShading* copy() = 0;

    int getType() { return type; }
    GfxColorSpace* getColorSpace() { return colorSpace; }
    // Cut to 63 bytes.
    void setName(const char* nameA);

    char name[64];
    int type;
    GfxColorSpace* colorSpace; // owned
    GfxColor background;
    int hasBackground;
    double xMin, yMin, xMax, yMax;
    int hasBBox;

protected:
    // The common entries (ColorSpace, Background, BBox); 0 after an error() message.
    int init(Dict* dict);
    // "Function": one function or an array of at most gfxShadingMaxFuncs. Absent gives 0
    // functions and success unless required. False after an error() message.
    static bool parseFunctions(Dict* dict, Function** funcs, int* nFuncs, bool required);
    static void copyFunctions(Function** to, Function** from, int n);
    static void deleteFunctions(Function** funcs, int n);
    // Function i writes its outputs from position i on; components are outputs x 65536.
    static void evalFunctions(Function** funcs, int nFuncs, double* in, GfxColor* color);
};
