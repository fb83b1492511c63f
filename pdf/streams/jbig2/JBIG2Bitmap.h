#pragma once
// A one-bit-per-pixel JBIG2 image: rows top to bottom, most significant bit leftmost, 1 = black,
// followed by one zero guard byte. The bitmap owns its data.
#include <cstdint>

#include "pdf/streams/jbig2/JBIG2Segment.h"

// Largest data size of any JBIG2 bitmap (page, region, symbol, collective, pattern, grid): well
// above an A0 page at 600 dpi, well below what would take the page worker's memory.
constexpr int64_t jbig2MaxBitmapBytes = int64_t(1) << 27;

class JBIG2Bitmap : public JBIG2Segment {
public:
    // True when a w x h bitmap may be made: both positive and the data within the cap.
    static bool shapeAllowed(int64_t w, int64_t h);

    // The shape must be allowed (shapeAllowed); any other raises the allocator's failure.
    // Pixels are undefined until cleared.
    JBIG2Bitmap(unsigned int segNumA, int wA, int hA);
    JBIG2Bitmap(unsigned int segNumA, JBIG2Bitmap* bitmap);
    ~JBIG2Bitmap() override;

    JBIG2SegmentType getType() override { return jbig2SegBitmap; }

    // A new bitmap (segNum 0), owned by the caller.
    JBIG2Bitmap* copy() { return new JBIG2Bitmap(0, this); }
    // A new w x h bitmap (segNum 0) of the pixels at (x + i, y + j), owned by the caller; pixels
    // outside read 0. The shape must be allowed.
    JBIG2Bitmap* getSlice(unsigned int x, unsigned int y, unsigned int wA, unsigned int hA);
    // Grows to newHeight rows of the given pixel; refused (false) when the shape is not allowed.
    bool expand(int newHeight, unsigned int pixel);
    void clearToZero();
    void clearToOne();
    int getWidth() const { return w; }
    int getHeight() const { return h; }
    int getLineSize() const { return line; }
    int getPixel(int x, int y) const
    {
        return (x < 0 || x >= w || y < 0 || y >= h)
                   ? 0
                   : (data[y * line + (x >> 3)] >> (7 - (x & 7))) & 1;
    }
    void setPixel(int x, int y)
    {
        data[y * line + (x >> 3)] |= static_cast<unsigned char>(0x80 >> (x & 7));
    }
    void clearPixel(int x, int y)
    {
        data[y * line + (x >> 3)] &= static_cast<unsigned char>(0x7f7f >> (x & 7));
    }
    void duplicateRow(int yDest, int ySrc);
    // Draws bitmap with its top-left corner at (x, y) under op (0 OR, 1 AND, 2 XOR, 3 XNOR,
    // 4 REPLACE; others change nothing), clipped to this bitmap.
    void combine(JBIG2Bitmap* bitmap, int x, int y, unsigned int combOp);
    unsigned char* getDataPtr() { return data; }
    int getDataSize() const { return h * line; }

private:
    int w, h, line;
    unsigned char* data;
};
