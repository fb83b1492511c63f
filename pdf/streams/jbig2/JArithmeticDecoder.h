#pragma once
// The MQ adaptive binary arithmetic decoder (ITU-T T.88 Annex E, ISO/IEC 15444-1 Annex C) with the
// integer and symbol-ID procedures of T.88 Annex A. Unlimited mode (JBIG2) reads until the stream
// ends; limited mode (JPEG 2000) reads a given number of bytes per segment, feeds 0xFF past its
// end, and can be restarted on the next segment so that decoding goes on as if the segments
// were one. Decoder and tables belong to their user; the stream is borrowed.
#include "pdf/streams/jbig2/JArithmeticDecoderStats.h"

class Stream;

class JArithmeticDecoder {
public:
    JArithmeticDecoder();
    ~JArithmeticDecoder();

    JArithmeticDecoder(const JArithmeticDecoder&) = delete;
    JArithmeticDecoder& operator=(const JArithmeticDecoder&) = delete;

    // Unlimited mode over streamA (not owned). Attaching reads nothing.
    void attachStream(Stream* streamA)
    {
        stream = streamA;
        bytesLeft = 0;
        limited = false;
    }
    // Limited mode: length bytes of streamA form the current segment.
    void attachStream(Stream* streamA, int length)
    {
        stream = streamA;
        bytesLeft = length;
        limited = true;
    }

    void resetBytesRead()
    {
        bytesRead = 0;
        endReads = 0;
    }
    unsigned int getBytesRead() const { return bytesRead; }
    // Limited mode: bytes left in the segment; negative once 0xFF was fed past its end.
    int getBytesLeft() const { return bytesLeft; }
    // Reads that found the end of the stream (each fed as 0xFF): lets a caller bound its work
    // on data that ends early. Cleared with resetBytesRead.
    unsigned int getEndReads() const { return endReads; }

    // Begins a new codeword (INITDEC).
    void start();
    // Limited mode: continues the current codeword on a new segment of length bytes.
    void restart(int length);
    // Limited mode: reads and drops what is left of the current segment.
    void cleanup();

    // One decision in context of stats; context must lie inside the table.
    int decodeBit(unsigned int context, JArithmeticDecoderStats* stats);
    // 0 to 255 from eight decisions in the same context, most significant first.
    int decodeByte(unsigned int context, JArithmeticDecoderStats* stats);
    // T.88 A.2. False for the out-of-band value, leaving *value untouched.
    bool decodeInt(int* value, JArithmeticDecoderStats* stats);
    // T.88 A.3. stats must hold 1 << codeLength contexts; codeLength 0 decodes nothing.
    unsigned int decodeIAID(unsigned int codeLength, JArithmeticDecoderStats* stats);

    // T.88 Table E.1: Qe (scaled by 2^16), next state after MPS / LPS, MPS switch.
    static const unsigned int qeTab[47];
    static const int nmpsTab[47];
    static const int nlpsTab[47];
    static const int switchTab[47];

private:
    unsigned int readByte();
    void byteIn();
    int decodeIntBit(JArithmeticDecoderStats* stats);
    unsigned int decodeIntBits(int n, JArithmeticDecoderStats* stats);

    unsigned int currentByte;      // B
    unsigned int nextByte;         // B1
    unsigned int codeRegister;     // C
    unsigned int intervalRegister; // A, scaled by 2^16
    int bitCounter;                // CT
    unsigned int previousContext;  // PREV
    Stream* stream;
    unsigned int bytesRead;
    int bytesLeft;
    bool limited;
    unsigned int endReads;
};
