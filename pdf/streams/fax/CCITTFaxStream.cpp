// CCITTFaxStream: construction, bit and code reading, and byte output. Row decoding is in
// CCITTFaxRows.cpp.
#include "pdf/streams/fax/CCITTFaxStream.h"

#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/fax/CCITTCodeTables.h"

CCITTFaxStream::CCITTFaxStream(Stream* strA, int encodingA, bool endOfLineA, bool byteAlignA,
                               int columnsA, int rowsA, bool endOfBlockA, bool blackA)
    : FilterStream(strA), encoding(encodingA), endOfLine(endOfLineA), byteAlign(byteAlignA),
      columns(columnsA < 1 ? 1 : columnsA), rows(rowsA), endOfBlock(endOfBlockA), black(blackA),
      tooWide(false), eof(false), nextLine2D(encodingA < 0), row(0), inputBuf(0), inputBits(0),
      codingLine(nullptr), refLine(nullptr), refLen(0), a0i(0), err(false), outputBits(0),
      rowReady(false), buf(-1)
{
    if (columns > ccittMaxColumns) {
        tooWide = true;
        columns = 1;
    }
    codingLine = static_cast<int*>(gmallocn(columns + 1, sizeof(int)));
    try {
        refLine = static_cast<int*>(gmallocn(columns + 2, sizeof(int)));
    } catch (...) {
        gfree(codingLine);
        throw;
    }
    codingLine[0] = columns;
}

CCITTFaxStream::~CCITTFaxStream()
{
    delete str;
    gfree(refLine);
    gfree(codingLine);
}

void CCITTFaxStream::reset()
{
    str->reset();
    eof = false;
    row = 0;
    nextLine2D = encoding < 0;
    inputBits = 0;
    inputBuf = 0;
    codingLine[0] = columns;
    a0i = 0;
    outputBits = 0;
    rowReady = false;
    buf = -1;
    if (tooWide) {
        error(errSyntaxError, static_cast<int>(getPos()), "CCITTFax row is wrong length ({0:d})",
              ccittMaxColumns + 1);
        eof = true;
        return;
    }

    // Leading fill bits, and an end-of-line code that says every row carries one.
    int code1;
    while ((code1 = lookBits(12)) == 0) {
        eatBits(1);
    }
    if (code1 == 0x001) {
        eatBits(12);
        endOfLine = true;
    }
    if (encoding > 0) {
        nextLine2D = !lookBits(1);
        eatBits(1);
    }
}

int CCITTFaxStream::lookBits(int n)
{
    while (inputBits < n) {
        int c = str->getChar();
        if (c == EOF) {
            if (inputBits == 0) {
                return EOF;
            }
            // The data ends inside the request: what is left, padded with zero bits.
            return static_cast<int>((inputBuf << (n - inputBits)) & (0xffffffffu >> (32 - n)));
        }
        inputBuf = (inputBuf << 8) | static_cast<unsigned int>(c);
        inputBits += 8;
    }
    return static_cast<int>((inputBuf >> (inputBits - n)) & (0xffffffffu >> (32 - n)));
}

int CCITTFaxStream::getTwoDimCode()
{
    using namespace CCITTCodeTables;
    int code = 0;
    if (endOfBlock) {
        if ((code = lookBits(twoDimBits)) != EOF) {
            const CCITTCode& e = twoDimTable()[code];
            if (e.bits > 0) {
                eatBits(e.bits);
                return e.n;
            }
        }
    } else {
        // Shortest first, so that no bit past the code is read.
        for (int n = 1; n <= twoDimBits; ++n) {
            if ((code = lookBits(n)) == EOF) {
                break;
            }
            if (const CCITTCode* e = matchCode(twoDimTable(), twoDimBits, code, n)) {
                eatBits(n);
                return e->n;
            }
        }
    }
    if (code != EOF) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Bad two dim code ({0:04x}) in CCITTFax stream", code);
    }
    return EOF;
}

int CCITTFaxStream::getWhiteCode()
{
    using namespace CCITTCodeTables;
    int code = 0;
    if (endOfBlock) {
        if ((code = lookBits(whiteBits)) == EOF) {
            return 1;
        }
        const CCITTCode& e = whiteTable()[code];
        if (e.bits > 0) {
            eatBits(e.bits);
            return e.n;
        }
    } else {
        for (int n = 1; n <= whiteBits; ++n) {
            if ((code = lookBits(n)) == EOF) {
                return 1;
            }
            if (const CCITTCode* e = matchCode(whiteTable(), whiteBits, code, n)) {
                eatBits(n);
                return e->n;
            }
        }
    }
    error(errSyntaxError, static_cast<int>(getPos()), "Bad white code ({0:04x}) in CCITTFax stream",
          code);
    eatBits(1);
    return 1;
}

