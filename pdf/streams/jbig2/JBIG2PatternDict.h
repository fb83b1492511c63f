#pragma once
// The patterns of a pattern dictionary segment, indexed by grey value. Owns the patterns.
#include "pdf/streams/jbig2/JBIG2Segment.h"

class JBIG2Bitmap;

class JBIG2PatternDict : public JBIG2Segment {
public:
    JBIG2PatternDict(unsigned int segNumA, unsigned int sizeA);
    ~JBIG2PatternDict() override;

    JBIG2SegmentType getType() override { return jbig2SegPatternDict; }
    unsigned int getSize() const { return size; }
    // Takes over bitmap.
    void setBitmap(unsigned int idx, JBIG2Bitmap* bitmap) { bitmaps[idx] = bitmap; }
    // Not owned by the caller.
    JBIG2Bitmap* getBitmap(unsigned int idx) { return bitmaps[idx]; }

private:
    unsigned int size;
    JBIG2Bitmap** bitmaps;
};
