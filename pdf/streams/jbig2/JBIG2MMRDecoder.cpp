#include "pdf/streams/jbig2/JBIG2MMRDecoder.h"

#include "pdf/document/base/Error.h"
#include "pdf/streams/Stream.h"
#include "pdf/streams/fax/CCITTCodeTables.h"

#include <cstdio>

void JBIG2MMRDecoder::fill(unsigned int n)
{
    while (bufLen < n) {
        // The end of data reads as 0xFF, whose bits decode as vertical-0 codes.
        int ch = str ? str->getChar() : EOF;
        if (ch == EOF) {
            ++endReads;
        }
        unsigned int c = static_cast<unsigned int>(ch) & 0xff;
        buf = (buf << 8) | c;
        bufLen += 8;
        ++nBytesRead;
        ++byteCounter;
    }
}

int JBIG2MMRDecoder::get2DCode()
{
    const CCITTCode* table = CCITTCodeTables::twoDimTable();
    for (int len = 1; len <= CCITTCodeTables::twoDimBits; ++len) {
        fill(static_cast<unsigned int>(len));
        const CCITTCode* e =
            CCITTCodeTables::matchCode(table, CCITTCodeTables::twoDimBits,
                                       static_cast<int>(peek(static_cast<unsigned int>(len))), len);
        if (e) {
            bufLen -= static_cast<unsigned int>(len);
            return e->n;
        }
    }
    error(errSyntaxError, str ? static_cast<int>(str->getPos()) : 0,
          "Bad two dim code in JBIG2 MMR stream");
    --bufLen;
    return -1;
}

int JBIG2MMRDecoder::getRunCode(const void* tableA, int tableBits, int minBits, const char* msg)
{
    const CCITTCode* table = static_cast<const CCITTCode*>(tableA);
    for (int len = minBits; len <= tableBits; ++len) {
        fill(static_cast<unsigned int>(len));
        const CCITTCode* e = CCITTCodeTables::matchCode(
            table, tableBits, static_cast<int>(peek(static_cast<unsigned int>(len))), len);
        if (e) {
            bufLen -= static_cast<unsigned int>(len);
            return e->n;
        }
    }
    error(errSyntaxError, str ? static_cast<int>(str->getPos()) : 0, msg);
    --bufLen;
    return 1;
}

int JBIG2MMRDecoder::getWhiteCode()
{
    return getRunCode(CCITTCodeTables::whiteTable(), CCITTCodeTables::whiteBits, 1,
                      "Bad white code in JBIG2 MMR stream");
}

int JBIG2MMRDecoder::getBlackCode()
{
    return getRunCode(CCITTCodeTables::blackTable(), CCITTCodeTables::blackBits, 1,
                      "Bad black code in JBIG2 MMR stream");
}

unsigned int JBIG2MMRDecoder::get24Bits()
{
    fill(24);
    return peek(24);
}

void JBIG2MMRDecoder::skipTo(unsigned int length)
{
    // Stops at the end of data: the segment length check then reports the shortfall.
    while (nBytesRead < length) {
        if (!str || str->getChar() == EOF) {
            ++endReads;
            break;
        }
        ++nBytesRead;
        ++byteCounter;
    }
}
