// Pattern dictionaries and halftone regions: grey values coded as Gray-coded bit planes, one
// pattern drawn per cell of a grid.
#include <climits>
#include <vector>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/jbig2/JArithmeticDecoder.h"
#include "pdf/streams/jbig2/JArithmeticDecoderStats.h"
#include "pdf/streams/jbig2/JBIG2Bitmap.h"
#include "pdf/streams/jbig2/JBIG2PatternDict.h"
#include "pdf/streams/jbig2/JBIG2Stream.h"

namespace {

constexpr unsigned int maxPatterns = 1u << 16;

} // namespace

void JBIG2Stream::readPatternDictSeg(unsigned int segNum, unsigned int length)
{
    unsigned int flags, patternW, patternH, grayMax;
    if (!readUByte(&flags) || !readUByte(&patternW) || !readUByte(&patternH) ||
        !readULong(&grayMax)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return;
    }
    // Grey levels of real halftones number in the hundreds; each pattern is a bitmap of its own.
    if (grayMax >= maxPatterns) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Too many patterns in JBIG2 pattern dictionary");
        return;
    }
    bool mmr = flags & 1;
    int templ = (flags >> 1) & 3;
    int64_t collWidth = (int64_t(grayMax) + 1) * patternW;
    if (!JBIG2Bitmap::shapeAllowed(collWidth, patternH)) {
        newBitmap(collWidth, patternH); // reports and stops decoding
        return;
    }
    if (!mmr) {
        resetGenericStats(static_cast<unsigned int>(templ), nullptr);
        arithDecoder->start();
    }
    int atx[4] = {-static_cast<int>(patternW), -3, 2, -2};
    int aty[4] = {0, -1, -2, -2};
    int mmrLength = length == 0xffffffff ? -1
                    : length >= 7 ? static_cast<int>(length - 7 < INT_MAX ? length - 7 : INT_MAX)
                                  : 0;
    JBIG2Bitmap* bitmap =
        readGenericBitmap(mmr, static_cast<int>(collWidth), static_cast<int>(patternH), templ,
                          false, false, nullptr, atx, aty, mmrLength);
    if (!bitmap) {
        return;
    }
    JBIG2PatternDict* patternDict = new JBIG2PatternDict(segNum, grayMax + 1);
    for (unsigned int i = 0; i <= grayMax; ++i) {
        patternDict->setBitmap(i, bitmap->getSlice(i * patternW, 0, patternW, patternH));
    }
    delete bitmap;
    segments->append(patternDict);
}

