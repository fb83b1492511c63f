// The JPEG decoder behind DCTDecode. The first byte chooses the ColorTransform parameter (absent,
// 0 or 1); the rest is the JPEG data. The image is read twice through reset(), by characters and
// then by blocks, and both readings must give the same bytes.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/Stream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Frames above this many pixels are legal but only cost time here: a progressive frame is
// walked whole by every scan.
constexpr long long kMaxPixels = 1 << 18;

// Whether a frame header in the data claims more pixels than the target decodes.
bool claimsHugeFrame(const uint8_t* p, size_t n)
{
    for (size_t i = 0; i + 8 < n; ++i) {
        if (p[i] == 0xff && (p[i + 1] == 0xc0 || p[i + 1] == 0xc1 || p[i + 1] == 0xc2)) {
            long long h = (p[i + 5] << 8) | p[i + 6];
            long long w = (p[i + 7] << 8) | p[i + 8];
            if (w * h > kMaxPixels) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

VC_FUZZ_TARGET(dct)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size < 1 || size > INT_MAX / 2 || claimsHugeFrame(data + 1, size - 1)) {
        return 0;
    }
    std::vector<char> bytes(data + 1, data + size);
    Object params, v;
    params.initDict(static_cast<XRef*>(nullptr));
    if (data[0] % 3 != 0) {
        params.dictAdd(copyString("ColorTransform"), v.initInt(data[0] % 3 - 1));
    }
    Stream* base = new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), nullptr);
    Stream* top = base->makeFilter("DCTDecode", base, &params);
    params.free();
    vcFuzzCheckReadsAgree("dct", top, 101);
    delete top;
    return 0;
}
