#include "pdf/streams/LZWStream.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/streams/StreamPredictor.h"

LZWStream::LZWStream(Stream* strA, int predictor, int columns, int colors, int bits, int earlyA)
    : FilterStream(strA), pred(nullptr), early(earlyA), eof(false), inputBuf(0), inputBits(0),
      table{}, nextCode(258), nextBits(9), prevCode(0), newChar(0), seqBuf{}, seqLength(0),
      seqIndex(0), first(true)
{
    if (predictor != 1) {
        pred = new StreamPredictor(this, predictor, columns, colors, bits);
        if (!pred->isOk()) {
            delete pred;
            pred = nullptr;
        }
    }
    clearTable();
}

LZWStream::~LZWStream()
{
    delete pred;
    delete str;
}

void LZWStream::reset()
{
    str->reset();
    if (pred) {
        pred->reset();
    }
    eof = false;
    inputBuf = 0;
    inputBits = 0;
    prevCode = 0;
    newChar = 0;
    clearTable();
}

int LZWStream::getChar()
{
    if (pred) {
        return pred->getChar();
    }
    return getRawChar();
}

int LZWStream::lookChar()
{
    if (pred) {
        return pred->lookChar();
    }
    if (eof) {
        return EOF;
    }
    if (seqIndex >= seqLength && !processNextCode()) {
        return EOF;
    }
    return seqBuf[seqIndex];
}

int LZWStream::getRawChar()
{
    if (eof) {
        return EOF;
    }
    if (seqIndex >= seqLength && !processNextCode()) {
        return EOF;
    }
    return seqBuf[seqIndex++];
}

int LZWStream::getBlock(char* blk, int size)
{
    if (pred) {
        return pred->getBlock(blk, size);
    }
    int n = 0;
    while (n < size && !eof) {
        if (seqIndex >= seqLength && !processNextCode()) {
            break;
        }
        int m = seqLength - seqIndex;
        if (m > size - n) {
            m = size - n;
        }
        std::memcpy(blk + n, seqBuf + seqIndex, static_cast<size_t>(m));
        seqIndex += m;
        n += m;
    }
    return n;
}

bool LZWStream::processNextCode()
{
    if (eof) {
        return false;
    }
    int code;
    for (;;) {
        code = getCode();
        if (code == EOF || code == 257) {
            eof = true;
            return false;
        }
        if (code != 256) {
            break;
        }
        clearTable();
    }
    if (nextCode >= kTableSize) {
        error(errSyntaxError, static_cast<int>(str->getPos()),
              "Bad LZW stream - expected clear-table code");
        clearTable();
    }
    int newLength = first ? 1 : seqLength + 1;
    if (code < 256) {
        seqBuf[0] = static_cast<unsigned char>(code);
        seqLength = 1;
    } else if (code < nextCode) {
        // Walk the prefix links back from the code's last byte to its first.
        int len = table[code].length;
        int c = code;
        int j = len - 1;
        for (; j > 0 && c >= 258; --j) {
            seqBuf[j] = table[c].tail;
            c = table[c].head;
        }
        if (j != 0 || c >= 256) {
            // Cannot happen with a table built here; kept as a guard against a bad walk.
            error(errSyntaxError, static_cast<int>(str->getPos()),
                  "Bad LZW stream - unexpected code");
            eof = true;
            return false;
        }
        seqBuf[0] = static_cast<unsigned char>(c);
        seqLength = len;
    } else if (code == nextCode && seqLength + 1 <= kTableSize - 1) {
        // The code being defined: the previous sequence and its own first byte.
        seqBuf[seqLength] = static_cast<unsigned char>(newChar);
        ++seqLength;
    } else {
        error(errSyntaxError, static_cast<int>(str->getPos()), "Bad LZW stream - unexpected code");
        eof = true;
        return false;
    }
    newChar = seqBuf[0];
    if (first) {
        first = false;
    } else {
        table[nextCode].length = newLength;
        table[nextCode].head = prevCode;
        table[nextCode].tail = static_cast<unsigned char>(newChar);
        ++nextCode;
        // 64-bit: EarlyChange is a file value and may be anything.
        long long widen = static_cast<long long>(nextCode) + early;
        if (widen == 512) {
            nextBits = 10;
        } else if (widen == 1024) {
            nextBits = 11;
        } else if (widen == 2048) {
            nextBits = 12;
        }
    }
    prevCode = code;
    seqIndex = 0;
    return true;
}

void LZWStream::clearTable()
{
    nextCode = 258;
    nextBits = 9;
    seqIndex = seqLength = 0;
    first = true;
    for (int i = 0; i < 256; ++i) {
        table[i].length = 1;
        table[i].head = 0;
        table[i].tail = static_cast<unsigned char>(i);
    }
}

int LZWStream::getCode()
{
    while (inputBits < nextBits) {
        int c = str->getChar();
        if (c == EOF) {
            return EOF;
        }
        inputBuf = ((inputBuf << 8) | static_cast<unsigned int>(c)) & 0xffffffu;
        inputBits += 8;
    }
    int code = static_cast<int>((inputBuf >> (inputBits - nextBits)) & ((1u << nextBits) - 1));
    inputBits -= nextBits;
    return code;
}

GString* LZWStream::getPSFilter(int psLevel, const char* indent)
{
    if (psLevel < 2 || pred) {
        return nullptr;
    }
    GString* s = str->getPSFilter(psLevel, indent);
    if (!s) {
        return nullptr;
    }
    s->append(indent)->append("<< ");
    if (!early) {
        s->append("/EarlyChange 0 ");
    }
    s->append(">> /LZWDecode filter\n");
    return s;
}

bool LZWStream::isBinary(bool)
{
    return str->isBinary(true);
}
