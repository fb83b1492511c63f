#include "pdf/document/maps/CharCodeToUnicode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/RecentlyUsedList.h"
#include "pdf/document/base/TextTokens.h"
#include "pdf/document/base/gfile.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/maps/PSTokenizer.h"

namespace {

// Codes above this are never stored: it bounds the table at 16M entries.
constexpr CharCode kMaxStoredCode = 0xffffff;

// Orders multi-value entries by code; equal codes keep the order they were added in, so that
// the first one added stays the one found.
struct SMapOrder {
    CharCodeToUnicodeString entry;
    int index;
};

int compareSMapOrder(const void* a, const void* b)
{
    const SMapOrder* x = static_cast<const SMapOrder*>(a);
    const SMapOrder* y = static_cast<const SMapOrder*>(b);
    if (x->entry.c != y->entry.c) {
        return x->entry.c < y->entry.c ? -1 : 1;
    }
    return x->index < y->index ? -1 : x->index > y->index ? 1 : 0;
}
// A hexadecimal bfrange destination maps at most a whole 16-bit code space per entry, so one
// short line cannot make millions of table writes.
constexpr CharCode kMaxBfrangeSpan = 0x10000;
// Multi-character entries from bfranges all told: a real font has a few hundred (ligatures),
// while a few bytes of bfrange may ask for a whole span of them, each searched one by one.
constexpr int kMaxStringMappings = 0x10000;
// CIDs are 16-bit numbers; a CID-to-Unicode file has at most one line per CID.
constexpr CharCode kMaxCIDToUnicodeLines = 0x10000;
// Values beyond the Unicode range are not sources of a Unicode-to-Unicode file.
constexpr Unicode kMaxUnicode = 0x10ffff;
// ToUnicode files reached through "usecmap" nest at most this deep.
constexpr int kMaxUseCMapDepth = 16;

bool isHexToken(const char* tok, int n)
{
    return n >= 2 && tok[0] == '<' && tok[n - 1] == '>';
}

// The ToUnicode files being parsed on this thread, outermost first: a "usecmap" that names
// one of them again would never end.
thread_local std::vector<std::string> useCMapChain;

struct UseCMapChainEntry {
    explicit UseCMapChainEntry(const char* name) { useCMapChain.emplace_back(name); }
    ~UseCMapChainEntry() { useCMapChain.pop_back(); }
};

bool inUseCMapChain(const char* name)
{
    for (const std::string& s : useCMapChain) {
        if (s == name) {
            return true;
        }
    }
    return false;
}

} // namespace

//------------------------------------------------------------------------ creation

CharCodeToUnicode* CharCodeToUnicode::makeIdentityMapping()
{
    return new CharCodeToUnicode();
}

CharCodeToUnicode* CharCodeToUnicode::make8BitToUnicode(Unicode* toUnicode)
{
    return new CharCodeToUnicode(nullptr, toUnicode, 256, 1, nullptr, 0, 0);
}

CharCodeToUnicode* CharCodeToUnicode::parseCMap(GString* buf, int nBits)
{
    CharCodeToUnicode* ctu = new CharCodeToUnicode(nullptr);
    ctu->mergeCMap(buf, nBits);
    return ctu;
}

void CharCodeToUnicode::mergeCMap(GString* buf, int nBits)
{
    const char* p = buf->getCString();
    parseCMap1(&psTokenizerGetCharFromText, &p, nBits);
    sortSMap();
}

