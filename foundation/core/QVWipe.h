#pragma once
// Overwriting secrets (passwords, keys) before their memory goes back to the heap.
#include <cstddef>

// Sets size bytes at data to zero in a way the compiler may not drop as a dead store, even
// when the memory is freed right afterwards. A null data or a size of 0 does nothing.
void qv_wipe(void* data, size_t size);
