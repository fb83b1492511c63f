// JPEG 2000 header reading alone: getImageParams must answer from the boxes and the main header
// without decoding, on any bytes, and the answer must not depend on asking twice.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pdf/document/objects/Object.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/Stream.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

VC_FUZZ_TARGET(jpxparams)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > INT_MAX / 2) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    Object params;
    params.initNull();
    Stream* base = new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), nullptr);
    Stream* top = base->makeFilter("JPXDecode", base, &params);
    int bpc1 = 0, bpc2 = 0;
    StreamColorSpaceMode mode1 = streamCSNone, mode2 = streamCSNone;
    top->getImageParams(&bpc1, &mode1);
    top->getImageParams(&bpc2, &mode2);
    if (bpc1 != bpc2 || mode1 != mode2) {
        std::fprintf(stderr, "jpxparams: asking twice gave other answers\n");
        std::abort();
    }
    delete top;
    return 0;
}
