#include "pdf/document/base/GList.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "pdf/document/base/gmem.h"

GList::GList() : data(nullptr), size(8), length(0), inc(0)
{
    data = static_cast<void**>(gmallocn(size, sizeof(void*)));
}

GList::GList(int sizeA) : data(nullptr), size(sizeA ? sizeA : 8), length(0), inc(0)
{
    data = static_cast<void**>(gmallocn(size, sizeof(void*)));
}

GList::~GList()
{
    gfree(data);
}

GList* GList::copy()
{
    GList* list = new GList(length);
    if (length) {
        std::memcpy(list->data, data, static_cast<size_t>(length) * sizeof(void*));
    }
    list->length = length;
    list->inc = inc;
    return list;
}

void GList::expand()
{
    long long newSize = inc > 0 ? static_cast<long long>(size) + inc : 2LL * size;
    // A list shrunk to nothing by a growth step that was later cleared must still grow.
    if (newSize <= length) {
        newSize = static_cast<long long>(length) + 1;
    }
    if (newSize > INT_MAX) {
        throw GMemException();
    }
    data = static_cast<void**>(greallocn(data, static_cast<int>(newSize), sizeof(void*)));
    size = static_cast<int>(newSize);
}

void GList::shrink()
{
    int newSize = size - (inc > 0 ? inc : size / 2);
    if (newSize < length) {
        newSize = length;
    }
    data = static_cast<void**>(greallocn(data, newSize, sizeof(void*)));
    size = newSize;
}

void GList::append(void* p)
{
    if (length >= size) {
        expand();
    }
    data[length++] = p;
}

void GList::append(GList* list)
{
    int n = list->length;
    while (length > size - n) {
        expand();
    }
    if (n) {
        std::memmove(data + length, list->data, static_cast<size_t>(n) * sizeof(void*));
    }
    length += n;
}

void GList::insert(int i, void* p)
{
    if (length >= size) {
        expand();
    }
    if (i < 0) {
        i = 0;
    } else if (i > length) {
        i = length;
    }
    if (i < length) {
        std::memmove(data + i + 1, data + i, static_cast<size_t>(length - i) * sizeof(void*));
    }
    data[i] = p;
    ++length;
}

void* GList::del(int i)
{
    void* p = data[i];
    if (i < length - 1) {
        std::memmove(data + i, data + i + 1, static_cast<size_t>(length - i - 1) * sizeof(void*));
    }
    --length;
    if (size - length >= (inc > 0 ? inc : size / 2)) {
        shrink();
    }
    return p;
}

void GList::sort(int (*cmp)(const void* obj1, const void* obj2))
{
    if (length > 1) {
        std::qsort(data, static_cast<size_t>(length), sizeof(void*), cmp);
    }
}

void GList::reverse()
{
    for (int i = 0, j = length - 1; i < j; ++i, --j) {
        void* t = data[i];
        data[i] = data[j];
        data[j] = t;
    }
}
