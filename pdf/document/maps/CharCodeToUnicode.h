#pragma once
// Maps the character codes of a font (one byte, a CID or a two-byte code) to Unicode values.
// Built completely by its creator, then shared read-only between threads through a reference
// count.
#include "pdf/document/base/CharTypes.h"
#include "pdf/document/base/SharedRefCount.h"

class GString;

struct CharCodeToUnicodeString {
    CharCode c;
    Unicode u[8];
    int len; // 1..8
};

class CharCodeToUnicode {
public:
    // Every creator answers a map with one reference, owned by the caller.
    static CharCodeToUnicode* makeIdentityMapping();
    // A copy of a 256-entry table.
    static CharCodeToUnicode* make8BitToUnicode(Unicode* toUnicode);
    // ToUnicode CMap text; nBits is the font's code width (8 or 16).
    static CharCodeToUnicode* parseCMap(GString* buf, int nBits);
    // A CID-to-Unicode file, tagged with the collection; null when it cannot be opened.
    static CharCodeToUnicode* parseCIDToUnicode(GString* fileName, GString* collection);
    // A Unicode-to-Unicode file, tagged with the file name; null when it cannot be opened.
    static CharCodeToUnicode* parseUnicodeToUnicode(GString* fileName);

    // The identity map, no tag.
    CharCodeToUnicode();
    // Takes over tagA; 256 zero entries.
    explicit CharCodeToUnicode(GString* tagA);
    // Takes over tagA and sMapA; copies mapA when copyMap is set, else takes it over.
    CharCodeToUnicode(GString* tagA, Unicode* mapA, CharCode mapLenA, int copyMap,
                      CharCodeToUnicodeString* sMapA, int sMapLenA, int sMapSizeA);
    ~CharCodeToUnicode();

    CharCodeToUnicode(const CharCodeToUnicode&) = delete;
    CharCodeToUnicode& operator=(const CharCodeToUnicode&) = delete;

    void incRefCnt();
    // Deletes the map when the last reference goes.
    void decRefCnt();

    // A private map with the same mappings and no tag (so no cache ever finds it), with one
    // reference for the caller; for changing a map that others share.
    CharCodeToUnicode* copy();

    // True when the map has a tag equal to tagA.
    bool match(GString* tagA);

    // Parses ToUnicode CMap text into this map, adding and overriding entries. Only for a map
    // the caller alone holds.
    void mergeCMap(GString* buf, int nBits);

    // Sets the values of one code (len 1..8, code below the table length). Only for a map the
    // caller alone holds.
    void setMapping(CharCode c, Unicode* u, int len);

    // Writes the values of c into u (at most size) and answers how many; 0 for none.
    int mapToUnicode(CharCode c, Unicode* u, int size);

    // Called with each code that has values, and its 1..8 values (owned by the map); answers
    // false to stop the visit.
    using MappingVisitor = bool (*)(void* data, CharCode c, const Unicode* u, int len);
    // Visits every code below end that has values, with the values mapToUnicode gives: the
    // single-value codes in rising order, then the others. One pass over the table and no
    // search per code, for callers that look at every code of a map that may span 2^24.
    void forEachMapping(CharCode end, MappingVisitor visit, void* data);

    // Number of table entries (0 for the identity map).
    CharCode getLength() { return mapLen; }

private:
    void parseCMap1(int (*getCharFunc)(void*), void* data, int nBits);
    void addMapping(CharCode code, char* uStr, int n, int offset);
    // Orders sMap by code, keeping the first entry added for a code: look-ups search it by
    // halves, so a map of tens of thousands of multi-value codes costs no scan per character.
    void sortSMap();
    // Index of the entry of c in the ordered sMap, or -1.
    int findSMap(CharCode c);

    GString* tag;
    Unicode* map;
    CharCode mapLen;
    CharCodeToUnicodeString* sMap; // ordered by code, one entry per code, once built
    int sMapLen, sMapSize;
    SharedRefCount refs;
};

// The most recently used maps, entry 0 the newest. Guarded by the configuration lock.
class CharCodeToUnicodeCache {
public:
    explicit CharCodeToUnicodeCache(int sizeA);
    ~CharCodeToUnicodeCache();

    CharCodeToUnicodeCache(const CharCodeToUnicodeCache&) = delete;
    CharCodeToUnicodeCache& operator=(const CharCodeToUnicodeCache&) = delete;

    // The cached map tagged tag, with one reference for the caller; null when none.
    CharCodeToUnicode* getCharCodeToUnicode(GString* tag);
    // Puts ctu at entry 0 and takes a reference for the cache.
    void add(CharCodeToUnicode* ctu);

private:
    CharCodeToUnicode** cache;
    int size;
};