void JBIG2Stream::readHalftoneRegionSeg(unsigned int segNum, bool imm, bool, unsigned int,
                                        unsigned int* refSegs, unsigned int nRefSegs)
{
    unsigned int w, h, x, y, segInfoFlags, flags, gridW, gridH, stepX, stepY;
    int gridX, gridY;
    if (!readULong(&w) || !readULong(&h) || !readULong(&x) || !readULong(&y) ||
        !readUByte(&segInfoFlags) || !readUByte(&flags) || !readULong(&gridW) ||
        !readULong(&gridH) || !readLong(&gridX) || !readLong(&gridY) || !readUWord(&stepX) ||
        !readUWord(&stepY)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return;
    }
    if (w == 0 || h == 0 || w >= INT_MAX / h) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad bitmap size in JBIG2 halftone segment");
        return;
    }
    if (gridH == 0 || gridW >= INT_MAX / gridH) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad grid size in JBIG2 halftone segment");
        return;
    }
    if (nRefSegs != 1) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad symbol dictionary reference in JBIG2 halftone segment");
        return;
    }
    JBIG2Segment* seg = findSegment(refSegs[0]);
    if (!seg || seg->getType() != jbig2SegPatternDict) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad symbol dictionary reference in JBIG2 halftone segment");
        return;
    }
    JBIG2PatternDict* patternDict = static_cast<JBIG2PatternDict*>(seg);
    if (patternDict->getSize() == 0 || !patternDict->getBitmap(0)) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad symbol dictionary reference in JBIG2 halftone segment");
        return;
    }
    bool mmr = flags & 1;
    int templ = (flags >> 1) & 3;
    bool enableSkip = (flags >> 3) & 1;
    unsigned int combOp = (flags >> 4) & 7;
    unsigned int defPixel = (flags >> 7) & 1;
    unsigned int bpp = 0;
    while (bpp < 32 && (uint64_t(1) << bpp) < patternDict->getSize()) {
        ++bpp;
    }
    int patW = patternDict->getBitmap(0)->getWidth();
    int patH = patternDict->getBitmap(0)->getHeight();

    // The grid, its planes and the grey values are bounded like any bitmap before allocation.
    if (!JBIG2Bitmap::shapeAllowed(w, h) || !JBIG2Bitmap::shapeAllowed(gridW, gridH) ||
        uint64_t(gridW) * gridH * sizeof(unsigned int) > uint64_t(jbig2MaxBitmapBytes)) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad grid size in JBIG2 halftone segment");
        stopDecoding = true;
        return;
    }
    if (!mmr) {
        resetGenericStats(static_cast<unsigned int>(templ), nullptr);
        arithDecoder->start();
    }
    JBIG2Bitmap* bitmap = newBitmap(w, h);
    if (!bitmap) {
        return;
    }
    if (defPixel) {
        bitmap->clearToOne();
    } else {
        bitmap->clearToZero();
    }

    // Cell (n, m) sits at grid origin + m * (stepY, stepX) + n * (stepX, -stepY), in 1/256
    // pixel, summed modulo 2^32.
    auto cellX = [&](unsigned int n, unsigned int m) {
        return static_cast<int>(static_cast<uint32_t>(gridX) + m * stepY + n * stepX) >> 8;
    };
    auto cellY = [&](unsigned int n, unsigned int m) {
        return static_cast<int>(static_cast<uint32_t>(gridY) + m * stepX - n * stepY) >> 8;
    };

    JBIG2Bitmap* skipBitmap = nullptr;
    if (enableSkip) {
        skipBitmap = new JBIG2Bitmap(0, static_cast<int>(gridW), static_cast<int>(gridH));
        skipBitmap->clearToZero();
        for (unsigned int m = 0; m < gridH; ++m) {
            for (unsigned int n = 0; n < gridW; ++n) {
                int64_t xx = cellX(n, m), yy = cellY(n, m);
                if (xx + patW <= 0 || xx >= int64_t(w) || yy + patH <= 0 || yy >= int64_t(h)) {
                    skipBitmap->setPixel(static_cast<int>(n), static_cast<int>(m));
                }
            }
        }
    }

    std::vector<unsigned int> grayImg(size_t(gridW) * gridH, 0);
    int atx[4] = {templ <= 1 ? 3 : 2, -3, 2, -2};
    int aty[4] = {-1, -1, -2, -2};
    for (int j = static_cast<int>(bpp) - 1; j >= 0; --j) {
        if (dataOverrun()) {
            break;
        }
        JBIG2Bitmap* plane =
            readGenericBitmap(mmr, static_cast<int>(gridW), static_cast<int>(gridH), templ, false,
                              enableSkip, skipBitmap, atx, aty, -1);
        if (!plane) {
            break;
        }
        size_t i = 0;
        for (unsigned int m = 0; m < gridH; ++m) {
            for (unsigned int n = 0; n < gridW; ++n, ++i) {
                // Gray code: each plane bit is XORed with the bit above it.
                unsigned int bit = static_cast<unsigned int>(
                    plane->getPixel(static_cast<int>(n), static_cast<int>(m)));
                grayImg[i] = (grayImg[i] << 1) | (bit ^ (grayImg[i] & 1));
            }
        }
        delete plane;
    }

    size_t i = 0;
    bool spent = false;
    for (unsigned int m = 0; m < gridH && !spent; ++m) {
        for (unsigned int n = 0; n < gridW; ++n, ++i) {
            if (enableSkip && skipBitmap->getPixel(static_cast<int>(n), static_cast<int>(m))) {
                continue;
            }
            // A grey value naming no pattern draws nothing.
            unsigned int g = grayImg[i];
            if (g >= patternDict->getSize() || !patternDict->getBitmap(g)) {
                continue;
            }
            // Drawing counts like decoding: many large cells over one spot cost as much.
            JBIG2Bitmap* pattern = patternDict->getBitmap(g);
            if (!chargeDecodedPixels(pattern->getWidth(), pattern->getHeight())) {
                spent = true;
                break;
            }
            bitmap->combine(pattern, cellX(n, m), cellY(n, m), combOp);
        }
    }
    delete skipBitmap;

    if (imm) {
        if (pageBitmap) {
            drawRegion(bitmap, x, y, h, segInfoFlags & 7);
        } else {
            delete bitmap;
        }
    } else {
        bitmap->setSegNum(segNum);
        segments->append(bitmap);
    }
}
