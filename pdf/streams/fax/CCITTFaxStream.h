#pragma once
// CCITTFaxDecode: bi-level images coded with the Modified Huffman (1-D), mixed 1-D/2-D (Group 3)
// or pure 2-D (Group 4) schemes of ITU-T T.4 and T.6. Delivers packed rows, 8 pixels per byte,
// most significant bit first, 1 for white (0 with BlackIs1), each row padded to a whole byte.
#include "pdf/streams/FilterStream.h"

// Widest row decoded. Each row is held as two int arrays of its width, so the bound keeps them
// at a few MB; real scans stay far below it (a metre at 600 dpi is about 24,000 pixels).
constexpr int ccittMaxColumns = 1 << 20;

class CCITTFaxStream : public FilterStream {
public:
    // Takes strA over (deleted with this filter). The arguments are the decode parameters K,
    // EndOfLine, EncodedByteAlign, Columns, Rows, EndOfBlock and BlackIs1. Columns below 1 count
    // as 1; above ccittMaxColumns the stream reports an error at reset and delivers nothing.
    CCITTFaxStream(Stream* strA, int encodingA, bool endOfLineA, bool byteAlignA, int columnsA,
                   int rowsA, bool endOfBlockA, bool blackA);
    ~CCITTFaxStream() override;

    StreamKind getKind() override { return strCCITTFax; }
    void reset() override;
    int getChar() override
    {
        int c = lookChar();
        buf = -1;
        return c;
    }
    int lookChar() override
    {
        if (buf < 0) {
            buf = nextByte();
        }
        return buf;
    }
    // Whole bytes of long runs are written without a call per byte.
    int getBlock(char* blk, int size) override;
    // A new string owned by the caller, or null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

private:
    // The next output byte, decoding a row when the current one is used up; -1 at the end.
    int nextByte();
    // Moves the output to the next span of the row; false when the row is used up.
    bool nextSpan();
    // Decodes the next row into codingLine; false when no row could be delivered.
    bool readRow();
    void readTwoDimRow();
    void readOneDimRow();
    // Reads end-of-line, alignment, tag bit and end-of-block codes after a row; false when the
    // row must not be delivered (resynchronisation ran out of data).
    bool finishRow();
    // Records a changing element at a1 ending a run of colour blackPixels (0 white, 1 black).
    void addPixels(int a1, int blackPixels);
    // As addPixels, but a1 may lie before the current element (vertical-left modes).
    void addPixelsNeg(int a1, int blackPixels);
    // A reference-row entry; indexes at or past the row's closing entries read as the row end
    // (bad data can move b1 there, and what lies beyond is left over from earlier rows).
    int refAt(int i) const { return i >= 0 && i < refLen ? refLine[i] : columns; }
    int getTwoDimCode();
    int getWhiteCode();
    int getBlackCode();
    // A run of one colour: make-up codes summed up to the terminating code, saturated.
    int readRun(bool blackRun);
    // The next n (<= 24) bits without consuming them, padded with 0 bits at the end of the data;
    // -1 when no bit is left.
    int lookBits(int n);
    void eatBits(int n)
    {
        inputBits -= n;
        if (inputBits < 0) {
            inputBits = 0;
        }
    }

    int encoding;   // K: < 0 Group 4, 0 one-dimensional, > 0 mixed with a tag bit per row
    bool endOfLine; // rows end with an end-of-line code (may be switched on by the data)
    bool byteAlign; // rows start on byte boundaries
    int columns;
    int rows;        // rows expected; only ends the image when endOfBlock is off
    bool endOfBlock; // the data ends with an end-of-block code
    bool black;      // BlackIs1: output inverted
    bool tooWide;    // columns beyond ccittMaxColumns: nothing is decoded
    bool eof;
    bool nextLine2D;
    int row;
    unsigned int inputBuf;
    int inputBits;
    int* codingLine; // columns + 1 run ends of the current row, white first
    int* refLine;    // columns + 2 run ends of the previous row, closed by columns twice
    int refLen;      // changing elements in refLine before its closing entries
    int a0i;         // while decoding: the last entry of codingLine; while output: the span
    bool err;
    int outputBits; // pixels left in the current span
    bool rowReady;  // a decoded row is being delivered
    int buf;        // byte looked at, or -1
};
