// One level of the resource stack and the lookups that walk down the levels.
#include "pdf/scan/interpreter/GfxResources.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/fonts/objects/GfxFontDict.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "pdf/scan/patterns/GfxShading.h"

GfxResources::GfxResources(XRef* xref, Dict* resDict, GfxResources* nextA)
    : fonts(nullptr), next(nextA)
{
    xObjDict.initNull();
    colorSpaceDict.initNull();
    patternDict.initNull();
    shadingDict.initNull();
    gStateDict.initNull();
    propertiesDict.initNull();
    if (!resDict) {
        return;
    }
    try {
        // The Font entry's own reference names the fonts of a shared dictionary.
        Object fontRef;
        resDict->lookupNF("Font", &fontRef);
        if (fontRef.isRef()) {
            Object fontObj;
            fontRef.fetch(xref, &fontObj);
            if (fontObj.isDict()) {
                Ref r = fontRef.getRef();
                try {
                    fonts = new GfxFontDict(xref, &r, fontObj.getDict());
                } catch (...) {
                    fontObj.free();
                    fontRef.free();
                    throw;
                }
            }
            fontObj.free();
        } else if (fontRef.isDict()) {
            try {
                fonts = new GfxFontDict(xref, nullptr, fontRef.getDict());
            } catch (...) {
                fontRef.free();
                throw;
            }
        }
        fontRef.free();

        resDict->lookup("XObject", &xObjDict);
        resDict->lookup("ColorSpace", &colorSpaceDict);
        resDict->lookup("Pattern", &patternDict);
        resDict->lookup("Shading", &shadingDict);
        resDict->lookup("ExtGState", &gStateDict);
        resDict->lookup("Properties", &propertiesDict);
    } catch (...) {
        // A half-built level never reaches the stack: release what it already holds.
        delete fonts;
        xObjDict.free();
        colorSpaceDict.free();
        patternDict.free();
        shadingDict.free();
        gStateDict.free();
        propertiesDict.free();
        throw;
    }
}

GfxResources::~GfxResources()
{
    delete fonts;
    xObjDict.free();
    colorSpaceDict.free();
    patternDict.free();
    shadingDict.free();
    gStateDict.free();
    propertiesDict.free();
}

GfxFont* GfxResources::lookupFont(const char* tag)
{
    for (GfxResources* res = this; res; res = res->next) {
        if (res->fonts) {
            GfxFont* font = res->fonts->lookup(tag);
            if (font) {
                font->setResourceName(tag);
                return font;
            }
        }
    }
    error(errSyntaxError, -1, "Unknown font tag '{0:s}'", tag);
    return nullptr;
}

int GfxResources::lookupXObject(const char* name, Object* obj)
{
    for (GfxResources* res = this; res; res = res->next) {
        if (res->xObjDict.isDict()) {
            if (!res->xObjDict.dictLookup(name, obj)->isNull()) {
                return 1;
            }
            obj->free();
        }
    }
    error(errSyntaxError, -1, "XObject '{0:s}' is unknown", name);
    return 0;
}

int GfxResources::lookupXObjectNF(const char* name, Object* obj)
{
    for (GfxResources* res = this; res; res = res->next) {
        if (res->xObjDict.isDict()) {
            if (!res->xObjDict.dictLookupNF(name, obj)->isNull()) {
                return 1;
            }
            obj->free();
        }
    }
    error(errSyntaxError, -1, "XObject '{0:s}' is unknown", name);
    return 0;
}

void GfxResources::lookupColorSpace(const char* name, Object* obj)
{
    for (GfxResources* res = this; res; res = res->next) {
        if (res->colorSpaceDict.isDict()) {
            if (!res->colorSpaceDict.dictLookup(name, obj)->isNull()) {
                return;
            }
            obj->free();
        }
    }
    obj->initNull();
}

GfxPattern* GfxResources::lookupPattern(const char* name)
{
    for (GfxResources* res = this; res; res = res->next) {
        if (res->patternDict.isDict()) {
            Object obj;
            if (!res->patternDict.dictLookup(name, &obj)->isNull()) {
                GfxPattern* pattern;
                try {
                    pattern = GfxPattern::parse(&obj);
                } catch (...) {
                    obj.free();
                    throw;
                }
                obj.free();
                if (pattern) {
                    pattern->setName(name);
                }
                return pattern;
            }
            obj.free();
        }
    }
    error(errSyntaxError, -1, "Unknown pattern '{0:s}'", name);
    return nullptr;
}

GfxShading* GfxResources::lookupShading(const char* name)
{
    for (GfxResources* res = this; res; res = res->next) {
        if (res->shadingDict.isDict()) {
            Object obj;
            if (!res->shadingDict.dictLookup(name, &obj)->isNull()) {
                GfxShading* shading;
                try {
                    shading = GfxShading::parse(&obj);
                } catch (...) {
                    obj.free();
                    throw;
                }
                obj.free();
                if (shading) {
                    shading->setName(name);
                }
                return shading;
            }
            obj.free();
        }
    }
    error(errSyntaxError, -1, "Unknown shading '{0:s}'", name);
    return nullptr;
}

int GfxResources::lookupGState(const char* name, Object* obj)
{
    for (GfxResources* res = this; res; res = res->next) {
        if (res->gStateDict.isDict()) {
            if (!res->gStateDict.dictLookup(name, obj)->isNull()) {
                return 1;
            }
            obj->free();
        }
    }
    error(errSyntaxError, -1, "ExtGState '{0:s}' is unknown", name);
    return 0;
}

int GfxResources::lookupPropertiesNF(const char* name, Object* obj)
{
    for (GfxResources* res = this; res; res = res->next) {
        if (res->propertiesDict.isDict()) {
            if (!res->propertiesDict.dictLookupNF(name, obj)->isNull()) {
                return 1;
            }
            obj->free();
        }
    }
    error(errSyntaxError, -1, "Properties '{0:s}' is unknown", name);
    return 0;
}
