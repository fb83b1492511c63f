#pragma once
// The base of the font-program parsers: one font program's bytes and bounds-checked reads of
// integers out of them.

// Where the font converters write: called with the stream they were given and each piece of
// output in order.
typedef void (*FoFiOutputFunc)(void* stream, const char* data, int len);

class FoFiBase {
public:
    virtual ~FoFiBase();

    FoFiBase(const FoFiBase&) = delete;
    FoFiBase& operator=(const FoFiBase&) = delete;

    // Reads a whole file. Answers a new block (owned by the caller, release with gfree) and its
    // size through fileLen, or null when the file cannot be opened or read whole, is empty, or
    // is too large for a 32-bit length.
    static char* readFile(const char* fileName, int* fileLen);

    // Reads at pos (counted from data). In bounds: the value, *ok untouched. Out of bounds:
    // 0 and *ok set to false. None ever sets *ok to true.
    int getS8(int pos, bool* ok) const;
    int getU8(int pos, bool* ok) const;
    int getS16BE(int pos, bool* ok) const;
    int getU16BE(int pos, bool* ok) const;
    int getS32BE(int pos, bool* ok) const;
    unsigned int getU32BE(int pos, bool* ok) const;
    unsigned int getU32LE(int pos, bool* ok) const;
    // size bytes big-endian; a size of 0 or less answers 0 with *ok untouched, above 4 fails.
    unsigned int getUVarBE(int pos, int size, bool* ok) const;
    // True when [pos, pos + size) lies inside the program.
    bool checkRegion(int pos, int size) const;

    const unsigned char* getData() const { return data; }
    int getLength() const { return length; }

    // Reads a real number the way C's atof does, in the "C" locale whatever the process locale.
    static double parseReal(const char* s);
    // A number from a font program as an int: truncated, clamped to the int range, NaN gives 0.
    static int clampToInt(double x);

protected:
    // Takes data as both the block to free and the first byte; when ownsBufferA is true the
    // block (allocated with gmalloc) becomes the parser's.
    FoFiBase(const char* dataA, int lengthA, bool ownsBufferA);

    char* bufferToFree;
    const unsigned char* data;
    int length;
    bool ownsBuffer;
};
