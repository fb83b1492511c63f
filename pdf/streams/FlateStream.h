#pragma once
// FlateDecode (ISO 32000-1, 7.4.4): a zlib header (RFC 1950) checked here, then deflate data
// (RFC 1951) inflated by the filter itself: a ring of decoded bytes that keeps the 32 KiB
// window, a block parser and two-level Huffman tables read through a 64-bit bit buffer. The
// checksum after the data is never read, so a stream with a wrong or missing checksum still
// decodes. An optional PNG or TIFF predictor is applied to the inflated bytes.
#include <cstdint>

#include "pdf/streams/FilterStream.h"

class StreamPredictor;

// A Huffman code as a look-up table. The first level has 2^rootBits entries indexed by the
// next rootBits input bits, taken least significant first; an entry there either decodes a
// code of at most rootBits bits or links to a second-level table of 2^(maxLen - rootBits)
// entries indexed by the bits that follow. A code's entry is repeated for every value of the
// bits above it, so one or two look-ups decode one symbol. Entries are packed as below.
struct FlateHuffmanTab {
    const uint32_t* codes;
    int maxLen;
    int rootBits;
};

// Extra bits and base value of a length or distance symbol.
struct FlateDecodeEntry {
    int bits;
    int first;
};

class FlateStream : public FilterStream {
public:
    // Takes strA over (deleted with this filter). A predictor other than 1 is built with
    // columns, colors and bits; when those are out of bounds the data is delivered without one.
    FlateStream(Stream* strA, int predictor, int columns, int colors, int bits);
    ~FlateStream() override;

    StreamKind getKind() override { return strFlate; }
    // Starts over: checks the header again, forgets the window and restarts prediction, so
    // that every pass delivers the same bytes.
    void reset() override;
    int getChar() override
    {
        if (pred) {
            return predGetChar();
        }
        return getRawChar();
    }
    int lookChar() override;
    // The inflated byte before prediction (the predictor's input).
    int getRawChar() override
    {
        while (remain == 0) {
            if (endOfBlock && eof) {
                return EOF;
            }
            readSome();
        }
        int c = buf[index];
        index = (index + 1) & flateRingMask;
        --remain;
        return c;
    }
    int getBlock(char* blk, int size) override;
    // The position in the source of the next byte the bit reader has not taken.
    unsigned int getPos() override;
    // A new string owned by the caller, or null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

    // Farthest distance a match may reach back.
    static constexpr int flateWindow = 32768;
    // The ring of decoded bytes: twice the window, so that a batch of up to a window's worth
    // of bytes not yet delivered never overwrites the history a match may still read.
    static constexpr int flateRing = 2 * flateWindow;
    static constexpr int flateRingMask = flateRing - 1;
    // Largest code length of any deflate Huffman code.
    static constexpr int flateMaxCodeLen = 15;
    // Literal/length codes of a dynamic block (HLIT + 257) and distance codes (HDIST + 1).
    static constexpr int flateMaxLitCodes = 288;
    static constexpr int flateMaxDistCodes = 30;
    // Longest match.
    static constexpr int flateMaxMatch = 258;

    // Packed table entries: bits 0-7 the code's length (0: no code has this bit pattern),
    // bits 8-11 the extra bits of a length or distance, then one flag for the meaning and
    // bits 16-31 the value (the literal byte, the base length or distance, the symbol of a
    // code-length code, or the offset of a second-level table).
    static constexpr uint32_t flateEntryLiteral = 1u << 12;
    static constexpr uint32_t flateEntryEnd = 1u << 13;
    static constexpr uint32_t flateEntryLink = 1u << 14;
    static constexpr uint32_t flateEntryBase = 1u << 15;
    // First-level sizes of the dynamic tables.
    static constexpr int flateLitRootBits = 10;
    static constexpr int flateDistRootBits = 8;

    // What the symbols of a code stand for.
    enum FlateAlphabet { flateLitLen, flateDist, flateCodeLen };

