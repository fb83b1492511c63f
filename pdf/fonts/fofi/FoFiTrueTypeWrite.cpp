// Writing a TrueType program back out as a file, repairing what would stop a rasteriser: glyph
// offsets out of order, glyphs too short to be glyphs, a missing or overlong 'cmap', missing
// 'name', 'post' or 'OS/2', a short 'hmtx', empty or oddly named tables.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/fonts/fofi/FoFiTrueType.h"
#include "pdf/fonts/fofi/FoFiTrueTypeTables.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put16(Bytes& b, size_t at, unsigned int v)
{
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
}

void put32(Bytes& b, size_t at, unsigned int v)
{
    b[at] = static_cast<unsigned char>(v >> 24);
    b[at + 1] = static_cast<unsigned char>(v >> 16);
    b[at + 2] = static_cast<unsigned char>(v >> 8);
    b[at + 3] = static_cast<unsigned char>(v);
}

// An empty table, or one whose tag holds a character below the blank, is not written.
bool isDroppedTable(const TrueTypeTable& t)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (((t.tag >> shift) & 0xff) < 0x20) {
            return true;
        }
    }
    return t.len == 0;
}

struct OutTable {
    unsigned int tag;
    Bytes bytes;
};

int cmpOutTag(const void* a, const void* b)
{
    unsigned int x = static_cast<const OutTable*>(a)->tag;
    unsigned int y = static_cast<const OutTable*>(b)->tag;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// One Windows Unicode format-4 subtable mapping codes 0 to 255 through codeToGID: 556 bytes.
Bytes cmapFromCodeMap(const int* codeToGID)
{
    Bytes b(556, 0);
    put16(b, 2, 1);     // one subtable
    put16(b, 4, 3);     // Windows
    put16(b, 6, 1);     // Unicode BMP
    put32(b, 8, 12);    // at offset 12
    put16(b, 12, 4);    // format 4
    put16(b, 14, 544);  // length
    put16(b, 18, 4);    // segCountX2
    put16(b, 20, 4);    // searchRange
    put16(b, 22, 1);    // entrySelector
    put16(b, 24, 0);    // rangeShift
    put16(b, 26, 0xff); // end codes
    put16(b, 28, 0xffff);
    put16(b, 32, 0); // start codes, after the reserved pad
    put16(b, 34, 0xffff);
    put16(b, 36, 0); // deltas
    put16(b, 38, 1);
    put16(b, 40, 4); // range offsets: segment 0 reads the glyph array that follows
    put16(b, 42, 0);
    for (int i = 0; i < 256; ++i) {
        put16(b, 44 + 2 * static_cast<size_t>(i),
              codeToGID[i] < 0 ? 0 : static_cast<unsigned int>(codeToGID[i]) & 0xffff);
    }
    return b;
}

// A cmap that maps nothing but code 0: 44 bytes.
Bytes emptyCmap()
{
    Bytes b(44, 0);
    put16(b, 2, 1);
    put16(b, 4, 3);
    put16(b, 6, 1);
    put32(b, 8, 12);
    put16(b, 12, 4);
    put16(b, 14, 32);
    put16(b, 18, 4);
    put16(b, 20, 4);
    put16(b, 22, 1);
    put16(b, 26, 0);
    put16(b, 28, 0xffff);
    put16(b, 32, 0);
    put16(b, 34, 0xffff);
    put16(b, 36, 0);
    put16(b, 38, 1);
    return b;
}

// A 'name' table of family, style, unique and full name (Windows, US English).
Bytes nameTable(const char* newName)
{
    std::string n(newName);
    size_t nameLen = 2 * n.size();
    static const char regular[] = "Regular";
    size_t regLen = 2 * (sizeof regular - 1);
    Bytes b(6 + 4 * 12 + nameLen + regLen, 0);
    put16(b, 2, 4);
    put16(b, 4, 6 + 4 * 12);
    for (unsigned int id = 1; id <= 4; ++id) {
        size_t rec = 6 + 12 * (id - 1);
        put16(b, rec, 3);
        put16(b, rec + 2, 1);
        put16(b, rec + 4, 0x409);
        put16(b, rec + 6, id);
        put16(b, rec + 8, static_cast<unsigned int>(id == 2 ? regLen : nameLen));
        put16(b, rec + 10, static_cast<unsigned int>(id == 2 ? nameLen : 0));
    }
    size_t at = 6 + 4 * 12;
    for (char c : n) {
        put16(b, at, static_cast<unsigned char>(c));
        at += 2;
    }
    for (size_t i = 0; i + 1 < sizeof regular; ++i) {
        put16(b, at, static_cast<unsigned char>(regular[i]));
        at += 2;
    }
    return b;
}

} // namespace

