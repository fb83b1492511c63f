#pragma once
// Raw bit fields and prefix-coded integers of JBIG2 Huffman-coded segments (T.88 Annex B). Reads
// from a borrowed stream and counts the bytes it takes for the segment length check.
#include "pdf/streams/jbig2/JBIG2HuffmanTables.h"

class Stream;

class JBIG2HuffmanDecoder {
public:
    JBIG2HuffmanDecoder() = default;

    void setStream(Stream* strA) { str = strA; }
    // Drops buffered bits: the next read starts at a byte boundary. The byte count is kept.
    void reset()
    {
        buf = 0;
        bufLen = 0;
    }
    // False for out-of-band or when no entry matches; *x is then unchanged.
    bool decodeInt(int* x, const JBIG2HuffmanTable* table);
    // n from 0 to 32, most significant first.
    unsigned int readBits(unsigned int n);
    unsigned int readBit();
    void resetByteCounter() { byteCounter = 0; }
    unsigned int getByteCounter() const { return byteCounter; }
    // Reads that found the end of the stream (each fed as 0xFF): bounds work on short data.
    unsigned int getEndReads() const { return endReads; }
    void resetEndReads() { endReads = 0; }

    // Assigns canonical prefixes (T.88 B.3) to the first len entries of table, which must have
    // room for one more: the used entries are ordered by prefix length and the end-of-table entry
    // follows them.
    static void buildTable(JBIG2HuffmanTable* table, unsigned int len);

private:
    Stream* str = nullptr;
    unsigned int buf = 0;
    unsigned int bufLen = 0;
    unsigned int byteCounter = 0;
    unsigned int endReads = 0;

    unsigned int nextByte();
};
