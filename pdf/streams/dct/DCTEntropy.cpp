// DCTStream: the Huffman-coded data (T.81 F.2 and G.2): bits, symbols, data units, scans and
// restart intervals.
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/streams/dct/DCTStream.h"
#include "pdf/streams/dct/DCTTables.h"

namespace {

// Value of readHuffSym when no symbol could be read.
constexpr int huffFailed = 9999;

// Coefficients are held in 16 bits; bad data must not wrap them.
inline int16_t clamp16(int v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// The amplitude of T.81 F.2.2.1 (Figure F.12) from its size and bits, without a branch: a
// leading 0 bit marks a negative value, offset by 2^size - 1.
inline int extendAmp(int bits, int size)
{
    return bits + (((bits >> (size - 1)) - 1) & (1 - (1 << size)));
}

} // namespace

void buildHuffLookup(DCTHuffTable* tbl)
{
    std::memset(tbl->lookup, 0, sizeof(tbl->lookup));
    for (int len = 1; len <= dctHuffLookupBits; ++len) {
        for (int k = 0; k < tbl->numCodes[len]; ++k) {
            int code = tbl->firstCode[len] + k;
            // An over-full table has codes that do not fit their length: left to the slow path.
            if (code >= (1 << len)) {
                break;
            }
            int shift = dctHuffLookupBits - len;
            unsigned short entry =
                static_cast<unsigned short>((len << 8) | tbl->sym[(tbl->firstSym[len] + k) & 0xff]);
            for (int i = code << shift; i < (code + 1) << shift; ++i) {
                tbl->lookup[i] = entry;
            }
        }
    }
}

void DCTStream::restart()
{
    bitBuf = 0;
    bitCount = 0;
    dataEnded = false;
    restartCtr = restartInterval;
    for (int i = 0; i < numComps; ++i) {
        compInfo[i].prevDC = 0;
    }
    eobRun = 0;
}

bool DCTStream::checkRestart()
{
    if (restartInterval > 0 && restartCtr == 0) {
        if (readMarker() != restartMarker) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Bad DCT data: incorrect restart marker");
            return false;
        }
        restartMarker = restartMarker == 0xd7 ? 0xd0 : restartMarker + 1;
        restart();
    }
    return true;
}

inline bool DCTStream::takeWholeBytes()
{
    // Most of the data holds no 0xFF (F.1.2.3 stuffs each one with a zero byte): then the next
    // eight bytes are bits as they stand, and as many as fit are taken at once.
    if (inEnd - inPos < 8) {
        return false;
    }
    uint64_t w;
    std::memcpy(&w, inBuf + inPos, 8);
    w = __builtin_bswap64(w);
    const uint64_t inv = ~w;
    if (((inv - 0x0101010101010101ull) & ~inv & 0x8080808080808080ull) != 0) {
        return false;
    }
    const int take = (64 - bitCount) >> 3;
    bitBuf |= (w >> (64 - 8 * take)) << (64 - bitCount - 8 * take);
    bitCount += 8 * take;
    inPos += take;
    return true;
}

inline void DCTStream::ensureBits(int n)
{
    if (bitCount < n && (dataEnded || !takeWholeBytes())) {
        fillBits();
    }
}

void DCTStream::fillBits()
{
    // Whole bytes only, and never past a marker: its 0xFF is kept in markerPending for
    // readMarker, so that bits read ahead never swallow a restart marker or the next segment.
    while (bitCount <= 56 && !dataEnded) {
        if (takeWholeBytes()) {
            continue;
        }
        if (markerPending) {
            dataEnded = true;
            break;
        }
        int c = nextByte();
        if (c == EOF) {
            dataEnded = true;
            break;
        }
        if (c == 0xff) {
            int c2 = peekByte();
            while (c2 == 0xff) {
                nextByte();
                c2 = peekByte();
            }
            if (c2 == 0x00) {
                nextByte();
            } else {
                markerPending = c2 != EOF;
                dataEnded = true;
                break;
            }
        }
        bitBuf |= static_cast<uint64_t>(c) << (56 - bitCount);
        bitCount += 8;
    }
}

int DCTStream::readBits(int n)
{
    if (bitCount < n) {
        fillBits();
        if (bitCount < n) {
            if (markerPending) {
                error(errSyntaxError, static_cast<int>(getPos()),
                      "Bad DCT data: missing 00 after ff");
            }
            return EOF;
        }
    }
    int v = static_cast<int>(bitBuf >> (64 - n));
    bitBuf <<= n;
    bitCount -= n;
    return v;
}

inline int DCTStream::decodeHuffSym(const DCTHuffTable* table)
{
    unsigned short e = table->lookup[bitBuf >> (64 - dctHuffLookupBits)];
    int len = e >> 8;
    if (len > 0 && len <= bitCount) {
        bitBuf <<= len;
        bitCount -= len;
        return e & 0xff;
    }
    return readLongHuffSym(table);
}

