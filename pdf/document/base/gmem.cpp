#include "pdf/document/base/gmem.h"

#include <climits>
#include <cstdlib>
#include <cstring>

void* gmalloc(int size)
{
    if (size < 0) {
        throw GMemException();
    }
    if (size == 0) {
        return nullptr;
    }
    void* p = std::malloc(static_cast<size_t>(size));
    if (!p) {
        throw GMemException();
    }
    return p;
}

void* grealloc(void* p, int size)
{
    if (size < 0) {
        throw GMemException();
    }
    if (size == 0) {
        std::free(p);
        return nullptr;
    }
    if (!p) {
        return gmalloc(size);
    }
    void* q = std::realloc(p, static_cast<size_t>(size));
    if (!q) {
        throw GMemException();
    }
    return q;
}

// The same bounds for both array functions: the product count * size must fit an int.
static void checkArraySize(int count, int size)
{
    if (count < 0 || size <= 0 || count >= INT_MAX / size) {
        throw GMemException();
    }
}

void* gmallocn(int count, int size)
{
    if (count == 0) {
        return nullptr;
    }
    checkArraySize(count, size);
    return gmalloc(count * size);
}

void* greallocn(void* p, int count, int size)
{
    if (count == 0) {
        std::free(p);
        return nullptr;
    }
    checkArraySize(count, size);
    return grealloc(p, count * size);
}

void gfree(void* p)
{
    std::free(p);
}

char* copyString(const char* s)
{
    size_t n = std::strlen(s);
    if (n >= static_cast<size_t>(INT_MAX)) {
        throw GMemException();
    }
    char* copy = static_cast<char*>(gmalloc(static_cast<int>(n) + 1));
    std::memcpy(copy, s, n + 1);
    return copy;
}
