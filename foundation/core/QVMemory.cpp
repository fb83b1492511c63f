#include "foundation/core/QVMemory.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void qvAllocFailure(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
    std::exit(1);
}

bool qvBogusCount(int64_t count, int objSize)
{
    return count < 0 || objSize <= 0 || count >= INT_MAX / objSize;
}

} // namespace

void* qvmalloc(int64_t size)
{
    if (size < 0) {
        qvAllocFailure("Invalid memory allocation size");
    }
    if (size == 0) {
        return nullptr;
    }
    void* p = std::malloc(static_cast<size_t>(size));
    if (!p) {
        qvAllocFailure("Out of memory");
    }
    return p;
}

void* qvrealloc(void* p, int64_t size)
{
    if (size < 0) {
        qvAllocFailure("Invalid memory allocation size");
    }
    if (size == 0) {
        std::free(p);
        return nullptr;
    }
    void* q =
        p ? std::realloc(p, static_cast<size_t>(size)) : std::malloc(static_cast<size_t>(size));
    if (!q) {
        qvAllocFailure("Out of memory");
    }
    return q;
}

void* qvmallocn(int64_t count, int objSize)
{
    if (count == 0) {
        return nullptr;
    }
    if (qvBogusCount(count, objSize)) {
        qvAllocFailure("Bogus memory allocation size");
    }
    return qvmalloc(count * objSize);
}

void* qvreallocn(void* p, int64_t count, int objSize)
{
    if (count == 0) {
        std::free(p);
        return nullptr;
    }
    if (qvBogusCount(count, objSize)) {
        qvAllocFailure("Bogus memory allocation size");
    }
    return qvrealloc(p, count * objSize);
}

void qvfree(void* p)
{
    std::free(p);
}

char* copyQVString(const char* s)
{
    const int len = static_cast<int>(std::strlen(s));
    char* copy = static_cast<char*>(qvmalloc(static_cast<int64_t>(len) + 1));
    std::memcpy(copy, s, static_cast<size_t>(len));
    copy[len] = '\0';
    return copy;
}
