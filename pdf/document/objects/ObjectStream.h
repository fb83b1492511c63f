#pragma once
// The objects of one object stream, parsed completely when it is built and read-only afterwards.
// The cross-reference table keeps one of them decoded at a time.
#include "pdf/document/objects/Object.h"

class XRef;

class ObjectStream {
public:
    // Objects in a stream beyond this are refused: no real file comes near it, and the header
    // arrays are sized from it.
    static constexpr int kMaxObjects = 1000000;

    // Fetches object objStrNumA (generation 0) through xref with the given recursion depth and
    // parses every object it holds. isOk() tells whether that worked.
    ObjectStream(XRef* xref, int objStrNumA, int recursion = 0);
    ~ObjectStream();

    ObjectStream(const ObjectStream&) = delete;
    ObjectStream& operator=(const ObjectStream&) = delete;

    bool isOk() { return ok; }
    int getObjStrNum() { return objStrNum; }
    int getNumObjects() { return nObjects; }

    // A copy of the object at index when the index is within range and its recorded number is
    // objNum; the null object otherwise. Answers obj, which the caller frees.
    Object* getObject(int objIdx, int objNum, Object* obj);

private:
    int objStrNum;
    int nObjects;
    Object* objs;
    int* objNums;
    bool ok;
};
