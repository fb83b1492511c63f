#pragma once
// Undoes the predictors of the LZW and Flate filters (ISO 32000-1, 7.4.4.4): the TIFF
// predictor 2 and the PNG predictors (10 and above, one filter-type byte per row). It reads the
// filter's decoded bytes a row at a time and delivers whole rows.
class Stream;

class StreamPredictor {
public:
    // Reads up to n bytes of the filter's data before prediction into out; answers the count,
    // fewer than n only at the end of the data.
    using RawReader = int (*)(void* source, unsigned char* out, int n);

    // strA is the filter whose raw bytes are predicted, read byte by byte through getRawChar;
    // not owned. Unless widthA >= 1, 1 <= nCompsA <= 32, 1 <= nBitsA <= 16,
    // widthA x nCompsA < 2^31 - 1 and a row of fewer than 2^31 - 8 bits, the predictor is not
    // ok (and the filter goes without one).
    StreamPredictor(Stream* strA, int predictorA, int widthA, int nCompsA, int nBitsA);
    // The same over a filter that hands out its raw bytes a row at a time through reader
    // (source is passed back to it; not owned).
    StreamPredictor(RawReader reader, void* source, int predictorA, int widthA, int nCompsA,
                    int nBitsA);
    ~StreamPredictor();

    StreamPredictor(const StreamPredictor&) = delete;
    StreamPredictor& operator=(const StreamPredictor&) = delete;

    bool isOk() const { return ok; }

    // Forgets every decoded row, so that the next read predicts the first row again.
    void reset();

    int lookChar();
    int getChar();
    // Up to size bytes; fewer only at the end of the data.
    int getBlock(char* blk, int size);

private:
    void init();
    // Decodes the next row into predLine; false at the end of the data.
    bool getNextLine();
    // Undoes PNG row type method (10 + the row's type byte) in place on the first n data bytes
    // of predLine, which hold the bytes as read, against the row above in prevLine.
    void applyPNG(int method, int n);
    void applyTIFF();

    RawReader reader;
    void* source;
    int predictor;
    int width;
    int nComps;
    int nBits;
    int nVals;               // samples per row
    int pixBytes;            // bytes per pixel, rounded up (the PNG filters' left distance)
    int rowBytes;            // pixBytes of zeros, then one row of data
    unsigned char* predLine; // the row last decoded
    unsigned char* prevLine; // the row before it: the row above of the PNG filters
    int predIdx;             // next byte of predLine to deliver
    bool ok;
};
