// The CCITT fax decoder behind CCITTFaxDecode. The first four bytes give the decode parameters:
// K (-1, 0 or a positive value), the EndOfLine, EncodedByteAlign, EndOfBlock and BlackIs1 flags,
// Rows and Columns; the rest is the coded data. The image is read twice through reset(), by
// characters and then by blocks, and both readings must give the same bytes.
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

constexpr size_t kHeader = 4;

} // namespace

VC_FUZZ_TARGET(ccitt)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size < kHeader || size > INT_MAX / 2) {
        return 0;
    }
    std::vector<char> bytes(data + kHeader, data + size);
    Object params, v;
    params.initDict(static_cast<XRef*>(nullptr));
    params.dictAdd(copyString("K"), v.initInt(static_cast<int>(data[0] % 4) - 1));
    params.dictAdd(copyString("EndOfLine"), v.initBool(data[1] & 1));
    params.dictAdd(copyString("EncodedByteAlign"), v.initBool(data[1] & 2));
    params.dictAdd(copyString("EndOfBlock"), v.initBool(!(data[1] & 4)));
    params.dictAdd(copyString("BlackIs1"), v.initBool(data[1] & 8));
    params.dictAdd(copyString("Rows"), v.initInt(data[1] >> 4));
    params.dictAdd(copyString("Columns"), v.initInt(1 + ((data[2] | (data[3] << 8)) % 4096)));
    Stream* base = new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), nullptr);
    Stream* top = base->makeFilter("CCITTFaxDecode", base, &params);
    params.free();
    vcFuzzCheckReadsAgree("ccitt", top, 97);
    delete top;
    return 0;
}
