#pragma once
// Reads mesh shading data: values of 1 to 32 bits, most significant bit first across byte
// boundaries. The stream is borrowed: reset when made, closed when done.
class Stream;

class GfxShadingBitBuf {
public:
    explicit GfxShadingBitBuf(Stream* strA);
    ~GfxShadingBitBuf();

    GfxShadingBitBuf(const GfxShadingBitBuf&) = delete;
    GfxShadingBitBuf& operator=(const GfxShadingBitBuf&) = delete;

    // 1 with the value, or 0 when the data ends inside it or n is outside 1 .. 32.
    int getBits(int n, unsigned int* val);
    // Drops the unread bits of the current byte.
    void flushBits();

private:
    Stream* str;
    int bitBuf;
    int nBits;
};
