#include "pdf/streams/jbig2/JArithmeticDecoder.h"

#include <cstdio>

#include "pdf/streams/Stream.h"

const unsigned int JArithmeticDecoder::qeTab[47] = {
    0x56010000, 0x34010000, 0x18010000, 0x0AC10000, 0x05210000, 0x02210000, 0x56010000, 0x54010000,
    0x48010000, 0x38010000, 0x30010000, 0x24010000, 0x1C010000, 0x16010000, 0x56010000, 0x54010000,
    0x51010000, 0x48010000, 0x38010000, 0x34010000, 0x30010000, 0x28010000, 0x24010000, 0x22010000,
    0x1C010000, 0x18010000, 0x16010000, 0x14010000, 0x12010000, 0x11010000, 0x0AC10000, 0x09C10000,
    0x08A10000, 0x05210000, 0x04410000, 0x02A10000, 0x02210000, 0x01410000, 0x01110000, 0x00850000,
    0x00490000, 0x00250000, 0x00150000, 0x00090000, 0x00050000, 0x00010000, 0x56010000};

const int JArithmeticDecoder::nmpsTab[47] = {
    1,  2,  3,  4,  5,  38, 7,  8,  9,  10, 11, 12, 13, 29, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 45, 46};

const int JArithmeticDecoder::nlpsTab[47] = {
    1,  6,  9,  12, 29, 33, 6,  14, 14, 14, 17, 18, 20, 21, 14, 14, 15, 16, 17, 18, 19, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 46};

const int JArithmeticDecoder::switchTab[47] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

JArithmeticDecoder::JArithmeticDecoder()
    : currentByte(0), nextByte(0), codeRegister(0), intervalRegister(0), bitCounter(0),
      previousContext(0), stream(nullptr), bytesRead(0), bytesLeft(0), limited(false)
{ }

JArithmeticDecoder::~JArithmeticDecoder()
{
    cleanup();
}

unsigned int JArithmeticDecoder::readByte()
{
    if (limited) {
        // Past the segment's end the decoder is fed 0xFF without touching the stream.
        if (--bytesLeft < 0) {
            return 0xff;
        }
    }
    ++bytesRead;
    int c = stream ? stream->getChar() : EOF;
    if (c == EOF) {
        ++endReads;
    }
    return static_cast<unsigned int>(c) & 0xff;
}

void JArithmeticDecoder::start()
{
    currentByte = readByte();
    nextByte = readByte();
    codeRegister = (currentByte ^ 0xff) << 16;
    byteIn();
    codeRegister <<= 7;
    bitCounter -= 7;
    intervalRegister = 0x80000000u;
}

void JArithmeticDecoder::restart(int length)
{
    if (bytesLeft >= 0) {
        bytesLeft = length;
    } else if (bytesLeft == -1) {
        bytesLeft = length;
        nextByte = readByte();
    } else {
        // Fed 0xFF bytes already sit in C: put the real bytes' bits in their place.
        int k = (-bytesLeft - 1) * 8 - bitCounter;
        bytesLeft = length;
        unsigned int add = 0;
        bool stuffed = false;
        while (k > 0) {
            currentByte = readByte();
            int n;
            if (stuffed) {
                add += 0xfe00 - (currentByte << 9);
                n = 7;
            } else {
                add += 0xff00 - (currentByte << 8);
                n = 8;
            }
            stuffed = currentByte == 0xff;
            if (k > n) {
                add <<= n;
                k -= n;
            } else {
                bitCounter = n - k;
                add <<= k;
                k = 0;
            }
        }
        codeRegister += add;
        nextByte = readByte();
    }
}

void JArithmeticDecoder::cleanup()
{
    if (limited) {
        while (bytesLeft > 0) {
            currentByte = nextByte;
            nextByte = readByte();
        }
    }
}

void JArithmeticDecoder::byteIn()
{
    if (currentByte == 0xff) {
        if (nextByte > 0x8f) {
            // A marker: unlimited mode stays on it and shifts in 1 bits for ever.
            bitCounter = 8;
            if (!limited) {
                // The data has ended here as surely as at the end of the stream.
                ++endReads;
            }
            if (limited) {
                currentByte = nextByte;
                nextByte = readByte();
                codeRegister = codeRegister + 0xff00 - (currentByte << 8);
            }
        } else {
            currentByte = nextByte;
            nextByte = readByte();
            codeRegister = codeRegister + 0xfe00 - (currentByte << 9);
            bitCounter = 7;
        }
    } else {
        currentByte = nextByte;
        nextByte = readByte();
        codeRegister = codeRegister + 0xff00 - (currentByte << 8);
        bitCounter = 8;
    }
}

