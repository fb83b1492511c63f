// XObject and inline-image operators: "Do" hands images and forms on, "BI" reads an inline
// image's dictionary and data, and "ID"/"EI" met on their own are reported.
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxImageSupport.h"
#include "pdf/scan/interpreter/GfxResources.h"
#include "pdf/streams/EmbedStream.h"
#include "pdf/streams/Stream.h"

using gfximage::ScopedObject;

namespace {

// Item names of XObjects keep at most this many characters of the resource name.
constexpr size_t kMaxXObjectName = 127;

} // namespace

void Gfx::opXObject(Object args[], int)
{
    const char* resName = args[0].getName();
    QV_LOG("opXObject(%s)-开始", resName);
    ScopedObject obj;
    if (!resourceStack->lookupXObject(resName, obj.get())) {
        return;
    }
    char name[kMaxXObjectName + 1];
    std::strncpy(name, resName, kMaxXObjectName);
    name[kMaxXObjectName] = '\0';
    if (!obj->isStream()) {
        error(errSyntaxError, getPos(), "XObject '{0:s}' is wrong type", name);
        return;
    }
    ScopedObject subtype;
    obj->streamGetDict()->lookup("Subtype", subtype.get());
    if (!subtype->isName()) {
        error(errSyntaxError, getPos(), "XObject subtype is missing or wrong type");
    } else if (subtype->isName("Image")) {
        ScopedObject ref;
        resourceStack->lookupXObjectNF(resName, ref.get());
        doImage(ref.get(), obj->getStream(), 0, name);
    } else if (subtype->isName("Form")) {
        ScopedObject ref;
        resourceStack->lookupXObjectNF(resName, ref.get());
        doForm(obj.get(), name, ref.get());
    } else if (subtype->isName("PS")) {
        ScopedObject level1;
        obj->streamGetDict()->lookup("Level1", level1.get());
    } else {
        error(errSyntaxError, getPos(), "Unknown XObject subtype '{0:s}'", subtype->getName());
    }
    QV_LOG("opXObject(%s)-结束", resName);
}

Stream* Gfx::buildImageStream()
{
    if (!parser) {
        return nullptr;
    }
    ScopedObject dict;
    dict->initDict(xrefTable);
    ScopedObject obj;
    parser->getObj(obj.get());
    while (!obj->isCmd("ID") && !obj->isEOF()) {
        if (obj->isName()) {
            char* key = copyString(obj->getName());
            obj->free();
            parser->getObj(obj.get());
            if (obj->isEOF() || obj->isError()) {
                gfree(key);
                break;
            }
            dict->dictAdd(key, obj.get());
            *obj.get() = Object();
        } else {
            error(errSyntaxError, getPos(), "Inline image dictionary key must be a name object");
            obj->free();
        }
        parser->getObj(obj.get());
    }
    if (obj->isEOF()) {
        error(errSyntaxError, getPos(), "End of file in inline image");
        return nullptr;
    }
    Stream* host = parser->getStream();
    if (!host) {
        error(errSyntaxError, -1, "Invalid inline image data");
        return nullptr;
    }
    // The embedded stream takes the dictionary over; its Dict stays valid for the filters.
    Object streamDict = *dict.get();
    *dict.get() = Object();
    Stream* str = new EmbedStream(host, &streamDict, false, 0);
    try {
        return str->addFilters(&streamDict);
    } catch (...) {
        delete str;
        throw;
    }
}

void Gfx::opBeginImage(Object[], int)
{
    QV_LOG("opBeginImage()");
    Stream* str = buildImageStream();
    if (!str) {
        return;
    }
    try {
        doImage(nullptr, str, 1, "Inline");
        // The data end at "EI", whatever the filters have read of them.
        Stream* raw = str->getUndecodedStream();
        int c1 = raw->getChar();
        int c2 = raw->getChar();
        while (!(c1 == 'E' && c2 == 'I') && c2 != EOF) {
            c1 = c2;
            c2 = raw->getChar();
        }
    } catch (...) {
        delete str;
        throw;
    }
    delete str;
}

void Gfx::opImageData(Object[], int)
{
    error(errInternal, getPos(), "Got 'ID' operator");
}

void Gfx::opEndImage(Object[], int)
{
    error(errInternal, getPos(), "Got 'EI' operator");
}
