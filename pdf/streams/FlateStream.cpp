#include "pdf/streams/FlateStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/EmbedStream.h"
#include "pdf/streams/StreamPredictor.h"

namespace {

// Eight input bytes as a number, the first one lowest.
inline uint64_t load64(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof(v));
    if constexpr (std::endian::native == std::endian::big) {
        v = __builtin_bswap64(v);
    }
    return v;
}

inline void copy16(unsigned char* dst, const unsigned char* src)
{
    unsigned char t[16];
    std::memcpy(t, src, sizeof(t));
    std::memcpy(dst, t, sizeof(t));
}

// Copies len bytes from src to dst 16 at a time, writing up to 15 bytes past dst + len. Each
// piece reads only bytes already final: src lies at least 16 bytes before dst, or after every
// byte written.
inline void copyChunks(unsigned char* dst, const unsigned char* src, int len)
{
    unsigned char* end = dst + len;
    do {
        copy16(dst, src);
        dst += 16;
        src += 16;
    } while (dst < end);
}

} // namespace

FlateStream::FlateStream(Stream* strA, int predictor, int columns, int colors, int bits)
    : FilterStream(strA), pred(nullptr), index(0), remain(0), outTotal(0), codeBuf(0), codeSize(0),
      inPos(0), inEnd(0), inEof(false), codeLengths{}, litCodeTab{nullptr, 0, 0},
      distCodeTab{nullptr, 0, 0}, litStore(nullptr), litStoreSize(0), distStore(nullptr),
      distStoreSize(0), compressedBlock(false), blockLen(0), endOfBlock(true), eof(true),
      exactInput(dynamic_cast<EmbedStream*>(strA) != nullptr)
{
    // The ring needs no clearing (a distance before the first byte is answered with zeros by
    // counting), but the slack a fast copy reads past the ring's end is kept determinate.
    std::memset(buf + flateRing, 0, flateSlack);
    if (predictor != 1) {
        pred =
            new StreamPredictor(&FlateStream::readRawBlock, this, predictor, columns, colors, bits);
        if (!pred->isOk()) {
            delete pred;
            pred = nullptr;
        }
    }
}

FlateStream::~FlateStream()
{
    gfree(litStore);
    gfree(distStore);
    delete pred;
    delete str;
}

void FlateStream::reset()
{
    index = 0;
    remain = 0;
    outTotal = 0;
    codeBuf = 0;
    codeSize = 0;
    inPos = 0;
    inEnd = 0;
    inEof = false;
    freeCodeTabs();
    compressedBlock = false;
    blockLen = 0;
    endOfBlock = true;
    eof = true;
    if (pred) {
        pred->reset();
    }
    str->reset();

    int cmf = str->getChar();
    int flg = str->getChar();
    if (cmf == EOF || flg == EOF) {
        return;
    }
    if ((cmf & 0x0f) != 8) {
        error(errSyntaxError, sourcePos(), "Unknown compression method in flate stream");
        return;
    }
    if (((cmf << 8) + flg) % 31 != 0) {
        error(errSyntaxError, sourcePos(), "Bad FCHECK in flate stream");
        return;
    }
    if (flg & 0x20) {
        error(errSyntaxError, sourcePos(), "FDICT bit set in flate stream");
        return;
    }
    eof = false;
}

int FlateStream::predGetChar()
{
    return pred->getChar();
}

int FlateStream::lookChar()
{
    if (pred) {
        return pred->lookChar();
    }
    while (remain == 0) {
        if (endOfBlock && eof) {
            return EOF;
        }
        readSome();
    }
    return buf[index];
}

int FlateStream::getBlock(char* blk, int size)
{
    if (pred) {
        return pred->getBlock(blk, size);
    }
    return getRawBlock(reinterpret_cast<unsigned char*>(blk), size);
}

int FlateStream::readRawBlock(void* source, unsigned char* blk, int size)
{
    return static_cast<FlateStream*>(source)->getRawBlock(blk, size);
}

int FlateStream::getRawBlock(unsigned char* blk, int size)
{
    int n = 0;
    while (n < size) {
        if (remain == 0) {
            if (endOfBlock && eof) {
                break;
            }
            readSome();
            continue;
        }
        int m = std::min({size - n, remain, flateRing - index});
        std::memcpy(blk + n, buf + index, static_cast<size_t>(m));
        index = (index + m) & flateRingMask;
        remain -= m;
        n += m;
    }
    return n;
}

void FlateStream::readSome()
{
    if (endOfBlock && !startBlock()) {
        return;
    }
    if (compressedBlock) {
        readCompressed();
    } else {
        readStored();
    }
}

