#include "pdf/scan/patterns/GfxPattern.h"

#include <cstring>

#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/patterns/GfxShadingPattern.h"
#include "pdf/scan/patterns/GfxTilingPattern.h"

GfxPattern::GfxPattern(int typeA, const char* nameA) : type(typeA)
{
    setName(nameA);
}

GfxPattern::~GfxPattern() = default;

void GfxPattern::setName(const char* nameA)
{
    std::memset(name, 0, sizeof(name));
    if (nameA) {
        std::strncpy(name, nameA, sizeof(name) - 1);
    }
}

GfxPattern* GfxPattern::parse(Object* obj)
{
    Object typeObj;
    if (obj->isDict()) {
        obj->dictLookup("PatternType", &typeObj);
    } else if (obj->isStream()) {
        obj->streamGetDict()->lookup("PatternType", &typeObj);
    } else {
        return nullptr;
    }
    GfxPattern* pattern = nullptr;
    if (typeObj.isInt() && typeObj.getInt() == 1) {
        pattern = GfxTilingPattern::parse(obj);
    } else if (typeObj.isInt() && typeObj.getInt() == 2) {
        pattern = GfxShadingPattern::parse(obj);
    }
    typeObj.free();
    return pattern;
}
