#include "pdf/document/maps/CMap.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/RecentlyUsedList.h"
#include "pdf/document/base/TextTokens.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/maps/PSTokenizer.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/Stream.h"

namespace {

// Codes are one to four bytes; longer hexadecimal strings have no place in the tree.
constexpr int kMaxCodeBytes = 4;
// CMaps reached through UseCMap / usecmap nest at most this deep.
constexpr int kMaxUseCMapDepth = 16;

// The CMaps being loaded by name on this thread, outermost first, and the nesting depth of
// all CMap parses: a usecmap chain that comes back to a CMap would otherwise never end.
thread_local std::vector<std::pair<std::string, std::string>> loadChain;
thread_local int parseDepth = 0;

struct ParseDepthScope {
    ParseDepthScope() { ++parseDepth; }
    ~ParseDepthScope() { --parseDepth; }
};

struct LoadChainEntry {
    LoadChainEntry(GString* collection, GString* name)
    {
        loadChain.emplace_back(collection->getCString(), name->getCString());
    }
    ~LoadChainEntry() { loadChain.pop_back(); }
};

bool inLoadChain(GString* collection, GString* name)
{
    for (const auto& e : loadChain) {
        if (e.first == collection->getCString() && e.second == name->getCString()) {
            return true;
        }
    }
    return false;
}

// Decimal integer at the start of s (optional sign), 0 when there is none; clamped to int.
// Locale-free, unlike atoi.
int parseInt(const char* s)
{
    while (*s == ' ' || *s == '\t') {
        ++s;
    }
    bool neg = false;
    if (*s == '-' || *s == '+') {
        neg = *s == '-';
        ++s;
    }
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        if (v <= INT_MAX) {
            v = v * 10 + (*s - '0');
        }
    }
    if (neg) {
        v = -v;
    }
    if (v > INT_MAX) {
        return INT_MAX;
    }
    if (v < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(v);
}

CMapVectorEntry* newCMapVector()
{
    CMapVectorEntry* vec = static_cast<CMapVectorEntry*>(gmallocn(256, sizeof(CMapVectorEntry)));
    for (int i = 0; i < 256; ++i) {
        vec[i].isVector = 0;
        vec[i].cid = 0;
    }
    return vec;
}

} // namespace

//------------------------------------------------------------------------ creation

CMap_pdf* CMap_pdf::parse(CMapCache* cache, GString* collectionA, Object* obj)
{
    (void)cache;
    CMap_pdf* cMap;
    if (obj->isName()) {
        GString cMapNameA(obj->getName());
        if (globalParams) {
            cMap = globalParams->getCMap(collectionA, &cMapNameA);
        } else {
            cMap = parse(nullptr, collectionA, &cMapNameA);
        }
        if (!cMap) {
            error(errSyntaxError, -1, "Unknown CMap_pdf '{0:t}' for character collection '{1:t}'",
                  &cMapNameA, collectionA);
        }
    } else if (obj->isStream()) {
        cMap = parse(nullptr, collectionA, obj->getStream());
    } else {
        error(errSyntaxError, -1, "Invalid Encoding in Type 0 font");
        return nullptr;
    }
    return cMap;
}

CMap_pdf* CMap_pdf::parse(CMapCache* cache, GString* collectionA, Stream* str)
{
    CMap_pdf* cMap = new CMap_pdf(collectionA->copy(), nullptr);
    ParseDepthScope depth;
    Dict* dict = str->getDict();
    if (dict) {
        Object obj1;
        dict->lookup("UseCMap", &obj1);
        if (!obj1.isNull() && !obj1.isNone()) {
            if (parseDepth > kMaxUseCMapDepth) {
                error(errSyntaxError, -1, "Loop in UseCMap of an embedded CMap_pdf");
            } else {
                cMap->useCMap(cache, &obj1);
            }
        }
        obj1.free();
    }
    str->reset();
    cMap->parse2(cache, &psTokenizerGetCharFromStream, str);
    str->close();
    return cMap;
}

CMap_pdf* CMap_pdf::parse(CMapCache* cache, GString* collectionA, GString* cMapNameA)
{
    if (inLoadChain(collectionA, cMapNameA) || parseDepth >= kMaxUseCMapDepth) {
        error(errSyntaxError, -1, "Loop in usecmap of CMap_pdf '{0:t}'", cMapNameA);
        return nullptr;
    }
    FILE* f = globalParams ? globalParams->findCMapFile(collectionA, cMapNameA) : nullptr;
    if (!f) {
        // Files in a CMap folder come first; the identity CMaps need none.
        if (!cMapNameA->cmp("Identity") || !cMapNameA->cmp("Identity-H")) {
            return new CMap_pdf(collectionA->copy(), cMapNameA->copy(), 0);
        }
        if (!cMapNameA->cmp("Identity-V")) {
            return new CMap_pdf(collectionA->copy(), cMapNameA->copy(), 1);
        }
        error(errSyntaxError, -1, "Couldn't find '{0:t}' CMap_pdf file for '{1:t}' collection",
              cMapNameA, collectionA);
        return nullptr;
    }
    CMap_pdf* cMap = new CMap_pdf(collectionA->copy(), cMapNameA->copy());
    {
        LoadChainEntry chain(collectionA, cMapNameA);
        ParseDepthScope depth;
        try {
            cMap->parse2(cache, &psTokenizerGetCharFromFile, f);
        } catch (...) {
            std::fclose(f);
            delete cMap;
            throw;
        }
    }
    std::fclose(f);
    return cMap;
}