void FlateStream::readCompressed()
{
    // A batch of up to a window's worth of bytes: the ring keeps the window behind them.
    int got = 0;
    while (got < flateWindow && !endOfBlock) {
        if (!exactInput) {
            got += decodeFast(flateWindow - got);
            if (endOfBlock || got >= flateWindow) {
                break;
            }
        }
        int n = decodeSymbol();
        if (n < 0) {
            break;
        }
        got += n;
    }
}

int FlateStream::decodeFast(int limit)
{
    const int w = (index + remain) & flateRingMask;
    if (w > flateRing - flateMaxMatch) {
        return 0;
    }
    if (inEnd - inPos < 8 && (!fillInput() || inEnd - inPos < 8)) {
        return 0;
    }

    const uint32_t* const litCodes = litCodeTab.codes;
    const int litRoot = litCodeTab.rootBits;
    const uint64_t litMask = (uint64_t{1} << litRoot) - 1;
    const uint64_t litSubMask = (uint64_t{1} << (litCodeTab.maxLen - litRoot)) - 1;
    const uint32_t* const distCodes = distCodeTab.codes;
    const int distRoot = distCodeTab.rootBits;
    const uint64_t distMask = (uint64_t{1} << distRoot) - 1;
    const uint64_t distSubMask = (uint64_t{1} << (distCodeTab.maxLen - distRoot)) - 1;

    // A symbol starts only below stop, so that its bytes (and a copy's overrun into the slack)
    // end before the ring does.
    unsigned char* out = buf + w;
    unsigned char* const outStart = out;
    unsigned char* const stop = buf + std::min(flateRing - flateMaxMatch, w + limit);
    const uint64_t totalBefore = outTotal;
    const unsigned char* in = inBuf + inPos;
    const unsigned char* inTop = inBuf + inEnd;
    uint64_t bits = codeBuf;
    int nbits = codeSize;
    bool failed = false;

    while (out < stop) {
        // A length with its distance takes at most 15 + 5 + 15 + 13 = 48 bits.
        if (nbits < 48) {
            if (inTop - in < 8) {
                inPos = static_cast<int>(in - inBuf);
                fillInput();
                in = inBuf + inPos;
                inTop = inBuf + inEnd;
                if (inTop - in < 8) {
                    break;
                }
            }
            bits |= load64(in) << nbits;
            in += (63 - nbits) >> 3;
            nbits |= 56;
        }
        uint32_t e = litCodes[bits & litMask];
        if (e & flateEntryLink) {
            e = litCodes[(e >> 16) + ((bits >> litRoot) & litSubMask)];
        }
        int n = static_cast<int>(e & 0xff);
        bits >>= n;
        nbits -= n;
        if (e & flateEntryLiteral) {
            *out++ = static_cast<unsigned char>(e >> 16);
            continue;
        }
        if (!(e & flateEntryBase)) {
            if (e & flateEntryEnd) {
                endOfBlock = true;
            } else {
                failed = true;
            }
            break;
        }
        int extra = static_cast<int>((e >> 8) & 0xf);
        int len = static_cast<int>(e >> 16) + static_cast<int>(bits & ((1u << extra) - 1));
        bits >>= extra;
        nbits -= extra;

        e = distCodes[bits & distMask];
        if (e & flateEntryLink) {
            e = distCodes[(e >> 16) + ((bits >> distRoot) & distSubMask)];
        }
        if (!(e & flateEntryBase)) {
            failed = true;
            break;
        }
        n = static_cast<int>(e & 0xff);
        bits >>= n;
        nbits -= n;
        extra = static_cast<int>((e >> 8) & 0xf);
        int dist = static_cast<int>(e >> 16) + static_cast<int>(bits & ((1u << extra) - 1));
        bits >>= extra;
        nbits -= extra;

        int o = static_cast<int>(out - buf);
        uint64_t done = totalBefore + static_cast<uint64_t>(out - outStart);
        if (done < static_cast<uint64_t>(dist)) {
            copyMatchSlow(o, len, dist, done);
        } else if (dist <= o) {
            const unsigned char* src = out - dist;
            if (dist >= 16) {
                copyChunks(out, src, len);
            } else if (dist == 1) {
                unsigned char run[16];
                std::memset(run, *src, sizeof(run));
                for (int k = 0; k < len; k += 16) {
                    std::memcpy(out + k, run, sizeof(run));
                }
            } else {
                // A short repeating pattern: copy it byte by byte until it spans at least 16
                // bytes, then in pieces from a whole number of periods back.
                int period = dist;
                while (period < 16) {
                    period += dist;
                }
                int head = std::min(len, period - dist);
                for (int k = 0; k < head; ++k) {
                    out[k] = src[k];
                }
                if (len > head) {
                    copyChunks(out + head, out + head - period, len - head);
                }
            }
        } else if (o + flateRing - dist + len <= flateRing) {
            // The source lies at the far end of the ring, a window or more after the output.
            copyChunks(out, buf + o + flateRing - dist, len);
        } else {
            copyMatchSlow(o, len, dist, done);
        }
        out += len;
    }

    codeBuf = bits;
    codeSize = nbits;
    inPos = static_cast<int>(in - inBuf);
    int produced = static_cast<int>(out - outStart);
    remain += produced;
    outTotal += static_cast<uint64_t>(produced);
    if (failed) {
        error(errSyntaxError, sourcePos(), "Unexpected end of file in flate stream");
        endOfBlock = eof = true;
    }
    return produced;
}

