#pragma once
// LZWDecode (ISO 32000-1, 7.4.4): variable-width codes of 9 to 12 bits, 256 clears the table,
// 257 ends the data; EarlyChange 1 (the default) widens the codes one code early. An optional
// predictor is applied to the decoded bytes.
#include "pdf/streams/FilterStream.h"

class StreamPredictor;

class LZWStream : public FilterStream {
public:
    // Takes strA over (deleted with this filter). A predictor other than 1 is built with
    // columns, colors and bits; when those are out of bounds the data is delivered without one.
    LZWStream(Stream* strA, int predictor, int columns, int colors, int bits, int earlyA);
    ~LZWStream() override;

    StreamKind getKind() override { return strLZW; }
    void reset() override;
    int getChar() override;
    int lookChar() override;
    // The decoded byte before prediction (the predictor's input).
    int getRawChar() override;
    int getBlock(char* blk, int size) override;
    // A new string owned by the caller, or null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

private:
    // Table size: 4096 codes of 12 bits plus one slot for the code defined just before a
    // table that was never cleared fills up.
    static constexpr int kTableSize = 4097;

    struct Entry {
        int length;
        int head;           // code of the prefix
        unsigned char tail; // last byte
    };

    // Decodes the next code into seqBuf; false at the end of the data.
    bool processNextCode();
    void clearTable();
    // The next code of nextBits bits, or -1 at the end of the source.
    int getCode();

    StreamPredictor* pred; // owned, or null
    int early;
    bool eof;
    unsigned int inputBuf;
    int inputBits;
    Entry table[kTableSize];
    int nextCode;
    int nextBits;
    int prevCode;
    int newChar;
    unsigned char seqBuf[kTableSize];
    int seqLength;
    int seqIndex;
    bool first;
};