CMap_pdf::CMap_pdf(GString* collectionA, GString* cMapNameA)
    : collection(collectionA), cMapName(cMapNameA), isIdent(0), wMode(0)
{
    vector = newCMapVector();
}

CMap_pdf::CMap_pdf(GString* collectionA, GString* cMapNameA, int wModeA)
    : collection(collectionA), cMapName(cMapNameA), isIdent(1), wMode(wModeA), vector(nullptr)
{ }

CMap_pdf::~CMap_pdf()
{
    delete collection;
    delete cMapName;
    if (vector) {
        freeCMapVector(vector);
    }
}

void CMap_pdf::incRefCnt()
{
    refs.increment();
}

void CMap_pdf::decRefCnt()
{
    if (refs.decrement()) {
        delete this;
    }
}

bool CMap_pdf::match(GString* collectionA, GString* cMapNameA)
{
    return collection && cMapName && !collection->cmp(collectionA) && !cMapName->cmp(cMapNameA);
}

//------------------------------------------------------------------------ parsing

void CMap_pdf::parse2(CMapCache* cache, int (*getCharFunc)(void*), void* data)
{
    PSTokenizer pst(getCharFunc, data);
    char tok1[256], tok2[256], tok3[256];
    int n1, n2, n3;

    pst.getToken(tok1, sizeof(tok1), &n1);
    while (pst.getToken(tok2, sizeof(tok2), &n2)) {
        if (!std::strcmp(tok2, "usecmap")) {
            if (tok1[0] == '/') {
                useCMap(cache, tok1 + 1);
            }
            pst.getToken(tok1, sizeof(tok1), &n1);
        } else if (!std::strcmp(tok2, "/CMapName")) {
            pst.getToken(tok1, sizeof(tok1), &n1);
            delete cMapName;
            cMapName = new GString(n1 > 0 ? tok1 + 1 : "");
        } else if (!std::strcmp(tok1, "/WMode")) {
            wMode = parseInt(tok2);
            pst.getToken(tok1, sizeof(tok1), &n1);
        } else if (!std::strcmp(tok2, "begincidchar")) {
            while (pst.getToken(tok1, sizeof(tok1), &n1)) {
                if (!std::strcmp(tok1, "endcidchar")) {
                    break;
                }
                if (!pst.getToken(tok2, sizeof(tok2), &n2) || !std::strcmp(tok2, "endcidchar")) {
                    error(errSyntaxError, -1, "Illegal entry in cidchar block in CMap_pdf");
                    break;
                }
                unsigned code;
                int nBytes = (n1 - 2) / 2;
                if (tok1[0] == '<' && tok1[n1 - 1] == '>' && n1 >= 4 && !(n1 & 1) &&
                    nBytes <= kMaxCodeBytes && parseHexField(tok1 + 1, n1 - 2, &code)) {
                    addCIDs(code, code, static_cast<unsigned>(nBytes),
                            static_cast<CID>(parseInt(tok2)));
                } else {
                    error(errSyntaxError, -1, "Illegal entry in cidchar block in CMap_pdf");
                }
            }
            pst.getToken(tok1, sizeof(tok1), &n1);
        } else if (!std::strcmp(tok2, "begincidrange")) {
            while (pst.getToken(tok1, sizeof(tok1), &n1)) {
                if (!std::strcmp(tok1, "endcidrange")) {
                    break;
                }
                if (!pst.getToken(tok2, sizeof(tok2), &n2) || !std::strcmp(tok2, "endcidrange") ||
                    !pst.getToken(tok3, sizeof(tok3), &n3) || !std::strcmp(tok3, "endcidrange")) {
                    error(errSyntaxError, -1, "Illegal entry in cidrange block in CMap_pdf");
                    break;
                }
                unsigned start, end;
                int nBytes = (n1 - 2) / 2;
                if (tok1[0] == '<' && tok2[0] == '<' && n1 == n2 && n1 >= 4 && !(n1 & 1) &&
                    nBytes <= kMaxCodeBytes && parseHexField(tok1 + 1, n1 - 2, &start) &&
                    parseHexField(tok2 + 1, n2 - 2, &end)) {
                    addCIDs(start, end, static_cast<unsigned>(nBytes),
                            static_cast<CID>(parseInt(tok3)));
                }
            }
            pst.getToken(tok1, sizeof(tok1), &n1);
        } else {
            std::strcpy(tok1, tok2);
            n1 = n2;
        }
    }
}

