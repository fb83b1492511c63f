#pragma once
// Tells which kind of font program a file or buffer holds, from its first bytes. Nothing here
// reports a message: every failure is the answer fofiFileUnknown (or fofiFileError when a file
// cannot be opened).
#include <cstdio>

enum FoFiFileType {
    fofiFileType1Text,
    fofiFileType1Segmented,
    fofiFileCFF8Bit,
    fofiFileCFFCID,
    fofiFileTrueType,
    fofiFileTrueTypeCollection,
    fofiFileOpenTypeCFF8Bit,
    fofiFileOpenTypeCFFCID,
    fofiFileUnknown,
    fofiFileError
};

// A byte source of the identifier. A request that cannot be met whole answers false (or -1)
// and leaves the output unwritten.
class Reader {
public:
    virtual ~Reader() { }
    // The byte at pos (0 to 255), or -1.
    virtual int getByte(int pos) = 0;
    virtual bool getU16BE(int pos, int* val) = 0;
    virtual bool getU32BE(int pos, unsigned int* val) = 0;
    virtual bool getU32LE(int pos, unsigned int* val) = 0;
    // size bytes (1 to 4) big-endian.
    virtual bool getUVarBE(int pos, int size, unsigned int* val) = 0;
    // True when the bytes at pos equal the characters of s (without its terminator).
    virtual bool cmp(int pos, const char* s) = 0;
};

// Reads a caller's buffer, which stays the caller's.
class MemReader : public Reader {
public:
    // A new reader, owned by the caller.
    static MemReader* make(const char* bufA, int lenA);
    int getByte(int pos) override;
    bool getU16BE(int pos, int* val) override;
    bool getU32BE(int pos, unsigned int* val) override;
    bool getU32LE(int pos, unsigned int* val) override;
    bool getUVarBE(int pos, int size, unsigned int* val) override;
    bool cmp(int pos, const char* s) override;

private:
    MemReader(const char* bufA, int lenA);
    bool has(int pos, int n) const;

    const unsigned char* buf;
    int len;
};

// The window size of the file and stream readers; no single request may be larger.
constexpr int kFoFiReaderWindow = 1024;

// Reads a file through a window of 1024 bytes; owns the open file.
class FileReader : public Reader {
public:
    // A new reader, owned by the caller; null when the file cannot be opened.
    static FileReader* make(const char* fileName);
    ~FileReader() override;
    int getByte(int pos) override;
    bool getU16BE(int pos, int* val) override;
    bool getU32BE(int pos, unsigned int* val) override;
    bool getU32LE(int pos, unsigned int* val) override;
    bool getUVarBE(int pos, int size, unsigned int* val) override;
    bool cmp(int pos, const char* s) override;

private:
    explicit FileReader(FILE* fA);
    bool fillBuf(int pos, int n);

    FILE* f;
    unsigned char buf[kFoFiReaderWindow];
    int bufPos;
    int bufLen;
};

// Reads a source delivered byte by byte, only forward, through a window of 1024 bytes. The read
// function answers the next byte (0 to 255) or a negative value at the end.
class StreamReader : public Reader {
public:
    // A new reader, owned by the caller; the source stays the caller's.
    static StreamReader* make(int (*getCharA)(void* data), void* dataA);
    int getByte(int pos) override;
    bool getU16BE(int pos, int* val) override;
    bool getU32BE(int pos, unsigned int* val) override;
    bool getU32LE(int pos, unsigned int* val) override;
    bool getUVarBE(int pos, int size, unsigned int* val) override;
    bool cmp(int pos, const char* s) override;

private:
    StreamReader(int (*getCharA)(void* data), void* dataA);
    bool fillBuf(int pos, int n);

    int (*getChar)(void* data);
    void* data;
    unsigned char buf[kFoFiReaderWindow];
    int bufPos;
    int bufLen;
};

class FoFiIdentifier {
public:
    static FoFiFileType identifyMem(const char* file, int len);
    static FoFiFileType identifyFile(const char* fileName);
    static FoFiFileType identifyStream(int (*getChar)(void* data), void* data);
    // The tests over any reader (the reader stays the caller's).
    static FoFiFileType identify(Reader* reader);

private:
    static FoFiFileType identifyOpenType(Reader* reader);
    static FoFiFileType identifyCFF(Reader* reader, int start);
};
