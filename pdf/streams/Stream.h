#pragma once
// The one interface through which the PDF reader reads bytes: the file, a stream object's data,
// a string decrypted in memory, inline image data, and the decode filters stacked on them.
// Streams belong to one document and one thread. The outermost stream of a chain is held by
// Object values through the plain reference count below; every inner stream is owned by the
// filter above it.
#include <cstring>

#include "pdf/document/objects/Object.h"

class BaseStream;
class Dict;
class GString;

// Which decoder a stream is. One numbering for the reader: every decoder reports its own value,
// and 10 means none of the decoder kinds (memory streams, inline windows, decryption).
enum StreamKind {
    strFile = 0,
    strASCIIHex = 1,
    strASCII85 = 2,
    strLZW = 3,
    strRunLength = 4,
    strCCITTFax = 5,
    strDCT = 6,
    strFlate = 7,
    strJBIG2 = 8,
    strJPX = 9,
    strOther = 10
};

// Colour space stored in encoded image data (getImageParams).
enum StreamColorSpaceMode {
    streamCSNone = 0,
    streamCSDeviceGray = 1,
    streamCSDeviceRGB = 2,
    streamCSDeviceCMYK = 3
};

class Stream {
public:
    Stream();
    virtual ~Stream();

    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Reference count, raised by Object::copy and lowered by Object::free.
    int incRef() { return ++ref; }
    int decRef() { return --ref; }

    virtual StreamKind getKind() = 0;
    // Starts (or restarts) reading the decoded data at its first byte.
    virtual void reset() = 0;
    // Ends a pass of reading begun by reset.
    virtual void close();
    // The next byte (0..255), or -1 at the end (and for ever after).
    virtual int getChar() = 0;
    // The next byte without consuming it, or -1.
    virtual int lookChar() = 0;
    // The next byte before prediction; only the predictor-carrying decoders have one.
    virtual int getRawChar();
    // Up to size bytes into blk; fewer only at the end. Answers the count.
    virtual int getBlock(char* blk, int size);
    // One line (LF, CR or CR LF ends it, not stored) of at most size - 1 bytes, NUL-terminated.
    // Answers buf, or null when the stream is already at its end.
    virtual char* getLine(char* buf, int size);
    // Position of the next byte in the underlying file or memory.
    virtual unsigned int getPos() = 0;
    // Repositions a base stream; dir < 0 counts pos back from the end.
    virtual void setPos(unsigned int pos, int dir = 0) = 0;
    // PostScript text re-creating the filter chain, or null. A new string, owned by the caller.
    virtual GString* getPSFilter(int psLevel, const char* indent);
    virtual bool isBinary(bool last = true) = 0;
    // The file or memory stream at the bottom of the chain (not owned by the caller).
    virtual BaseStream* getBaseStream() = 0;
    // The stream below all decoding (not owned by the caller).
    virtual Stream* getUndecodedStream() = 0;
    // The stream dictionary (owned by the stream), or null.
    virtual Dict* getDict() = 0;
    virtual bool isEncoder();
    virtual void getImageParams(int* bitsPerComponent, StreamColorSpaceMode* csMode);
    // The stream this one reads from (not owned by the caller), or null.
    virtual Stream* getNextStream();

    // Wraps this stream in the decode filters named by the stream dictionary dict ("Filter" /
    // "F", "DecodeParms" / "DP"). Answers the outermost stream, which owns the rest of the chain;
    // this stream itself when there is no filter.
    Stream* addFilters(Object* dict);
    // A new filter over source (which it then owns) for the filter name with its parameters.
    // Positions of messages are this stream's.
    Stream* makeFilter(const char* name, Stream* source, Object* params);

protected:
    // getBlock of a stream that serves bytes from its own window [bufPtr, bufEnd) and refills
    // that window through fill(), which answers false at the end.
    template <class Fill>
    static int getBlockFromWindow(char* blk, int size, char*& bufPtr, char*& bufEnd, Fill fill)
    {
        int n = 0;
        while (n < size) {
            if (bufPtr >= bufEnd && !fill()) {
                break;
            }
            int m = static_cast<int>(bufEnd - bufPtr);
            if (m > size - n) {
                m = size - n;
            }
            std::memcpy(blk + n, bufPtr, static_cast<size_t>(m));
            bufPtr += m;
            n += m;
        }
        return n;
    }

private:
    int ref;
};
