#pragma once
// The CMap of a composite font: turns the bytes of a text string into CIDs, one code of one to
// four bytes at a time. Parsed from an embedded stream, loaded by name from a collection's CMap
// files, or one of the identity CMaps. Complete when parse returns, then shared read-only
// between threads through a reference count.
#include "pdf/document/base/CharTypes.h"
#include "pdf/document/base/SharedRefCount.h"

class GString;
class Object;
class Stream;
struct CMapVectorEntry;
class CMapCache;

class CMap_pdf {
public:
    // The CMap of a font's Encoding object (a stream or a name); null after a message for
    // anything else or an unknown name. One reference for the caller.
    static CMap_pdf* parse(CMapCache* cache, GString* collectionA, Object* obj);
    // An embedded CMap; never null. One reference for the caller.
    static CMap_pdf* parse(CMapCache* cache, GString* collectionA, Stream* str);
    // A CMap by name through the configuration's CMap folders, else an identity CMap for
    // "Identity", "Identity-H", "Identity-V"; null after a message otherwise. One reference for
    // the caller.
    static CMap_pdf* parse(CMapCache* cache, GString* collectionA, GString* cMapNameA);

    // Takes over both strings: an empty CMap.
    CMap_pdf(GString* collectionA, GString* cMapNameA);
    // Takes over both strings: an identity CMap with that writing mode.
    CMap_pdf(GString* collectionA, GString* cMapNameA, int wModeA);
    ~CMap_pdf();

    CMap_pdf(const CMap_pdf&) = delete;
    CMap_pdf& operator=(const CMap_pdf&) = delete;

    void incRefCnt();
    // Deletes the CMap when the last reference goes.
    void decRefCnt();

    // Owned by the CMap.
    GString* getCollection() { return collection; }
    // Owned by the CMap; may be null.
    GString* getCMapName() { return cMapName; }
    bool isIdentity() { return isIdent != 0; }
    int getWMode() { return wMode; }

    // Both names equal.
    bool match(GString* collectionA, GString* cMapNameA);

    // Reads one code from the start of s (at most len bytes) and answers its CID, with the code
    // and the number of bytes used.
    CID getCID(const char* s, int len, CharCode* c, int* nUsed);

private:
    void parse2(CMapCache* cache, int (*getCharFunc)(void*), void* data);
    void useCMap(CMapCache* cache, const char* useName);
    void useCMap(CMapCache* cache, Object* obj);
    // Copies the mappings of a used CMap (null when it could not be loaded) into this one and
    // releases it.
    void takeOverMappings(CMap_pdf* subCMap);
    void copyVector(CMapVectorEntry* dest, CMapVectorEntry* src);
    void addCIDs(unsigned start, unsigned end, unsigned nBytes, CID firstCID);
    void freeCMapVector(CMapVectorEntry* vec);

    GString* collection;
    GString* cMapName;
    int isIdent;
    int wMode;
    CMapVectorEntry* vector; // 256 entries; null for an identity CMap
    SharedRefCount refs;
};

struct CMapVectorEntry {
    int isVector;
    union {
        CMapVectorEntry* vector; // 256 entries, owned
        CID cid;
    };
};

#define cMapCacheSize 4

// The four most recently used CMaps loaded by name, entry 0 the newest. Guarded by the
// configuration's CMap cache lock, which is held through every parse that runs through it.
class CMapCache {
public:
    CMapCache();
    ~CMapCache();

    CMapCache(const CMapCache&) = delete;
    CMapCache& operator=(const CMapCache&) = delete;

    // The CMap of that collection and name, parsed on a miss; one reference for the caller, or
    // null.
    CMap_pdf* getCMap(GString* collection, GString* cMapName);

private:
    CMap_pdf* cache[cMapCacheSize];
};
