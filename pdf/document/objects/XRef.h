#pragma once
// The cross-reference table: locates every object of a file by number and generation, reading
// classic tables, cross-reference streams, hybrid files and incremental updates, and rebuilding
// the table by scanning the file when it is damaged. It also carries the decryption settings of
// the document, so that every fetched string and stream is decrypted.
//
// fetch and getStreamEnd are virtual so that a table can be stood in for (tests resolve
// references from an object list through the protected constructor).
#include <cstddef>
#include <set>
#include <vector>

#include "pdf/document/crypto/Decrypt.h"
#include "pdf/document/objects/Object.h"

class BaseStream;
class GfxFontCache;
class ObjectStream;
class Parser;
class Stream;

enum XRefEntryType { xrefEntryFree = 0, xrefEntryUncompressed = 1, xrefEntryCompressed = 2 };

struct XRefEntry {
    // Uncompressed: the object's offset from the header. Compressed: the number of the object
    // stream that holds it. 0xFFFFFFFF: the slot has not been set yet.
    unsigned int offset;
    // Uncompressed: the generation. Compressed: the index inside the object stream.
    int gen;
    XRefEntryType type;
};

// Something a layer above the reader keeps for one document while the document lives (the
// renderer's loaded font programs); the table deletes it with itself.
class XRefKeep {
public:
    virtual ~XRefKeep() = default;
};

class XRef {
public:
    static constexpr unsigned int kUnsetOffset = 0xFFFFFFFFu;
    // The most object slots a table may have. ISO 32000-1 (Annex C) gives 8,388,607 as the
    // largest object number a conforming file uses; anything above is refused, so a hostile
    // count can cost at most ~100 MB of entries.
    static constexpr int kMaxObjects = 8388608;
    // Files smaller than this may still use object numbers up to it; beyond it, a table has at
    // most as many slots as the file has bytes (an object needs far more than one byte).
    static constexpr int kMinObjectsBound = 65536;
    // Decoded object streams kept per document, most recently used first. Page objects, page
    // tree nodes and their resources usually sit in different streams, so a walk over the pages
    // moves between a few of them; the memory bound keeps a file of huge streams from holding
    // many. The newest stream is always kept, whatever its size.
    static constexpr int kObjStrCacheSize = 16;
    static constexpr size_t kObjStrCacheMaxBytes = 16u << 20;

    // Builds the table over strA (not owned); with repair set, by scanning the whole file.
    XRef(BaseStream* strA, int repair);
    // A table over strA (not owned; the same file, opened again) equal to parsed as it stands,
    // decryption included, without reading the file's tables again. parsed is only read (no
    // reference count changes), so several threads may copy one table at once while its own
    // thread leaves it alone. Its cached object streams and fonts are not taken.
    XRef(BaseStream* strA, XRef* parsed);
    virtual ~XRef();

    XRef(const XRef&) = delete;
    XRef& operator=(const XRef&) = delete;

    bool isOk() { return ok; }
    // 0, or PDFDoc::kErrDamaged when the table is damaged beyond repair.
    int getErrorCode() { return errCode; }

    // Installs the document's decryption: permission flags, whether the owner password was
    // given, the file key (keyLengthA bytes, cut to 32), the encryption version and cipher.
    // After a reconstruction, the object streams found are indexed again with the key.
    void setEncryption(int permFlagsA, bool ownerPasswordOkA, unsigned char* fileKeyA,
                       int keyLengthA, int encVersionA, CryptAlgorithm encAlgorithmA);
    bool isEncrypted() { return encrypted; }
    int getPermFlags() { return permFlags; }
    bool getOwnerPasswordOk() { return ownerPasswordOk; }
    // The file key in use (owned by the table) and its length in bytes.
    unsigned char* getFileKey() { return fileKey; }
    int getKeyLength() { return keyLength; }
    int getEncVersion() { return encVersion; }
    CryptAlgorithm getEncAlgorithm() { return encAlgorithm; }

    // With ignoreOwnerPW 0 and a correct owner password: true; otherwise the permission bit.
    bool okToPrint(int ignoreOwnerPW = 0);
    bool okToChange(int ignoreOwnerPW = 0);
    bool okToCopy(int ignoreOwnerPW = 0);
    bool okToAddNotes(int ignoreOwnerPW = 0);

    // Fills obj with object (num, gen), parsed with the given recursion depth; the null object
    // when it cannot be reached. Answers obj, which the caller frees.
    virtual Object* fetch(int num, int gen, Object* obj, int recursion = 0);
    // After a reconstruction: the first recorded "endstream" position at or after streamStart.
    // False when there is none (always false for a table that was not reconstructed).
    virtual bool getStreamEnd(unsigned int streamStart, unsigned int* streamEnd);

