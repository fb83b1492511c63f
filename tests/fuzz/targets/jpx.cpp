// The JPEG 2000 decoder behind JPXDecode. getImageParams reads the headers first, then the image
// is decoded twice through reset(), by characters and then by blocks, and both readings must
// give the same bytes.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/Stream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Images above this many samples are legal but only cost time and memory here.
constexpr unsigned long long kMaxSamples = 1u << 20;

// Whether a SIZ segment in the data claims more samples than the target decodes.
bool claimsHugeImage(const uint8_t* p, size_t n)
{
    auto u32 = [&](size_t i) {
        return (static_cast<unsigned long long>(p[i]) << 24) | (p[i + 1] << 16) | (p[i + 2] << 8) |
               p[i + 3];
    };
    for (size_t i = 0; i + 42 < n; ++i) {
        if (p[i] == 0xff && p[i + 1] == 0x51) {
            unsigned long long xs = u32(i + 6), ys = u32(i + 10);
            unsigned long long xo = u32(i + 14), yo = u32(i + 18);
            unsigned long long comps = (p[i + 38] << 8) | p[i + 39];
            if (xs > xo && ys > yo && (xs - xo) * (ys - yo) > kMaxSamples / (comps ? comps : 1)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

VC_FUZZ_TARGET(jpx)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > INT_MAX / 2 || claimsHugeImage(data, size)) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    Object params;
    params.initNull();
    Stream* base = new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), nullptr);
    Stream* top = base->makeFilter("JPXDecode", base, &params);
    int bpc = 0;
    StreamColorSpaceMode mode = streamCSNone;
    top->getImageParams(&bpc, &mode);
    vcFuzzCheckReadsAgree("jpx", top, 101);
    delete top;
    return 0;
}
