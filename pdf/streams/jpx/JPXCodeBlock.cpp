// JPXStream: the coding passes of code-blocks (significance propagation, magnitude refinement
// and cleanup, arithmetic-coded or, with the bypass, raw), once all packets of the tile are in.
#include <climits>

#include "pdf/document/base/Error.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/jbig2/JArithmeticDecoder.h"
#include "pdf/streams/jbig2/JArithmeticDecoderStats.h"
#include "pdf/streams/jpx/JPXStream.h"

namespace {

enum : unsigned char { fSig = 1, fNeg = 2, fVisit = 4, fRefined = 8 };

constexpr unsigned ctxRunLength = 17;
constexpr unsigned ctxUniform = 18;

void resetContexts(JArithmeticDecoderStats* stats)
{
    stats->reset();
    stats->setEntry(0, 4, 0);
    stats->setEntry(ctxRunLength, 3, 0);
    stats->setEntry(ctxUniform, 46, 0);
}

// Raw (bypass) bits of one segment, with the bit after each 0xFF byte stuffed; 0xFF past the end.
class RawBits {
public:
    RawBits(const unsigned char* dataA, size_t lengthA) : data(dataA), length(lengthA) { }
    int bit()
    {
        if (count == 0) {
            bool afterFF = current == 0xFF;
            current = pos < length ? data[pos++] : 0xFF;
            count = afterFF ? 7 : 8;
        }
        --count;
        return (current >> count) & 1;
    }

private:
    const unsigned char* data;
    size_t length;
    size_t pos = 0;
    unsigned current = 0;
    int count = 0;
};

// One code-block's passes over its flags (with a one-sample border) and coefficients.
struct BlockDecoder {
    int w, h, stride;
    size_t cstride; // row stride of the coefficients
    unsigned orientation;
    bool causal;
    unsigned char* flags; // at (0, 0), border around
    int32_t* coef;
    JArithmeticDecoder* mq;
    JArithmeticDecoderStats* stats;
    RawBits* raw;

    static int sig(unsigned char f) { return f & fSig; }

    // Neighbours below the stripe do not count in vertically causal mode.
    bool belowHidden(int y) const { return causal && (y & 3) == 3; }

    unsigned sigContext(const unsigned char* f, int y) const
    {
        bool hide = belowHidden(y);
        int hsum = sig(f[-1]) + sig(f[1]);
        int vsum = sig(f[-stride]) + (hide ? 0 : sig(f[stride]));
        int dsum = sig(f[-stride - 1]) + sig(f[-stride + 1]) +
                   (hide ? 0 : sig(f[stride - 1]) + sig(f[stride + 1]));
        if (orientation == 3) {
            int hv = hsum + vsum;
            if (dsum >= 3) {
                return 8;
            }
            if (dsum == 2) {
                return hv >= 1 ? 7 : 6;
            }
            if (dsum == 1) {
                return hv >= 2 ? 5 : hv == 1 ? 4 : 3;
            }
            return hv >= 2 ? 2 : hv == 1 ? 1 : 0;
        }
        if (orientation == 1) {
            int t = hsum;
            hsum = vsum;
            vsum = t;
        }
        if (hsum == 2) {
            return 8;
        }
        if (hsum == 1) {
            return vsum >= 1 ? 7 : dsum >= 1 ? 6 : 5;
        }
        if (vsum == 2) {
            return 4;
        }
        if (vsum == 1) {
            return 3;
        }
        return dsum >= 2 ? 2 : dsum == 1 ? 1 : 0;
    }

    static int contribution(unsigned char f) { return (f & fSig) ? ((f & fNeg) ? -1 : 1) : 0; }

    // Sign context and the bit it is XORed with.
    void signContext(const unsigned char* f, int y, unsigned* ctx, int* xorBit) const
    {
        int hc = contribution(f[-1]) + contribution(f[1]);
        int vc = contribution(f[-stride]) + (belowHidden(y) ? 0 : contribution(f[stride]));
        hc = hc > 1 ? 1 : hc < -1 ? -1 : hc;
        vc = vc > 1 ? 1 : vc < -1 ? -1 : vc;
        if (hc < 0) {
            hc = -hc;
            vc = -vc;
            *xorBit = 1;
        } else if (hc == 0 && vc < 0) {
            vc = -vc;
            *xorBit = 1;
        } else {
            *xorBit = 0;
        }
        // (h, v) now (1, 1) (1, 0) (1, -1) (0, 1) (0, 0)
        if (hc == 1) {
            *ctx = vc == 1 ? 13 : vc == 0 ? 12 : 11;
        } else {
            *ctx = vc == 1 ? 10 : 9;
        }
    }

