#pragma once
// Allocation functions of the PDF reader. Unlike the foundation's qvmalloc family they never end
// the process: a bad size or an exhausted heap throws GMemException, which the document opener,
// the page scanner and the page worker catch, so one bad file or page fails on its own.

// Thrown by value; carries no text and prints nothing.
class GMemException {
public:
    GMemException() { }
};

// Size < 0 throws; size 0 answers null. The block is owned by the caller (release with gfree).
void* gmalloc(int size);
// Size < 0 throws; size 0 frees p and answers null; a null p is allocated afresh.
// The answered block is owned by the caller.
void* grealloc(void* p, int size);
// Count 0 answers null; count < 0, size <= 0 or count >= INT_MAX / size throws.
// The block is owned by the caller.
void* gmallocn(int count, int size);
// Count 0 frees p and answers null; otherwise the bounds of gmallocn, then grealloc.
// The answered block is owned by the caller.
void* greallocn(void* p, int count, int size);
// Null is ignored.
void gfree(void* p);
// A copy of the NUL-terminated s, owned by the caller (release with gfree).
char* copyString(const char* s);
