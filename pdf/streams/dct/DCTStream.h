#pragma once
// DCTDecode: JPEG images (ITU-T T.81) in the baseline, extended sequential and progressive
// Huffman-coded processes with 8-bit samples, decoded by the engine itself. Delivers 8-bit
// samples, the components of a pixel side by side, pixel after pixel, row after row.
#include <cstdint>

#include "pdf/streams/FilterStream.h"

// Bytes of coded data read from the source at once. An inline image's source is the content
// stream itself, whose operators follow the image: there the decoder reads byte by byte.
constexpr int dctInputWindow = 4096;

// Largest total, over all components, of the coefficient buffers that progressive and
// non-interleaved images keep for the whole frame (2 bytes per sample position): beyond it the
// image is refused rather than allocated. A 600 dpi A3 page in three full-size components needs
// about 420 MB.
constexpr int64_t dctMaxFrameBytes = int64_t(1) << 30;

struct DCTCompInfo {
    int id;
    int hSample, vSample; // sampling factors, 1 to 4
    int quantTable;       // 0 to 3
    int prevDC;           // DC predictor
};

struct DCTScanInfo {
    bool comp[4]; // frame component takes part in the scan
    int numComps; // components in the scan
    int dcHuffTable[4];
    int acHuffTable[4];
    int firstCoeff, lastCoeff; // spectral selection
    int ah, al;                // successive approximation
};

// A canonical Huffman table: for each code length 1 to 16 the index of its first symbol, its first
// code and its number of codes; the symbols; and a look-up of codes up to dctHuffLookupBits bits.
constexpr int dctHuffLookupBits = 9;
struct DCTHuffTable {
    unsigned char firstSym[17];
    int firstCode[17];
    unsigned short numCodes[17];
    unsigned char sym[256];
    // By the next dctHuffLookupBits bits: code length << 8 | symbol, or 0 for longer codes.
    unsigned short lookup[1 << dctHuffLookupBits];
};

class DCTStream : public FilterStream {
public:
    // Takes strA over (deleted with this filter). colorXformA is the ColorTransform parameter:
    // -1 when absent (the data decides), 0 no transform, anything else YCbCr/YCCK to RGB/CMYK.
    DCTStream(Stream* strA, int colorXformA);
    ~DCTStream() override;

    StreamKind getKind() override { return strDCT; }
    // From the next reset on, delivers the image at 1 / 2^shift of its size on each axis
    // (shift 0 to 3, clamped; sides round up): each data unit gives (8 >> shift)^2 samples from
    // its lowest frequencies, as T.81 leaves the inverse DCT's precision open. For an image drawn
    // that much smaller, at a fraction of the cost of the whole transform. Only an image whose
    // components are all sampled alike is reduced (a chroma reduced with its luma would lose
    // the detail its subsampling kept); appliedReduction tells, after the reset, what was.
    void setReduction(int shift);
    int appliedReduction() const { return reduction; }
    // A side of the image delivered under that shift.
    static int reducedSide(int side, int shift) { return (side + (1 << shift) - 1) >> shift; }
    void reset() override;
    void close() override;
    int getChar() override;
    int lookChar() override;
    // Copies whole runs of samples without a call per byte.
    int getBlock(char* blk, int size) override;
    // After a reset: the samples per row and the components per sample delivered (0 when the
    // data gives none), which may differ from what the image's dictionary says.
    int deliveredWidth() const { return outWidth; }
    int deliveredComponents() const { return outWidth > 0 ? numComps : 0; }
    // The next whole row as R, G, B, A into the caller's out (deliveredWidth() x 4 bytes, A
    // 255): one component repeated as grey, or three (after the colour transform) side by
    // side, as getBlock would give them, without the copy through a row of samples. Only
    // between rows (no sample of the row taken yet). False, with nothing written, at the end
    // of the data, between samples of a row, or for an image of 2 or 4 components.
    bool getRGBARow(unsigned char* out);
    // A new string owned by the caller, or null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

private:
    // Output (DCTStream.cpp)
    void freeBuffers();
    bool setUpInterleaved();
    bool setUpFrame();
    // Makes the next MCU row available in rowBuf; false when it cannot be decoded.
    bool nextMCURow();
    void advance();
    void readTrailer();

