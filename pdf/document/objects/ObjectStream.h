#pragma once
// The objects of one object stream: its header and decoded text are read when it is built, each
// object is parsed the first time it is asked for.
// The cross-reference table keeps a few of them decoded, most recently used first; an object
// stream is reference-counted so that the table's list and a fetch in progress can share it.
// Not thread-safe: a stream belongs to the table of one document, used by one thread.
#include <cstddef>
#include <vector>

#include "pdf/document/objects/Object.h"

class XRef;

class ObjectStream {
public:
    // Objects in a stream beyond this are refused: no real file comes near it, and the header
    // arrays are sized from it.
    static constexpr int kMaxObjects = 1000000;

    // Fetches object objStrNumA (generation 0) through xref with the given recursion depth and
    // reads its header and text (xref must outlive the stream). isOk() tells whether that
    // worked.
    // It starts with one reference, the creator's.
    ObjectStream(XRef* xref, int objStrNumA, int recursion = 0);

    ObjectStream(const ObjectStream&) = delete;
    ObjectStream& operator=(const ObjectStream&) = delete;

    bool isOk() { return ok; }
    int getObjStrNum() { return objStrNum; }
    int getNumObjects() { return nObjects; }
    // The object number recorded for index objIdx (0 <= objIdx < getNumObjects()).
    int getObjNum(int objIdx) { return objNums[objIdx]; }
    // Roughly the memory the parsed objects hold: the decoded bytes they were parsed from and
    // their slots. The table bounds its cache by the sum of these.
    size_t getMemSize() { return memSize; }

    void incRefCnt() { ++refCnt; }
    // Drops a reference; the last one deletes the stream.
    void decRefCnt()
    {
        if (--refCnt == 0) {
            delete this;
        }
    }

    // A copy of the object at index when the index is within range and its recorded number is
    // objNum; the null object otherwise. Answers obj, which the caller frees.
    Object* getObject(int objIdx, int objNum, Object* obj);

private:
    ~ObjectStream();
    void parseObject(int objIdx);

    int objStrNum;
    int nObjects;
    Object* objs;
    int* objNums;
    // Where each object's text starts in `text`.
    int* starts = nullptr;
    std::vector<char> text;
    std::vector<bool> parsed;
    XRef* objXref = nullptr;
    bool ok;
    size_t memSize;
    int refCnt;
};
