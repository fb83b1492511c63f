#pragma once
// The exported symbols of a symbol dictionary segment, and the arithmetic statistics it retains
// for later dictionaries. Owns the symbols and the statistics.
#include "pdf/streams/jbig2/JBIG2Segment.h"

class JBIG2Bitmap;
class JArithmeticDecoderStats;

class JBIG2SymbolDict : public JBIG2Segment {
public:
    JBIG2SymbolDict(unsigned int segNumA, unsigned int sizeA);
    ~JBIG2SymbolDict() override;

    JBIG2SegmentType getType() override { return jbig2SegSymbolDict; }
    unsigned int getSize() const { return size; }
    // Takes over bitmap.
    void setBitmap(unsigned int idx, JBIG2Bitmap* bitmap) { bitmaps[idx] = bitmap; }
    // Not owned by the caller; null for an entry not set.
    JBIG2Bitmap* getBitmap(unsigned int idx) { return bitmaps[idx]; }
    // Take over stats.
    void setGenericRegionStats(JArithmeticDecoderStats* stats) { genericRegionStats = stats; }
    void setRefinementRegionStats(JArithmeticDecoderStats* stats) { refinementRegionStats = stats; }
    // Not owned by the caller; null when none was retained.
    JArithmeticDecoderStats* getGenericRegionStats() { return genericRegionStats; }
    JArithmeticDecoderStats* getRefinementRegionStats() { return refinementRegionStats; }

private:
    unsigned int size;
    JBIG2Bitmap** bitmaps;
    JArithmeticDecoderStats* genericRegionStats = nullptr;
    JArithmeticDecoderStats* refinementRegionStats = nullptr;
};
