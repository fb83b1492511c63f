#pragma once
// Allocation wrappers of the foundation. A bad size or an exhausted heap ends the process with
// a fixed message on standard error ("Out of memory" for an exhausted heap) and exit status 1,
// as a cancel ends a run: the paths on QVPDFUnfinishedPaths are removed first, and neither
// exit handlers nor static destructors run (other threads are still at work). A second thread
// failing meanwhile waits for the first to end the process. No function answers null for a
// non-zero request, so callers never test the result. Blocks are released with qvfree (or free).
#include <cstdint>

// Size 0 answers null; a negative size fails with "Invalid memory allocation size".
void* qvmalloc(int64_t size);
// Size 0 frees the block and answers null; a null block is allocated afresh.
void* qvrealloc(void* p, int64_t size);
// Count 0 answers null; a negative count, an object size <= 0 or count >= INT_MAX / objSize
// fails with "Bogus memory allocation size".
void* qvmallocn(int64_t count, int objSize);
// Count 0 frees the block and answers null; the bounds of qvmallocn apply.
void* qvreallocn(void* p, int64_t count, int objSize);
// Null is ignored.
void qvfree(void* p);
// Ends the process as an exhausted heap does, for a caller that found no room for work which
// cannot fail safely half-way (a library that does not survive a failed allocation).
[[noreturn]] void qvOutOfMemory();
// A new copy of s, owned by the caller (release with qvfree).
char* copyQVString(const char* s);
