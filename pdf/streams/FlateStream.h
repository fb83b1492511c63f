#pragma once
// FlateDecode (ISO 32000-1, 7.4.4; RFC 1950 and 1951): a zlib header checked here, then deflate
// data inflated by zlib. The checksum after the data is not read, so a stream with a wrong or
// missing checksum still decodes. An optional PNG or TIFF predictor is applied to the result.
#include "pdf/streams/FilterStream.h"

class StreamPredictor;
struct z_stream_s;

class FlateStream : public FilterStream {
public:
    // Takes strA over (deleted with this filter). A predictor other than 1 is built with
    // columns, colors and bits; when its parameters are bad the stream delivers no data.
    FlateStream(Stream* strA, int predictor, int columns, int colors, int bits);
    ~FlateStream() override;

    StreamKind getKind() override { return strFlate; }
    // Starts over: checks the header again and restarts inflating and prediction.
    void reset() override;
    int getChar() override
    {
        if (pred) {
            return predGetChar();
        }
        return getRawChar();
    }
    int lookChar() override;
    // The inflated byte before prediction (the predictor's input).
    int getRawChar() override
    {
        if (remain == 0 && !readSome()) {
            return EOF;
        }
        --remain;
        return buf[index++];
    }
    int getBlock(char* blk, int size) override;
    // A new string owned by the caller, or null.
    GString* getPSFilter(int psLevel, const char* indent) override;
    bool isBinary(bool last = true) override;

private:
    // Room for decoded bytes between two calls of the inflater: large enough that the
    // inflater's own copy of its 32 KiB window after each call costs little.
    static constexpr int kOutSize = 65536;
    // Compressed bytes read from the source at a time.
    static constexpr int kInSize = 16384;

    // Inflates more into buf; false once the data has ended.
    bool readSome();
    int predGetChar();
    void reportDataError();

    StreamPredictor* pred;  // owned, or null
    bool predBroken;        // bad predictor parameters: no data at all
    z_stream_s* zs;         // the inflater, owned
    // Inline image data is read one byte at a time, so that nothing after the compressed
    // data is taken from the content stream that holds it.
    bool byteInput;
    bool srcEnd;            // the source has no more bytes
    bool atBlockEnd;        // the inflater stopped between two blocks
    bool eof;               // no more bytes will be decoded
    int index;              // next byte of buf to deliver
    int remain;             // decoded bytes waiting from index on
    char inBuf[kInSize];
    unsigned char buf[kOutSize];
};
