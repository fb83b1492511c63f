#include "pdf/streams/jbig2/JBIG2Bitmap.h"

#include <climits>
#include <cstring>

#include "pdf/document/base/gmem.h"

bool JBIG2Bitmap::shapeAllowed(int64_t wA, int64_t hA)
{
    if (wA <= 0 || hA <= 0 || wA > INT_MAX - 7 || hA > INT_MAX) {
        return false;
    }
    return ((wA + 7) >> 3) * hA <= jbig2MaxBitmapBytes;
}

JBIG2Bitmap::JBIG2Bitmap(unsigned int segNumA, int wA, int hA) : JBIG2Segment(segNumA)
{
    w = wA;
    h = hA;
    line = shapeAllowed(w, h) ? (w + 7) >> 3 : 0;
    // A refused shape asks for an impossible size, which raises the allocator's failure.
    data = static_cast<unsigned char*>(gmalloc(line > 0 ? h * line + 1 : -1));
    data[h * line] = 0;
}

JBIG2Bitmap::JBIG2Bitmap(unsigned int segNumA, JBIG2Bitmap* bitmap) : JBIG2Segment(segNumA)
{
    w = bitmap->w;
    h = bitmap->h;
    line = bitmap->line;
    data = static_cast<unsigned char*>(gmalloc(h * line + 1));
    std::memcpy(data, bitmap->data, static_cast<size_t>(h * line + 1));
}

JBIG2Bitmap::~JBIG2Bitmap()
{
    gfree(data);
}

JBIG2Bitmap* JBIG2Bitmap::getSlice(unsigned int x, unsigned int y, unsigned int wA, unsigned int hA)
{
    JBIG2Bitmap* slice = new JBIG2Bitmap(0, static_cast<int>(wA), static_cast<int>(hA));
    slice->clearToZero();
    for (unsigned int yy = 0; yy < hA; ++yy) {
        uint64_t sy = uint64_t(y) + yy;
        if (sy >= static_cast<uint64_t>(h)) {
            break;
        }
        for (unsigned int xx = 0; xx < wA; ++xx) {
            uint64_t sx = uint64_t(x) + xx;
            if (sx >= static_cast<uint64_t>(w)) {
                break;
            }
            if (getPixel(static_cast<int>(sx), static_cast<int>(sy))) {
                slice->setPixel(static_cast<int>(xx), static_cast<int>(yy));
            }
        }
    }
    return slice;
}

bool JBIG2Bitmap::expand(int newHeight, unsigned int pixel)
{
    if (newHeight <= h) {
        return true;
    }
    if (!shapeAllowed(w, newHeight)) {
        return false;
    }
    data = static_cast<unsigned char*>(grealloc(data, newHeight * line + 1));
    std::memset(data + h * line, pixel ? 0xff : 0x00, static_cast<size_t>((newHeight - h) * line));
    h = newHeight;
    data[h * line] = 0;
    return true;
}

void JBIG2Bitmap::clearToZero()
{
    std::memset(data, 0, static_cast<size_t>(h * line));
}

void JBIG2Bitmap::clearToOne()
{
    std::memset(data, 0xff, static_cast<size_t>(h * line));
}

void JBIG2Bitmap::duplicateRow(int yDest, int ySrc)
{
    std::memcpy(data + yDest * line, data + ySrc * line, static_cast<size_t>(line));
}

void JBIG2Bitmap::combine(JBIG2Bitmap* bitmap, int x, int y, unsigned int combOp)
{
    if (combOp > 4) {
        return;
    }
    // Clip in 64 bits: positions come from file data.
    int64_t y0 = y < 0 ? -int64_t(y) : 0;
    int64_t y1 = int64_t(h) - y;
    if (y1 > bitmap->h) {
        y1 = bitmap->h;
    }
    int64_t x0 = x < 0 ? -int64_t(x) : 0;
    int64_t x1 = int64_t(w) - x;
    if (x1 > bitmap->w) {
        x1 = bitmap->w;
    }
    if (y0 >= y1 || x0 >= x1) {
        return;
    }
    // Destination columns [dx0, dx1) take source columns [x0, x1).
    int dx0 = static_cast<int>(x + x0);
    int dx1 = static_cast<int>(x + x1);
    int shift = static_cast<int>(((x % 8) + 8) % 8);
    for (int64_t sy = y0; sy < y1; ++sy) {
        const unsigned char* src = bitmap->data + sy * bitmap->line;
        unsigned char* dst = data + (y + sy) * line;
        for (int dbyte = dx0 >> 3; dbyte <= (dx1 - 1) >> 3; ++dbyte) {
            // Source bits that land on this destination byte: source pixel sx = dx - x.
            int64_t firstSx = int64_t(dbyte) * 8 - x;
            unsigned int s;
            if (shift == 0) {
                int64_t sb = firstSx >> 3;
                s = (sb >= 0 && sb < bitmap->line) ? src[sb] : 0;
            } else {
                int64_t sb = (firstSx - (8 - shift)) >> 3; // byte holding the first source bit
                unsigned int hi = (sb >= 0 && sb < bitmap->line) ? src[sb] : 0;
                unsigned int lo = (sb + 1 >= 0 && sb + 1 < bitmap->line) ? src[sb + 1] : 0;
                s = ((hi << 8 | lo) >> shift) & 0xff;
            }
            unsigned int mask = 0xff;
            int lo = dbyte * 8, hi = lo + 8;
            if (lo < dx0) {
                mask &= 0xffu >> (dx0 - lo);
            }
            if (hi > dx1) {
                mask &= (0xffu << (hi - dx1)) & 0xff;
            }
            unsigned int d = dst[dbyte];
            unsigned int r;
            switch (combOp) {
            case 0:
                r = d | s;
                break;
            case 1:
                r = d & s;
                break;
            case 2:
                r = d ^ s;
                break;
            case 3:
                r = ~(d ^ s);
                break;
            default:
                r = s;
                break;
            }
            dst[dbyte] = static_cast<unsigned char>((d & ~mask) | (r & mask));
        }
    }
}