int FlateStream::decodeSymbol()
{
    const int w = (index + remain) & flateRingMask;
    uint32_t e = getHuffmanCodeWord(&litCodeTab);
    if (e & flateEntryLiteral) {
        buf[w] = static_cast<unsigned char>(e >> 16);
        ++remain;
        ++outTotal;
        return 1;
    }
    if (!(e & flateEntryBase)) {
        if (e & flateEntryEnd) {
            endOfBlock = true;
            return -1;
        }
        goto err;
    }
    {
        int len = static_cast<int>(e >> 16);
        int extra = static_cast<int>((e >> 8) & 0xf);
        if (extra > 0) {
            int v = getCodeWord(extra);
            if (v == EOF) {
                goto err;
            }
            len += v;
        }
        e = getHuffmanCodeWord(&distCodeTab);
        if (!(e & flateEntryBase)) {
            goto err;
        }
        int dist = static_cast<int>(e >> 16);
        extra = static_cast<int>((e >> 8) & 0xf);
        if (extra > 0) {
            int v = getCodeWord(extra);
            if (v == EOF) {
                goto err;
            }
            dist += v;
        }
        copyMatchSlow(w, len, dist, outTotal);
        remain += len;
        outTotal += static_cast<uint64_t>(len);
        return len;
    }

err:
    error(errSyntaxError, sourcePos(), "Unexpected end of file in flate stream");
    endOfBlock = eof = true;
    return -1;
}

void FlateStream::copyMatchSlow(int w, int len, int dist, uint64_t total)
{
    for (int k = 0; k < len; ++k) {
        // A byte before the first one of this pass reads as zero.
        unsigned char c = static_cast<uint64_t>(dist) > total + static_cast<uint64_t>(k)
                              ? 0
                              : buf[(w + k - dist) & flateRingMask];
        buf[(w + k) & flateRingMask] = c;
    }
}

void FlateStream::readStored()
{
    const int want = blockLen < flateWindow ? blockLen : flateWindow;
    const int w = (index + remain) & flateRingMask;
    int got = 0;
    // Whole bytes the bit reader took ahead come first, then the buffered input, then the
    // source itself.
    while (got < want && codeSize >= 8) {
        buf[(w + got) & flateRingMask] = static_cast<unsigned char>(codeBuf);
        codeBuf >>= 8;
        codeSize -= 8;
        ++got;
    }
    if (codeSize == 0) {
        codeBuf = 0;
    }
    while (got < want && inPos < inEnd) {
        int pos = (w + got) & flateRingMask;
        int piece = std::min({want - got, inEnd - inPos, flateRing - pos});
        std::memcpy(buf + pos, inBuf + inPos, static_cast<size_t>(piece));
        inPos += piece;
        got += piece;
    }
    while (got < want) {
        int pos = (w + got) & flateRingMask;
        int piece = std::min(want - got, flateRing - pos);
        int n = inEof ? 0 : str->getBlock(reinterpret_cast<char*>(buf + pos), piece);
        if (n < 0) {
            n = 0;
        }
        got += n;
        if (n < piece) {
            // The data ends inside the stored block: keep what came.
            endOfBlock = eof = true;
            break;
        }
    }
    remain += got;
    outTotal += static_cast<uint64_t>(got);
    blockLen -= want;
    if (blockLen == 0) {
        endOfBlock = true;
    }
}

