#pragma once
// The JBIG2Decode filter: decodes the embedded JBIG2 segments of the stream (and of its
// JBIG2Globals stream) into one page bitmap when reset, then delivers that bitmap one bit per
// pixel, rows padded to whole bytes, with every bit inverted (JBIG2 black 1 reads as 0).
// Owns its source stream, the page, the segments, the decoders and their statistics.
#include <cstdint>

#include "pdf/document/objects/Object.h"
#include "pdf/streams/FilterStream.h"
#include "pdf/streams/jbig2/JBIG2HuffmanTables.h"

// Pixels one stream may make, decode or draw, all bitmaps (page, regions, symbols), symbol
// instances and halftone cells of the globals and the page together. A page costs two to four
// times its area (page, region, perhaps a refinement): this is a 600-dpi A4 page (35 M pixels)
// several times over, a 1200-dpi one (139 M) once. Beyond it decoding ends with a report, so
// that a few header bytes cannot make a page run for minutes.
constexpr uint64_t jbig2MaxDecodedPixels = uint64_t(1) << 29;

class GList;
class JArithmeticDecoder;
class JArithmeticDecoderStats;
class JBIG2Bitmap;
class JBIG2HuffmanDecoder;
class JBIG2MMRDecoder;
class JBIG2Segment;

class JBIG2Stream : public FilterStream {
public:
    // globalsA (copied) is the JBIG2Globals parameter; only a stream value is used.
    JBIG2Stream(Stream* strA, Object* globalsA);
    ~JBIG2Stream() override;

    StreamKind getKind() override { return strJBIG2; }
    void reset() override;
    void close() override;
    int getChar() override;
    int lookChar() override;
    int getBlock(char* blk, int size) override;
    // No PostScript equivalent: null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

    // The pixel budget of every later decoding (jbig2MaxDecodedPixels unless set): a program
    // that must answer quickly (the fuzzer) lowers it. Process-wide; returns the previous value.
    static uint64_t setDecodedPixelLimit(uint64_t limit);

private:
    // Segments (JBIG2Stream.cpp).
    void readSegments();
    bool readSegmentHeader(unsigned int segNum);
    void readPageInfoSeg(unsigned int length);
    void readEndOfStripeSeg(unsigned int length);
    void readProfilesSeg(unsigned int length);
    void readExtensionSeg(unsigned int length);
    void readCodeTableSeg(unsigned int segNum, unsigned int length);
    JBIG2Segment* findSegment(unsigned int segNum);
    void discardSegment(unsigned int segNum);
    // Draws an immediate region onto the page (growing a striped page first) and deletes it.
    void drawRegion(JBIG2Bitmap* bitmap, unsigned int x, unsigned int y, unsigned int h,
                    unsigned int combOp);
    bool growPage(unsigned int y, unsigned int h);
    // A new cleared-or-not w x h bitmap, counted against the budget, or null after a report when
    // the shape is refused or the budget spent (decoding of the stream then stops). Owned by the
    // caller.
    JBIG2Bitmap* newBitmap(int64_t w, int64_t h);
    // True once the decoders have read a bounded amount past the current segment's data.
    bool dataOverrun();
    // Counts w x h pixels against the budget (jbig2MaxDecodedPixels); false after a report when
    // the stream would go beyond it (decoding of the stream then stops).
    bool chargeDecodedPixels(int w, int h);
    bool readByte(int* x);
    bool readUByte(unsigned int* x);
    bool readUWord(unsigned int* x);
    bool readULong(unsigned int* x);
    bool readLong(int* x);

    // Generic and refinement regions (JBIG2GenericRegion.cpp).
    void readGenericRegionSeg(unsigned int segNum, bool imm, bool lossless, unsigned int length);
    JBIG2Bitmap* readGenericBitmap(bool mmr, int w, int h, int templ, bool tpgdOn, bool useSkip,
                                   JBIG2Bitmap* skip, int* atx, int* aty, int mmrDataLength);
    void readGenericRefinementRegionSeg(unsigned int segNum, bool imm, bool lossless,
                                        unsigned int length, unsigned int* refSegs,
                                        unsigned int nRefSegs);
    JBIG2Bitmap* readGenericRefinementRegion(int w, int h, int templ, bool tpgrOn,
                                             JBIG2Bitmap* refBitmap, int refDX, int refDY, int* atx,
                                             int* aty);
    void resetGenericStats(unsigned int templ, JArithmeticDecoderStats* prevStats);
    void resetRefinementStats(unsigned int templ, JArithmeticDecoderStats* prevStats);
    void decodeGenericArith(JBIG2Bitmap* bitmap, int templ, bool tpgdOn, bool useSkip,
                            JBIG2Bitmap* skip, int* atx, int* aty);
    void decodeGenericMMR(JBIG2Bitmap* bitmap, int mmrDataLength);

