#include "pdf/streams/StreamPredictor.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "pdf/document/base/gmem.h"
#include "pdf/streams/Stream.h"

namespace {

constexpr int kMaxComps = 32;
constexpr int kMaxRowBits = 2147483640;

int paeth(int left, int up, int upLeft)
{
    int p = left + up - upLeft;
    int pa = std::abs(p - left);
    int pb = std::abs(p - up);
    int pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc) {
        return left;
    }
    return pb <= pc ? up : upLeft;
}

// Reads n (<= 16) bits at bit offset pos of line, most significant first.
unsigned int readBits(const unsigned char* line, int64_t pos, int n)
{
    unsigned int v = 0;
    for (int k = 0; k < n; ++k, ++pos) {
        v = (v << 1) | ((line[pos >> 3] >> (7 - (pos & 7))) & 1u);
    }
    return v;
}

// Writes the low n bits of v at bit offset pos of line; the other bits are kept.
void writeBits(unsigned char* line, int64_t pos, int n, unsigned int v)
{
    for (int k = n - 1; k >= 0; --k, ++pos) {
        unsigned int mask = 0x80u >> (pos & 7);
        if ((v >> k) & 1u) {
            line[pos >> 3] = static_cast<unsigned char>(line[pos >> 3] | mask);
        } else {
            line[pos >> 3] = static_cast<unsigned char>(line[pos >> 3] & ~mask);
        }
    }
}

// A filter without a row reader of its own: its raw bytes one by one.
int readRawChars(void* source, unsigned char* out, int n)
{
    auto* str = static_cast<Stream*>(source);
    int got = 0;
    while (got < n) {
        const int c = str->getRawChar();
        if (c == EOF) {
            break;
        }
        out[got++] = static_cast<unsigned char>(c);
    }
    return got;
}

} // namespace

StreamPredictor::StreamPredictor(Stream* strA, int predictorA, int widthA, int nCompsA, int nBitsA)
    : StreamPredictor(&readRawChars, strA, predictorA, widthA, nCompsA, nBitsA)
{ }

StreamPredictor::StreamPredictor(RawReader readerA, void* sourceA, int predictorA, int widthA,
                                 int nCompsA, int nBitsA)
    : reader(readerA), source(sourceA), predictor(predictorA), width(widthA), nComps(nCompsA),
      nBits(nBitsA), nVals(0), pixBytes(0), rowBytes(0), predLine(nullptr), prevLine(nullptr),
      predIdx(0), ok(false)
{
    // Bounded so that the row's size in bits, rounded up to bytes, stays an int.
    if (width <= 0 || nComps < 1 || nComps > kMaxComps || nBits < 1 || nBits > 16 ||
        width >= INT_MAX / nComps) {
        return;
    }
    nVals = width * nComps;
    if (nVals >= kMaxRowBits / nBits) {
        return;
    }
    pixBytes = (nComps * nBits + 7) >> 3;
    rowBytes = ((nVals * nBits + 7) >> 3) + pixBytes;
    predLine = static_cast<unsigned char*>(gmalloc(rowBytes));
    prevLine = static_cast<unsigned char*>(gmalloc(rowBytes));
    ok = true;
    reset();
}

StreamPredictor::~StreamPredictor()
{
    gfree(predLine);
    gfree(prevLine);
}

void StreamPredictor::reset()
{
    if (!ok) {
        return;
    }
    std::memset(predLine, 0, static_cast<size_t>(rowBytes));
    std::memset(prevLine, 0, static_cast<size_t>(rowBytes));
    predIdx = rowBytes;
}

int StreamPredictor::lookChar()
{
    if (predIdx >= rowBytes && !getNextLine()) {
        return EOF;
    }
    return predLine[predIdx];
}

int StreamPredictor::getChar()
{
    if (predIdx >= rowBytes && !getNextLine()) {
        return EOF;
    }
    return predLine[predIdx++];
}

