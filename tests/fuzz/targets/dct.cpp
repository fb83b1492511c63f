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

constexpr size_t kMaxOutput = 8u << 20;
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

std::string readByChars(Stream* str)
{
    std::string out;
    str->reset();
    int c;
    while (out.size() < kMaxOutput && (c = str->getChar()) != EOF) {
        out += static_cast<char>(c);
    }
    str->close();
    return out;
}

std::string readByBlocks(Stream* str)
{
    std::string out;
    char blk[101];
    str->reset();
    while (out.size() < kMaxOutput) {
        int n = str->getBlock(blk, static_cast<int>(sizeof(blk)));
        if (n <= 0) {
            break;
        }
        out.append(blk, static_cast<size_t>(n));
    }
    str->close();
    return out;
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
    std::string first = readByChars(top);
    std::string second = readByBlocks(top);
    if (first.size() < kMaxOutput && second.size() < kMaxOutput && first != second) {
        std::fprintf(stderr, "dct: a second reading after reset() gave other bytes (%zu, %zu)\n",
                     first.size(), second.size());
        std::abort();
    }
    delete top;
    return 0;
}