    // The trailer's "Info" entry, resolved or not. Answers obj, which the caller frees.
    Object* getDocInfo(Object* obj);
    Object* getDocInfoNF(Object* obj);

    int getRootNum() { return rootNum; }
    int getRootGen() { return rootGen; }
    // The newest trailer dictionary (owned by the table; "None" when there is none).
    Object* getTrailerDict() { return &trailerDict; }
    // The highest object number that received an entry (-1 when none did).
    int getLastObjNum() { return last; }
    int getSize() { return size; }
    // Entry i (0 <= i < getSize()), owned by the table.
    XRefEntry* getEntry(int i) { return &entries[i]; }
    // The position found after "startxref" (0 when none was found).
    unsigned int getLastXRefPos() { return lastXRefPos; }
    // Whether the table was rebuilt by scanning the file.
    bool wasReconstructed() { return reconstructed; }
    // The number of decoded object streams kept now (at most kObjStrCacheSize).
    int getCachedObjStrCount();

    // The document's cache of built fonts (owned by the table, made on first use, freed with
    // the table); one thread, like the table.
    GfxFontCache* getFontCache();
    // The renderer's keep for this document (owned by the table, freed with it), or null
    // before it set one; setting another deletes the one before. One thread, like the table.
    XRefKeep* getRendererKeep() { return rendererKeep; }
    void setRendererKeep(XRefKeep* keep);

    // Decimal digits to an unsigned 32-bit value, stopping before a digit that would pass
    // 4294967295; 0 for no digits.
    static unsigned int strToUnsigned(const char* s);

protected:
    // An empty table bound to no file, for tables that resolve references another way.
    XRef();

private:
    unsigned int getStartXref();
    bool readXRef(unsigned int* pos);
    bool readXRefTable(Parser* parser, unsigned int* pos);
    bool readXRefStream(Stream* xrefStr, unsigned int* pos);
    bool readXRefStreamSection(Stream* xrefStr, const int* w, int first, int n);
    bool constructXRef();
    // Reconstruction, after the line scan: reads the dictionary of every object the scan found,
    // in file order, indexing the objects of object streams and noting catalogs (appended to
    // catalogs in file order). The last cross-reference stream's dictionary goes to xrefStmDict
    // when it names a Root, to rootless otherwise, each with its position.
    void scanFoundObjects(Object* xrefStmDict, unsigned int* xrefStmPos, Object* rootless,
                          unsigned int* rootlessPos, std::vector<Ref>* catalogs);
    // Records the objects of object stream objStrNum as compressed entries in the slots that no
    // object outside a stream holds; catalogs found inside it are appended.
    void indexObjectStream(int objStrNum, std::vector<Ref>* catalogs);
    // Makes slot num exist for the reconstruction; false when num is beyond the table's bound.
    bool growForScan(long long num);
    // The cached object stream objStrNum with a reference for the caller, built (and cached)
    // when it is not there; null when it cannot be built.
    ObjectStream* getObjectStream(int objStrNum, int recursion);
    void releaseObjStrCache();
    // Grows the entry table so that slot (needed - 1) exists; false when needed passes the
    // table's bound.
    bool growTo(long long needed);
    // Records a /Prev (or XRefStm) position; false when it was already read in this chain.
    bool markVisited(unsigned int pos);
    // A sub-stream of the file at offset (relative to the header), or null when the position
    // cannot be represented.
    Stream* makeStreamAt(unsigned int offset, bool limited, unsigned int length);
    void initFields();

    BaseStream* str;
    unsigned int start;
    XRefEntry* entries;
    int size;
    int last;
    int rootNum;
    int rootGen;
    bool ok;
    int errCode;
    Object trailerDict;
    unsigned int lastXRefPos;
    unsigned int* streamEnds;
    int streamEndsLen;
    int streamEndsSize;
    // Decoded object streams, most recently used first; empty slots are null. The list holds
    // one reference to each.
    ObjectStream* objStrs[kObjStrCacheSize];
    bool reconstructed;
    // The object streams a reconstruction found; an encrypted file's are indexed again once
    // its key is known.
    std::vector<int> foundObjStrs;

    // The bound on slots for this file (see kMaxObjects) and the file's end position.
    int maxObjects;
    unsigned int fileEnd;
    // Cross-reference positions already read in this chain.
    std::set<unsigned int> visitedXRefPos;
    // Object streams under construction: a fetch that needs one of them answers null.
    std::vector<int> objStrsInProgress;

    GfxFontCache* fontCache = nullptr;
    XRefKeep* rendererKeep = nullptr;

    bool encrypted;
    int permFlags;
    bool ownerPasswordOk;
    unsigned char fileKey[32];
    int keyLength;
    int encVersion;
    CryptAlgorithm encAlgorithm;

    friend class ObjectStream;
};
