#include "pdf/scan/patterns/GfxShadingBitBuf.h"

#include <cstdint>

#include "pdf/streams/Stream.h"

GfxShadingBitBuf::GfxShadingBitBuf(Stream* strA) : str(strA), bitBuf(0), nBits(0)
{
    str->reset();
}

GfxShadingBitBuf::~GfxShadingBitBuf()
{
    str->close();
}

int GfxShadingBitBuf::getBits(int n, unsigned int* val)
{
    if (n < 1 || n > 32) {
        return 0;
    }
    // 64 bits so that a 32-bit value never shifts by its own width.
    uint64_t v = 0;
    int need = n;
    while (need > 0) {
        if (nBits == 0) {
            int c = str->getChar();
            if (c < 0) {
                return 0;
            }
            bitBuf = c & 0xff;
            nBits = 8;
        }
        int take = need < nBits ? need : nBits;
        uint64_t bits = static_cast<uint64_t>(bitBuf >> (nBits - take)) & ((1u << take) - 1);
        v = (v << take) | bits;
        nBits -= take;
        need -= take;
    }
    *val = static_cast<unsigned int>(v);
    return 1;
}

void GfxShadingBitBuf::flushBits()
{
    bitBuf = 0;
    nBits = 0;
}
