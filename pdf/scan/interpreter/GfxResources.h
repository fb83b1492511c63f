#pragma once
// One level of the interpreter's resource stack: the fonts and the named resources of a page,
// form or annotation appearance. Lookups search this level first, then the levels below.
//
// Ownership: a level owns its font dictionary and its six resource objects; `next` is a link
// only (the interpreter deletes levels one by one). Fonts stay owned by the font dictionary.
#include "pdf/document/objects/Object.h"

class Dict;
class GfxFont;
class GfxFontDict;
class GfxPattern;
class GfxShading;
class XRef;

class GfxResources {
public:
    // resDict may be null; it is read now and not kept.
    GfxResources(XRef* xref, Dict* resDict, GfxResources* nextA);
    // Deletes the fonts and frees the objects; does not delete `next`.
    ~GfxResources();

    GfxResources(const GfxResources&) = delete;
    GfxResources& operator=(const GfxResources&) = delete;

    // Borrowed from the level's font dictionary, or null after an error() message. The tag is
    // copied into the font's resource name.
    GfxFont* lookupFont(const char* tag);
    // Fill obj (which the caller frees) and answer 1; 0 after an error() message.
    int lookupXObject(const char* name, Object* obj);
    int lookupXObjectNF(const char* name, Object* obj);
    // The resolved entry, or a null object; no message. The caller frees obj.
    void lookupColorSpace(const char* name, Object* obj);
    // New objects owned by the caller, named after the resource; null when unknown or bad.
    GfxPattern* lookupPattern(const char* name);
    GfxShading* lookupShading(const char* name);
    int lookupGState(const char* name, Object* obj);
    int lookupPropertiesNF(const char* name, Object* obj);

    GfxResources* getNext() { return next; }
    // Owned by the level; null when the level has no usable Font entry.
    GfxFontDict* getFonts() { return fonts; }

private:
    GfxFontDict* fonts;
    Object xObjDict;
    Object colorSpaceDict;
    Object patternDict;
    Object shadingDict;
    Object gStateDict;
    Object propertiesDict;
    GfxResources* next;
};