CharCodeToUnicode* CharCodeToUnicode::parseCIDToUnicode(GString* fileName, GString* collection)
{
    FILE* f = openFile(fileName->getCString(), "r");
    if (!f) {
        error(errSyntaxError, -1, "Couldn't open cidToUnicode file '{0:t}'", fileName);
        return nullptr;
    }

    CharCode size = 32768;
    Unicode* mapA = static_cast<Unicode*>(gmallocn(static_cast<int>(size), sizeof(Unicode)));
    CharCode mapLenA = 0;
    char buf[64];
    while (getLine(buf, sizeof(buf), f)) {
        if (mapLenA == kMaxCIDToUnicodeLines) {
            error(errSyntaxWarning, -1, "Too many lines in cidToUnicode file '{0:t}'", fileName);
            break;
        }
        if (mapLenA == size) {
            size *= 2;
            mapA = static_cast<Unicode*>(greallocn(mapA, static_cast<int>(size), sizeof(Unicode)));
        }
        const char* s = buf;
        while (*s == ' ' || *s == '\t') {
            ++s;
        }
        unsigned u = 0;
        int n = 0;
        for (int d; (d = hexDigitValue(*s)) >= 0; ++s, ++n) {
            u = (u << 4) + static_cast<unsigned>(d);
        }
        if (n == 0) {
            error(errSyntaxWarning, -1, "Bad line ({0:d}) in cidToUnicode file '{1:t}'",
                  static_cast<int>(mapLenA + 1), fileName);
            u = 0;
        }
        mapA[mapLenA++] = u;
    }
    std::fclose(f);

    CharCodeToUnicode* ctu;
    if (mapLenA == 0) {
        ctu = new CharCodeToUnicode(collection->copy(), nullptr, 0, 0, nullptr, 0, 0);
    } else {
        ctu = new CharCodeToUnicode(collection->copy(), mapA, mapLenA, 1, nullptr, 0, 0);
    }
    gfree(mapA);
    return ctu;
}

CharCodeToUnicode* CharCodeToUnicode::parseUnicodeToUnicode(GString* fileName)
{
    FILE* f = openFile(fileName->getCString(), "r");
    if (!f) {
        error(errSyntaxError, -1, "Couldn't open unicodeToUnicode file '{0:t}'", fileName);
        return nullptr;
    }

    CharCode size = 4096;
    Unicode* mapA = static_cast<Unicode*>(gmallocn(static_cast<int>(size), sizeof(Unicode)));
    std::memset(mapA, 0, size * sizeof(Unicode));
    CharCode len = 0;
    CharCodeToUnicodeString* sMapA = nullptr;
    int sMapLenA = 0, sMapSizeA = 0;

    char buf[256];
    int line = 1;
    for (; getLine(buf, sizeof(buf), f); ++line) {
        char* p = buf;
        char* tok = nextLineToken(&p);
        Unicode u0;
        if (!tok || !parseHexToken(tok, &u0) || u0 > kMaxUnicode) {
            error(errSyntaxWarning, -1, "Bad line ({0:d}) in unicodeToUnicode file '{1:t}'", line,
                  fileName);
            continue;
        }
        Unicode uBuf[8];
        int n = 0;
        while (n < 8 && (tok = nextLineToken(&p))) {
            if (!parseHexToken(tok, &uBuf[n])) {
                error(errSyntaxWarning, -1, "Bad line ({0:d}) in unicodeToUnicode file '{1:t}'",
                      line, fileName);
                break;
            }
            ++n;
        }
        if (n == 0) {
            error(errSyntaxWarning, -1, "Bad line ({0:d}) in unicodeToUnicode file '{1:t}'", line,
                  fileName);
            continue;
        }
        if (u0 >= size) {
            CharCode oldSize = size;
            while (u0 >= size) {
                size *= 2;
            }
            mapA = static_cast<Unicode*>(greallocn(mapA, static_cast<int>(size), sizeof(Unicode)));
            std::memset(mapA + oldSize, 0, (size - oldSize) * sizeof(Unicode));
        }
        if (n == 1) {
            mapA[u0] = uBuf[0];
        } else {
            if (sMapLenA == sMapSizeA) {
                sMapSizeA += 16;
                sMapA = static_cast<CharCodeToUnicodeString*>(
                    greallocn(sMapA, sMapSizeA, sizeof(CharCodeToUnicodeString)));
            }
            sMapA[sMapLenA].c = u0;
            for (int i = 0; i < n; ++i) {
                sMapA[sMapLenA].u[i] = uBuf[i];
            }
            sMapA[sMapLenA].len = n;
            ++sMapLenA;
            mapA[u0] = 0;
        }
        if (u0 >= len) {
            len = u0 + 1;
        }
    }
    std::fclose(f);

    CharCodeToUnicode* ctu = new CharCodeToUnicode(fileName->copy(), len ? mapA : nullptr, len, 1,
                                                   sMapA, sMapLenA, sMapSizeA);
    gfree(mapA);
    return ctu;
}

