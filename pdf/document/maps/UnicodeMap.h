#pragma once
// Unicode output maps: one Unicode value to the bytes of an output encoding, through sorted
// ranges, a list of single values with long byte strings, or a function. Shared between
// threads through a reference count; mapUnicode only reads.
#include "pdf/document/base/CharTypes.h"
#include "pdf/document/base/SharedRefCount.h"

class GString;

struct UnicodeMapRange {
    Unicode start, end; // inclusive
    unsigned code;      // output of start; later values map to consecutive codes
    int nBytes;         // 1..4
};

struct UnicodeMapExt {
    Unicode u;
    char code[16];
    int nBytes;
};

enum UnicodeMapKind {
    unicodeMapUser,     // loaded from a unicodeMap file
    unicodeMapResident, // built-in ranges
    unicodeMapFunc      // a function
};

typedef int (*UnicodeMapFunc)(Unicode u, char* buf, int bufSize);

class UnicodeMap {
public:
    // The map loaded from the unicodeMap file the configuration names for the encoding; null
    // (after a message) when there is none. The result carries one reference for the caller.
    static UnicodeMap* parse(GString* encodingNameA);

    // A kind-0 map with no entries; takes over the name.
    explicit UnicodeMap(GString* encodingNameA);
    // A built-in map over ranges it does not own.
    UnicodeMap(const char* encodingNameA, int unicodeOutA, UnicodeMapRange* rangesA, int lenA);
    // A function map.
    UnicodeMap(const char* encodingNameA, int unicodeOutA, UnicodeMapFunc funcA);
    ~UnicodeMap();

    UnicodeMap(const UnicodeMap&) = delete;
    UnicodeMap& operator=(const UnicodeMap&) = delete;

    void incRefCnt();
    // Deletes the map when the last reference goes.
    void decRefCnt();

    // The encoding name; owned by the map.
    GString* getEncodingName() { return encodingName; }
    bool isUnicode() { return unicodeOut != 0; }
    bool match(GString* encodingNameA);

    // Writes the output bytes of u into buf and answers their number; 0 when u has no output
    // or the bytes do not fit in bufSize.
    int mapUnicode(Unicode u, char* buf, int bufSize);

private:
    GString* encodingName;
    UnicodeMapKind kind;
    int unicodeOut;
    union {
        UnicodeMapRange* ranges; // owned for kind 0 only
        UnicodeMapFunc func;
    };
    int len;
    UnicodeMapExt* eMaps;
    int eMapsLen;
    SharedRefCount refs;
};

#define unicodeMapCacheSize 4

// The four most recently used file-loaded maps, entry 0 the newest. Guarded by the
// configuration's Unicode-map cache lock.
class UnicodeMapCache {
public:
    UnicodeMapCache();
    ~UnicodeMapCache();

    UnicodeMapCache(const UnicodeMapCache&) = delete;
    UnicodeMapCache& operator=(const UnicodeMapCache&) = delete;

    // The map of that name, parsed on a miss; one reference for the caller, or null.
    UnicodeMap* getUnicodeMap(GString* encodingName);

private:
    UnicodeMap* cache[unicodeMapCacheSize];
};
