#pragma once
// Reads the decoded data of an image row by row and unpacks each row's packed samples into one
// byte per sample. Not a Stream itself: it pulls whole rows from the image's filter chain.
class Stream;

class ImageStream {
public:
    // strA is the image's stream (the outermost of its chain); not owned. widthA pixels of
    // nCompsA components of nBitsA bits each (1 to 16). Sizes that cannot be held (or are not
    // positive) throw GMemException here rather than overflowing later.
    ImageStream(Stream* strA, int widthA, int nCompsA, int nBitsA);
    ~ImageStream();

    ImageStream(const ImageStream&) = delete;
    ImageStream& operator=(const ImageStream&) = delete;

    // Resets the image's stream; called once before the first row.
    void reset();

    // The next row, one byte per sample, or null when the data ends before the row is complete.
    // The buffer belongs to this object and is valid until the next call. 16-bit samples give
    // their high byte.
    unsigned char* getLine();

    // Copies the nComps samples of the next pixel into pix (moving on to the next row when
    // needed); false when no row can be read.
    bool getPixel(unsigned char* pix);

    // Reads one row and drops it.
    void skipLine();

private:
    Stream* str;
    int width;
    int nComps;
    int nBits;
    int nVals;         // samples per row
    int inputLineSize; // packed bytes per row
    unsigned char* inputLine;
    unsigned char* imgLine; // unpacked samples; inputLine itself for 8-bit samples
    int imgIdx;             // next sample of imgLine for getPixel
};
