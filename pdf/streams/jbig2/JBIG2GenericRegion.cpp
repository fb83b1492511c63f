// Generic region decoding (arithmetic under four templates, or MMR) and generic refinement.
#include <algorithm>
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

// Inside a row the data bound is checked every this many pixels (a power of two), so that one
// very wide row cannot run on far past the data between two row checks.
constexpr int overrunCheckPixels = 4096;

// Pixel x of row with no range test: x must lie within the row's bytes.
inline unsigned int bitAt(const unsigned char* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Pixel of row (null for rows outside the bitmap) at x, 0 outside.
inline unsigned int pix(const unsigned char* row, int w, int x)
{
    return (row && x >= 0 && x < w) ? bitAt(row, x) : 0;
}

// Sets pixels x0 to x1 - 1 of row to 1 (x0 < x1 inside the row).
void fillSpan(unsigned char* row, int x0, int x1)
{
    if (x0 >= x1) {
        return;
    }
    int b0 = x0 >> 3, b1 = (x1 - 1) >> 3;
    unsigned char first = static_cast<unsigned char>(0xff >> (x0 & 7));
    unsigned char last = static_cast<unsigned char>(0xff00 >> (((x1 - 1) & 7) + 1));
    if (b0 == b1) {
        row[b0] |= first & last;
        return;
    }
    row[b0] |= first;
    if (b1 > b0 + 1) {
        memset(row + b0 + 1, 0xff, static_cast<size_t>(b1 - b0 - 1));
    }
    row[b1] |= last;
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
    // Inside [lo, hi) every pixel read (x - 4 .. x + 3 and the adaptive pixels) lies within the
    // bytes of its row, whose bits past the width are 0: no column test is needed there.
    int minDx = 0, maxDx = 3;
    for (int i = 0; i < nAT; ++i) {
        minDx = atx[i] < minDx ? atx[i] : minDx;
        maxDx = atx[i] > maxDx ? atx[i] : maxDx;
    }
    int lo = -minDx < w ? -minDx : w;
    int hi = static_cast<int>(std::min<int64_t>(w, int64_t(line) * 8 - maxDx));
    hi = hi > lo ? hi : lo;
    int ltp = 0;
    bool overrun = false;
    const unsigned char *row2, *row1;
    unsigned char* row0;
    const unsigned char* atRow[4] = {nullptr, nullptr, nullptr, nullptr};
    unsigned int r2 = 0, r1 = 0, r0 = 0;
    int y = 0;

    // Pixels x0 .. x1 - 1 of row y under template T; false when the data ran out.
    auto span = [&]<int T, bool checked>(int x0, int x1) -> bool {
        auto px = [&](const unsigned char* row, int x) -> unsigned int {
            if constexpr (checked) {
                return pix(row, w, x);
            } else {
                return bitAt(row, x);
            }
        };
        for (int x = x0; x < x1; ++x) {
            if ((x & (overrunCheckPixels - 1)) == overrunCheckPixels - 1 && dataOverrun()) {
                return false;
            }
            unsigned int bit = 0;
            if (!(useSkip && skip->getPixel(x, y))) {
                unsigned int cx;
                if constexpr (T == 0) {
                    cx = (r2 << 13) | (r1 << 8) | (r0 << 4) | (px(atRow[0], x + atx[0]) << 3) |
                         (px(atRow[1], x + atx[1]) << 2) | (px(atRow[2], x + atx[2]) << 1) |
                         px(atRow[3], x + atx[3]);
                } else if constexpr (T == 1) {
                    cx = (r2 << 9) | (r1 << 4) | (r0 << 1) | px(atRow[0], x + atx[0]);
                } else if constexpr (T == 2) {
                    cx = (r2 << 7) | (r1 << 3) | (r0 << 1) | px(atRow[0], x + atx[0]);
                } else {
                    cx = (r1 << 5) | (r0 << 1) | px(atRow[0], x + atx[0]);
                }
                bit = static_cast<unsigned int>(arithDecoder->decodeBit(cx, stats));
                if (bit) {
                    row0[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
                }
            }
            // Advance the registers to pixel x + 1.
            if constexpr (T == 0) {
                r2 = ((r2 << 1) | px(row2, x + 2)) & 0x7;
                r1 = ((r1 << 1) | px(row1, x + 3)) & 0x1f;
                r0 = ((r0 << 1) | bit) & 0xf;
            } else if constexpr (T == 1) {
                r2 = ((r2 << 1) | px(row2, x + 3)) & 0xf;
                r1 = ((r1 << 1) | px(row1, x + 3)) & 0x1f;
                r0 = ((r0 << 1) | bit) & 0x7;
            } else if constexpr (T == 2) {
                r2 = ((r2 << 1) | px(row2, x + 2)) & 0x7;
                r1 = ((r1 << 1) | px(row1, x + 2)) & 0xf;
                r0 = ((r0 << 1) | bit) & 0x3;
            } else {
                r1 = ((r1 << 1) | px(row1, x + 2)) & 0x1f;
                r0 = ((r0 << 1) | bit) & 0xf;
            }
        }
        return true;
    };
    // The checked edges and the unchecked middle of one row; a row that reads a row outside the
    // bitmap (null) is checked all along.
    auto row = [&]<int T>() -> bool {
        bool rowsInside = row1 && (T == 3 || row2);
        for (int i = 0; i < nAT; ++i) {
            rowsInside = rowsInside && atRow[i];
        }
        if (!rowsInside) {
            return span.template operator()<T, true>(0, w);
        }
        return span.template operator()<T, true>(0, lo) &&
               span.template operator()<T, false>(lo, hi) &&
               span.template operator()<T, true>(hi, w);
    };

    for (y = 0; y < h && !overrun; ++y) {
        // Work is bounded by the data: once the decoder runs far past it, the rest stays white.
        // Wide rows are checked inside as well (overrunCheckPixels).
        if ((y & 15) == 0 && dataOverrun()) {
            break;
        }
        row0 = data + int64_t(y) * line;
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
        row1 = y >= 1 ? row0 - line : nullptr;
        row2 = y >= 2 ? row0 - 2 * int64_t(line) : nullptr;
        for (int i = 0; i < nAT; ++i) {
            int64_t ay = int64_t(y) + aty[i];
            atRow[i] = (ay >= 0 && ay < h) ? data + ay * line : nullptr;
        }
        // Shift registers over the rows above and this row, one pixel per step.
        r0 = 0;
        switch (templ) {
        case 0:
            r2 = (pix(row2, w, -1) << 2) | (pix(row2, w, 0) << 1) | pix(row2, w, 1);
            r1 = (pix(row1, w, -2) << 4) | (pix(row1, w, -1) << 3) | (pix(row1, w, 0) << 2) |
                 (pix(row1, w, 1) << 1) | pix(row1, w, 2);
            overrun = !row.template operator()<0>();
            break;
        case 1:
            r2 = (pix(row2, w, -1) << 3) | (pix(row2, w, 0) << 2) | (pix(row2, w, 1) << 1) |
                 pix(row2, w, 2);
            r1 = (pix(row1, w, -2) << 4) | (pix(row1, w, -1) << 3) | (pix(row1, w, 0) << 2) |
                 (pix(row1, w, 1) << 1) | pix(row1, w, 2);
            overrun = !row.template operator()<1>();
            break;
        case 2:
            r2 = (pix(row2, w, -1) << 2) | (pix(row2, w, 0) << 1) | pix(row2, w, 1);
            r1 = (pix(row1, w, -2) << 3) | (pix(row1, w, -1) << 2) | (pix(row1, w, 0) << 1) |
                 pix(row1, w, 1);
            overrun = !row.template operator()<2>();
            break;
        default:
            r2 = 0;
            r1 = (pix(row1, w, -3) << 4) | (pix(row1, w, -2) << 3) | (pix(row1, w, -1) << 2) |
                 (pix(row1, w, 0) << 1) | pix(row1, w, 1);
            overrun = !row.template operator()<3>();
            break;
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

        // Paint the black spans, whole bytes at a time inside a span.
        for (int k = 0; codingLine[k] < w; k += 2) {
            int end = codingLine[k + 1] < w ? codingLine[k + 1] : w;
            fillSpan(bitmap->getDataPtr() + int64_t(y) * bitmap->getLineSize(), codingLine[k], end);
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
        if (!chargeDecodedPixels(static_cast<int>(w), static_cast<int>(h))) {
            return;
        }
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
    unsigned char* data = bitmap->getDataPtr();
    int line = bitmap->getLineSize();
    const unsigned char* refData = refBitmap->getDataPtr();
    int refW = refBitmap->getWidth(), refH = refBitmap->getHeight();
    int refLine = refBitmap->getLineSize();
    // Rows of either bitmap, null outside it. Reference rows are counted in 64 bits: refDX and
    // refDY come from decoded deltas.
    auto curRow = [&](int64_t yy) -> const unsigned char* {
        return yy >= 0 && yy < h ? data + yy * line : nullptr;
    };
    auto refRow = [&](int64_t ry) -> const unsigned char* {
        return ry >= 0 && ry < refH ? refData + ry * refLine : nullptr;
    };
    // Inside [lo, hi) every column read lies inside both widths (a reference's bits past its
    // width need not be 0: a region cleared to 1 has them set), so no column test is needed.
    int64_t curMin = -1, curMax = 1, refMin = -1, refMax = 1;
    if (templ == 0) {
        curMin = std::min<int64_t>(curMin, atx[0]);
        curMax = std::max<int64_t>(curMax, atx[0]);
        refMin = std::min<int64_t>(refMin, atx[1]);
        refMax = std::max<int64_t>(refMax, atx[1]);
    }
    int64_t lo64 = std::max<int64_t>({0, -curMin, int64_t(refDX) - refMin});
    int64_t hi64 = std::min<int64_t>({int64_t(w), w - curMax, int64_t(refDX) + refW - refMax});
    int lo = static_cast<int>(std::min<int64_t>(lo64, w));
    int hi = static_cast<int>(std::max<int64_t>(hi64, lo));

    unsigned int tpCx = templ ? 0x008 : 0x040;
    int ltp = 0;
    int y = 0;
    unsigned char* c0 = nullptr;
    const unsigned char *c1 = nullptr, *cA = nullptr, *rUp = nullptr, *rMid = nullptr,
                        *rDown = nullptr, *rA = nullptr;

    // Pixels x0 .. x1 - 1 of row y under template T; false when the data ran out.
    auto span = [&]<int T, bool checked>(int x0, int x1) -> bool {
        auto cur = [&](const unsigned char* row, int64_t x) -> unsigned int {
            if constexpr (checked) {
                return (row && x >= 0 && x < w) ? bitAt(row, static_cast<int>(x)) : 0;
            } else {
                return bitAt(row, static_cast<int>(x));
            }
        };
        auto ref = [&](const unsigned char* row, int64_t rx) -> unsigned int {
            if constexpr (checked) {
                return (row && rx >= 0 && rx < refW) ? bitAt(row, static_cast<int>(rx)) : 0;
            } else {
                return bitAt(row, static_cast<int>(rx));
            }
        };
        for (int x = x0; x < x1; ++x) {
            if ((x & (overrunCheckPixels - 1)) == overrunCheckPixels - 1 && dataOverrun()) {
                return false;
            }
            int64_t rx = int64_t(x) - refDX;
            if (tpgrOn && ltp) {
                unsigned int sum = ref(rUp, rx - 1) + ref(rUp, rx) + ref(rUp, rx + 1) +
                                   ref(rMid, rx - 1) + ref(rMid, rx) + ref(rMid, rx + 1) +
                                   ref(rDown, rx - 1) + ref(rDown, rx) + ref(rDown, rx + 1);
                if (sum == 0) {
                    continue;
                }
                if (sum == 9) {
                    c0[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
                    continue;
                }
            }
            unsigned int cx;
            if constexpr (T == 0) {
                cx = (cur(c1, x) << 12) | (cur(c1, x + 1) << 11) | (cur(c0, x - 1) << 10) |
                     (ref(rUp, rx) << 9) | (ref(rUp, rx + 1) << 8) | (ref(rMid, rx - 1) << 7) |
                     (ref(rMid, rx) << 6) | (ref(rMid, rx + 1) << 5) | (ref(rDown, rx - 1) << 4) |
                     (ref(rDown, rx) << 3) | (ref(rDown, rx + 1) << 2) |
                     (cur(cA, int64_t(x) + atx[0]) << 1) | ref(rA, rx + atx[1]);
            } else {
                cx = (cur(c1, x - 1) << 9) | (cur(c1, x) << 8) | (cur(c1, x + 1) << 7) |
                     (cur(c0, x - 1) << 6) | (ref(rUp, rx) << 5) | (ref(rMid, rx - 1) << 4) |
                     (ref(rMid, rx) << 3) | (ref(rMid, rx + 1) << 2) | (ref(rDown, rx) << 1) |
                     ref(rDown, rx + 1);
            }
            if (arithDecoder->decodeBit(cx, stats)) {
                c0[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
            }
        }
        return true;
    };
    // The checked edges and the unchecked middle of one row; a row that reads a row outside
    // either bitmap is checked all along.
    auto row = [&]<int T>() -> bool {
        bool rowsInside = c1 && rUp && rMid && rDown && (T == 1 || (cA && rA));
        if (!rowsInside) {
            return span.template operator()<T, true>(0, w);
        }
        return span.template operator()<T, true>(0, lo) &&
               span.template operator()<T, false>(lo, hi) &&
               span.template operator()<T, true>(hi, w);
    };

    for (y = 0; y < h; ++y) {
        if ((y & 15) == 0 && dataOverrun()) {
            break;
        }
        if (tpgrOn && arithDecoder->decodeBit(tpCx, stats)) {
            ltp = !ltp;
        }
        int64_t ry = int64_t(y) - refDY;
        c0 = data + int64_t(y) * line;
        c1 = curRow(int64_t(y) - 1);
        rUp = refRow(ry - 1);
        rMid = refRow(ry);
        rDown = refRow(ry + 1);
        if (templ == 0) {
            cA = curRow(int64_t(y) + aty[0]);
            rA = refRow(ry + aty[1]);
        }
        if (!(templ == 0 ? row.template operator()<0>() : row.template operator()<1>())) {
            break;
        }
    }
    return bitmap;
}
