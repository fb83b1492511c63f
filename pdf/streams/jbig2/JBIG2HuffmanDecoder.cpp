#include "pdf/streams/jbig2/JBIG2HuffmanDecoder.h"

#include <cstdio>

#include "pdf/streams/Stream.h"

bool JBIG2HuffmanDecoder::decodeInt(int* x, const JBIG2HuffmanTable* table)
{
    unsigned int code = 0;
    unsigned int len = 0;
    for (unsigned int i = 0; table[i].rangeLen != jbig2HuffmanEOT; ++i) {
        // Prefix lengths are ascending; codes longer than 32 bits cannot occur in a valid table.
        if (table[i].prefixLen > 32) {
            return false;
        }
        while (len < table[i].prefixLen) {
            code = (code << 1) | readBit();
            ++len;
        }
        if (len == table[i].prefixLen && code == table[i].prefix) {
            unsigned int low = static_cast<unsigned int>(table[i].rangeLow);
            if (table[i].rangeLen == jbig2HuffmanOOB) {
                return false;
            }
            // Sums are taken modulo 2^32, as the standard's arithmetic allows.
            if (table[i].rangeLen == jbig2HuffmanLOW) {
                *x = static_cast<int>(low - readBits(32));
            } else if (table[i].rangeLen > 0) {
                *x = static_cast<int>(low + readBits(table[i].rangeLen));
            } else {
                *x = table[i].rangeLow;
            }
            return true;
        }
    }
    return false;
}

unsigned int JBIG2HuffmanDecoder::readBits(unsigned int n)
{
    if (n > 32) {
        n = 32;
    }
    unsigned long long x = 0;
    for (unsigned int i = 0; i < n;) {
        if (bufLen == 0) {
            buf = nextByte();
            bufLen = 8;
        }
        unsigned int take = n - i < bufLen ? n - i : bufLen;
        x = (x << take) | ((buf >> (bufLen - take)) & ((1u << take) - 1));
        bufLen -= take;
        i += take;
    }
    return static_cast<unsigned int>(x);
}

unsigned int JBIG2HuffmanDecoder::readBit()
{
    if (bufLen == 0) {
        buf = nextByte();
        bufLen = 8;
    }
    --bufLen;
    return (buf >> bufLen) & 1;
}

void JBIG2HuffmanDecoder::buildTable(JBIG2HuffmanTable* table, unsigned int len)
{
    // Stable selection sort by prefix length, dropping unused (length 0) entries.
    unsigned int i;
    for (i = 0; i < len; ++i) {
        unsigned int j;
        for (j = i; j < len && table[j].prefixLen == 0; ++j) {
        }
        if (j == len) {
            break;
        }
        for (unsigned int k = j + 1; k < len; ++k) {
            if (table[k].prefixLen > 0 && table[k].prefixLen < table[j].prefixLen) {
                j = k;
            }
        }
        if (j != i) {
            JBIG2HuffmanTable tab = table[j];
            for (unsigned int k = j; k > i; --k) {
                table[k] = table[k - 1];
            }
            table[i] = tab;
        }
    }
    table[i] = table[len];

    if (table[0].rangeLen != jbig2HuffmanEOT) {
        unsigned int prefix = 0;
        table[0].prefix = prefix++;
        for (i = 1; table[i].rangeLen != jbig2HuffmanEOT; ++i) {
            unsigned int shift = table[i].prefixLen - table[i - 1].prefixLen;
            prefix = shift >= 32 ? 0 : prefix << shift;
            table[i].prefix = prefix++;
        }
    }
}

unsigned int JBIG2HuffmanDecoder::nextByte()
{
    int c = str ? str->getChar() : EOF;
    ++byteCounter;
    if (c == EOF) {
        // The end of data reads as 1 bits.
        ++endReads;
    }
    return static_cast<unsigned int>(c) & 0xff;
}