//------------------------------------------------------------------------ construction

CharCodeToUnicode::CharCodeToUnicode()
    : tag(nullptr), map(nullptr), mapLen(0), sMap(nullptr), sMapLen(0), sMapSize(0)
{ }

CharCodeToUnicode::CharCodeToUnicode(GString* tagA)
    : tag(tagA), mapLen(256), sMap(nullptr), sMapLen(0), sMapSize(0)
{
    map = static_cast<Unicode*>(gmallocn(static_cast<int>(mapLen), sizeof(Unicode)));
    std::memset(map, 0, mapLen * sizeof(Unicode));
}

CharCodeToUnicode::CharCodeToUnicode(GString* tagA, Unicode* mapA, CharCode mapLenA, int copyMap,
                                     CharCodeToUnicodeString* sMapA, int sMapLenA, int sMapSizeA)
    : tag(tagA), mapLen(mapLenA), sMap(sMapA), sMapLen(sMapLenA), sMapSize(sMapSizeA)
{
    if (copyMap && mapA) {
        map = static_cast<Unicode*>(gmallocn(static_cast<int>(mapLen), sizeof(Unicode)));
        std::memcpy(map, mapA, mapLen * sizeof(Unicode));
    } else {
        map = mapA;
    }
    if (!map) {
        mapLen = 0;
    }
    sortSMap();
}

CharCodeToUnicode::~CharCodeToUnicode()
{
    delete tag;
    gfree(map);
    gfree(sMap);
}

void CharCodeToUnicode::incRefCnt()
{
    refs.increment();
}

void CharCodeToUnicode::decRefCnt()
{
    if (refs.decrement()) {
        delete this;
    }
}

CharCodeToUnicode* CharCodeToUnicode::copy()
{
    CharCodeToUnicodeString* sMapCopy = nullptr;
    if (sMapLen > 0) {
        sMapCopy = static_cast<CharCodeToUnicodeString*>(
            gmallocn(sMapLen, sizeof(CharCodeToUnicodeString)));
        std::memcpy(sMapCopy, sMap, sMapLen * sizeof(CharCodeToUnicodeString));
    }
    return new CharCodeToUnicode(nullptr, map, mapLen, 1, sMapCopy, sMapLen, sMapLen);
}

bool CharCodeToUnicode::match(GString* tagA)
{
    return tag && !tag->cmp(tagA);
}

//------------------------------------------------------------------------ ToUnicode CMaps

