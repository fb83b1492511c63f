#include "pdf/streams/ImageStream.h"

#include <cstdint>

#include "pdf/document/base/gmem.h"
#include "pdf/streams/Stream.h"

namespace {

// Rows are bounded so that every size below (bits, bytes, samples rounded up to 8) is an int.
constexpr int64_t kMaxRowBits = 2147483640;

} // namespace

ImageStream::ImageStream(Stream* strA, int widthA, int nCompsA, int nBitsA)
    : str(strA), width(widthA), nComps(nCompsA), nBits(nBitsA), nVals(0), inputLineSize(0),
      inputLine(nullptr), imgLine(nullptr), imgIdx(0)
{
    if (width <= 0 || nComps <= 0 || nBits < 1 || nBits > 16) {
        throw GMemException();
    }
    int64_t vals = static_cast<int64_t>(width) * nComps;
    if (vals * nBits > kMaxRowBits) {
        throw GMemException();
    }
    nVals = static_cast<int>(vals);
    inputLineSize = static_cast<int>((vals * nBits + 7) >> 3);
    inputLine = static_cast<unsigned char*>(gmalloc(inputLineSize));
    if (nBits == 8) {
        imgLine = inputLine;
    } else {
        // 1-bit rows are unpacked eight samples at a time.
        int imgSize = nBits == 1 ? ((nVals + 7) & ~7) : nVals;
        try {
            imgLine = static_cast<unsigned char*>(gmalloc(imgSize));
        } catch (...) {
            gfree(inputLine);
            throw;
        }
    }
    imgIdx = nVals;
}

ImageStream::~ImageStream()
{
    if (imgLine != inputLine) {
        gfree(imgLine);
    }
    gfree(inputLine);
}

void ImageStream::reset()
{
    str->reset();
}

unsigned char* ImageStream::getLine()
{
    if (str->getBlock(reinterpret_cast<char*>(inputLine), inputLineSize) < inputLineSize) {
        return nullptr;
    }
    if (nBits == 8) {
        return imgLine;
    }
    if (nBits == 1) {
        unsigned char* p = inputLine;
        for (int i = 0; i < nVals; i += 8) {
            int c = *p++;
            for (int k = 0; k < 8; ++k) {
                imgLine[i + k] = static_cast<unsigned char>((c >> (7 - k)) & 1);
            }
        }
        return imgLine;
    }
    if (nBits == 16) {
        for (int i = 0; i < nVals; ++i) {
            imgLine[i] = inputLine[2 * i];
        }
        return imgLine;
    }
    // Other depths: a bit accumulator, most significant bits first; the padding at the end
    // of the row is never read.
    unsigned int acc = 0;
    int accBits = 0;
    unsigned int mask = (1u << nBits) - 1;
    unsigned char* p = inputLine;
    for (int i = 0; i < nVals; ++i) {
        while (accBits < nBits) {
            acc = ((acc << 8) | *p++) & 0xffffffu;
            accBits += 8;
        }
        unsigned int v = (acc >> (accBits - nBits)) & mask;
        accBits -= nBits;
        // Depths above 8 keep their high eight bits, as 16-bit samples do.
        imgLine[i] = static_cast<unsigned char>(nBits > 8 ? v >> (nBits - 8) : v);
    }
    return imgLine;
}

bool ImageStream::getPixel(unsigned char* pix)
{
    if (imgIdx >= nVals) {
        if (!getLine()) {
            return false;
        }
        imgIdx = 0;
    }
    for (int i = 0; i < nComps; ++i) {
        pix[i] = imgLine[imgIdx++];
    }
    return true;
}

void ImageStream::skipLine()
{
    str->getBlock(reinterpret_cast<char*>(inputLine), inputLineSize);
}