    bool anyNeighbour(const unsigned char* f, int y) const
    {
        bool hide = belowHidden(y);
        return ((f[-1] | f[1] | f[-stride - 1] | f[-stride] | f[-stride + 1] |
                 (hide ? 0 : (f[stride - 1] | f[stride] | f[stride + 1]))) &
                fSig) != 0;
    }

    void becomeSignificant(unsigned char* f, int32_t* c, int plane, int negative)
    {
        *f |= fSig | (negative ? fNeg : 0);
        int32_t mag = int32_t(3) << plane;
        *c = negative ? -mag : mag;
    }

    void decodeSign(unsigned char* f, int32_t* c, int y, int plane)
    {
        unsigned ctx;
        int xorBit;
        signContext(f, y, &ctx, &xorBit);
        becomeSignificant(f, c, plane, mq->decodeBit(ctx, stats) ^ xorBit);
    }

    void significancePass(int plane)
    {
        for (int y0 = 0; y0 < h; y0 += 4) {
            int yEnd = y0 + 4 < h ? y0 + 4 : h;
            for (int x = 0; x < w; ++x) {
                for (int y = y0; y < yEnd; ++y) {
                    unsigned char* f = flags + y * stride + x;
                    if (*f & fSig) {
                        continue;
                    }
                    unsigned ctx = sigContext(f, y);
                    if (ctx == 0) {
                        continue;
                    }
                    int32_t* c = coef + y * cstride + x;
                    if (raw) {
                        if (raw->bit()) {
                            becomeSignificant(f, c, plane, raw->bit());
                        }
                    } else if (mq->decodeBit(ctx, stats)) {
                        decodeSign(f, c, y, plane);
                    }
                    *f |= fVisit;
                }
            }
        }
    }

    void refinementPass(int plane)
    {
        for (int y0 = 0; y0 < h; y0 += 4) {
            int yEnd = y0 + 4 < h ? y0 + 4 : h;
            for (int x = 0; x < w; ++x) {
                for (int y = y0; y < yEnd; ++y) {
                    unsigned char* f = flags + y * stride + x;
                    if ((*f & (fSig | fVisit)) != fSig) {
                        continue;
                    }
                    int bit;
                    if (raw) {
                        bit = raw->bit();
                    } else {
                        unsigned ctx = (*f & fRefined) ? 16 : anyNeighbour(f, y) ? 15 : 14;
                        bit = mq->decodeBit(ctx, stats);
                    }
                    int32_t* c = coef + y * cstride + x;
                    int32_t step = int32_t(1) << plane;
                    int32_t mag = *c < 0 ? -*c : *c;
                    mag += bit ? step : -step;
                    *c = *c < 0 ? -mag : mag;
                    *f |= fRefined | fVisit;
                }
            }
        }
    }

    void cleanupPass(int plane)
    {
        for (int y0 = 0; y0 < h; y0 += 4) {
            int yEnd = y0 + 4 < h ? y0 + 4 : h;
            for (int x = 0; x < w; ++x) {
                int y = y0;
                if (yEnd - y0 == 4) {
                    bool run = true;
                    for (int k = 0; k < 4 && run; ++k) {
                        unsigned char* f = flags + (y0 + k) * stride + x;
                        run = (*f & (fSig | fVisit)) == 0 && sigContext(f, y0 + k) == 0;
                    }
                    if (run) {
                        if (!mq->decodeBit(ctxRunLength, stats)) {
                            continue;
                        }
                        int r = mq->decodeBit(ctxUniform, stats) << 1;
                        r |= mq->decodeBit(ctxUniform, stats);
                        y = y0 + r;
                        decodeSign(flags + y * stride + x, coef + y * cstride + x, y, plane);
                        flags[y * stride + x] &= static_cast<unsigned char>(~fVisit);
                        ++y;
                    }
                }
                for (; y < yEnd; ++y) {
                    unsigned char* f = flags + y * stride + x;
                    if (!(*f & (fSig | fVisit))) {
                        if (mq->decodeBit(sigContext(f, y), stats)) {
                            decodeSign(f, coef + y * cstride + x, y, plane);
                        }
                    }
                    *f &= static_cast<unsigned char>(~fVisit);
                }
            }
        }
    }
};

} // namespace

