#pragma once
// FlateDecode (ISO 32000-1, 7.4.4): a zlib header (RFC 1950) checked here, then deflate data
// (RFC 1951) inflated by the filter itself: a 32 KiB sliding window, a block parser and
// Huffman codes decoded by one table look-up each. The checksum after the data is never read,
// so a stream with a wrong or missing checksum still decodes. An optional PNG or TIFF
// predictor is applied to the inflated bytes.
#include "pdf/streams/FilterStream.h"

class StreamPredictor;

// One entry of a Huffman look-up table: the length in bits of the code whose bit pattern
// selects the entry (0: no code has this pattern) and the code's symbol.
struct FlateCode {
    unsigned short len;
    unsigned short val;
};

// A Huffman code as a look-up table of 2^maxLen entries, indexed by the next maxLen input bits
// taken least significant first, so that one look-up decodes one symbol.
struct FlateHuffmanTab {
    const FlateCode* codes;
    int maxLen;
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
    // Starts over: checks the header again, clears the window and restarts prediction, so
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
        index = (index + 1) & flateMask;
        --remain;
        return c;
    }
    int getBlock(char* blk, int size) override;
    // A new string owned by the caller, or null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

    static constexpr int flateWindow = 32768;
    static constexpr int flateMask = flateWindow - 1;
    // Largest code length of any deflate Huffman code.
    static constexpr int flateMaxCodeLen = 15;
    // Literal/length codes of a dynamic block (HLIT + 257) and distance codes (HDIST + 1).
    static constexpr int flateMaxLitCodes = 288;
    static constexpr int flateMaxDistCodes = 30;

private:
    // Decodes one symbol (or one piece of a stored block) into the window from index on.
    // Called only when remain is 0 and the data has not ended.
    void readSome();
    // Reads the next block header; false (with eof and endOfBlock set) when it is unusable.
    bool startBlock();
    // Reads a dynamic block's code lengths into litCodeTab and distCodeTab; false after
    // reporting a bad table.
    bool readDynamicCodes();
    // Builds the canonical code of lengths[0..n-1] as a look-up table; tab->codes is a new
    // block owned by the caller.
    static void compHuffmanCodes(const int* lengths, int n, FlateHuffmanTab* tab);
    // The next symbol of tab, or EOF when the input ends or holds no valid code.
    int getHuffmanCodeWord(const FlateHuffmanTab* tab);
    // The next n bits as a number (first bit least significant), or EOF at the end of input.
    int getCodeWord(int n);
    // One byte of a stored block header: whole bytes the bit reader holds come first.
    int getStoredHeaderByte();
    // Frees the current block's tables unless they are the shared fixed ones.
    void freeCodeTabs();
    int predGetChar();
    int sourcePos();

    // The order in which a dynamic block stores its code-length code lengths.
    static const int codeLenCodeMap[19];
    // Literal/length symbols 257..287 (286 and 287 are taken as length 258).
    static const FlateDecodeEntry lengthDecode[31];
    // Distance symbols 0..29.
    static const FlateDecodeEntry distDecode[30];
    // The fixed codes of RFC 1951, 3.2.6, built at compile time and shared by all streams.
    static const FlateHuffmanTab fixedLitCodeTab;
    static const FlateHuffmanTab fixedDistCodeTab;

    StreamPredictor* pred;          // owned, or null
    unsigned char buf[flateWindow]; // the window, a ring
    int index;                      // ring position of the next byte to deliver
    int remain;                     // decoded bytes available from index on
    unsigned int codeBuf;           // bit reader: bits held, next bit lowest
    int codeSize;                   // number of bits held
    int codeLengths[flateMaxLitCodes + flateMaxDistCodes];
    FlateHuffmanTab litCodeTab;
    FlateHuffmanTab distCodeTab;
    bool compressedBlock;
    int blockLen; // bytes left in a stored block
    bool endOfBlock;
    bool eof; // the final block has begun, or the data is unusable
    // Inline image data: its end is found only by decoding it, so no byte is taken from the
    // content stream before a code needs it.
    bool exactInput;
};
