#pragma once
// Reading an image stream's dictionary, whose entries may also appear under their inline-image
// abbreviations ("W" for "Width", "BPC" for "BitsPerComponent", ...). Shared by the image export
// and the extraction of page images.
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

// The entry under its full name, or under its abbreviation (may be null) when the full name is
// absent. Answers obj, which the caller frees.
inline Object* xpdfImageDictEntry(Dict* dict, const char* key, const char* abbrev, Object* obj)
{
    dict->lookup(key, obj);
    if (obj->isNull() && abbrev) {
        obj->free();
        dict->lookup(abbrev, obj);
    }
    return obj;
}

// An integer entry into *value; false (value untouched) when absent or of another kind.
inline bool xpdfImageDictInt(Dict* dict, const char* key, const char* abbrev, int* value)
{
    Object obj;
    xpdfImageDictEntry(dict, key, abbrev, &obj);
    const bool ok = obj.isInt();
    if (ok) {
        *value = obj.getInt();
    }
    obj.free();
    return ok;
}

// A boolean entry; false when absent or of another kind.
inline bool xpdfImageDictBool(Dict* dict, const char* key, const char* abbrev)
{
    Object obj;
    xpdfImageDictEntry(dict, key, abbrev, &obj);
    const bool value = obj.isBool() && obj.getBool();
    obj.free();
    return value;
}
