// The MQ decoder in both modes: the first byte picks the mode, the number of contexts and the
// split point of a limited-mode restart; the rest is the codeword. Decoding never fails, so the
// target checks that it stays inside its tables and that cleanup ends the segment.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pdf/streams/MemStream.h"
#include "pdf/streams/jbig2/JArithmeticDecoder.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

VC_FUZZ_TARGET(mq)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size < 2 || size > (1u << 20)) {
        return 0;
    }
    bool limited = data[0] & 1;
    int contexts = 1 << ((data[0] >> 1) & 7);
    std::vector<char> bytes(data + 2, data + size);
    int n = static_cast<int>(bytes.size());
    int cut = n ? data[1] % (n + 1) : 0;
    MemStream str(bytes.data(), 0, static_cast<unsigned int>(n), nullptr);
    str.reset();
    JArithmeticDecoder dec;
    JArithmeticDecoderStats stats(contexts);
    JArithmeticDecoderStats intStats(512);
    if (limited) {
        dec.attachStream(&str, cut);
    } else {
        dec.attachStream(&str);
    }
    dec.start();
    bool restarted = !limited;
    for (int i = 0; i < 8 * n + 64; ++i) {
        dec.decodeBit(static_cast<unsigned int>(i % contexts), &stats);
        if (!restarted && dec.getBytesLeft() < 0) {
            dec.restart(n - cut);
            restarted = true;
        }
        if (i % 97 == 0) {
            int v;
            dec.decodeInt(&v, &intStats);
        }
    }
    dec.cleanup();
    if (limited && dec.getBytesLeft() > 0) {
        std::fprintf(stderr, "mq: cleanup left bytes in the segment\n");
        std::abort();
    }
    return 0;
}
