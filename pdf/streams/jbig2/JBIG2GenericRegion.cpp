// Generic region decoding (arithmetic under four templates, or MMR) and generic refinement.
#include <climits>
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/jbig2/JArithmeticDecoder.h"
#include "pdf/streams/jbig2/JArithmeticDecoderStats.h"
#include "pdf/streams/jbig2/JBIG2Bitmap.h"
#include "pdf/streams/jbig2/JBIG2MMRDecoder.h"
#include "pdf/streams/jbig2/JBIG2Stream.h"

namespace {

const int contextSize[4] = {16, 13, 10, 10};
const int refContextSize[2] = {13, 10};

// Typical-prediction contexts in the layout of each template's pixel contexts.
const unsigned int tpgdContext[4] = {0x3953, 0x079a, 0x00e3, 0x018b};

// Pixel of row (null for rows outside the bitmap) at x, 0 outside.
inline unsigned int pix(const unsigned char* row, int w, int x)
{
    return (row && x >= 0 && x < w) ? (row[x >> 3] >> (7 - (x & 7))) & 1 : 0;
}

} // namespace

void JBIG2Stream::resetGenericStats(unsigned int templ, JArithmeticDecoderStats* prevStats)
{
    int size = 1 << contextSize[templ & 3];
    if (prevStats && prevStats->getEntryCount() == size) {
        if (genericRegionStats->getEntryCount() == size) {
            genericRegionStats->copyFrom(prevStats);
        } else {
            delete genericRegionStats;
            genericRegionStats = prevStats->copy();
        }
    } else if (genericRegionStats->getEntryCount() == size) {
        genericRegionStats->reset();
    } else {
        delete genericRegionStats;
        genericRegionStats = new JArithmeticDecoderStats(size);
    }
}

void JBIG2Stream::resetRefinementStats(unsigned int templ, JArithmeticDecoderStats* prevStats)
{
    int size = 1 << refContextSize[templ & 1];
    if (prevStats && prevStats->getEntryCount() == size) {
        if (refinementRegionStats->getEntryCount() == size) {
            refinementRegionStats->copyFrom(prevStats);
        } else {
            delete refinementRegionStats;
            refinementRegionStats = prevStats->copy();
        }
    } else if (refinementRegionStats->getEntryCount() == size) {
        refinementRegionStats->reset();
    } else {
        delete refinementRegionStats;
        refinementRegionStats = new JArithmeticDecoderStats(size);
    }
}

void JBIG2Stream::readGenericRegionSeg(unsigned int segNum, bool imm, bool, unsigned int length)
{
    unsigned int w, h, x, y, segInfoFlags, flags;
    int atx[4] = {0, 0, 0, 0}, aty[4] = {0, 0, 0, 0};
    if (!readULong(&w) || !readULong(&h) || !readULong(&x) || !readULong(&y) ||
        !readUByte(&segInfoFlags) || !readUByte(&flags)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return;
    }
    bool mmr = flags & 1;
    int templ = (flags >> 1) & 3;
    bool tpgdOn = (flags >> 3) & 1;
    if (!mmr) {
        int n = templ == 0 ? 4 : 1;
        for (int i = 0; i < n; ++i) {
            if (!readByte(&atx[i]) || !readByte(&aty[i])) {
                error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
                return;
            }
        }
        resetGenericStats(static_cast<unsigned int>(templ), nullptr);
        arithDecoder->start();
    }
    if (!JBIG2Bitmap::shapeAllowed(w, h)) {
        newBitmap(w, h); // reports and stops decoding
        return;
    }
    // A negative MMR length (unknown segment length) means the data ends with EOFB.
    int mmrLength = -1;
    if (mmr && length != 0xffffffff) {
        mmrLength =
            length >= 18 ? static_cast<int>(length - 18 < INT_MAX ? length - 18 : INT_MAX) : 0;
    }
    JBIG2Bitmap* bitmap = readGenericBitmap(mmr, static_cast<int>(w), static_cast<int>(h), templ,
                                            tpgdOn, false, nullptr, atx, aty, mmr ? mmrLength : 0);
    if (!bitmap) {
        return;
    }
    if (imm && pageBitmap) {
        drawRegion(bitmap, x, y, h, segInfoFlags & 7);
        if (length == 0xffffffff) {
            unsigned int rowCount;
            readULong(&rowCount);
        }
    } else {
        bitmap->setSegNum(segNum);
        segments->append(bitmap);
    }
}

