#include "foundation/core/QVMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/files/QVPDFUnfinishedPaths.h"

namespace {

// Address space given back when the process runs out, so that removing its unfinished files can
// still open folders and build paths. Reserved, not touched: it costs no resident memory.
constexpr size_t kCleanupReserve = 2u << 20;

void* takeReserve()
{
    void* block = mmap(nullptr, kCleanupReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void* cleanupReserve = takeReserve();

std::atomic<bool> ending{false};
thread_local bool endingHere = false;

void say(const char* message)
{
    const size_t length = std::strlen(message);
    size_t written = 0;
    while (written < length) {
        const ssize_t n = write(STDERR_FILENO, message + written, length - written);
        if (n <= 0) {
            break;
        }
        written += static_cast<size_t>(n);
    }
    ssize_t ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
}

// Ends the process as a cancelled run ends: what the running conversions left unfinished is
// removed, then the process leaves without running exit handlers or static destructors, which
// would tear down objects (the font catalog, its builder thread) other threads still use.
[[noreturn]] void qvAllocFailure(const char* message)
{
    if (endingHere) {
        // The removal itself ran out: nothing more can be done.
        _exit(1);
    }
    endingHere = true;
    if (ending.exchange(true)) {
        // Another thread is ending the process; this one waits for it.
        for (;;) {
            pause();
        }
    }
    if (cleanupReserve != nullptr) {
        munmap(cleanupReserve, kCleanupReserve);
        cleanupReserve = nullptr;
    }
    say(message);
    try {
        QVPDFUnfinishedPaths::RemoveAll();
    } catch (...) {
        // What could not be removed stays; the process ends all the same.
    }
    _exit(1);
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

void qvOutOfMemory()
{
    qvAllocFailure("Out of memory");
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
