#pragma once
// A PDF dictionary: a reference-counted list of (key, value) entries in insertion order, bound to
// the document's cross-reference table. Created with new (count 1), released through Object::free.
#include "pdf/document/objects/Object.h"

struct DictEntry {
    char* key;
    Object val;
};

class Dict {
public:
    Dict(XRef* xrefA);
    ~Dict();

    Dict(const Dict&) = delete;
    Dict& operator=(const Dict&) = delete;

    int getLength() { return length; }
    // Takes key (a gmalloc text) over and moves val in; equal keys are not looked for.
    void add(char* key, Object* val);
    // True when the first "Type" entry is a name equal to type (a reference does not count).
    bool is(const char* type);
    // The value of the first entry with this key, resolved with the given recursion; null when
    // absent. Answers obj.
    Object* lookup(const char* key, Object* obj, int recursion = 0);
    Object* lookupNF(const char* key, Object* obj);
    // Entry i (0 <= i < getLength()); the key text stays owned by the dictionary.
    char* getKey(int i) { return entries[i].key; }
    Object* getVal(int i, Object* obj);
    Object* getValNF(int i, Object* obj);
    // Entry i's value itself (owned by the dictionary; 0 <= i < getLength()), to be read only:
    // no reference is taken, so threads may read one dictionary at once while nobody changes it.
    Object* peekValNF(int i) { return &entries[i].val; }

    XRef* getXRef() { return xref; }
    int incRef() { return ++ref; }
    int decRef() { return --ref; }
    int getRefCount() { return ref; }

private:
    DictEntry* find(const char* key);

    XRef* xref;
    DictEntry* entries;
    int size;
    int length;
    int ref;
};
