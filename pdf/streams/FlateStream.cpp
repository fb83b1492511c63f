#include "pdf/streams/FlateStream.h"

#include <zlib.h>

#include <cstring>

#include "pdf/document/Error.h"
#include "pdf/document/GString.h"
#include "pdf/document/gmem.h"
#include "pdf/streams/EmbedStream.h"
#include "pdf/streams/StreamPredictor.h"

namespace {

// The deflate window, 32 KiB of zeros: a distance that reaches before the first decoded byte
// copies zeros, the same on every pass, instead of failing the stream.
const unsigned char kZeroWindow[32768] = {};

// The reader's message for an inflate failure, from zlib's description of it.
const char* dataErrorMessage(const char* zmsg)
{
    if (!zmsg) {
        return "Unexpected end of file in flate stream";
    }
    if (!std::strcmp(zmsg, "invalid block type")) {
        return "Bad block header in flate stream";
    }
    if (!std::strcmp(zmsg, "invalid stored block lengths")) {
        return "Bad uncompressed block length in flate stream";
    }
    static const char* const kTableErrors[] = {
        "length or distance symbols", "code lengths set", "bit length repeat",
        "missing end-of-block", "literal/lengths set", "distances set",
    };
    for (const char* t : kTableErrors) {
        if (std::strstr(zmsg, t)) {
            return "Bad dynamic code table in flate stream";
        }
    }
    return "Unexpected end of file in flate stream";
}

} // namespace

FlateStream::FlateStream(Stream* strA, int predictor, int columns, int colors, int bits)
    : FilterStream(strA), pred(nullptr), predBroken(false), zs(nullptr),
      byteInput(dynamic_cast<EmbedStream*>(strA) != nullptr), srcEnd(false), atBlockEnd(true),
      eof(true),
      index(0), remain(0)
{
    zs = new z_stream_s();
    if (inflateInit2(zs, -MAX_WBITS) != Z_OK) {
        delete zs;
        throw GMemException();
    }
    if (predictor != 1) {
        try {
            pred = new StreamPredictor(this, predictor, columns, colors, bits);
        } catch (...) {
            inflateEnd(zs);
            delete zs;
            throw;
        }
        if (!pred->isOk()) {
            delete pred;
            pred = nullptr;
            predBroken = true;
        }
    }
}

FlateStream::~FlateStream()
{
    inflateEnd(zs);
    delete zs;
    delete pred;
    delete str;
}

void FlateStream::reset()
{
    str->reset();
    if (pred) {
        pred->reset();
    }
    index = remain = 0;
    eof = true;
    srcEnd = false;
    atBlockEnd = true;
    zs->next_in = reinterpret_cast<Bytef*>(inBuf);
    zs->avail_in = 0;
    if (predBroken) {
        return;
    }
    int cmf = str->getChar();
    int flg = str->getChar();
    if (cmf == EOF || flg == EOF) {
        return;
    }
    if ((cmf & 0x0f) != 8) {
        error(errSyntaxError, static_cast<int>(str->getPos()),
              "Unknown compression method in flate stream");
        return;
    }
    if (((cmf << 8) + flg) % 31 != 0) {
        error(errSyntaxError, static_cast<int>(str->getPos()), "Bad FCHECK in flate stream");
        return;
    }
    if (flg & 0x20) {
        error(errSyntaxError, static_cast<int>(str->getPos()), "FDICT bit set in flate stream");
        return;
    }
    if (inflateReset(zs) != Z_OK ||
        inflateSetDictionary(zs, kZeroWindow, sizeof(kZeroWindow)) != Z_OK) {
        throw GMemException();
    }
    zs->next_in = reinterpret_cast<Bytef*>(inBuf);
    zs->avail_in = 0;
    eof = false;
}

bool FlateStream::readSome()
{
    while (!eof) {
        if (zs->avail_in == 0 && !srcEnd) {
            int n = str->getBlock(inBuf, byteInput ? 1 : kInSize);
            if (n <= 0) {
                srcEnd = true;
            } else {
                zs->next_in = reinterpret_cast<Bytef*>(inBuf);
                zs->avail_in = static_cast<uInt>(n);
            }
        }
        uInt availIn = zs->avail_in;
        zs->next_out = buf;
        zs->avail_out = kOutSize;
        // Stopping at block ends tells an end of data between two blocks from one inside a
        // block.
        int rc = inflate(zs, Z_BLOCK);
        int produced = kOutSize - static_cast<int>(zs->avail_out);
        if (produced > 0 || zs->avail_in != availIn) {
            atBlockEnd = (zs->data_type & 128) != 0;
        }
        if (rc == Z_STREAM_END) {
            eof = true;
        } else if (rc == Z_MEM_ERROR) {
            eof = true;
            throw GMemException();
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            reportDataError();
            eof = true;
        } else if (produced == 0 && zs->avail_in == availIn && (srcEnd || availIn > 0)) {
            // No progress is possible: the data ended before its final block did. Ending
            // between two blocks, or before any deflate data, is not worth a message.
            if (zs->total_in > 0 && !atBlockEnd) {
                error(errSyntaxError, static_cast<int>(str->getPos()),
                      "Unexpected end of file in flate stream");
            }
            eof = true;
        }
        if (produced > 0) {
            index = 0;
            remain = produced;
            return true;
        }
    }
    return false;
}

void FlateStream::reportDataError()
{
    error(errSyntaxError, static_cast<int>(str->getPos()), "{0:s}", dataErrorMessage(zs->msg));
}

int FlateStream::predGetChar()
{
    return pred->getChar();
}

int FlateStream::lookChar()
{
    if (pred) {
        return pred->lookChar();
    }
    if (remain == 0 && !readSome()) {
        return EOF;
    }
    return buf[index];
}

int FlateStream::getBlock(char* blk, int size)
{
    if (pred) {
        return pred->getBlock(blk, size);
    }
    int n = 0;
    while (n < size) {
        if (remain == 0 && !readSome()) {
            break;
        }
        int m = remain < size - n ? remain : size - n;
        std::memcpy(blk + n, buf + index, static_cast<size_t>(m));
        index += m;
        remain -= m;
        n += m;
    }
    return n;
}

GString* FlateStream::getPSFilter(int psLevel, const char* indent)
{
    if (psLevel < 3 || pred) {
        return nullptr;
    }
    GString* s = str->getPSFilter(psLevel, indent);
    if (!s) {
        return nullptr;
    }
    s->append(indent)->append("<< >> /FlateDecode filter\n");
    return s;
}

bool FlateStream::isBinary(bool)
{
    return str->isBinary(true);
}
