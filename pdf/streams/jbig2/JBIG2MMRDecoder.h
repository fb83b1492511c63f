#pragma once
// Codes of MMR-coded JBIG2 generic regions: the T.4 white and black run lengths and the T.6
// two-dimensional mode codes, looked up in the code tables shared with the CCITT fax decoder.
// Reads from a borrowed stream and counts the bytes it takes.

class Stream;

class JBIG2MMRDecoder {
public:
    JBIG2MMRDecoder() = default;

    void setStream(Stream* strA) { str = strA; }
    // Empties the bit buffer and the count of bytes since the reset; the byte counter is kept.
    void reset()
    {
        buf = 0;
        bufLen = 0;
        nBytesRead = 0;
    }
    // 0 pass, 1 horizontal, 2 vertical 0, 3/4 right/left 1, 5/6 right/left 2, 7/8 right/left 3;
    // -1 after a report when no code matches (one bit is dropped so that decoding moves on).
    int get2DCode();
    // Run length of the next code (make-up codes give 64 or more); -2 for end of line. A bad
    // code is reported, one bit dropped and 1 returned.
    int getWhiteCode();
    int getBlackCode();
    // The next 24 bits without consuming them.
    unsigned int get24Bits();
    // Reads and drops bytes until length bytes were read since the reset.
    void skipTo(unsigned int length);
    void resetByteCounter() { byteCounter = 0; }
    unsigned int getByteCounter() const { return byteCounter; }
    unsigned int getBytesRead() const { return nBytesRead; }
    // Reads that found the end of the stream (each fed as 0xFF): bounds work on short data.
    unsigned int getEndReads() const { return endReads; }
    void resetEndReads() { endReads = 0; }

private:
    void fill(unsigned int n);
    unsigned int peek(unsigned int n) const { return (buf >> (bufLen - n)) & ((1u << n) - 1); }
    int getRunCode(const void* table, int tableBits, int minBits, const char* msg);

    Stream* str = nullptr;
    unsigned int buf = 0; // newest byte lowest
    unsigned int bufLen = 0;
    unsigned int nBytesRead = 0;
    unsigned int byteCounter = 0;
    unsigned int endReads = 0;
};
