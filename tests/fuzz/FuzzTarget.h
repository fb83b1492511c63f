#pragma once
// One fuzz target is one function over a byte buffer. The libFuzzer build wraps a single target
// in LLVMFuzzerTestOneInput; the ordinary test build links every target and replays its seeds
// and past findings. A target file is written as:
//
//     VC_FUZZ_TARGET(lexer)(const uint8_t* data, size_t size)
//     {
//         ...
//         return 0;
//     }
#include <cstddef>
#include <cstdint>

using VcFuzzEntry = int (*)(const uint8_t* data, size_t size);

// Registers a target under its name at static-initialisation time; the name must be unique.
struct VcFuzzRegistration {
    VcFuzzRegistration(const char* name, VcFuzzEntry entry);
};

// The registered targets, for the replay test and the libFuzzer driver. Returns null for an
// unknown name; the table owns its entries.
VcFuzzEntry vcFuzzFind(const char* name);
int vcFuzzCount();
const char* vcFuzzName(int index);

#define VC_FUZZ_TARGET(name)                                                                       \
    static int vcFuzz_##name(const uint8_t* data, size_t size);                                    \
    static const VcFuzzRegistration vcFuzzRegistration_##name(#name, vcFuzz_##name);               \
    static int vcFuzz_##name
