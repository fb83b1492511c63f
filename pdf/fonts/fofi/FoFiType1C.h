#pragma once
// Parses a Compact Font Format (Type 1C) program whole: header, INDEXes, Top DICT, Private
// DICTs, for CID-keyed fonts the font dictionaries and FDSelect, the charset and the built-in
// encoding. The reading operations stay public for the converters into other font formats,
// which work over the same parser.
#include "pdf/fonts/fofi/FoFiBase.h"

class GString;

struct Type1CIndex {
    int pos;        // position of the count field
    int count;      // number of entries
    int offSize;    // 1 to 4; 0 for an empty INDEX
    int offsetBase; // the 1-based offsets count from here
    int endPos;     // first byte after the data
};

struct Type1CIndexVal {
    int pos;
    int len;
};

// One entry of the DICT operand stack.
struct Type1CDictItem {
    bool isNum; // false for an operator
    bool isFP;  // a real or a 16.16 fixed-point number
    double num;
    int op; // byte value, or 0x0C00 + second byte for the two-byte operators
};

struct Type1CTopDictValues {
    int firstOp;
    int version, notice, copyright, fullName, familyName, weight;
    int isFixedPitch;
    double italicAngle;
    double underlinePosition;
    double underlineThickness;
    int paintType;
    int charstringType;
    double fontMatrix[6];
    bool hasFontMatrix;
    int uniqueID;
    double fontBBox[4];
    double strokeWidth;
    int charsetOffset;
    int encodingOffset;
    int charStringsOffset;
    int privateSize;
    int privateOffset;
    int registrySID, orderingSID, supplement;
    int fdArrayOffset;
    int fdSelectOffset;
};

constexpr int type1CMaxBlueValues = 14;
constexpr int type1CMaxOtherBlues = 10;
constexpr int type1CMaxStemSnap = 12;

struct Type1CPrivateDict {
    double fontMatrix[6];
    bool hasFontMatrix;
    int blueValues[type1CMaxBlueValues];
    int nBlueValues;
    int otherBlues[type1CMaxOtherBlues];
    int nOtherBlues;
    int familyBlues[type1CMaxBlueValues];
    int nFamilyBlues;
    int familyOtherBlues[type1CMaxOtherBlues];
    int nFamilyOtherBlues;
    double blueScale;
    int blueShift;
    int blueFuzz;
    double stdHW;
    bool hasStdHW;
    double stdVW;
    bool hasStdVW;
    double stemSnapH[type1CMaxStemSnap];
    int nStemSnapH;
    double stemSnapV[type1CMaxStemSnap];
    int nStemSnapV;
    bool forceBold;
    bool hasForceBold;
    double forceBoldThreshold;
    int languageGroup;
    double expansionFactor;
    int initialRandomSeed;
    int subrsOffset; // absolute position of the local Subrs INDEX
    double defaultWidthX;
    bool defaultWidthXFP;
    double nominalWidthX;
    bool nominalWidthXFP;
};

// The DICT operand stack holds this many items; later ones are read but not kept.
constexpr int type1CMaxOps = 49;

class FoFiType1C : public FoFiBase {
public:
    // A parser over the caller's bytes, which stay the caller's and must outlive it; null when
    // the program cannot be parsed. The parser is owned by the caller.
    static FoFiType1C* make(const char* fileA, int lenA);
    // The same over a whole file (owned by the parser); null when it cannot be read or parsed.
    static FoFiType1C* load(const char* fileName);

    ~FoFiType1C() override;

    // The first name of the Name INDEX, or null. Owned by the parser.
    const char* getName();
    // 256 glyph names by code, or null (CID-keyed and synthetic fonts). Owned by the parser (or
    // one of the shared tables); copies, valid until the parser is deleted.
    const char* const* getEncoding();
    // The name of glyph gid; null when gid is out of range or the name cannot be looked up.
    // A new string, owned by the caller.
    GString* getGlyphName(int gid);
    // For a CID-keyed font: a new array (owned by the caller, release with gfree) of
    // 1 + the largest CID entries mapping each CID to its glyph, 0 where none; the length goes
    // to *nCIDs. Other fonts: null and *nCIDs = 0.
    int* getCIDToGIDMap(int* nCIDs);
    void getFontMatrix(double* mat);

    // PostScript forms, written through outputFunc. Type 1: under psName (null: the font's own
    // name), with newEncoding (256 names, null entries for none) or the font's own; ascii writes
    // the encrypted part as hex.
    void convertToType1(const char* psName, const char* const* newEncoding, bool ascii,
                        FoFiOutputFunc outputFunc, void* outputStream);
    // CIDFontType 0; codeMap maps each CID to its glyph (-1 for none), or null for the font's own
    // CIDs (the identity over the glyphs of an 8-bit font).
    void convertToCIDType0(const char* psName, const int* codeMap, int nCodes,
                           FoFiOutputFunc outputFunc, void* outputStream);
    // Type 0 over Type 1 descendants of 256 CIDs each; the map as for convertToCIDType0.
    void convertToType0(const char* psName, const int* codeMap, int nCodes,
                        FoFiOutputFunc outputFunc, void* outputStream);