void CharCodeToUnicode::parseCMap1(int (*getCharFunc)(void*), void* data, int nBits)
{
    CharCode maxCode = nBits == 8 ? 0xff : nBits == 16 ? 0xffff : 0xffffffff;
    PSTokenizer pst(getCharFunc, data);
    char tok1[256], tok2[256], tok3[256];
    int n1, n2, n3;

    pst.getToken(tok1, sizeof(tok1), &n1);
    while (pst.getToken(tok2, sizeof(tok2), &n2)) {
        if (!std::strcmp(tok2, "usecmap")) {
            if (tok1[0] == '/') {
                const char* name = tok1 + 1;
                if (inUseCMapChain(name) || useCMapChain.size() >= kMaxUseCMapDepth) {
                    error(errSyntaxError, -1, "Loop in usecmap of ToUnicode CMap '{0:s}'", name);
                } else {
                    GString nameStr(name);
                    FILE* f = globalParams ? globalParams->findToUnicodeFile(&nameStr) : nullptr;
                    if (f) {
                        UseCMapChainEntry entry(name);
                        parseCMap1(&psTokenizerGetCharFromFile, f, nBits);
                        std::fclose(f);
                    } else {
                        error(errSyntaxError, -1, "Couldn't find ToUnicode CMap file for '{0:s}'",
                              name);
                    }
                }
            }
            pst.getToken(tok1, sizeof(tok1), &n1);
        } else if (!std::strcmp(tok2, "beginbfchar")) {
            while (pst.getToken(tok1, sizeof(tok1), &n1)) {
                if (!std::strcmp(tok1, "endbfchar")) {
                    break;
                }
                if (!pst.getToken(tok2, sizeof(tok2), &n2) || !std::strcmp(tok2, "endbfchar")) {
                    error(errSyntaxWarning, -1, "Illegal entry in bfchar block in ToUnicode CMap");
                    break;
                }
                if (!isHexToken(tok1, n1) || !isHexToken(tok2, n2)) {
                    error(errSyntaxWarning, -1, "Illegal entry in bfchar block in ToUnicode CMap");
                    continue;
                }
                CharCode code;
                if (!parseHexDigits(tok1 + 1, n1 - 2, &code)) {
                    error(errSyntaxWarning, -1, "Illegal entry in bfchar block in ToUnicode CMap");
                    continue;
                }
                if (code > maxCode) {
                    error(errSyntaxWarning, -1, "Invalid entry in bfchar block in ToUnicode CMap");
                    // A simple font shows one byte per code: a larger one is never looked up,
                    // and a 24-bit one would make the table 64 MB.
                    if (nBits == 8) {
                        continue;
                    }
                }
                addMapping(code, tok2 + 1, n2 - 2, 0);
            }
            pst.getToken(tok1, sizeof(tok1), &n1);
        } else if (!std::strcmp(tok2, "beginbfrange")) {
            while (pst.getToken(tok1, sizeof(tok1), &n1)) {
                if (!std::strcmp(tok1, "endbfrange")) {
                    break;
                }
                if (!pst.getToken(tok2, sizeof(tok2), &n2) || !std::strcmp(tok2, "endbfrange") ||
                    !pst.getToken(tok3, sizeof(tok3), &n3) || !std::strcmp(tok3, "endbfrange")) {
                    error(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
                    break;
                }
                if (!isHexToken(tok1, n1) || !isHexToken(tok2, n2)) {
                    error(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
                    continue;
                }
                CharCode low, high;
                if (!parseHexDigits(tok1 + 1, n1 - 2, &low) ||
                    !parseHexDigits(tok2 + 1, n2 - 2, &high)) {
                    error(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
                    // The entry's destination array goes with it.
                    if (!std::strcmp(tok3, "[")) {
                        while (pst.getToken(tok3, sizeof(tok3), &n3) && std::strcmp(tok3, "]")) {
                        }
                    }
                    continue;
                }
                if (low > maxCode || high > maxCode) {
                    error(errSyntaxWarning, -1, "Invalid entry in bfrange block in ToUnicode CMap");
                    if (low > maxCode) {
                        low = maxCode;
                    }
                    if (high > maxCode) {
                        high = maxCode;
                    }
                }
                if (!std::strcmp(tok3, "[")) {
                    // 64-bit so that a range ending at 0xFFFFFFFF cannot wrap.
                    unsigned long long code = low;
                    while (pst.getToken(tok3, sizeof(tok3), &n3) && code <= high) {
                        if (!std::strcmp(tok3, "]")) {
                            break;
                        }
                        if (isHexToken(tok3, n3)) {
                            addMapping(static_cast<CharCode>(code), tok3 + 1, n3 - 2, 0);
                        } else {
                            error(errSyntaxWarning, -1,
                                  "Illegal entry in bfrange block in ToUnicode CMap");
                        }
                        ++code;
                    }
                } else if (isHexToken(tok3, n3)) {
                    // Codes above the stored range are ignored anyway.
                    CharCode last = high < kMaxStoredCode ? high : kMaxStoredCode;
                    if (low <= last && last - low >= kMaxBfrangeSpan) {
                        error(errSyntaxWarning, -1,
                              "Invalid entry in bfrange block in ToUnicode CMap");
                        last = low + kMaxBfrangeSpan - 1;
                    }
                    long long room = static_cast<long long>(kMaxStringMappings) - sMapLen;
                    if (n3 - 2 > 4 && low <= last && static_cast<long long>(last - low) >= room) {
                        error(errSyntaxWarning, -1,
                              "Invalid entry in bfrange block in ToUnicode CMap");
                        if (room <= 0) {
                            continue;
                        }
                        last = low + static_cast<CharCode>(room) - 1;
                    }
                    for (unsigned long long code = low; code <= last; ++code) {
                        addMapping(static_cast<CharCode>(code), tok3 + 1, n3 - 2,
                                   static_cast<int>(code - low));
                    }
                } else {
                    error(errSyntaxWarning, -1, "Illegal entry in bfrange block in ToUnicode CMap");
                }
            }
            pst.getToken(tok1, sizeof(tok1), &n1);
        } else {
            std::strcpy(tok1, tok2);
            n1 = n2;
        }
    }
}

void CharCodeToUnicode::addMapping(CharCode code, char* uStr, int n, int offset)
{
    if (code > kMaxStoredCode) {
        return;
    }
    if (code >= mapLen) {
        CharCode oldLen = mapLen;
        mapLen = mapLen ? 2 * mapLen : 256;
        if (code >= mapLen) {
            mapLen = (code + 256) & ~static_cast<CharCode>(255);
        }
        map = static_cast<Unicode*>(greallocn(map, static_cast<int>(mapLen), sizeof(Unicode)));
        std::memset(map + oldLen, 0, (mapLen - oldLen) * sizeof(Unicode));
    }
    if (n <= 4) {
        Unicode u;
        if (!parseHexDigits(uStr, n, &u)) {
            error(errSyntaxWarning, -1, "Illegal entry in ToUnicode CMap");
            return;
        }
        map[code] = u + static_cast<Unicode>(offset);
        return;
    }
    CharCodeToUnicodeString entry;
    entry.c = code;
    entry.len = n / 4 < 8 ? n / 4 : 8;
    for (int j = 0; j < entry.len; ++j) {
        if (!parseHexDigits(uStr + 4 * j, 4, &entry.u[j])) {
            error(errSyntaxWarning, -1, "Illegal entry in ToUnicode CMap");
            return;
        }
    }
    entry.u[entry.len - 1] += static_cast<Unicode>(offset);
    if (sMapLen >= sMapSize) {
        // Doubling: one bfrange may add tens of thousands of entries.
        sMapSize = sMapSize ? 2 * sMapSize : 16;
        sMap = static_cast<CharCodeToUnicodeString*>(
            greallocn(sMap, sMapSize, sizeof(CharCodeToUnicodeString)));
    }
    sMap[sMapLen++] = entry;
    map[code] = 0;
}

//------------------------------------------------------------------------ use

void CharCodeToUnicode::setMapping(CharCode c, Unicode* u, int len)
{
    if (!map || c >= mapLen || len < 1) {
        return;
    }
    if (len > 8) {
        len = 8;
    }
    if (len == 1) {
        map[c] = u[0];
        return;
    }
    int i = findSMap(c);
    if (i < 0) {
        // The insertion point keeps the entries ordered; codes set in rising order append.
        i = sMapLen;
        if (i > 0 && sMap[i - 1].c > c) {
            int lo = 0, hi = i - 1;
            while (lo < hi) {
                int mid = lo + (hi - lo) / 2;
                if (sMap[mid].c > c) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            i = lo;
        }
        if (sMapLen == sMapSize) {
            sMapSize = sMapSize ? 2 * sMapSize : 16;
            sMap = static_cast<CharCodeToUnicodeString*>(
                greallocn(sMap, sMapSize, sizeof(CharCodeToUnicodeString)));
        }
        std::memmove(sMap + i + 1, sMap + i,
                     static_cast<size_t>(sMapLen - i) * sizeof(CharCodeToUnicodeString));
        ++sMapLen;
    }
    map[c] = 0;
    sMap[i].c = c;
    sMap[i].len = len;
    for (int j = 0; j < len; ++j) {
        sMap[i].u[j] = u[j];
    }
}

void CharCodeToUnicode::sortSMap()
{
    bool sorted = true;
    for (int i = 1; i < sMapLen && sorted; ++i) {
        sorted = sMap[i - 1].c < sMap[i].c;
    }
    if (sorted) {
        return;
    }
    SMapOrder* order = static_cast<SMapOrder*>(gmallocn(sMapLen, sizeof(SMapOrder)));
    for (int i = 0; i < sMapLen; ++i) {
        order[i].entry = sMap[i];
        order[i].index = i;
    }
    std::qsort(order, static_cast<size_t>(sMapLen), sizeof(SMapOrder), &compareSMapOrder);
    int n = 0;
    for (int i = 0; i < sMapLen; ++i) {
        if (n == 0 || sMap[n - 1].c != order[i].entry.c) {
            sMap[n++] = order[i].entry;
        }
    }
    sMapLen = n;
    gfree(order);
}

int CharCodeToUnicode::findSMap(CharCode c)
{
    int lo = 0;
    int hi = sMapLen - 1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        if (sMap[mid].c == c) {
            return mid;
        }
        if (sMap[mid].c < c) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return -1;
}

int CharCodeToUnicode::mapToUnicode(CharCode c, Unicode* u, int size)
{
    if (!map) {
        u[0] = c;
        return 1;
    }
    if (c >= mapLen) {
        return 0;
    }
    if (map[c]) {
        u[0] = map[c];
        return 1;
    }
    int i = findSMap(c);
    if (i >= 0) {
        int j;
        for (j = 0; j < sMap[i].len && j < size; ++j) {
            u[j] = sMap[i].u[j];
        }
        return j;
    }
    return 0;
}

void CharCodeToUnicode::forEachMapping(CharCode end, MappingVisitor visit, void* data)
{
    if (!map) {
        return;
    }
    if (end > mapLen) {
        end = mapLen;
    }
    for (CharCode c = 0; c < end; ++c) {
        if (map[c] && !visit(data, c, &map[c], 1)) {
            return;
        }
    }
    // A single value set after a multi-value one wins, as in mapToUnicode.
    for (int i = 0; i < sMapLen; ++i) {
        CharCode c = sMap[i].c;
        if (c < end && !map[c] && !visit(data, c, sMap[i].u, sMap[i].len)) {
            return;
        }
    }
}

//------------------------------------------------------------------------ cache

CharCodeToUnicodeCache::CharCodeToUnicodeCache(int sizeA) : size(sizeA)
{
    cache = static_cast<CharCodeToUnicode**>(gmallocn(size, sizeof(CharCodeToUnicode*)));
    for (int i = 0; i < size; ++i) {
        cache[i] = nullptr;
    }
}

CharCodeToUnicodeCache::~CharCodeToUnicodeCache()
{
    recentlyUsedRelease(cache, size);
    gfree(cache);
}

CharCodeToUnicode* CharCodeToUnicodeCache::getCharCodeToUnicode(GString* tag)
{
    return recentlyUsedFind(cache, size, [&](CharCodeToUnicode* c) { return c->match(tag); });
}

void CharCodeToUnicodeCache::add(CharCodeToUnicode* ctu)
{
    recentlyUsedAdd(cache, size, ctu);
}
