#include "pdf/scan/patterns/PatternEntries.h"

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

void readNumbers(Object* array, double* out, int n)
{
    for (int i = 0; i < n && i < array->arrayGetLength(); ++i) {
        Object e;
        if (array->arrayGet(i, &e)->isNum()) {
            out[i] = e.getNum();
        }
        e.free();
    }
}

void readMatrix(Dict* dict, double* out)
{
    Object o;
    if (dict->lookup("Matrix", &o)->isArray() && o.arrayGetLength() == 6) {
        readNumbers(&o, out, 6);
    }
    o.free();
}

bool readAxisEntries(Dict* dict, double* coords, int n, double* t, int* extend)
{
    Object o;
    if (!dict->lookup("Coords", &o)->isArray() || o.arrayGetLength() != n) {
        error(errSyntaxError, -1, "Missing or invalid Coords in shading dictionary");
        o.free();
        return false;
    }
    for (int i = 0; i < n; ++i) {
        coords[i] = 0;
    }
    readNumbers(&o, coords, n);
    o.free();

    t[0] = 0;
    t[1] = 1;
    if (dict->lookup("Domain", &o)->isArray() && o.arrayGetLength() == 2) {
        readNumbers(&o, t, 2);
    }
    o.free();

    extend[0] = extend[1] = 0;
    if (dict->lookup("Extend", &o)->isArray() && o.arrayGetLength() == 2) {
        for (int i = 0; i < 2; ++i) {
            Object e;
            // Anything but a boolean true leaves the side unextended.
            extend[i] = o.arrayGet(i, &e)->isBool() && e.getBool() ? 1 : 0;
            e.free();
        }
    }
    o.free();
    return true;
}
