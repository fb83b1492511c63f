#pragma once
// The bytes the process holds on the heap now, as its allocator counts them: AddressSanitizer's
// count in a sanitizer build, glibc's (main arena) otherwise. Differences taken around work
// done on one thread show what that work keeps.
#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count; g++ ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace testsupport {

inline long long heapBytes()
{
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<long long>(mallinfo2().uordblks);
#endif
}

} // namespace testsupport
