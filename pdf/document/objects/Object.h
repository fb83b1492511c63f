#pragma once
// A value read from a PDF file: a small tagged union, copied and freed explicitly. Whoever fills
// an Object (an init operation, copy, fetch, or a lookup into a caller's object) must free() it;
// there is no destructor that does. Adding an object to an Array or Dict moves it in.
#include <cstdio>
#include <cstring>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"

class XRef;
class Array;
class Dict;
class Stream;

struct Ref {
    int num;
    int gen;
};

enum ObjType {
    objBool,   // "Boolean"
    objInt,    // "Integer"
    objReal,   // "Real"
    objString, // "String"
    objName,   // "Name"
    objNull,   // "Null"
    objArray,  // "Array"
    objDict,   // "Dictionary"
    objStream, // "Stream"
    objRef,    // "Ref"
    objCmd,    // "Cmd": a bare keyword of the content or file syntax
    objError,  // "Error": a token that could not be read
    objEOF,    // "Eof"
    objNone    // "None": a new or freed object
};

class Object {
public:
    Object() : type(objNone) { u.ref = {0, 0}; }

    Object* initBool(bool boolnA)
    {
        initObj(objBool);
        u.booln = boolnA ? 1 : 0;
        return this;
    }
    Object* initInt(int intgA)
    {
        initObj(objInt);
        u.intg = intgA;
        return this;
    }
    Object* initReal(double realA)
    {
        initObj(objReal);
        u.real = realA;
        return this;
    }
    // Takes the string over.
    Object* initString(GString* stringA)
    {
        initObj(objString);
        u.string = stringA;
        return this;
    }
    // Copies the name text.
    Object* initName(const char* nameA)
    {
        char* s = copyString(nameA); // before the type changes, in case it throws
        initObj(objName);
        u.name = s;
        return this;
    }
    Object* initNull()
    {
        initObj(objNull);
        return this;
    }
    // A new empty array / dictionary bound to xref, holding its only reference.
    Object* initArray(XRef* xref);
    Object* initDict(XRef* xref);
    // A dictionary object for an existing dict, adding one reference.
    Object* initDict(Dict* dictA);
    // Takes the caller's reference to the stream over.
    Object* initStream(Stream* streamA);
    Object* initRef(int numA, int genA)
    {
        initObj(objRef);
        u.ref.num = numA;
        u.ref.gen = genA;
        return this;
    }
    // Copies the command text.
    Object* initCmd(const char* cmdA)
    {
        char* s = copyString(cmdA);
        initObj(objCmd);
        u.cmd = s;
        return this;
    }
    Object* initError()
    {
        initObj(objError);
        return this;
    }
    Object* initEOF()
    {
        initObj(objEOF);
        return this;
    }

    // Fills obj with a copy (strings duplicated, containers and streams shared) and answers obj.
    Object* copy(Object* obj);
    // A reference resolved through xref (recursion handed on), or a copy. Answers obj.
    Object* fetch(XRef* xref, Object* obj, int recursion = 0);
    // Releases the value and makes this object "None".
    void free();

    ObjType getType() { return type; }
    bool isBool() { return type == objBool; }
    bool isInt() { return type == objInt; }
    bool isReal() { return type == objReal; }
    bool isNum() { return type == objInt || type == objReal; }
    bool isString() { return type == objString; }
    bool isName() { return type == objName; }
    bool isNull() { return type == objNull; }
    bool isArray() { return type == objArray; }
    bool isDict() { return type == objDict; }
    bool isStream() { return type == objStream; }
    bool isRef() { return type == objRef; }
    bool isCmd() { return type == objCmd; }
    bool isError() { return type == objError; }
    bool isEOF() { return type == objEOF; }
    bool isNone() { return type == objNone; }

    bool isName(const char* nameA) { return type == objName && !std::strcmp(u.name, nameA); }
    bool isDict(const char* dictType);
    bool isStream(const char* dictType);
    bool isCmd(const char* cmdA) { return type == objCmd && !std::strcmp(u.cmd, cmdA); }

    // Accessors: the value stays owned by the object.
    bool getBool() { return u.booln != 0; }
    int getInt() { return u.intg; }
    double getReal() { return u.real; }
    double getNum() { return type == objInt ? static_cast<double>(u.intg) : u.real; }
    GString* getString() { return u.string; }
    char* getName() { return u.name; }
    Array* getArray() { return u.array; }
    Dict* getDict() { return u.dict; }
    Stream* getStream() { return u.stream; }
    Ref getRef() { return u.ref; }
    int getRefNum() { return u.ref.num; }
    int getRefGen() { return u.ref.gen; }
    char* getCmd() { return u.cmd; }

    // Array forwarding.
    int arrayGetLength();
    void arrayAdd(Object* elem);
    Object* arrayGet(int i, Object* obj);
    Object* arrayGetNF(int i, Object* obj);

    // Dictionary forwarding.
    int dictGetLength();
    void dictAdd(char* key, Object* val);
    bool dictIs(const char* dictType);
    Object* dictLookup(const char* key, Object* obj, int recursion = 0);
    Object* dictLookupNF(const char* key, Object* obj);
    char* dictGetKey(int i);
    Object* dictGetVal(int i, Object* obj);
    Object* dictGetValNF(int i, Object* obj);

    // Stream forwarding.
    bool streamIs(const char* dictType);
    void streamReset();
    void streamClose();
    int streamGetChar();
    int streamLookChar();
    int streamGetBlock(char* blk, int size);
    char* streamGetLine(char* buf, int size);
    unsigned int streamGetPos();
    void streamSetPos(unsigned int pos, int dir = 0);
    Dict* streamGetDict();

    // The type's name ("Boolean", "Integer", ...).
    const char* getTypeName();
    // Writes the object as text; containers print their elements without resolving references.
    void print(FILE* f = stdout);
    void memCheck(FILE*) { }

private:
    void initObj(ObjType t) { type = t; }

    ObjType type;
    union {
        int booln;
        int intg;
        double real;
        GString* string;
        char* name;
        Array* array;
        Dict* dict;
        Stream* stream;
        Ref ref;
        char* cmd;
    } u;
};