int StreamPredictor::getBlock(char* blk, int size)
{
    int n = 0;
    while (n < size) {
        if (predIdx >= rowBytes && !getNextLine()) {
            break;
        }
        int m = rowBytes - predIdx;
        if (m > size - n) {
            m = size - n;
        }
        std::memcpy(blk + n, predLine + predIdx, static_cast<size_t>(m));
        predIdx += m;
        n += m;
    }
    return n;
}

bool StreamPredictor::getNextLine()
{
    if (!ok) {
        return false;
    }
    int method = predictor;
    if (predictor >= 10) {
        unsigned char type = 0;
        if (reader(source, &type, 1) < 1) {
            return false;
        }
        method = 10 + type;
    }
    // The row just delivered becomes the row above; the pixBytes zeros before each row stay.
    unsigned char* const above = predLine;
    predLine = prevLine;
    prevLine = above;
    const int dataBytes = rowBytes - pixBytes;
    const int got = reader(source, predLine + pixBytes, dataBytes);
    if (got <= 0) {
        // Nothing of this row: the row above stays the last one.
        prevLine = predLine;
        predLine = above;
        predIdx = rowBytes;
        return false;
    }
    if (got < dataBytes) {
        // A short last row keeps the row above in its missing bytes.
        std::memcpy(predLine + pixBytes + got, prevLine + pixBytes + got,
                    static_cast<size_t>(dataBytes - got));
    }
    if (predictor >= 10) {
        applyPNG(method, got);
    } else if (predictor == 2) {
        applyTIFF();
    }
    predIdx = pixBytes;
    return true;
}

void StreamPredictor::applyPNG(int method, int n)
{
    // Each loop reads the byte one pixel to the left (already undone) and the row above.
    unsigned char* cur = predLine + pixBytes;
    const unsigned char* up = prevLine + pixBytes;
    const int pb = pixBytes;
    switch (method) {
    case 11: // Sub
        for (int i = 0; i < n; ++i) {
            cur[i] = static_cast<unsigned char>(cur[i] + cur[i - pb]);
        }
        break;
    case 12: // Up
        for (int i = 0; i < n; ++i) {
            cur[i] = static_cast<unsigned char>(cur[i] + up[i]);
        }
        break;
    case 13: // Average
        for (int i = 0; i < n; ++i) {
            cur[i] = static_cast<unsigned char>(cur[i] + ((cur[i - pb] + up[i]) >> 1));
        }
        break;
    case 14: // Paeth
        for (int i = 0; i < n; ++i) {
            cur[i] = static_cast<unsigned char>(cur[i] + paeth(cur[i - pb], up[i], up[i - pb]));
        }
        break;
    default: // None and unknown row types: the bytes as they came
        break;
    }
}

// Horizontal differencing: each sample is stored as the difference to the sample of the same
// component one pixel to the left.
void StreamPredictor::applyTIFF()
{
    if (nBits == 8) {
        for (int i = pixBytes + pixBytes; i < rowBytes; ++i) {
            predLine[i] = static_cast<unsigned char>(predLine[i] + predLine[i - pixBytes]);
        }
        return;
    }
    if (nBits == 16) {
        // Samples are two bytes, high byte first.
        for (int i = pixBytes + pixBytes; i + 1 < rowBytes; i += 2) {
            unsigned int v = ((predLine[i] << 8) | predLine[i + 1]) +
                             ((predLine[i - pixBytes] << 8) | predLine[i - pixBytes + 1]);
            predLine[i] = static_cast<unsigned char>(v >> 8);
            predLine[i + 1] = static_cast<unsigned char>(v);
        }
        return;
    }
    // Other depths: one running sum per component, modulo 2^nBits, packed back in place; the
    // padding bits after the last sample are left as they came.
    unsigned int sum[32] = {};
    unsigned int mask = (1u << nBits) - 1;
    int64_t pos = static_cast<int64_t>(pixBytes) * 8;
    int comp = 0;
    for (int j = 0; j < nVals; ++j, pos += nBits) {
        sum[comp] = (sum[comp] + readBits(predLine, pos, nBits)) & mask;
        writeBits(predLine, pos, nBits, sum[comp]);
        if (++comp == nComps) {
            comp = 0;
        }
    }
}