    bool isCIDKeyed() const { return topDict.firstOp == 0x0c1e; }
    int getNumGlyphs() const { return nGlyphs; }
    int getNumFDs() const { return nFDs; }
    int getGsubrBias() const { return gsubrBias; }
    const Type1CTopDictValues& getTopDict() const { return topDict; }
    // Font dictionary i (0 to getNumFDs() - 1); null outside.
    const Type1CPrivateDict* getPrivateDict(int i) const;
    // The font-dictionary index of glyph gid, always below getNumFDs().
    int getFDIndex(int gid) const;
    // The charset identifier (or CID) of glyph gid; 0 past the charset.
    int getGlyphSID(int gid) const;

    // The string of identifier sid in buf (at least 256 bytes), cut to 255 bytes; answers buf.
    // A negative identifier or a failed lookup gives "" (the lookup also clears *ok).
    char* getString(int sid, char* buf, bool* ok);

    // Reading operations shared with the converters; each clears *ok (or parsedOk) on failure.
    void getIndex(int pos, Type1CIndex* idx, bool* ok);
    void getIndexVal(const Type1CIndex* idx, int i, Type1CIndexVal* val, bool* ok);
    // Reads one DICT (or charstring) item at pos onto the operand stack; answers the position
    // after it.
    int getOp(int pos, bool charstring, bool* ok);
    void readTopDict();
    void readPrivateDict(int offset, int size, Type1CPrivateDict* pDict);
    void readFD(int offset, int size, Type1CPrivateDict* pDict);
    void readFDSelect();
    void readCharset();
    void buildEncoding();

    // The operand stack, scratch space of the DICT readers and the converters.
    Type1CDictItem ops[type1CMaxOps];
    int nOps;

private:
    // The state of the eexec-encrypting writer.
    struct EexecBuf {
        FoFiOutputFunc outputFunc;
        void* outputStream;
        bool ascii; // hex text instead of raw bytes
        unsigned short r;
        int line; // hex digits on the current line
    };
    FoFiType1C(const char* fileA, int lenA, bool freeFileDataA);
    // Charstring translation, Type 2 in, Type 1 out (FoFiType1CGlyph.cpp).
    void cvtGlyph(int pos, int n, GString* charBuf, const Type1CIndex* subrIdx,
                  const Type1CPrivateDict* pDict, bool top, int depth);
    void cvtGlyphWidth(bool useOp, GString* charBuf, const Type1CPrivateDict* pDict);
    static void cvtNum(double x, bool isFP, GString* charBuf);
    void eexecCvtGlyph(EexecBuf* eb, const char* glyphName, int offset, int nBytes,
                       const Type1CIndex* subrIdx, const Type1CPrivateDict* pDict);
    static void eexecWrite(EexecBuf* eb, const char* s);
    static void eexecWriteCharstring(EexecBuf* eb, const unsigned char* s, int n);
    static void writePSString(const char* s, FoFiOutputFunc outputFunc, void* outputStream);
    // Appends the private dictionary's values as PostScript definitions.
    static void writePrivateValues(const Type1CPrivateDict* pDict, GString* out);
    // Everything after "currentfile eexec" of a Type 1 font: the encrypted Private dictionary
    // and charstrings (glyphs[i] named names[i]), then the trailer.
    void writeEexecPart(EexecBuf* eb, const Type1CPrivateDict* pDict, const int* glyphs,
                        const char* const* names, int n, int dictSize);
    // The CID-to-glyph map both CID converters use; a new array (gfree) of *nCIDs entries.
    int* buildCIDMap(const int* codeMap, int nCodes, int* nCIDs);
    // Local subroutines of a private dictionary; count 0 when it has none or they cannot be read.
    Type1CIndex localSubrs(const Type1CPrivateDict* pDict);
    // Answers ff once it has parsed; otherwise deletes it and answers null.
    static FoFiType1C* parsedOrNull(FoFiType1C* ff);
    bool parse();
    static void setPrivateDefaults(Type1CPrivateDict* pDict);
    void pushOp(const Type1CDictItem& item);
    // The glyph's name (looked up through the charset) as a new gmalloc'ed string, or null when
    // the lookup fails.
    char* copyGlyphName(int gid, bool* ok);

    GString* name;
    const char* const* encoding;
    Type1CIndex nameIdx;
    Type1CIndex topDictIdx;
    Type1CIndex stringIdx;
    Type1CIndex gsubrIdx;
    Type1CIndex charStringsIdx;
    Type1CTopDictValues topDict;
    Type1CPrivateDict* privateDicts;
    int nGlyphs;
    int nFDs;
    unsigned char* fdSelect;
    const unsigned short* charset;
    int charsetLength; // entries of charset (a shared table may hold fewer than nGlyphs)
    int gsubrBias;
    bool parsedOk;
    // Glyph translator state.
    int nHints;
    bool widthPending;
    bool openPath;
};