JBIG2Bitmap* JBIG2Stream::readGenericBitmap(bool mmr, int w, int h, int templ, bool tpgdOn,
                                            bool useSkip, JBIG2Bitmap* skip, int* atx, int* aty,
                                            int mmrDataLength)
{
    JBIG2Bitmap* bitmap = newBitmap(w, h);
    if (!bitmap) {
        return nullptr;
    }
    bitmap->clearToZero();
    if (mmr) {
        decodeGenericMMR(bitmap, mmrDataLength);
    } else {
        decodeGenericArith(bitmap, templ, tpgdOn, useSkip, skip, atx, aty);
    }
    return bitmap;
}

void JBIG2Stream::decodeGenericArith(JBIG2Bitmap* bitmap, int templ, bool tpgdOn, bool useSkip,
                                     JBIG2Bitmap* skip, int* atx, int* aty)
{
    int w = bitmap->getWidth(), h = bitmap->getHeight(), line = bitmap->getLineSize();
    unsigned char* data = bitmap->getDataPtr();
    JArithmeticDecoderStats* stats = genericRegionStats;
    // A skip bitmap must cover the region (halftone grids do); anything else is not used.
    if (useSkip && (!skip || skip->getWidth() < w || skip->getHeight() < h)) {
        useSkip = false;
    }
    int nAT = templ == 0 ? 4 : 1;
    int ltp = 0;
    for (int y = 0; y < h; ++y) {
        // Work is bounded by the data: once the decoder runs far past it, the rest stays white.
        if ((y & 15) == 0 && dataOverrun()) {
            break;
        }
        unsigned char* row0 = data + y * line;
        if (tpgdOn) {
            if (arithDecoder->decodeBit(tpgdContext[templ], stats)) {
                ltp = !ltp;
            }
            if (ltp) {
                if (y > 0) {
                    bitmap->duplicateRow(y, y - 1);
                }
                continue;
            }
        }
        const unsigned char* row1 = y >= 1 ? data + (y - 1) * line : nullptr;
        const unsigned char* row2 = y >= 2 ? data + (y - 2) * line : nullptr;
        const unsigned char* atRow[4];
        for (int i = 0; i < nAT; ++i) {
            int ay = y + aty[i];
            atRow[i] = (ay >= 0 && ay < h) ? data + ay * line : nullptr;
        }
        // Shift registers over the rows above and this row, one pixel per step.
        unsigned int r2, r1, r0 = 0;
        switch (templ) {
        case 0:
            r2 = (pix(row2, w, -1) << 2) | (pix(row2, w, 0) << 1) | pix(row2, w, 1);
            r1 = (pix(row1, w, -2) << 4) | (pix(row1, w, -1) << 3) | (pix(row1, w, 0) << 2) |
                 (pix(row1, w, 1) << 1) | pix(row1, w, 2);
            break;
        case 1:
            r2 = (pix(row2, w, -1) << 3) | (pix(row2, w, 0) << 2) | (pix(row2, w, 1) << 1) |
                 pix(row2, w, 2);
            r1 = (pix(row1, w, -2) << 4) | (pix(row1, w, -1) << 3) | (pix(row1, w, 0) << 2) |
                 (pix(row1, w, 1) << 1) | pix(row1, w, 2);
            break;
        case 2:
            r2 = (pix(row2, w, -1) << 2) | (pix(row2, w, 0) << 1) | pix(row2, w, 1);
            r1 = (pix(row1, w, -2) << 3) | (pix(row1, w, -1) << 2) | (pix(row1, w, 0) << 1) |
                 pix(row1, w, 1);
            break;
        default:
            r2 = 0;
            r1 = (pix(row1, w, -3) << 4) | (pix(row1, w, -2) << 3) | (pix(row1, w, -1) << 2) |
                 (pix(row1, w, 0) << 1) | pix(row1, w, 1);
            break;
        }
        for (int x = 0; x < w; ++x) {
            unsigned int bit = 0;
            if (!(useSkip && skip->getPixel(x, y))) {
                unsigned int cx;
                switch (templ) {
                case 0:
                    cx = (r2 << 13) | (r1 << 8) | (r0 << 4) | (pix(atRow[0], w, x + atx[0]) << 3) |
                         (pix(atRow[1], w, x + atx[1]) << 2) | (pix(atRow[2], w, x + atx[2]) << 1) |
                         pix(atRow[3], w, x + atx[3]);
                    break;
                case 1:
                    cx = (r2 << 9) | (r1 << 4) | (r0 << 1) | pix(atRow[0], w, x + atx[0]);
                    break;
                case 2:
                    cx = (r2 << 7) | (r1 << 3) | (r0 << 1) | pix(atRow[0], w, x + atx[0]);
                    break;
                default:
                    cx = (r1 << 5) | (r0 << 1) | pix(atRow[0], w, x + atx[0]);
                    break;
                }
                bit = static_cast<unsigned int>(arithDecoder->decodeBit(cx, stats));
                if (bit) {
                    row0[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
                }
            }
            // Advance the registers to pixel x + 1.
            switch (templ) {
            case 0:
                r2 = ((r2 << 1) | pix(row2, w, x + 2)) & 0x7;
                r1 = ((r1 << 1) | pix(row1, w, x + 3)) & 0x1f;
                r0 = ((r0 << 1) | bit) & 0xf;
                break;
            case 1:
                r2 = ((r2 << 1) | pix(row2, w, x + 3)) & 0xf;
                r1 = ((r1 << 1) | pix(row1, w, x + 3)) & 0x1f;
                r0 = ((r0 << 1) | bit) & 0x7;
                break;
            case 2:
                r2 = ((r2 << 1) | pix(row2, w, x + 2)) & 0x7;
                r1 = ((r1 << 1) | pix(row1, w, x + 2)) & 0xf;
                r0 = ((r0 << 1) | bit) & 0x3;
                break;
            default:
                r1 = ((r1 << 1) | pix(row1, w, x + 2)) & 0x1f;
                r0 = ((r0 << 1) | bit) & 0xf;
                break;
            }
        }
    }
}

void JBIG2Stream::decodeGenericMMR(JBIG2Bitmap* bitmap, int mmrDataLength)
{
    int w = bitmap->getWidth(), h = bitmap->getHeight();
    mmrDecoder->reset();
    // The working arrays hold an int per changing element: bound them like a bitmap.
    if (int64_t(w) + 3 > jbig2MaxBitmapBytes / int64_t(sizeof(int))) {
        error(errSyntaxError, static_cast<int>(getPos()), "Bad JBIG2 bitmap size ({0:d} x {1:d})",
              w, h);
        stopDecoding = true;
        return;
    }
    // Changing elements: ascending positions where the colour changes, ended by w.
    int* codingLine = static_cast<int*>(gmallocn(w + 2, sizeof(int)));
    int* refLine = static_cast<int*>(gmallocn(w + 3, sizeof(int)));
    codingLine[0] = w;
    int a0i = 0;

    auto add = [&](int64_t a1, int colour) {
        if (a1 > codingLine[a0i]) {
            if (a1 > w) {
                error(errSyntaxError, static_cast<int>(getPos()),
                      "JBIG2 MMR row is wrong length ({0:d})",
                      static_cast<int>(a1 > INT_MAX ? INT_MAX : a1));
                a1 = w;
            }
            if ((a0i & 1) ^ colour) {
                ++a0i;
            }
            codingLine[a0i] = static_cast<int>(a1);
        }
    };
    auto addNeg = [&](int a1, int colour) {
        if (a1 > codingLine[a0i]) {
            add(a1, colour);
        } else if (a1 < codingLine[a0i]) {
            if (a1 < 0) {
                error(errSyntaxError, static_cast<int>(getPos()), "Invalid JBIG2 MMR code");
                a1 = 0;
            }
            while (a0i > 0 && a1 <= codingLine[a0i - 1]) {
                --a0i;
            }
            codingLine[a0i] = a1;
        }
    };

    for (int y = 0; y < h; ++y) {
        if ((y & 15) == 0 && dataOverrun()) {
            break;
        }
        int i;
        for (i = 0; codingLine[i] < w; ++i) {
            refLine[i] = codingLine[i];
        }
        // b1i never passes the first terminator, so refLine[b1i + 1] is always there.
        int refEnd = i;
        refLine[i++] = w;
        refLine[i] = w;

        codingLine[0] = 0;
        a0i = 0;
        int b1i = 0;
        int colour = 0;
        auto advanceB1 = [&]() {
            while (refLine[b1i] <= codingLine[a0i] && refLine[b1i] < w) {
                b1i += 2;
            }
            if (b1i > refEnd) {
                b1i = refEnd;
            }
        };
        // Each code either moves a0 to the right or ends the row; bad codes end it at once.
        // Every code moves a0 or b1 on; the cap only guards against a fault of that reasoning.
        int64_t codesLeft = 4 * int64_t(w) + 64;
        while (codingLine[a0i] < w) {
            if (--codesLeft < 0) {
                add(w, 0);
                break;
            }
            int code = mmrDecoder->get2DCode();
            switch (code) {
            case 0: // pass
                add(refLine[b1i + 1], colour);
                if (refLine[b1i + 1] < w) {
                    b1i += 2;
                }
                if (b1i > refEnd) {
                    b1i = refEnd;
                }
                break;
            case 1: { // horizontal
                int run1 = 0, run2 = 0, c;
                int guard = 0;
                if (colour == 0) {
                    do {
                        c = mmrDecoder->getWhiteCode();
                        if (c > 0) {
                            run1 += c;
                        }
                    } while (c >= 64 && ++guard < 64);
                    guard = 0;
                    do {
                        c = mmrDecoder->getBlackCode();
                        if (c > 0) {
                            run2 += c;
                        }
                    } while (c >= 64 && ++guard < 64);
                } else {
                    do {
                        c = mmrDecoder->getBlackCode();
                        if (c > 0) {
                            run1 += c;
                        }
                    } while (c >= 64 && ++guard < 64);
                    guard = 0;
                    do {
                        c = mmrDecoder->getWhiteCode();
                        if (c > 0) {
                            run2 += c;
                        }
                    } while (c >= 64 && ++guard < 64);
                }
                // Runs are bounded by 64 make-up codes of at most 2560 each: no overflow below.
                add(int64_t(codingLine[a0i]) + run1, colour);
                if (codingLine[a0i] < w) {
                    add(int64_t(codingLine[a0i]) + run2, colour ^ 1);
                }
                advanceB1();
                break;
            }
            case 2:
            case 3:
            case 5:
            case 7: { // vertical 0, right 1 to 3
                int k = code == 2 ? 0 : code == 3 ? 1 : code == 5 ? 2 : 3;
                add(refLine[b1i] + k, colour);
                colour ^= 1;
                if (codingLine[a0i] < w) {
                    ++b1i;
                    advanceB1();
                }
                break;
            }
            case 4:
            case 6:
            case 8: { // vertical left 1 to 3
                int k = code == 4 ? 1 : code == 6 ? 2 : 3;
                addNeg(refLine[b1i] - k, colour);
                colour ^= 1;
                if (codingLine[a0i] < w) {
                    if (b1i > 0) {
                        --b1i;
                    } else {
                        ++b1i;
                    }
                    advanceB1();
                }
                break;
            }
            default:
                add(w, 0);
                break;
            }
        }

        // Paint the black spans.
        for (int k = 0; codingLine[k] < w; k += 2) {
            int end = codingLine[k + 1] < w ? codingLine[k + 1] : w;
            for (int x = codingLine[k]; x < end; ++x) {
                bitmap->setPixel(x, y);
            }
            if (codingLine[k + 1] >= w) {
                break;
            }
        }
    }

    if (mmrDataLength >= 0) {
        mmrDecoder->skipTo(static_cast<unsigned int>(mmrDataLength));
    } else if (mmrDecoder->get24Bits() != 0x001001) {
        error(errSyntaxError, static_cast<int>(getPos()), "Missing EOFB in JBIG2 MMR bitmap data");
    }
    gfree(refLine);
    gfree(codingLine);
}

void JBIG2Stream::readGenericRefinementRegionSeg(unsigned int segNum, bool imm, bool, unsigned int,
                                                 unsigned int* refSegs, unsigned int nRefSegs)
{
    unsigned int w, h, x, y, segInfoFlags, flags;
    int atx[2] = {0, 0}, aty[2] = {0, 0};
    if (!readULong(&w) || !readULong(&h) || !readULong(&x) || !readULong(&y) ||
        !readUByte(&segInfoFlags) || !readUByte(&flags)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return;
    }
    int templ = flags & 1;
    bool tpgrOn = (flags >> 1) & 1;
    if (templ == 0) {
        if (!readByte(&atx[0]) || !readByte(&aty[0]) || !readByte(&atx[1]) || !readByte(&aty[1])) {
            error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
            return;
        }
    }
    if ((nRefSegs == 0 || imm) && !growPage(y, h)) {
        return;
    }
    if (!JBIG2Bitmap::shapeAllowed(w, h)) {
        newBitmap(w, h); // reports and stops decoding
        return;
    }
    JBIG2Bitmap* refBitmap;
    bool refIsSegment = false;
    if (nRefSegs > 1) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad reference in JBIG2 generic refinement segment");
        return;
    }
    if (nRefSegs == 1) {
        JBIG2Segment* seg = findSegment(refSegs[0]);
        if (!seg || seg->getType() != jbig2SegBitmap) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Bad bitmap reference in JBIG2 generic refinement segment");
            return;
        }
        refBitmap = static_cast<JBIG2Bitmap*>(seg);
        refIsSegment = true;
    } else {
        refBitmap = pageBitmap->getSlice(x, y, w, h);
    }
    resetRefinementStats(static_cast<unsigned int>(templ), nullptr);
    arithDecoder->start();
    JBIG2Bitmap* bitmap = readGenericRefinementRegion(static_cast<int>(w), static_cast<int>(h),
                                                      templ, tpgrOn, refBitmap, 0, 0, atx, aty);
    if (bitmap) {
        if (imm) {
            pageBitmap->combine(bitmap, static_cast<int>(x), static_cast<int>(y), segInfoFlags & 7);
            delete bitmap;
        } else {
            bitmap->setSegNum(segNum);
            segments->append(bitmap);
        }
    }
    if (refIsSegment) {
        discardSegment(refSegs[0]);
    } else {
        delete refBitmap;
    }
}

