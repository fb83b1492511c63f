#pragma once
// Parses a TrueType program, an OpenType program with CFF outlines, or the first font of a
// TrueType collection: table directory, cmaps, glyph names from 'post', the English name from
// 'name' and the embedding rights; writes the font as PostScript (Type 42, CIDFontType 2,
// Type 0, and the CFF forms for OpenType CFF) or as a repaired TrueType file.
#include <memory>
#include <vector>

#include "pdf/fonts/fofi/FoFiBase.h"

class FoFiType1C;
class GHash;
class GString;

struct TrueTypeTable {
    unsigned int tag; // the four tag characters, big-endian
    unsigned int checksum;
    int offset;       // position in the font data
    int sourceOffset; // position in the source font while a repaired file is written
    int len;
};

struct TrueTypeCmapInfo {
    int platform;
    int encoding;
    int offset; // absolute position of the subtable
    int len;    // its length field
    int fmt;    // its format field
};

struct TrueTypeLoca {
    int idx;
    int oldOffset;
    int newOffset;
    int length;
};

class FoFiTrueType : public FoFiBase {
public:
    // A parser over the caller's bytes, which must outlive it; null when the font cannot be
    // parsed. The parser is owned by the caller.
    static FoFiTrueType* make(const char* fileA, int lenA);
    // The same over a whole file (owned by the parser); null when it cannot be read or parsed.
    static FoFiTrueType* load(const char* fileName);

    ~FoFiTrueType() override;

    // The font's name from its 'name' table, or null. Owned by the parser.
    const char* getName();

    int getNumCmaps() const { return nCmaps; }
    // i must be below getNumCmaps().
    int getCmapPlatform(int i) const { return cmaps[i].platform; }
    int getCmapEncoding(int i) const { return cmaps[i].encoding; }
    // The first subtable of this platform and encoding, or -1.
    int findCmap(int platform, int encoding) const;
    // The glyph of code in subtable i; 0 when unmapped or unreadable.
    int mapCodeToGID(int i, unsigned int code) const;
    // The glyph of a 'post' glyph name; 0 when the name or the table is not there.
    int mapNameToGID(const char* name) const;

    bool isOpenTypeCFF() const { return openTypeCFF; }
    int getNumGlyphs() const { return nGlyphs; }
    // The bytes of an OpenType font's "CFF " table (inside the parser's data), when they lie
    // inside the font.
    bool getCFFBlock(const char** start, int* len) const;
    // From the CFF block of an OpenType CFF font: a new CID-to-glyph array (owned by the caller,
    // release with gfree) and its length, or null and 0.
    int* getCIDToGIDMap(int* nCIDs);
    // Fills mat from the CFF block; untouched without one.
    void getFontMatrix(double* mat);
    // From 'OS/2' fsType: 3 installable, 2 editable, 1 print and preview, 0 restricted; 4 when
    // the font has no readable 'OS/2'.
    int getEmbeddingRights() const;

    // PostScript conversions of TrueType outlines; none writes anything for an OpenType CFF font.
    void convertToType42(const char* psName, const char* const* encoding, const int* codeToGID,
                         FoFiOutputFunc outputFunc, void* outputStream);
    void convertToCIDType2(const char* psName, const int* cidMap, int nCIDs,
                           bool needVerticalMetrics, FoFiOutputFunc outputFunc, void* outputStream);
    void convertToType0(const char* psName, const int* cidMap, int nCIDs, bool needVerticalMetrics,
                        FoFiOutputFunc outputFunc, void* outputStream);
    // The CFF forms, for an OpenType CFF font (nothing for a TrueType one): the converters of
    // the same name over the font's "CFF " table.
    void convertToType1(const char* psName, const char* const* newEncoding, bool ascii,
                        FoFiOutputFunc outputFunc, void* outputStream);
    void convertToCIDType0(const char* psName, const int* codeMap, int nCodes,
                           FoFiOutputFunc outputFunc, void* outputStream);
    void convertToType0(const char* psName, const int* codeMap, int nCodes,
                        FoFiOutputFunc outputFunc, void* outputStream);
    // Writes the font as a TrueType file, repairing what needs it; answers false when the font
    // cannot be written (an OpenType CFF font, or a table that cannot be read).
    bool writeTTF(FoFiOutputFunc outputFunc, void* outputStream, const char* newName = nullptr,
                  const int* codeToGID = nullptr);

    // Position of the table with this tag (four characters), or -1.
    int seekTable(const char* tag) const;
    // The table entry at index i of the directory (0 to getNumTables() - 1).
    const TrueTypeTable& getTable(int i) const { return tables[i]; }
    int getNumTables() const { return nTables; }

private:
    FoFiTrueType(const char* fileA, int lenA, bool freeFileDataA);
    static FoFiTrueType* parsedOrNull(FoFiTrueType* ff);

    void parse();
    // A parser over the "CFF " table of an OpenType CFF font, or null.
    std::unique_ptr<FoFiType1C> makeCFFParser() const;
    void readNameTable();
    void readPostTable();
    unsigned int computeTableChecksum(const unsigned char* tableData, int tableLength) const;
    void cvtEncoding(const char* const* encoding, FoFiOutputFunc outputFunc, void* outputStream);
    void cvtCharStrings(const char* const* encoding, const int* codeToGID,
                        FoFiOutputFunc outputFunc, void* outputStream);
    // Writes the sfnts array (named "sfnts" or name); answers the highest glyph with data.
    void cvtSfnts(FoFiOutputFunc outputFunc, void* outputStream, const char* name,
                  bool needVerticalMetrics, int* maxUsedGlyph);
    void dumpString(const unsigned char* s, int len, FoFiOutputFunc outputFunc, void* outputStream);
    double getVersion() const;
    // The left edge of glyph gid's outline box, 0 for an empty or unreadable glyph.
    int glyphXMin(int gid) const;
    // The glyphs laid out anew, each at a multiple of four, in glyph order; with dropShortGlyphs
    // a glyph of 1 to 11 bytes is emptied. Answers the new 'glyf' length and the highest glyph
    // with data (-1 for none).
    void layoutGlyphs(std::vector<TrueTypeLoca>* locaTable, bool dropShortGlyphs, int* glyfLen,
                      int* maxUsedGlyph) const;

    TrueTypeTable* tables;
    int nTables;
    TrueTypeCmapInfo* cmaps;
    int nCmaps;
    int nGlyphs;
    int locaFmt;
    int bbox[4];
    GHash* nameToGID;
    bool openTypeCFF;
    bool parsedOk;
    GString* name;
    int fontStart;
};
