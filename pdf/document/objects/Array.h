#pragma once
// A PDF array: a reference-counted, growable list of objects bound to the document's
// cross-reference table. Created with new (count 1) and released through Object::free.
#include "pdf/document/objects/Object.h"

class Array {
public:
    Array(XRef* xrefA);
    ~Array();

    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;

    int getLength() { return length; }
    // Moves elem in (the caller must not free it afterwards).
    void add(Object* elem);
    // Element i resolved through the table; null when i is out of range. Answers obj.
    Object* get(int i, Object* obj);
    // A copy of element i without resolving; null when out of range. Answers obj.
    Object* getNF(int i, Object* obj);
    // Element i itself (owned by the array; 0 <= i < getLength()), to be read only: no
    // reference is taken, so threads may read one array at once while nobody changes it.
    Object* peekNF(int i) { return &elems[i]; }

    int incRef() { return ++ref; }
    int decRef() { return --ref; }
    int getRefCount() { return ref; }

private:
    XRef* xref;
    Object* elems;
    int size;
    int length;
    int ref;
};