    // Symbol dictionaries and text regions (JBIG2TextRegion.cpp, JBIG2SymbolDictSeg.cpp).
    bool readSymbolDictSeg(unsigned int segNum, unsigned int length, unsigned int* refSegs,
                           unsigned int nRefSegs);
    void readTextRegionSeg(unsigned int segNum, bool imm, bool lossless, unsigned int length,
                           unsigned int* refSegs, unsigned int nRefSegs);
    JBIG2Bitmap* readTextRegion(
        bool huff, bool refine, int w, int h, unsigned int numInstances, unsigned int logStrips,
        int numSyms, const JBIG2HuffmanTable* symCodeTab, unsigned int symCodeLen,
        JBIG2Bitmap** syms, unsigned int defPixel, unsigned int combOp, unsigned int transposed,
        unsigned int refCorner, int sOffset, const JBIG2HuffmanTable* huffFSTable,
        const JBIG2HuffmanTable* huffDSTable, const JBIG2HuffmanTable* huffDTTable,
        const JBIG2HuffmanTable* huffRDWTable, const JBIG2HuffmanTable* huffRDHTable,
        const JBIG2HuffmanTable* huffRDXTable, const JBIG2HuffmanTable* huffRDYTable,
        const JBIG2HuffmanTable* huffRSizeTable, unsigned int templ, int* atx, int* aty);
    void resetIntStats(int symCodeLen);
    // Huffman-coded segments carry each refinement bitmap as a run of size bytes of arithmetic
    // data: the decoder reads only inside the run (0xFF past its end) and reading goes on at the
    // byte after it, however far the decoder looked ahead.
    void startSizedArithData(int size);
    void endSizedArithData();

    // Patterns and halftones (JBIG2Halftone.cpp).
    void readPatternDictSeg(unsigned int segNum, unsigned int length);
    void readHalftoneRegionSeg(unsigned int segNum, bool imm, bool lossless, unsigned int length,
                               unsigned int* refSegs, unsigned int nRefSegs);

    Object globals;
    unsigned int pageWidth = 0, pageHeight = 0, pageCurHeight = 0;
    unsigned int pageDefaultPixel = 0;
    JBIG2Bitmap* pageBitmap = nullptr;
    unsigned int pageDefaultCombOp = 0;
    GList* segments = nullptr;
    GList* globalSegments = nullptr;
    Stream* curStream = nullptr;
    unsigned char* outPtr = nullptr;
    unsigned char* outEnd = nullptr;
    unsigned int byteCounter = 0;
    // The current segment's data length (0xFFFFFFFF unknown), for bounding the decoders' work.
    unsigned int segDataLength = 0;
    // Set when a bitmap shape is refused: the segment pass ends keeping what was drawn.
    bool stopDecoding = false;
    // Pixels decoded and drawn since reset(), against the limit taken at reset().
    uint64_t decodedPixels = 0;
    uint64_t decodedPixelLimit = jbig2MaxDecodedPixels;
    // The run of startSizedArithData: its length and the arithmetic decoder's count at its start.
    unsigned int sizedArithLength = 0;
    unsigned int sizedArithStart = 0;

    JArithmeticDecoder* arithDecoder;
    JArithmeticDecoderStats* genericRegionStats;
    JArithmeticDecoderStats* refinementRegionStats;
    JArithmeticDecoderStats* iadhStats;
    JArithmeticDecoderStats* iadwStats;
    JArithmeticDecoderStats* iaexStats;
    JArithmeticDecoderStats* iaaiStats;
    JArithmeticDecoderStats* iadtStats;
    JArithmeticDecoderStats* iaitStats;
    JArithmeticDecoderStats* iafsStats;
    JArithmeticDecoderStats* iadsStats;
    JArithmeticDecoderStats* iardxStats;
    JArithmeticDecoderStats* iardyStats;
    JArithmeticDecoderStats* iardwStats;
    JArithmeticDecoderStats* iardhStats;
    JArithmeticDecoderStats* iariStats;
    JArithmeticDecoderStats* iaidStats;
    JBIG2HuffmanDecoder* huffDecoder;
    JBIG2MMRDecoder* mmrDecoder;
};