int DCTStream::readHuffSym(const DCTHuffTable* table)
{
    if (bitCount < 16) {
        fillBits();
    }
    return decodeHuffSym(table);
}

int DCTStream::readLongHuffSym(const DCTHuffTable* table)
{
    // Longer codes from the bits at hand, with the canonical order of F.2.2.3: the first length
    // whose first code is past the bits read so far ends the search.
    if (bitCount >= 16) {
        for (int len = dctHuffLookupBits + 1; len <= 16; ++len) {
            const int code = static_cast<int>(bitBuf >> (64 - len));
            if (code - table->firstCode[len] < table->numCodes[len] &&
                code >= table->firstCode[len]) {
                bitBuf <<= len;
                bitCount -= len;
                return table->sym[(table->firstSym[len] + code - table->firstCode[len]) & 0xff];
            }
        }
    }
    // The last bits of the data (and codes the look-up leaves out) one bit at a time.
    int code = 0;
    for (int len = 1; len <= 16; ++len) {
        int bit = readBits(1);
        if (bit == EOF) {
            return huffFailed;
        }
        code = (code << 1) | bit;
        if (code < table->firstCode[len]) {
            break;
        }
        if (code - table->firstCode[len] < table->numCodes[len]) {
            return table->sym[(table->firstSym[len] + code - table->firstCode[len]) & 0xff];
        }
    }
    error(errSyntaxError, static_cast<int>(getPos()), "Bad Huffman code in DCT stream");
    return huffFailed;
}

bool DCTStream::readAmp(int size, int* amp)
{
    if (size == 0) {
        *amp = 0;
        return true;
    }
    // Sizes above 16 name no amplitude of 8-bit data.
    if (size > 16) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad Huffman code in DCT stream");
        return false;
    }
    int bits = readBits(size);
    if (bits == EOF) {
        return false;
    }
    *amp = extendAmp(bits, size);
    return true;
}

bool DCTStream::readDataUnit(const DCTHuffTable* dcTable, const DCTHuffTable* acTable, int* prevDC,
                             int16_t* data)
{
    ensureBits(32);
    int size = decodeHuffSym(dcTable);
    int amp;
    if (size == huffFailed || !readAmp(size, &amp)) {
        return false;
    }
    *prevDC = clamp16(*prevDC + amp);
    std::memset(data, 0, 64 * sizeof(int16_t));
    data[0] = static_cast<int16_t>(*prevDC);
    int i = 1;
    while (i <= 63) {
        // 32 bits hold any code and its amplitude (at most 16 + 15): one refill test for both.
        ensureBits(32);
        int sym = decodeHuffSym(acTable);
        if (sym == huffFailed) {
            return false;
        }
        const int run = sym >> 4;
        const int bitsSize = sym & 0x0f;
        if (bitsSize == 0) {
            if (sym == 0x00) { // end of block
                break;
            }
            if (sym == 0xf0) { // sixteen zeros
                i += 16;
                continue;
            }
            // No such symbol in T.81 F.1.2.2: taken as a run ending on a zero.
            i += run + 1;
            continue;
        }
        int bits;
        if (bitCount >= bitsSize) {
            bits = static_cast<int>(bitBuf >> (64 - bitsSize));
            bitBuf <<= bitsSize;
            bitCount -= bitsSize;
        } else if ((bits = readBits(bitsSize)) == EOF) {
            return false;
        }
        i += run;
        if (i > 63) {
            break;
        }
        // At most 15 bits: always within the 16 bits of a coefficient.
        data[dctZigZag[i]] = static_cast<int16_t>(extendAmp(bits, bitsSize));
        ++i;
    }
    return true;
}