JBIG2Bitmap* JBIG2Stream::readGenericRefinementRegion(int w, int h, int templ, bool tpgrOn,
                                                      JBIG2Bitmap* refBitmap, int refDX, int refDY,
                                                      int* atx, int* aty)
{
    JBIG2Bitmap* bitmap = newBitmap(w, h);
    if (!bitmap) {
        return nullptr;
    }
    bitmap->clearToZero();
    JArithmeticDecoderStats* stats = refinementRegionStats;
    // Reference offsets in 64 bits: refDX/refDY come from decoded deltas.
    auto ref = [&](int x, int y) -> unsigned int {
        int64_t rx = int64_t(x) - refDX, ry = int64_t(y) - refDY;
        if (rx < 0 || ry < 0 || rx >= refBitmap->getWidth() || ry >= refBitmap->getHeight()) {
            return 0;
        }
        return static_cast<unsigned int>(
            refBitmap->getPixel(static_cast<int>(rx), static_cast<int>(ry)));
    };
    auto cur = [&](int64_t x, int64_t y) -> unsigned int {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            return 0;
        }
        return static_cast<unsigned int>(
            bitmap->getPixel(static_cast<int>(x), static_cast<int>(y)));
    };
    unsigned int tpCx = templ ? 0x008 : 0x040;
    int ltp = 0;
    for (int y = 0; y < h; ++y) {
        if ((y & 15) == 0 && dataOverrun()) {
            break;
        }
        if (tpgrOn && arithDecoder->decodeBit(tpCx, stats)) {
            ltp = !ltp;
        }
        for (int x = 0; x < w; ++x) {
            if (tpgrOn && ltp) {
                unsigned int sum = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        sum += ref(x + dx, y + dy);
                    }
                }
                if (sum == 0) {
                    continue;
                }
                if (sum == 9) {
                    bitmap->setPixel(x, y);
                    continue;
                }
            }
            unsigned int cx;
            if (templ == 0) {
                cx = (cur(x, y - 1) << 12) | (cur(x + 1, y - 1) << 11) | (cur(x - 1, y) << 10) |
                     (ref(x, y - 1) << 9) | (ref(x + 1, y - 1) << 8) | (ref(x - 1, y) << 7) |
                     (ref(x, y) << 6) | (ref(x + 1, y) << 5) | (ref(x - 1, y + 1) << 4) |
                     (ref(x, y + 1) << 3) | (ref(x + 1, y + 1) << 2) |
                     (cur(int64_t(x) + atx[0], int64_t(y) + aty[0]) << 1) |
                     ref(static_cast<int>(int64_t(x) + atx[1]),
                         static_cast<int>(int64_t(y) + aty[1]));
            } else {
                cx = (cur(x - 1, y - 1) << 9) | (cur(x, y - 1) << 8) | (cur(x + 1, y - 1) << 7) |
                     (cur(x - 1, y) << 6) | (ref(x, y - 1) << 5) | (ref(x - 1, y) << 4) |
                     (ref(x, y) << 3) | (ref(x + 1, y) << 2) | (ref(x, y + 1) << 1) |
                     ref(x + 1, y + 1);
            }
            if (arithDecoder->decodeBit(cx, stats)) {
                bitmap->setPixel(x, y);
            }
        }
    }
    return bitmap;
}
