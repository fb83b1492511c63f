#include "pdf/document/objects/Dict.h"

#include <cstring>

Dict::Dict(XRef* xrefA) : xref(xrefA), entries(nullptr), size(0), length(0), ref(1)
{ }

Dict::~Dict()
{
    for (int i = 0; i < length; ++i) {
        gfree(entries[i].key);
        entries[i].val.free();
    }
    gfree(entries);
}

void Dict::add(char* key, Object* val)
{
    if (length == size) {
        int newSize = size == 0 ? 8 : 2 * size;
        try {
            entries = static_cast<DictEntry*>(greallocn(entries, newSize, sizeof(DictEntry)));
        } catch (...) {
            // The pair was handed over: it must not leak when the table cannot grow.
            gfree(key);
            val->free();
            throw;
        }
        size = newSize;
    }
    entries[length].key = key;
    entries[length].val = *val;
    ++length;
}

DictEntry* Dict::find(const char* key)
{
    for (int i = 0; i < length; ++i) {
        if (!std::strcmp(key, entries[i].key)) {
            return &entries[i];
        }
    }
    return nullptr;
}

bool Dict::is(const char* type)
{
    DictEntry* e = find("Type");
    return e && e->val.isName(type);
}

Object* Dict::lookup(const char* key, Object* obj, int recursion)
{
    DictEntry* e = find(key);
    return e ? e->val.fetch(xref, obj, recursion) : obj->initNull();
}

Object* Dict::lookupNF(const char* key, Object* obj)
{
    DictEntry* e = find(key);
    return e ? e->val.copy(obj) : obj->initNull();
}

Object* Dict::getVal(int i, Object* obj)
{
    return entries[i].val.fetch(xref, obj);
}

Object* Dict::getValNF(int i, Object* obj)
{
    return entries[i].val.copy(obj);
}
