#include "pdf/streams/jbig2/JBIG2SymbolDict.h"

#include "pdf/document/base/gmem.h"
#include "pdf/streams/jbig2/JArithmeticDecoderStats.h"
#include "pdf/streams/jbig2/JBIG2Bitmap.h"

JBIG2SymbolDict::JBIG2SymbolDict(unsigned int segNumA, unsigned int sizeA) : JBIG2Segment(segNumA)
{
    // The caller bounds sizeA by the symbols it can export.
    size = sizeA;
    bitmaps =
        size ? static_cast<JBIG2Bitmap**>(gmallocn(static_cast<int>(size), sizeof(JBIG2Bitmap*)))
             : nullptr;
    for (unsigned int i = 0; i < size; ++i) {
        bitmaps[i] = nullptr;
    }
}

JBIG2SymbolDict::~JBIG2SymbolDict()
{
    for (unsigned int i = 0; i < size; ++i) {
        delete bitmaps[i];
    }
    gfree(bitmaps);
    delete genericRegionStats;
    delete refinementRegionStats;
}
