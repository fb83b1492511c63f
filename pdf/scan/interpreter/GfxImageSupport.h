#pragma once
// Small helpers shared by the image, form and shading operators of the interpreter.
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

namespace gfximage {

// An Object freed when the scope ends (also when an allocation failure leaves it).
struct ScopedObject {
    Object obj;
    ScopedObject() = default;
    ~ScopedObject() { obj.free(); }
    ScopedObject(const ScopedObject&) = delete;
    ScopedObject& operator=(const ScopedObject&) = delete;
    Object* operator->() { return &obj; }
    Object* get() { return &obj; }
};

// The entry under its long name or, when that is absent, its abbreviation. The caller frees
// obj.
inline Object* lookupAbbrev(Dict* dict, const char* longName, const char* shortName, Object* obj)
{
    dict->lookup(longName, obj);
    if (obj->isNull()) {
        obj->free();
        dict->lookup(shortName, obj);
    }
    return obj;
}

// Bit depths an image sample may have; anything else cannot be unpacked.
inline bool isImageBitDepth(int bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16;
}

// Reads n numbers of an array into out; false when obj is not such an array (out untouched
// past what was read).
inline bool readNumbers(Object* obj, int n, double* out)
{
    if (!obj->isArray() || obj->arrayGetLength() != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        Object elem;
        obj->arrayGet(i, &elem);
        bool isNum = elem.isNum();
        out[i] = isNum ? elem.getNum() : 0;
        elem.free();
        if (!isNum) {
            return false;
        }
    }
    return true;
}

} // namespace gfximage