bool FlateStream::startBlock()
{
    freeCodeTabs();

    int blockHdr = getCodeWord(3);
    if (blockHdr == EOF) {
        // Data that simply stops between two blocks (or before the first) holds no bits at
        // all; that ends the stream quietly.
        if (codeSize > 0) {
            goto errHeader;
        }
        endOfBlock = eof = true;
        return false;
    }
    if (blockHdr & 1) {
        eof = true;
    }
    switch (blockHdr >> 1) {
    case 0: {
        compressedBlock = false;
        int b[4];
        for (int& v : b) {
            if ((v = getStoredHeaderByte()) == EOF) {
                goto errHeader;
            }
        }
        blockLen = b[0] | (b[1] << 8);
        int nlen = b[2] | (b[3] << 8);
        if ((blockLen ^ nlen) != 0xffff) {
            error(errSyntaxError, sourcePos(), "Bad uncompressed block length in flate stream");
        }
        break;
    }
    case 1:
        compressedBlock = true;
        litCodeTab = fixedLitCodeTab;
        distCodeTab = fixedDistCodeTab;
        break;
    case 2:
        compressedBlock = true;
        if (!readDynamicCodes()) {
            endOfBlock = eof = true;
            return false;
        }
        break;
    default:
        goto errHeader;
    }
    endOfBlock = false;
    return true;

errHeader:
    error(errSyntaxError, sourcePos(), "Bad block header in flate stream");
    endOfBlock = eof = true;
    return false;
}

int FlateStream::getStoredHeaderByte()
{
    // The header's remaining bits pad the byte; whole bytes the bit reader took ahead are
    // the start of LEN.
    int pad = codeSize & 7;
    codeBuf >>= pad;
    codeSize -= pad;
    if (codeSize >= 8) {
        int c = static_cast<int>(codeBuf & 0xff);
        codeBuf >>= 8;
        codeSize -= 8;
        return c;
    }
    return nextByte();
}

uint32_t FlateStream::getHuffmanCodeWord(const FlateHuffmanTab* tab)
{
    auto lookUp = [tab](uint64_t bits) {
        uint32_t e = tab->codes[bits & ((uint64_t{1} << tab->rootBits) - 1)];
        if (e & flateEntryLink) {
            uint64_t subMask = (uint64_t{1} << (tab->maxLen - tab->rootBits)) - 1;
            e = tab->codes[(e >> 16) + ((bits >> tab->rootBits) & subMask)];
        }
        return e;
    };
    while (codeSize < tab->maxLen) {
        if (exactInput && codeSize > 0) {
            // The bits held may already be a whole code; the entries of a code repeat for
            // every value of the bits above it, and those bits are zero here.
            uint32_t e = lookUp(codeBuf);
            int len = static_cast<int>(e & 0xff);
            if (len != 0 && len <= codeSize) {
                break;
            }
        }
        int c = nextByte();
        if (c == EOF) {
            break;
        }
        codeBuf |= static_cast<uint64_t>(c) << codeSize;
        codeSize += 8;
    }
    if (codeSize == 0) {
        return 0;
    }
    uint32_t e = lookUp(codeBuf);
    int len = static_cast<int>(e & 0xff);
    if (len == 0 || len > codeSize) {
        return 0;
    }
    codeBuf >>= len;
    codeSize -= len;
    return e;
}

int FlateStream::getCodeWord(int n)
{
    while (codeSize < n) {
        int c = nextByte();
        if (c == EOF) {
            return EOF;
        }
        codeBuf |= static_cast<uint64_t>(c) << codeSize;
        codeSize += 8;
    }
    int v = static_cast<int>(codeBuf & ((uint64_t{1} << n) - 1));
    codeBuf >>= n;
    codeSize -= n;
    return v;
}

int FlateStream::nextByte()
{
    if (exactInput) {
        return str->getChar();
    }
    if (inPos == inEnd && !fillInput()) {
        return EOF;
    }
    return inBuf[inPos++];
}

bool FlateStream::fillInput()
{
    if (inEof) {
        return false;
    }
    int rest = inEnd - inPos;
    if (inPos > 0) {
        std::memmove(inBuf, inBuf + inPos, static_cast<size_t>(rest));
        inPos = 0;
        inEnd = rest;
    }
    int n = str->getBlock(reinterpret_cast<char*>(inBuf + inEnd), flateInSize - inEnd);
    if (n <= 0) {
        inEof = true;
        return false;
    }
    inEnd += n;
    return true;
}

void FlateStream::freeCodeTabs()
{
    litCodeTab = {nullptr, 0, 0};
    distCodeTab = {nullptr, 0, 0};
}

unsigned int FlateStream::getPos()
{
    unsigned int pos = str->getPos();
    unsigned int ahead = static_cast<unsigned int>(inEnd - inPos);
    return pos >= ahead ? pos - ahead : 0;
}

int FlateStream::sourcePos()
{
    return static_cast<int>(getPos());
}

GString* FlateStream::getPSFilter(int psLevel, const char* indent)
{
    if (psLevel < 3 || pred) {
        return nullptr;
    }
    GString* s = str->getPSFilter(psLevel, indent);
    if (!s) {
        return nullptr;
    }
    s->append(indent)->append("<< >> /FlateDecode filter\n");
    return s;
}

bool FlateStream::isBinary(bool)
{
    return str->isBinary(true);
}
