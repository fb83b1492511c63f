// The JBIG2 decoder behind JBIG2Decode. The first two bytes give the length of the globals
// stream taken from the front of the rest (0 for none); what follows is the page stream. The
// page is read twice through reset(), and both readings must give the same bytes.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/Stream.h"
#include "pdf/streams/jbig2/JBIG2Stream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

// Pages may be 128 MB; reading the first megabyte twice checks the second reading as well.
constexpr size_t kMaxOutput = 1u << 20;
// The pixel budget while fuzzing: the full one (a page several times over) takes tens of seconds
// under the sanitizers, so a few coded bytes would make a slow unit; the checks are the same.
constexpr uint64_t kFuzzPixelLimit = uint64_t(1) << 21;

std::string readAllOf(Stream* str)
{
    std::string out;
    out.reserve(kMaxOutput + 4096);
    char blk[4093];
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

VC_FUZZ_TARGET(jbig2)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    static const bool limited = (JBIG2Stream::setDecodedPixelLimit(kFuzzPixelLimit), true);
    (void)limited;
    if (size < 2 || size > INT_MAX / 2) {
        return 0;
    }
    size_t globalsLen = static_cast<size_t>(data[0] << 8 | data[1]);
    if (globalsLen > size - 2) {
        globalsLen = size - 2;
    }
    std::vector<char> globals(data + 2, data + 2 + globalsLen);
    std::vector<char> page(data + 2 + globalsLen, data + size);
    Object params, v;
    params.initDict(static_cast<XRef*>(nullptr));
    if (globalsLen > 0) {
        params.dictAdd(copyString("JBIG2Globals"),
                       v.initStream(new MemStream(
                           globals.data(), 0, static_cast<unsigned int>(globals.size()), nullptr)));
    }
    Stream* base = new MemStream(page.data(), 0, static_cast<unsigned int>(page.size()), nullptr);
    Stream* top = base->makeFilter("JBIG2Decode", base, &params);
    params.free();
    std::string first = readAllOf(top);
    std::string second = readAllOf(top);
    if (first != second) {
        std::fprintf(stderr, "jbig2: a second reading after reset() gave other bytes (%zu, %zu)\n",
                     first.size(), second.size());
        std::abort();
    }
    delete top;
    return 0;
}