int JArithmeticDecoder::decodeBit(unsigned int context, JArithmeticDecoderStats* stats)
{
    unsigned char& entry = stats->entries[context];
    int iCX = entry >> 1;
    int mpsCX = entry & 1;
    unsigned int qe = qeTab[iCX];
    int bit;
    intervalRegister -= qe;
    if (codeRegister < intervalRegister) {
        if (intervalRegister & 0x80000000u) {
            return mpsCX;
        }
        // MPS_EXCHANGE
        if (intervalRegister < qe) {
            bit = 1 - mpsCX;
            entry = static_cast<unsigned char>((nlpsTab[iCX] << 1) |
                                               (switchTab[iCX] ? 1 - mpsCX : mpsCX));
        } else {
            bit = mpsCX;
            entry = static_cast<unsigned char>((nmpsTab[iCX] << 1) | mpsCX);
        }
    } else {
        codeRegister -= intervalRegister;
        // LPS_EXCHANGE
        if (intervalRegister < qe) {
            bit = mpsCX;
            entry = static_cast<unsigned char>((nmpsTab[iCX] << 1) | mpsCX);
        } else {
            bit = 1 - mpsCX;
            entry = static_cast<unsigned char>((nlpsTab[iCX] << 1) |
                                               (switchTab[iCX] ? 1 - mpsCX : mpsCX));
        }
        intervalRegister = qe;
    }
    // RENORMD
    do {
        if (bitCounter == 0) {
            byteIn();
        }
        intervalRegister <<= 1;
        codeRegister <<= 1;
        --bitCounter;
    } while (!(intervalRegister & 0x80000000u));
    return bit;
}

int JArithmeticDecoder::decodeByte(unsigned int context, JArithmeticDecoderStats* stats)
{
    int byte = 0;
    for (int i = 0; i < 8; ++i) {
        byte = (byte << 1) | decodeBit(context, stats);
    }
    return byte;
}

int JArithmeticDecoder::decodeIntBit(JArithmeticDecoderStats* stats)
{
    int bit = decodeBit(previousContext, stats);
    if (previousContext < 0x100) {
        previousContext = (previousContext << 1) | static_cast<unsigned int>(bit);
    } else {
        previousContext =
            (((previousContext << 1) | static_cast<unsigned int>(bit)) & 0x1ff) | 0x100;
    }
    return bit;
}

unsigned int JArithmeticDecoder::decodeIntBits(int n, JArithmeticDecoderStats* stats)
{
    unsigned int v = 0;
    for (int i = 0; i < n; ++i) {
        v = (v << 1) | static_cast<unsigned int>(decodeIntBit(stats));
    }
    return v;
}

bool JArithmeticDecoder::decodeInt(int* value, JArithmeticDecoderStats* stats)
{
    previousContext = 1;
    int sign = decodeIntBit(stats);
    unsigned int v;
    // Table A.1: prefix bits select the value width and offset; sums wrap modulo 2^32.
    if (!decodeIntBit(stats)) {
        v = decodeIntBits(2, stats);
    } else if (!decodeIntBit(stats)) {
        v = decodeIntBits(4, stats) + 4;
    } else if (!decodeIntBit(stats)) {
        v = decodeIntBits(6, stats) + 20;
    } else if (!decodeIntBit(stats)) {
        v = decodeIntBits(8, stats) + 84;
    } else if (!decodeIntBit(stats)) {
        v = decodeIntBits(12, stats) + 340;
    } else {
        v = decodeIntBits(32, stats) + 4436u;
    }
    if (sign) {
        if (v == 0) {
            return false;
        }
        v = 0u - v;
    }
    *value = static_cast<int>(v);
    return true;
}

unsigned int JArithmeticDecoder::decodeIAID(unsigned int codeLength, JArithmeticDecoderStats* stats)
{
    unsigned int prev = 1;
    for (unsigned int i = 0; i < codeLength; ++i) {
        int bit = decodeBit(prev, stats);
        prev = (prev << 1) | static_cast<unsigned int>(bit);
    }
    return codeLength >= 32 ? prev : prev - (1u << codeLength);
}