    // Headers (DCTHeaders.cpp)
    // Reads segments up to the next scan header: true when a scan follows, false at the end of
    // the image or on a failure (reported).
    bool readHeader();
    bool readFrame(bool progressiveA);
    bool readScanInfo();
    bool readHuffmanTables();
    bool readQuantTables();
    bool readRestartInterval();
    bool readJFIFMarker();
    bool readAdobeMarker();
    bool skipSegment();
    int readMarker();
    int read16();
    // The next coded byte (0..255) or EOF, through the input window; peekByte leaves it there.
    int nextByte() { return inPos < inEnd || refillInput() ? inBuf[inPos++] : EOF; }
    int peekByte() { return inPos < inEnd || refillInput() ? inBuf[inPos] : EOF; }
    bool refillInput();

    // Entropy-coded data (DCTEntropy.cpp)
    void restart();
    bool checkRestart();
    void fillBits();
    // Eight bytes free of 0xFF into the bits at once; false when the next eight hold one or
    // the window has fewer. ensureBits gets at least n bits (n <= 57) unless the data ends.
    bool takeWholeBytes();
    void ensureBits(int n);
    int readBits(int n);
    int readHuffSym(const DCTHuffTable* table);
    // The symbol at the front of the bits when its code is in the look-up, else the long way.
    int decodeHuffSym(const DCTHuffTable* table);
    int readLongHuffSym(const DCTHuffTable* table);
    bool readAmp(int size, int* amp);
    bool readDataUnit(const DCTHuffTable* dcTable, const DCTHuffTable* acTable, int* prevDC,
                      int16_t* data);
    bool readProgressiveDataUnit(const DCTHuffTable* dcTable, const DCTHuffTable* acTable,
                                 int* prevDC, int16_t* data);
    bool readDataUnitFor(int cc, int16_t* data);
    bool readMCURow();
    void readScan();

    // Samples (DCTTransform.cpp)
    void transformDataUnit(const int16_t* data, const unsigned short* quant, unsigned char* out);
    void storeDataUnit(int cc, const unsigned char* samples, int bx, int by);
    void colorTransformRow();
    void transformFrameRow(int mcuRow);

    bool progressive;
    bool interleaved;
    int width, height;
    int mcuWidth, mcuHeight;
    int bufWidth, bufHeight;
    DCTCompInfo compInfo[4];
    DCTScanInfo scanInfo;
    int numComps;
    int colorXformParam; // as given to the constructor
    int colorXform;      // -1 not decided yet, 0 none, other values transform
    bool gotJFIFMarker;
    bool gotFrame;
    int restartInterval;
    unsigned short quantTables[4][64]; // natural order
    bool quantDefined[4];
    int numQuantTables;
    DCTHuffTable dcHuffTables[4];
    DCTHuffTable acHuffTables[4];
    bool dcHuffDefined[4];
    bool acHuffDefined[4];
    int numDCHuffTables;
    int numACHuffTables;
    unsigned char* rowBuf[4]; // per component: mcuHeight rows of bufWidth samples
    int16_t* frameBuf[4];     // per component: coefficients of every data unit, in block rows
    int frameBlocksW[4];      // data units per block row of each component in frameBuf
    int frameBlocksH[4];
    // Delivery: the image at 1 / 2^reduction of its size, outWidth x outHeight samples, from
    // rowBuf holding rowsPerMCU rows of rowWidth samples per component; blockSize samples a
    // side per data unit.
    int reductionAsked;
    int reduction; // applied
    int blockSize;
    int outWidth, outHeight;
    int rowWidth, rowsPerMCU;
    bool frameMode; // the image is held as coefficients and transformed one MCU row at a time
    int nextRow;    // next MCU row to transform in frame mode
    int comp, x, y, dy;
    int restartCtr;
    int restartMarker;
    int eobRun;
    // Bit reader over the entropy-coded data: bits left-aligned in bitBuf.
    uint64_t bitBuf;
    int bitCount;
    bool dataEnded;     // no more entropy-coded bytes before the next marker or the end
    bool markerPending; // the 0xFF of a marker has been read; its code is next
    // Coded bytes read from the source and not yet taken: inBuf[inPos, inEnd).
    unsigned char inBuf[dctInputWindow];
    int inPos, inEnd;
    bool inReadAhead; // false when bytes past the image's end belong to someone else
};
