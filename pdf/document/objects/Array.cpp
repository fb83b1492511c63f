#include "pdf/document/objects/Array.h"

Array::Array(XRef* xrefA) : xref(xrefA), elems(nullptr), size(0), length(0), ref(1)
{ }

Array::~Array()
{
    for (int i = 0; i < length; ++i) {
        elems[i].free();
    }
    gfree(elems);
}

void Array::add(Object* elem)
{
    if (length == size) {
        int newSize = size == 0 ? 8 : 2 * size;
        try {
            elems = static_cast<Object*>(greallocn(elems, newSize, sizeof(Object)));
        } catch (...) {
            // elem was handed over: it must not leak when the array cannot grow.
            elem->free();
            throw;
        }
        size = newSize;
    }
    elems[length] = *elem;
    ++length;
}

Object* Array::get(int i, Object* obj)
{
    if (i < 0 || i >= length) {
        return obj->initNull();
    }
    return elems[i].fetch(xref, obj);
}

Object* Array::getNF(int i, Object* obj)
{
    if (i < 0 || i >= length) {
        return obj->initNull();
    }
    return elems[i].copy(obj);
}