void JPXStream::decodeCodeBlocks(JPXTileComp* tc)
{
    for (JPXResLevel& res : tc->resolutions) {
        for (JPXSubband& band : res.bands) {
            for (JPXCodeBlock& cb : band.codeBlocks) {
                if (!cb.segments.empty()) {
                    decodeCodeBlock(tc, &band, &cb);
                }
                // The received data is no longer needed.
                std::vector<unsigned char>().swap(cb.data);
                std::vector<JPXSegment>().swap(cb.segments);
            }
        }
    }
}

void JPXStream::decodeCodeBlock(JPXTileComp* tc, JPXSubband* band, JPXCodeBlock* cb)
{
    int numBps = band->magnitudeBits - static_cast<int>(cb->zeroBitPlanes);
    if (numBps <= 0 || numBps > jpxMaxBitPlanes) {
        // Nothing to decode, or more bit-planes than a sample can carry: left at 0.
        return;
    }
    int w = static_cast<int>(cb->x1 - cb->x0);
    int h = static_cast<int>(cb->y1 - cb->y0);
    int stride = w + 2;
    // The flags buffer is kept between code-blocks; coefficients go straight to the band's
    // place in the samples array (with one fraction bit until the reconstruction).
    flagScratch.assign(size_t(stride) * (h + 2), 0);
    uint32_t cstride = tc->x1 - tc->x0;
    size_t base =
        size_t(band->originY + (cb->y0 - band->y0)) * cstride + band->originX + (cb->x0 - band->x0);
    unsigned style = tc->params.coding.codeBlockStyle;

    JArithmeticDecoder mq;
    JArithmeticDecoderStats stats(19);
    resetContexts(&stats);
    BlockDecoder d;
    d.w = w;
    d.h = h;
    d.stride = stride;
    d.orientation = band->orientation;
    d.causal = (style & 8) != 0;
    d.flags = flagScratch.data() + stride + 1;
    d.coef = tc->samples.data() + base;
    d.cstride = cstride;
    d.mq = &mq;
    d.stats = &stats;
    d.raw = nullptr;

    size_t offset = 0;
    bool done = false;
    for (const JPXSegment& seg : cb->segments) {
        if (done) {
            break;
        }
        size_t avail = cb->data.size() - offset;
        size_t len = seg.length < avail ? seg.length : avail;
        if (len > size_t(INT_MAX)) {
            len = INT_MAX;
        }
        unsigned char* segData = cb->data.data() + offset;
        offset += len;
        unsigned firstType = seg.firstPass == 0 ? 2 : (seg.firstPass - 1) % 3;
        bool isRaw = (style & 1) && seg.firstPass >= 10 && firstType != 2;
        MemStream segStream(reinterpret_cast<char*>(segData), 0, static_cast<unsigned>(len),
                            nullptr);
        RawBits rawBits(segData, len);
        if (isRaw) {
            d.raw = &rawBits;
        } else {
            d.raw = nullptr;
            mq.attachStream(&segStream, static_cast<int>(len));
            mq.start();
        }
        for (unsigned p = seg.firstPass; p < seg.firstPass + seg.passes; ++p) {
            unsigned type = p == 0 ? 2 : (p - 1) % 3;
            int plane = numBps - 1 - static_cast<int>((p + 2) / 3);
            if (plane < 0) {
                done = true;
                break;
            }
            if (type == 0) {
                d.significancePass(plane);
            } else if (type == 1) {
                d.refinementPass(plane);
            } else {
                d.raw = nullptr;
                d.cleanupPass(plane);
                if (style & 32) {
                    int sym = 0;
                    for (int i = 0; i < 4; ++i) {
                        sym = (sym << 1) | mq.decodeBit(ctxUniform, &stats);
                    }
                    if (sym != 0xA) {
                        error(errSyntaxWarning, getPos(),
                              "Missing or invalid segmentation symbol in JPX stream");
                    }
                }
            }
            if (style & 2) {
                resetContexts(&stats);
            }
        }
        mq.attachStream(nullptr, 0);
    }
}
