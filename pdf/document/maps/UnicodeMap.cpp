#include "pdf/document/maps/UnicodeMap.h"

#include <cstdio>
#include <cstring>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/RecentlyUsedList.h"
#include "pdf/document/base/TextTokens.h"
#include "pdf/document/base/gfile.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"

namespace {

constexpr int kMaxExtBytes = 16;

} // namespace

UnicodeMap* UnicodeMap::parse(GString* encodingNameA)
{
    FILE* f = globalParams ? globalParams->getUnicodeMapFile(encodingNameA) : nullptr;
    if (!f) {
        error(errSyntaxError, -1, "Couldn't find unicodeMap file for the '{0:t}' encoding",
              encodingNameA);
        return nullptr;
    }

    UnicodeMap* map = new UnicodeMap(encodingNameA->copy());
    int size = 8;
    map->ranges = static_cast<UnicodeMapRange*>(gmallocn(size, sizeof(UnicodeMapRange)));
    int eMapsSize = 0;

    char buf[256];
    int line = 1;
    while (getLine(buf, sizeof(buf), f)) {
        char* p = buf;
        char* tok1 = nextLineToken(&p);
        char* tok2 = tok1 ? nextLineToken(&p) : nullptr;
        char* tok3 = tok2 ? nextLineToken(&p) : nullptr;
        bool ok = false;
        if (tok1 && tok2) {
            const char* codeTok = tok3 ? tok3 : tok2;
            int codeLen = static_cast<int>(std::strlen(codeTok));
            int nBytes = codeLen / 2;
            unsigned start = 0, end = 0, code = 0;
            bool boundsOk = parseHexToken(tok1, &start) && (!tok3 || parseHexToken(tok2, &end));
            if (!tok3) {
                end = start;
            }
            if (boundsOk && nBytes >= 1 && nBytes <= 4 && parseHexToken(codeTok, &code)) {
                if (map->len == size) {
                    size *= 2;
                    map->ranges = static_cast<UnicodeMapRange*>(
                        greallocn(map->ranges, size, sizeof(UnicodeMapRange)));
                }
                UnicodeMapRange* range = &map->ranges[map->len];
                range->start = start;
                range->end = end;
                range->code = code;
                range->nBytes = nBytes;
                ++map->len;
                ok = true;
            } else if (boundsOk && !tok3 && nBytes > 4 && nBytes <= kMaxExtBytes) {
                UnicodeMapExt ext;
                ext.u = start;
                ext.nBytes = nBytes;
                ok = true;
                for (int i = 0; i < nBytes; ++i) {
                    int hi = hexDigitValue(codeTok[2 * i]);
                    int lo = hexDigitValue(codeTok[2 * i + 1]);
                    if (hi < 0 || lo < 0) {
                        ok = false;
                        break;
                    }
                    ext.code[i] = static_cast<char>((hi << 4) | lo);
                }
                if (ok) {
                    if (map->eMapsLen == eMapsSize) {
                        eMapsSize += 16;
                        map->eMaps = static_cast<UnicodeMapExt*>(
                            greallocn(map->eMaps, eMapsSize, sizeof(UnicodeMapExt)));
                    }
                    map->eMaps[map->eMapsLen++] = ext;
                }
            }
        }
        if (!ok) {
            error(errSyntaxError, -1,
                  "Bad line ({0:d}) in unicodeMap file for the '{1:t}' encoding", line,
                  encodingNameA);
        }
        ++line;
    }
    std::fclose(f);
    return map;
}

UnicodeMap::UnicodeMap(GString* encodingNameA)
    : encodingName(encodingNameA), kind(unicodeMapUser), unicodeOut(0), ranges(nullptr), len(0),
      eMaps(nullptr), eMapsLen(0)
{ }

UnicodeMap::UnicodeMap(const char* encodingNameA, int unicodeOutA, UnicodeMapRange* rangesA,
                       int lenA)
    : encodingName(new GString(encodingNameA)), kind(unicodeMapResident), unicodeOut(unicodeOutA),
      ranges(rangesA), len(lenA), eMaps(nullptr), eMapsLen(0)
{ }

UnicodeMap::UnicodeMap(const char* encodingNameA, int unicodeOutA, UnicodeMapFunc funcA)
    : encodingName(new GString(encodingNameA)), kind(unicodeMapFunc), unicodeOut(unicodeOutA),
      func(funcA), len(0), eMaps(nullptr), eMapsLen(0)
{ }

UnicodeMap::~UnicodeMap()
{
    delete encodingName;
    if (kind == unicodeMapUser) {
        gfree(ranges);
    }
    gfree(eMaps);
}

void UnicodeMap::incRefCnt()
{
    refs.increment();
}

void UnicodeMap::decRefCnt()
{
    if (refs.decrement()) {
        delete this;
    }
}

bool UnicodeMap::match(GString* encodingNameA)
{
    return !encodingName->cmp(encodingNameA);
}

int UnicodeMap::mapUnicode(Unicode u, char* buf, int bufSize)
{
    if (kind == unicodeMapFunc) {
        return (*func)(u, buf, bufSize);
    }
    if (len > 0 && u >= ranges[0].start) {
        int a = 0, b = len;
        while (b - a > 1) {
            int m = (a + b) / 2;
            if (u < ranges[m].start) {
                b = m;
            } else {
                a = m;
            }
        }
        if (u <= ranges[a].end) {
            int n = ranges[a].nBytes;
            if (n > bufSize) {
                return 0;
            }
            unsigned code = ranges[a].code + (u - ranges[a].start);
            for (int i = n - 1; i >= 0; --i) {
                buf[i] = static_cast<char>(code & 0xff);
                code >>= 8;
            }
            return n;
        }
    }
    for (int i = 0; i < eMapsLen; ++i) {
        if (eMaps[i].u == u) {
            int n = eMaps[i].nBytes;
            if (n > bufSize) {
                return 0;
            }
            std::memcpy(buf, eMaps[i].code, n);
            return n;
        }
    }
    return 0;
}

UnicodeMapCache::UnicodeMapCache()
{
    for (int i = 0; i < unicodeMapCacheSize; ++i) {
        cache[i] = nullptr;
    }
}

UnicodeMapCache::~UnicodeMapCache()
{
    recentlyUsedRelease(cache, unicodeMapCacheSize);
}

UnicodeMap* UnicodeMapCache::getUnicodeMap(GString* encodingName)
{
    UnicodeMap* map = recentlyUsedFind(cache, unicodeMapCacheSize,
                                       [&](UnicodeMap* m) { return m->match(encodingName); });
    if (map) {
        return map;
    }
    map = UnicodeMap::parse(encodingName);
    if (map) {
        recentlyUsedAdd(cache, unicodeMapCacheSize, map);
    }
    return map;
}