int FoFiTrueType::glyphXMin(int gid) const
{
    int locaIdx = seekTable("loca");
    int glyfIdx = seekTable("glyf");
    if (locaIdx < 0 || glyfIdx < 0 || gid < 0 || gid >= nGlyphs) {
        return 0;
    }
    bool ok = true;
    long long off = locaFmt
                        ? static_cast<long long>(getU32BE(tables[locaIdx].offset + 4 * gid, &ok))
                        : 2LL * getU16BE(tables[locaIdx].offset + 2 * gid, &ok);
    long long next =
        locaFmt ? static_cast<long long>(getU32BE(tables[locaIdx].offset + 4 * gid + 4, &ok))
                : 2LL * getU16BE(tables[locaIdx].offset + 2 * gid + 2, &ok);
    if (!ok || next - off < 12 || off + 4 > tables[glyfIdx].len) {
        return 0;
    }
    int xMin = getS16BE(tables[glyfIdx].offset + static_cast<int>(off) + 2, &ok);
    return ok ? xMin : 0;
}

bool FoFiTrueType::writeTTF(FoFiOutputFunc outputFunc, void* outputStream, const char* newName,
                            const int* codeToGID)
{
    if (openTypeCFF) {
        return false;
    }
    bool ok = true;
    int headIdx = seekTable("head");
    int hheaIdx = seekTable("hhea");
    int hmtxIdx = seekTable("hmtx");
    int locaIdx = seekTable("loca");
    int cmapIdx = seekTable("cmap");
    if (tables[headIdx].len < 54 || tables[hheaIdx].len < 36) {
        return false;
    }

    // What needs mending.
    bool badLoca = false;
    {
        int entrySize = locaFmt ? 4 : 2;
        long long prev = 0;
        for (int i = 0; i <= nGlyphs && !badLoca; ++i) {
            long long off =
                locaFmt
                    ? static_cast<long long>(getU32BE(tables[locaIdx].offset + entrySize * i, &ok))
                    : 2LL * getU16BE(tables[locaIdx].offset + entrySize * i, &ok);
            if (!ok) {
                return false;
            }
            if (i > 0 && (off < prev || (off - prev > 0 && off - prev < 12))) {
                badLoca = true;
            }
            prev = off;
        }
    }
    bool badCmap = false;
    if (cmapIdx >= 0) {
        const TrueTypeTable& t = tables[cmapIdx];
        for (int i = 0; i < nCmaps; ++i) {
            long long end = static_cast<long long>(cmaps[i].offset) + cmaps[i].len;
            if (cmaps[i].fmt >= 8) {
                end = static_cast<long long>(cmaps[i].offset) + getU32BE(cmaps[i].offset + 4, &ok);
            }
            if (!ok || end > static_cast<long long>(t.offset) + t.len) {
                badCmap = true;
                ok = true;
            }
        }
    }
    int nHMetrics = getU16BE(tables[hheaIdx].offset + 34, &ok);
    long long hmtxNeed = 4LL * nHMetrics + 2LL * std::max(nGlyphs - nHMetrics, 0);
    bool badHmtx = nHMetrics < nGlyphs || tables[hmtxIdx].len < hmtxNeed;
    bool dropSome = false;
    for (int i = 0; i < nTables; ++i) {
        dropSome = dropSome || isDroppedTable(tables[i]);
    }
    bool missingName = seekTable("name") < 0;
    bool missingPost = seekTable("post") < 0;
    bool missingOS2 = seekTable("OS/2") < 0;
    if (!badLoca && !badCmap && !badHmtx && !dropSome && !codeToGID && !newName && cmapIdx >= 0 &&
        !missingName && !missingPost && !missingOS2 && fontStart == 0) {
        outputFunc(outputStream, reinterpret_cast<const char*>(data), length);
        return true;
    }

    std::vector<OutTable> out;
    for (int i = 0; i < nTables; ++i) {
        const TrueTypeTable& t = tables[i];
        unsigned int tag = t.tag;
        if (isDroppedTable(t)) {
            continue;
        }
        // A later entry with a tag already seen would make two tables of one name.
        bool seen = false;
        for (const OutTable& o : out) {
            seen = seen || o.tag == tag;
        }
        if (seen || !checkRegion(t.offset, t.len)) {
            continue;
        }
        out.push_back({tag, Bytes(data + t.offset, data + t.offset + t.len)});
    }
    auto find = [&](const char* tag) -> OutTable* {
        for (OutTable& o : out) {
            if (o.tag == trueTypeTag(tag)) {
                return &o;
            }
        }
        return nullptr;
    };
    auto replace = [&](const char* tag, Bytes bytes) {
        if (OutTable* o = find(tag)) {
            o->bytes = std::move(bytes);
        } else {
            out.push_back({trueTypeTag(tag), std::move(bytes)});
        }
    };

    OutTable* head = find("head");
    if (!head || head->bytes.size() < 54) {
        return false;
    }
    if (badLoca) {
        std::vector<TrueTypeLoca> loca;
        int glyfLen, maxUsed;
        layoutGlyphs(&loca, true, &glyfLen, &maxUsed);
        const TrueTypeTable& glyf = tables[seekTable("glyf")];
        Bytes newGlyf(static_cast<size_t>(glyfLen), 0);
        Bytes newLoca(4 * (static_cast<size_t>(nGlyphs) + 1), 0);
        for (int i = 0; i <= nGlyphs; ++i) {
            const TrueTypeLoca& l = loca[static_cast<size_t>(i)];
            put32(newLoca, 4 * static_cast<size_t>(i), static_cast<unsigned int>(l.newOffset));
            if (l.length > 0 && checkRegion(glyf.offset + l.oldOffset, l.length)) {
                std::memcpy(newGlyf.data() + l.newOffset, data + glyf.offset + l.oldOffset,
                            static_cast<size_t>(l.length));
            }
        }
        put16(head->bytes, 50, 1);
        replace("glyf", std::move(newGlyf));
        replace("loca", std::move(newLoca));
        head = find("head");
    }
    if (codeToGID) {
        replace("cmap", cmapFromCodeMap(codeToGID));
    } else if (cmapIdx < 0) {
        replace("cmap", emptyCmap());
    } else if (badCmap) {
        // Extend the table over its subtables when the font holds their bytes; else give up on it.
        const TrueTypeTable& t = tables[cmapIdx];
        long long end = static_cast<long long>(t.offset) + t.len;
        for (int i = 0; i < nCmaps; ++i) {
            long long e = static_cast<long long>(cmaps[i].offset) +
                          (cmaps[i].fmt >= 8 ? getU32BE(cmaps[i].offset + 4, &ok) : cmaps[i].len);
            end = std::max(end, e);
        }
        if (ok && end <= length) {
            replace("cmap", Bytes(data + t.offset, data + end));
        } else {
            ok = true;
            replace("cmap", emptyCmap());
        }
    }
    if (newName) {
        replace("name", nameTable(newName));
    } else if (missingName) {
        Bytes empty(8, 0);
        put16(empty, 4, 6);
        replace("name", std::move(empty));
    }
    if (missingPost) {
        Bytes post(32, 0);
        put32(post, 0, 0x00010000);
        replace("post", std::move(post));
    }
    OutTable* hhea = find("hhea");
    if (missingOS2 && hhea) {
        Bytes os2(86, 0);
        put16(os2, 0, 1);
        put16(os2, 4, 400); // regular weight
        put16(os2, 6, 5);   // medium width
        put16(os2, 62, 0x40);
        put16(os2, 66, 0xffff);
        // The vertical extents follow 'hhea', which a rasteriser has read already.
        unsigned int ascent = (hhea->bytes[4] << 8) | hhea->bytes[5];
        unsigned int descent = (hhea->bytes[6] << 8) | hhea->bytes[7];
        put16(os2, 68, ascent);
        put16(os2, 70, descent);
        put16(os2, 74, ascent);
        put16(os2, 76, (0x10000 - descent) & 0xffff);
        put32(os2, 78, 1); // Latin 1
        replace("OS/2", std::move(os2));
        hhea = find("hhea");
    }
    if (badHmtx && hhea) {
        const TrueTypeTable& t = tables[hmtxIdx];
        Bytes hmtx(4 * static_cast<size_t>(nGlyphs), 0);
        unsigned int lastAdvance = 0;
        for (int i = 0; i < nGlyphs; ++i) {
            unsigned int advance = lastAdvance;
            unsigned int lsb = 0;
            bool readOk = true;
            if (i < nHMetrics) {
                unsigned int a = getU16BE(t.offset + 4 * i, &readOk);
                unsigned int l = getU16BE(t.offset + 4 * i + 2, &readOk);
                if (readOk && 4LL * i + 4 <= t.len) {
                    advance = a;
                    lsb = l;
                } else {
                    lsb = static_cast<unsigned int>(glyphXMin(i)) & 0xffff;
                }
            } else {
                long long at = 4LL * nHMetrics + 2LL * (i - nHMetrics);
                if (at + 2 <= t.len) {
                    lsb = getU16BE(t.offset + static_cast<int>(at), &readOk);
                } else {
                    // The side bearing a rasteriser expects is the glyph's own left edge.
                    lsb = static_cast<unsigned int>(glyphXMin(i)) & 0xffff;
                }
            }
            lastAdvance = advance;
            put16(hmtx, 4 * static_cast<size_t>(i), advance);
            put16(hmtx, 4 * static_cast<size_t>(i) + 2, lsb);
        }
        replace("hmtx", std::move(hmtx));
        hhea = find("hhea");
        put16(hhea->bytes, 34, static_cast<unsigned int>(nGlyphs));
    }

    std::qsort(out.data(), out.size(), sizeof(OutTable), cmpOutTag);
    head = find("head");
    put32(head->bytes, 8, 0);
    size_t n = out.size();
    unsigned int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    Bytes dir(12 + 16 * n, 0);
    put32(dir, 0, 0x00010000);
    put16(dir, 4, static_cast<unsigned int>(n));
    put16(dir, 6, power * 16);
    put16(dir, 8, log2);
    put16(dir, 10, static_cast<unsigned int>(n * 16 - power * 16));
    unsigned long long offset = dir.size();
    unsigned int total = 0;
    for (size_t i = 0; i < n; ++i) {
        const OutTable& t = out[i];
        unsigned int sum = computeTableChecksum(t.bytes.data(), static_cast<int>(t.bytes.size()));
        total += sum;
        put32(dir, 12 + 16 * i, t.tag);
        put32(dir, 12 + 16 * i + 4, sum);
        put32(dir, 12 + 16 * i + 8, static_cast<unsigned int>(offset));
        put32(dir, 12 + 16 * i + 12, static_cast<unsigned int>(t.bytes.size()));
        offset += (t.bytes.size() + 3) & ~static_cast<size_t>(3);
        if (offset > static_cast<unsigned long long>(INT_MAX)) {
            return false;
        }
    }
    total += computeTableChecksum(dir.data(), static_cast<int>(dir.size()));
    put32(head->bytes, 8, 0xb1b0afbau - total);

    outputFunc(outputStream, reinterpret_cast<const char*>(dir.data()),
               static_cast<int>(dir.size()));
    static const char zeros[3] = {0, 0, 0};
    for (const OutTable& t : out) {
        outputFunc(outputStream, reinterpret_cast<const char*>(t.bytes.data()),
                   static_cast<int>(t.bytes.size()));
        size_t pad = (4 - (t.bytes.size() & 3)) & 3;
        if (pad) {
            outputFunc(outputStream, zeros, static_cast<int>(pad));
        }
    }
    return true;
}
