#include "pdf/streams/jbig2/JBIG2PatternDict.h"

#include "pdf/document/base/gmem.h"
#include "pdf/streams/jbig2/JBIG2Bitmap.h"

JBIG2PatternDict::JBIG2PatternDict(unsigned int segNumA, unsigned int sizeA) : JBIG2Segment(segNumA)
{
    // The caller bounds sizeA by the width of the collective bitmap it decoded.
    size = sizeA;
    bitmaps =
        size ? static_cast<JBIG2Bitmap**>(gmallocn(static_cast<int>(size), sizeof(JBIG2Bitmap*)))
             : nullptr;
    for (unsigned int i = 0; i < size; ++i) {
        bitmaps[i] = nullptr;
    }
}

JBIG2PatternDict::~JBIG2PatternDict()
{
    for (unsigned int i = 0; i < size; ++i) {
        delete bitmaps[i];
    }
    gfree(bitmaps);
}