    // The order in which a dynamic block stores its code-length code lengths.
    static constexpr int codeLenCodeMap[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                               11, 4,  12, 3, 13, 2, 14, 1, 15};
    // Literal/length symbols 257..287 (286 and 287 are taken as length 258).
    static constexpr FlateDecodeEntry lengthDecode[31] = {
        {0, 3},   {0, 4},   {0, 5},   {0, 6},   {0, 7},   {0, 8},   {0, 9},   {0, 10},
        {1, 11},  {1, 13},  {1, 15},  {1, 17},  {2, 19},  {2, 23},  {2, 27},  {2, 31},
        {3, 35},  {3, 43},  {3, 51},  {3, 59},  {4, 67},  {4, 83},  {4, 99},  {4, 115},
        {5, 131}, {5, 163}, {5, 195}, {5, 227}, {0, 258}, {0, 258}, {0, 258},
    };
    // Distance symbols 0..29.
    static constexpr FlateDecodeEntry distDecode[30] = {
        {0, 1},     {0, 2},     {0, 3},     {0, 4},      {1, 5},      {1, 7},
        {2, 9},     {2, 13},    {3, 17},    {3, 25},     {4, 33},     {4, 49},
        {5, 65},    {5, 97},    {6, 129},   {6, 193},    {7, 257},    {7, 385},
        {8, 513},   {8, 769},   {9, 1025},  {9, 1537},   {10, 2049},  {10, 3073},
        {11, 4097}, {11, 6145}, {12, 8193}, {12, 12289}, {13, 16385}, {13, 24577},
    };

private:
    // Decodes more bytes into the ring from index on: a batch of symbols of a compressed
    // block or a piece of a stored block. Called only when remain is 0 and the data has not
    // ended.
    void readSome();
    // The symbols of a compressed block until the batch is full, the block ends or the data
    // fails.
    void readCompressed();
    // Symbols decoded through the wide bit buffer while at least 8 input bytes are buffered
    // and a whole match fits before the end of the ring; answers the bytes decoded. Stops
    // early at the end of the block or an error (both flagged as by decodeSymbol).
    int decodeFast(int limit);
    // One symbol, bit by bit as the input allows; answers the bytes decoded, or -1 when the
    // block ended or the data failed (reported, with endOfBlock and eof set).
    int decodeSymbol();
    // Copies a match of len bytes from dist back to ring position w, where total bytes of
    // this pass precede w: with ring wrap-around, overlapping byte by byte, and zeros for
    // bytes before the first one.
    void copyMatchSlow(int w, int len, int dist, uint64_t total);
    // A piece of a stored block.
    void readStored();
    // Reads the next block header; false (with eof and endOfBlock set) when it is unusable.
    bool startBlock();
    // Reads a dynamic block's code lengths into litCodeTab and distCodeTab; false after
    // reporting a bad table.
    bool readDynamicCodes();
    // Builds the canonical code of lengths[0..n-1] as a look-up table in *store, which is
    // grown as needed (*storeSize entries, a block owned by the caller); rootLimit bounds the
    // first level.
    static void compHuffmanCodes(const int* lengths, int n, FlateAlphabet alphabet, int rootLimit,
                                 uint32_t** store, int* storeSize, FlateHuffmanTab* tab);
    // The entry of the next symbol of tab, or 0 when the input ends or holds no valid code.
    uint32_t getHuffmanCodeWord(const FlateHuffmanTab* tab);
    // The next n bits as a number (first bit least significant), or EOF at the end of input.
    int getCodeWord(int n);
    // One byte of a stored block header: whole bytes the bit reader holds come first.
    int getStoredHeaderByte();
    // The next input byte not yet in the bit reader, or EOF.
    int nextByte();
    // Moves the unread input to the front of inBuf and appends what the source gives; false
    // when nothing could be added.
    bool fillInput();
    // Forgets the current block's tables (the storage is kept for the next block).
    void freeCodeTabs();
    // Up to size inflated bytes before prediction; fewer only at the end of the data.
    int getRawBlock(unsigned char* blk, int size);
    // The predictor's row reader: getRawBlock of the FlateStream source.
    static int readRawBlock(void* source, unsigned char* blk, int size);
    int predGetChar();
    int sourcePos();

    // The fixed codes of RFC 1951, 3.2.6, built at compile time and shared by all streams.
    static const FlateHuffmanTab fixedLitCodeTab;
    static const FlateHuffmanTab fixedDistCodeTab;

    // Bytes a fast copy may write past a match, and the input bytes a refill reads at once.
    static constexpr int flateSlack = 32;
    static constexpr int flateInSize = 4096;

    StreamPredictor* pred;                     // owned, or null
    unsigned char buf[flateRing + flateSlack]; // the ring of decoded bytes
    int index;                                 // ring position of the next byte to deliver
    int remain;                                // decoded bytes available from index on
    uint64_t outTotal;                         // bytes decoded in this pass
    uint64_t codeBuf; // bit reader: codeSize bits held, next bit lowest; the bits above them
                      // are zero or the next input bits
    int codeSize;
    unsigned char inBuf[flateInSize]; // input read ahead from the source
    int inPos;                        // next byte of inBuf not in the bit reader
    int inEnd;
    bool inEof; // the source gave nothing more
    int codeLengths[flateMaxLitCodes + flateMaxDistCodes];
    FlateHuffmanTab litCodeTab;
    FlateHuffmanTab distCodeTab;
    uint32_t* litStore; // storage of the dynamic tables, owned
    int litStoreSize;
    uint32_t* distStore;
    int distStoreSize;
    bool compressedBlock;
    int blockLen; // bytes left in a stored block
    bool endOfBlock;
    bool eof; // the final block has begun, or the data is unusable
    // Inline image data: its end is found only by decoding it, so no byte is taken from the
    // content stream before a code needs it.
    bool exactInput;
};
