#include "foundation/core/QVWipe.h"

#include <string.h>

void qv_wipe(void* data, size_t size)
{
    if (!data || size == 0) {
        return;
    }
    // glibc's explicit_bzero is the store the optimiser is told to keep.
    explicit_bzero(data, size);
}