int CCITTFaxStream::getBlackCode()
{
    using namespace CCITTCodeTables;
    int code = 0;
    if (endOfBlock) {
        if ((code = lookBits(blackBits)) == EOF) {
            return 1;
        }
        const CCITTCode& e = blackTable()[code];
        if (e.bits > 0) {
            eatBits(e.bits);
            return e.n;
        }
    } else {
        for (int n = 2; n <= blackBits; ++n) {
            if ((code = lookBits(n)) == EOF) {
                return 1;
            }
            if (const CCITTCode* e = matchCode(blackTable(), blackBits, code, n)) {
                eatBits(n);
                return e->n;
            }
        }
    }
    error(errSyntaxError, static_cast<int>(getPos()), "Bad black code ({0:04x}) in CCITTFax stream",
          code);
    eatBits(1);
    return 1;
}

int CCITTFaxStream::readRun(bool blackRun)
{
    // Make-up codes can follow each other without end in bad data; the sum is saturated well
    // beyond any row so that it cannot overflow, and added positions are cut at the row end.
    const int limit = 2 * ccittMaxColumns + 2;
    int run = 0, code;
    do {
        code = blackRun ? getBlackCode() : getWhiteCode();
        run += code;
        if (run > limit) {
            run = limit;
        } else if (run < -limit) {
            run = -limit;
        }
    } while (code >= 64);
    return run;
}

bool CCITTFaxStream::nextSpan()
{
    if (a0i >= columns || codingLine[a0i] >= columns) {
        return false;
    }
    ++a0i;
    int n = codingLine[a0i] - codingLine[a0i - 1];
    outputBits = n > 0 ? n : 0;
    return true;
}

int CCITTFaxStream::nextByte()
{
    if (!rowReady) {
        if (eof || !readRow()) {
            return EOF;
        }
    }
    // The row is a list of spans: the one ending at an even index of codingLine is white.
    int ret;
    if (outputBits >= 8) {
        ret = (a0i & 1) ? 0x00 : 0xff;
        outputBits -= 8;
    } else {
        ret = 0;
        int bits = 8;
        while (bits > 0) {
            if (outputBits > bits) {
                ret <<= bits;
                if (!(a0i & 1)) {
                    ret |= 0xff >> (8 - bits);
                }
                outputBits -= bits;
                bits = 0;
            } else {
                ret <<= outputBits;
                if (!(a0i & 1)) {
                    ret |= 0xff >> (8 - outputBits);
                }
                bits -= outputBits;
                outputBits = 0;
                if (!nextSpan()) {
                    // The row ends inside this byte: the rest is padding.
                    ret <<= bits;
                    bits = 0;
                }
            }
        }
    }
    while (outputBits == 0) {
        if (!nextSpan()) {
            rowReady = false;
            break;
        }
    }
    return (black ? ret ^ 0xff : ret) & 0xff;
}

int CCITTFaxStream::getBlock(char* blk, int size)
{
    int n = 0;
    if (n < size && buf >= 0) {
        blk[n++] = static_cast<char>(buf);
        buf = -1;
    }
    while (n < size) {
        // Whole bytes of a long run at once.
        if (rowReady && outputBits >= 16) {
            int m = outputBits / 8 - 1;
            if (m > size - n) {
                m = size - n;
            }
            int fill = ((a0i & 1) ? 0x00 : 0xff) ^ (black ? 0xff : 0x00);
            std::memset(blk + n, fill, static_cast<size_t>(m));
            n += m;
            outputBits -= 8 * m;
            continue;
        }
        int c = nextByte();
        if (c == EOF) {
            break;
        }
        blk[n++] = static_cast<char>(c);
    }
    return n;
}

GString* CCITTFaxStream::getPSFilter(int psLevel, const char* indent)
{
    if (psLevel < 2) {
        return nullptr;
    }
    GString* s = str->getPSFilter(psLevel, indent);
    if (!s) {
        return nullptr;
    }
    s->append(indent)->append("<< ");
    if (encoding != 0) {
        GString* k = GString::format("/K {0:d} ", encoding);
        s->append(k);
        delete k;
    }
    if (endOfLine) {
        s->append("/EndOfLine true ");
    }
    if (byteAlign) {
        s->append("/EncodedByteAlign true ");
    }
    GString* cols = GString::format("/Columns {0:d} ", columns);
    s->append(cols);
    delete cols;
    if (rows != 0) {
        GString* r = GString::format("/Rows {0:d} ", rows);
        s->append(r);
        delete r;
    }
    if (!endOfBlock) {
        s->append("/EndOfBlock false ");
    }
    if (black) {
        s->append("/BlackIs1 true ");
    }
    s->append(">> /CCITTFaxDecode filter\n");
    return s;
}

bool CCITTFaxStream::isBinary(bool)
{
    return str->isBinary(true);
}
