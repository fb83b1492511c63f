#include "pdf/document/objects/Object.h"

#include <cstdio>

#include "foundation/core/QVCLocale.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/Stream.h"

static const char* const kObjTypeNames[] = {
    "Boolean",    "Integer", "Real", "String", "Name",  "Null", "Array",
    "Dictionary", "Stream",  "Ref",  "Cmd",    "Error", "Eof",  "None",
};

Object* Object::initArray(XRef* xref)
{
    Array* a = new Array(xref);
    initObj(objArray);
    u.array = a;
    return this;
}

Object* Object::initDict(XRef* xref)
{
    Dict* d = new Dict(xref);
    initObj(objDict);
    u.dict = d;
    return this;
}

Object* Object::initDict(Dict* dictA)
{
    initObj(objDict);
    u.dict = dictA;
    u.dict->incRef();
    return this;
}

Object* Object::initStream(Stream* streamA)
{
    initObj(objStream);
    u.stream = streamA;
    return this;
}

Object* Object::copy(Object* obj)
{
    // Duplicate owned texts before obj takes this object's bits, so that a failed allocation
    // leaves obj untouched.
    switch (type) {
    case objString: {
        GString* s = u.string->copy();
        *obj = *this;
        obj->u.string = s;
        break;
    }
    case objName: {
        char* s = copyString(u.name);
        *obj = *this;
        obj->u.name = s;
        break;
    }
    case objCmd: {
        char* s = copyString(u.cmd);
        *obj = *this;
        obj->u.cmd = s;
        break;
    }
    case objArray:
        u.array->incRef();
        *obj = *this;
        break;
    case objDict:
        u.dict->incRef();
        *obj = *this;
        break;
    case objStream:
        u.stream->incRef();
        *obj = *this;
        break;
    default:
        *obj = *this;
        break;
    }
    return obj;
}

Object* Object::fetch(XRef* xref, Object* obj, int recursion)
{
    if (type == objRef && xref) {
        return xref->fetch(u.ref.num, u.ref.gen, obj, recursion);
    }
    return copy(obj);
}

void Object::free()
{
    switch (type) {
    case objString:
        delete u.string;
        break;
    case objName:
        gfree(u.name);
        break;
    case objArray:
        if (!u.array->decRef()) {
            delete u.array;
        }
        break;
    case objDict:
        if (!u.dict->decRef()) {
            delete u.dict;
        }
        break;
    case objStream:
        if (!u.stream->decRef()) {
            delete u.stream;
        }
        break;
    case objCmd:
        gfree(u.cmd);
        break;
    default:
        break;
    }
    type = objNone;
}

const char* Object::getTypeName()
{
    return kObjTypeNames[type];
}

bool Object::isDict(const char* dictType)
{
    return type == objDict && u.dict->is(dictType);
}

bool Object::isStream(const char* dictType)
{
    return type == objStream && streamIs(dictType);
}

void Object::print(FILE* f)
{
    Object obj;
    switch (type) {
    case objBool:
        std::fprintf(f, "%s", u.booln ? "true" : "false");
        break;
    case objInt:
        std::fprintf(f, "%d", u.intg);
        break;
    case objReal: {
        QVCLocaleScope cLocale; // "%g" prints '.' whatever the process locale
        std::fprintf(f, "%g", u.real);
        break;
    }
    case objString:
        std::fputc('(', f);
        std::fwrite(u.string->getCString(), 1, static_cast<size_t>(u.string->getLength()), f);
        std::fputc(')', f);
        break;
    case objName:
        std::fprintf(f, "/%s", u.name);
        break;
    case objNull:
        std::fprintf(f, "null");
        break;
    case objArray:
        std::fputc('[', f);
        for (int i = 0; i < arrayGetLength(); ++i) {
            if (i > 0) {
                std::fputc(' ', f);
            }
            arrayGetNF(i, &obj);
            obj.print(f);
            obj.free();
        }
        std::fputc(']', f);
        break;
    case objDict:
        std::fprintf(f, "<<");
        for (int i = 0; i < dictGetLength(); ++i) {
            std::fprintf(f, " /%s ", dictGetKey(i));
            dictGetValNF(i, &obj);
            obj.print(f);
            obj.free();
        }
        std::fprintf(f, " >>");
        break;
    case objStream:
        std::fprintf(f, "<stream>");
        break;
    case objRef:
        std::fprintf(f, "%d %d R", u.ref.num, u.ref.gen);
        break;
    case objCmd:
        std::fprintf(f, "%s", u.cmd);
        break;
    case objError:
        std::fprintf(f, "<error>");
        break;
    case objEOF:
        std::fprintf(f, "<EOF>");
        break;
    case objNone:
        std::fprintf(f, "<none>");
        break;
    }
}

int Object::arrayGetLength()
{
    return u.array->getLength();
}

void Object::arrayAdd(Object* elem)
{
    u.array->add(elem);
}

Object* Object::arrayGet(int i, Object* obj)
{
    return u.array->get(i, obj);
}

Object* Object::arrayGetNF(int i, Object* obj)
{
    return u.array->getNF(i, obj);
}

int Object::dictGetLength()
{
    return u.dict->getLength();
}

void Object::dictAdd(char* key, Object* val)
{
    u.dict->add(key, val);
}

bool Object::dictIs(const char* dictType)
{
    return u.dict->is(dictType);
}

Object* Object::dictLookup(const char* key, Object* obj, int recursion)
{
    return u.dict->lookup(key, obj, recursion);
}

Object* Object::dictLookupNF(const char* key, Object* obj)
{
    return u.dict->lookupNF(key, obj);
}

char* Object::dictGetKey(int i)
{
    return u.dict->getKey(i);
}

Object* Object::dictGetVal(int i, Object* obj)
{
    return u.dict->getVal(i, obj);
}

Object* Object::dictGetValNF(int i, Object* obj)
{
    return u.dict->getValNF(i, obj);
}

bool Object::streamIs(const char* dictType)
{
    Dict* d = u.stream->getDict();
    return d && d->is(dictType);
}

void Object::streamReset()
{
    u.stream->reset();
}

void Object::streamClose()
{
    u.stream->close();
}

int Object::streamGetChar()
{
    return u.stream->getChar();
}

int Object::streamLookChar()
{
    return u.stream->lookChar();
}

int Object::streamGetBlock(char* blk, int size)
{
    return u.stream->getBlock(blk, size);
}

char* Object::streamGetLine(char* buf, int size)
{
    return u.stream->getLine(buf, size);
}

unsigned int Object::streamGetPos()
{
    return u.stream->getPos();
}

void Object::streamSetPos(unsigned int pos, int dir)
{
    u.stream->setPos(pos, dir);
}

Dict* Object::streamGetDict()
{
    return u.stream->getDict();
}
