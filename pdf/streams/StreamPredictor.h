#pragma once
// Undoes the predictors of the LZW and Flate filters (ISO 32000-1, 7.4.4.4): the TIFF
// predictor 2 and the PNG predictors (10 and above, one filter-type byte per row). It reads the
// filter's inflated bytes through getRawChar and delivers whole rows.
class Stream;

class StreamPredictor {
public:
    // strA is the filter whose raw bytes are predicted; not owned. Unless widthA >= 1,
    // 1 <= nCompsA <= 32, 1 <= nBitsA <= 16, widthA x nCompsA < 2^31 - 1 and a row of fewer
    // than 2^31 - 8 bits, the predictor is not ok (and the filter goes without one).
    StreamPredictor(Stream* strA, int predictorA, int widthA, int nCompsA, int nBitsA);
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
    // Decodes the next row into predLine; false at the end of the data.
    bool getNextLine();
    void applyTIFF();

    Stream* str;
    int predictor;
    int width;
    int nComps;
    int nBits;
    int nVals;               // samples per row
    int pixBytes;            // bytes per pixel, rounded up (the PNG filters' left distance)
    int rowBytes;            // pixBytes of zeros, then one row of data
    unsigned char* predLine; // the row last decoded, the row above for the next one
    int predIdx;             // next byte of predLine to deliver
    bool ok;
};