bool DCTStream::readProgressiveDataUnit(const DCTHuffTable* dcTable, const DCTHuffTable* acTable,
                                        int* prevDC, int16_t* data)
{
    const int al = scanInfo.al;
    const int last = scanInfo.lastCoeff;
    int i = scanInfo.firstCoeff;
    int amp;

    // One correction bit for a coefficient already known: it adds to the magnitude (T.81 G.1.2.3).
    auto correct = [&](int j) {
        int bit = readBits(1);
        if (bit == EOF) {
            return false;
        }
        if (bit) {
            data[j] = clamp16(data[j] >= 0 ? data[j] + (1 << al) : data[j] - (1 << al));
        }
        return true;
    };
    auto correctRest = [&](int from) {
        for (int k = from; k <= last; ++k) {
            if (data[dctZigZag[k]] != 0 && !correct(dctZigZag[k])) {
                return false;
            }
        }
        return true;
    };

    if (i == 0) {
        if (scanInfo.ah == 0) {
            int size = readHuffSym(dcTable);
            if (size == huffFailed || !readAmp(size, &amp)) {
                return false;
            }
            *prevDC = clamp16(*prevDC + amp);
            data[0] = clamp16(data[0] + *prevDC * (1 << al));
        } else {
            int bit = readBits(1);
            if (bit == EOF) {
                return false;
            }
            if (bit) {
                data[0] = clamp16(data[0] + (1 << al));
            }
        }
        i = 1;
    }
    if (last == 0) {
        return true;
    }
    if (eobRun > 0) {
        --eobRun;
        return correctRest(i);
    }
    while (i <= last) {
        int sym = readHuffSym(acTable);
        if (sym == huffFailed) {
            return false;
        }
        int run = sym >> 4;
        int size = sym & 0x0f;
        if (sym == 0xf0) {
            // Sixteen zero coefficients, correcting the known ones passed on the way.
            int zeros = 0;
            while (zeros < 16 && i <= last) {
                int j = dctZigZag[i];
                if (data[j] == 0) {
                    ++zeros;
                } else if (!correct(j)) {
                    return false;
                }
                ++i;
            }
        } else if (size == 0) {
            // End of band, for this data unit and the next eobRun - 1.
            eobRun = 1 << run;
            if (run > 0) {
                int bits = readBits(run);
                if (bits == EOF) {
                    return false;
                }
                eobRun += bits;
            }
            --eobRun;
            return correctRest(i);
        } else {
            if (!readAmp(size, &amp)) {
                return false;
            }
            int zeros = 0;
            while (i <= last) {
                int j = dctZigZag[i++];
                if (data[j] != 0) {
                    if (!correct(j)) {
                        return false;
                    }
                } else if (zeros < run) {
                    ++zeros;
                } else {
                    data[j] = clamp16(amp * (1 << al));
                    break;
                }
            }
        }
    }
    return true;
}

bool DCTStream::readDataUnitFor(int cc, int16_t* data)
{
    const DCTHuffTable* dc = &dcHuffTables[scanInfo.dcHuffTable[cc] & 3];
    const DCTHuffTable* ac = &acHuffTables[scanInfo.acHuffTable[cc] & 3];
    return progressive ? readProgressiveDataUnit(dc, ac, &compInfo[cc].prevDC, data)
                       : readDataUnit(dc, ac, &compInfo[cc].prevDC, data);
}

bool DCTStream::readMCURow()
{
    int16_t data[64];
    unsigned char samples[64];
    for (int x1 = 0, mx = 0; x1 < width; x1 += mcuWidth, ++mx) {
        if (!checkRestart()) {
            return false;
        }
        for (int cc = 0; cc < numComps; ++cc) {
            int h = compInfo[cc].hSample, v = compInfo[cc].vSample;
            for (int y2 = 0; y2 < v; ++y2) {
                for (int x2 = 0; x2 < h; ++x2) {
                    if (!readDataUnitFor(cc, data)) {
                        return false;
                    }
                    transformDataUnit(data, quantTables[compInfo[cc].quantTable], samples);
                    storeDataUnit(cc, samples, mx * h + x2, y2);
                }
            }
        }
        --restartCtr;
    }
    colorTransformRow();
    return true;
}

void DCTStream::readScan()
{
    if (scanInfo.numComps == 1) {
        // One component: its data units in raster order over the component's own size.
        int cc = 0;
        while (cc < numComps && !scanInfo.comp[cc]) {
            ++cc;
        }
        if (cc == numComps) {
            return;
        }
        int dx1 = mcuWidth / compInfo[cc].hSample;
        int dy1 = mcuHeight / compInfo[cc].vSample;
        for (int y1 = 0, by = 0; y1 < height; y1 += dy1, ++by) {
            for (int x1 = 0, bx = 0; x1 < width; x1 += dx1, ++bx) {
                if (!checkRestart()) {
                    return;
                }
                int16_t* data =
                    frameBuf[cc] + (static_cast<int64_t>(by) * frameBlocksW[cc] + bx) * 64;
                if (!readDataUnitFor(cc, data)) {
                    return;
                }
                --restartCtr;
            }
        }
        return;
    }
    for (int y1 = 0, my = 0; y1 < height; y1 += mcuHeight, ++my) {
        for (int x1 = 0, mx = 0; x1 < width; x1 += mcuWidth, ++mx) {
            if (!checkRestart()) {
                return;
            }
            for (int cc = 0; cc < numComps; ++cc) {
                if (!scanInfo.comp[cc]) {
                    continue;
                }
                int h = compInfo[cc].hSample, v = compInfo[cc].vSample;
                for (int y2 = 0; y2 < v; ++y2) {
                    for (int x2 = 0; x2 < h; ++x2) {
                        int64_t bx = static_cast<int64_t>(mx) * h + x2;
                        int64_t by = static_cast<int64_t>(my) * v + y2;
                        int16_t* data = frameBuf[cc] + (by * frameBlocksW[cc] + bx) * 64;
                        if (!readDataUnitFor(cc, data)) {
                            return;
                        }
                    }
                }
            }
            --restartCtr;
        }
    }
}
