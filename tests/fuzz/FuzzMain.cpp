// The libFuzzer entry of one target executable: the build names the target in VC_FUZZ_NAME and
// links only that target's file with the registry.
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FuzzTarget.h"

#ifndef VC_FUZZ_NAME
#error "VC_FUZZ_NAME names the target this executable runs"
#endif

namespace {

VcFuzzEntry target()
{
    static VcFuzzEntry entry = [] {
        VcFuzzEntry e = vcFuzzFind(VC_FUZZ_NAME);
        if (!e) {
            std::fprintf(stderr, "fuzz target %s is not linked in\n", VC_FUZZ_NAME);
            std::abort();
        }
        return e;
    }();
    return entry;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return target()(data, size);
}
