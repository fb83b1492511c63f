#pragma once
// Reads a Type 1 font program's clear-text part for its name, built-in encoding and font
// matrix. Programs in binary segments (PFB) are unwrapped first. The encrypted part is never
// read.
#include "pdf/fonts/FontEncodingTables.h"
#include "pdf/fonts/fofi/FoFiBase.h"

// Adobe StandardEncoding, shared read-only: the same table as StandardEncodingNames.
constexpr const char* const* fofiType1StandardEncoding = StandardEncodingNames;

class FoFiType1 : public FoFiBase {
public:
    // A parser over the caller's bytes, which stay the caller's and must outlive it. Never null;
    // the parser is owned by the caller.
    static FoFiType1* make(const char* fileA, int lenA);
    // A parser over a whole file (owned by the parser); null when the file cannot be read. The
    // parser is owned by the caller.
    static FoFiType1* load(const char* fileName);

    ~FoFiType1() override;

    // The font name, or null. Owned by the parser; a copy, valid until the parser is deleted.
    const char* getName();
    // 256 glyph names indexed by code (null where a code has none), or null. Owned by the
    // parser (or the shared fofiType1StandardEncoding); copies, valid until it is deleted.
    const char* const* getEncoding();
    void getFontMatrix(double* mat);

    // Writes the program with newEncoding (256 names, null where a code has none) in place of
    // its own encoding, through outputFunc.
    void writeEncoded(const char* const* newEncoding, FoFiOutputFunc outputFunc,
                      void* outputStream) const;

    // The start of the line after line (a pointer into the program), or null.
    const char* getNextLine(const char* line) const;

private:
    FoFiType1(const char* fileA, int lenA, bool freeFileDataA);
    void undoPFB();
    void parse();
    int nextLine(int pos) const;
    bool lineStartsWith(int pos, const char* s) const;
    // Copies up to 255 bytes from pos (never past the program) into buf, NUL-terminated;
    // answers the count copied.
    int copyLine(int pos, char* buf) const;
    int parseEncodingTable(char** enc, int line);
    // The position after the encoding definition starting at pos, or -1.
    int skipEncoding(int pos) const;
    void parseEncodingEntries(char** enc, const char* p, const char* end);
    void parseFontMatrix(int line);

    char* name;
    const char* const* encoding;
    double fontMatrix[6];
    bool parsed;
};