void CMap_pdf::useCMap(CMapCache* cache, const char* useName)
{
    GString useNameStr(useName);
    CMap_pdf* subCMap;
    if (cache) {
        // The caller already holds the CMap cache lock.
        subCMap = cache->getCMap(collection, &useNameStr);
    } else if (globalParams) {
        subCMap = globalParams->getCMap(collection, &useNameStr);
    } else {
        subCMap = parse(nullptr, collection, &useNameStr);
    }
    takeOverMappings(subCMap);
}

void CMap_pdf::useCMap(CMapCache* cache, Object* obj)
{
    takeOverMappings(parse(cache, collection, obj));
}

void CMap_pdf::takeOverMappings(CMap_pdf* subCMap)
{
    if (!subCMap) {
        return;
    }
    isIdent = subCMap->isIdent;
    if (subCMap->vector) {
        copyVector(vector, subCMap->vector);
    }
    subCMap->decRefCnt();
}

// Trees are at most four levels deep (codes of one to four bytes), so the recursion is bounded.
void CMap_pdf::copyVector(CMapVectorEntry* dest, CMapVectorEntry* src)
{
    for (int i = 0; i < 256; ++i) {
        if (src[i].isVector) {
            if (!dest[i].isVector) {
                dest[i].isVector = 1;
                dest[i].vector = newCMapVector();
            }
            copyVector(dest[i].vector, src[i].vector);
        } else if (dest[i].isVector) {
            error(errSyntaxError, -1, "Collision in usecmap");
        } else {
            dest[i].cid = src[i].cid;
        }
    }
}

void CMap_pdf::addCIDs(unsigned start, unsigned end, unsigned nBytes, CID firstCID)
{
    if (!vector || nBytes < 1 || nBytes > kMaxCodeBytes) {
        return;
    }
    CMapVectorEntry* vec = vector;
    for (int i = static_cast<int>(nBytes) - 1; i >= 1; --i) {
        unsigned byte = (start >> (8 * i)) & 0xff;
        if (!vec[byte].isVector) {
            vec[byte].isVector = 1;
            vec[byte].vector = newCMapVector();
        }
        vec = vec[byte].vector;
    }
    unsigned start0 = start & 0xff;
    unsigned end0 = end & 0xff;
    for (unsigned byte = start0; byte <= end0; ++byte) {
        if (vec[byte].isVector) {
            error(errSyntaxError, -1, "Invalid CID ({0:ux} - {1:ux} [{2:ud} bytes]) in CMap_pdf",
                  start, end, nBytes);
        } else {
            vec[byte].cid = firstCID + (byte - start0);
        }
    }
}

void CMap_pdf::freeCMapVector(CMapVectorEntry* vec)
{
    for (int i = 0; i < 256; ++i) {
        if (vec[i].isVector) {
            freeCMapVector(vec[i].vector);
        }
    }
    gfree(vec);
}

//------------------------------------------------------------------------ look-up

CID CMap_pdf::getCID(const char* s, int len, CharCode* c, int* nUsed)
{
    if (len < 1) {
        *c = 0;
        *nUsed = 0;
        return 0;
    }
    CMapVectorEntry* vec = vector;
    CharCode cc = 0;
    int n = 0;
    while (vec && n < len) {
        unsigned i = static_cast<unsigned char>(s[n++]);
        cc = (cc << 8) | i;
        if (!vec[i].isVector) {
            *c = cc;
            *nUsed = n;
            return vec[i].cid;
        }
        vec = vec[i].vector;
    }
    if (isIdent && len >= 2) {
        *c = (static_cast<CharCode>(static_cast<unsigned char>(s[0])) << 8) |
             static_cast<unsigned char>(s[1]);
        *nUsed = 2;
        return *c;
    }
    *c = static_cast<unsigned char>(s[0]);
    *nUsed = 1;
    return 0;
}

//------------------------------------------------------------------------ cache

CMapCache::CMapCache()
{
    for (int i = 0; i < cMapCacheSize; ++i) {
        cache[i] = nullptr;
    }
}

CMapCache::~CMapCache()
{
    recentlyUsedRelease(cache, cMapCacheSize);
}

CMap_pdf* CMapCache::getCMap(GString* collection, GString* cMapName)
{
    CMap_pdf* cMap = recentlyUsedFind(cache, cMapCacheSize,
                                      [&](CMap_pdf* c) { return c->match(collection, cMapName); });
    if (cMap) {
        return cMap;
    }
    cMap = CMap_pdf::parse(this, collection, cMapName);
    if (cMap) {
        recentlyUsedAdd(cache, cMapCacheSize, cMap);
    }
    return cMap;
}
