// The PostScript forms of a TrueType font: Type 42, CIDFontType 2 and Type 0 over Type 42
// descendants, all carrying the font's tables as an sfnts array of hex strings.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/fofi/FoFiTrueType.h"
#include "pdf/fonts/fofi/FoFiTrueTypeTables.h"
#include "pdf/fonts/fofi/FoFiType1C.h"

namespace {

void put(FoFiOutputFunc out, void* stream, const char* s)
{
    out(stream, s, static_cast<int>(std::strlen(s)));
}

void putf(FoFiOutputFunc out, void* stream, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    GString* buf = new GString();
    buf->appendfv(fmt, args);
    va_end(args);
    out(stream, buf->getCString(), buf->getLength());
    delete buf;
}

// Two lower-case hex digits; the sfnts strings are written byte by byte, so no formatting here.
void putHex(FoFiOutputFunc out, void* stream, unsigned char b)
{
    static const char digits[] = "0123456789abcdef";
    const char pair[2] = {digits[b >> 4], digits[b & 0x0f]};
    out(stream, pair, 2);
}

// TrueType's checkSumAdjustment constant.
constexpr unsigned int kChecksumMagic = 0xb1b0afba;

int cmpLocaOffset(const void* a, const void* b)
{
    const TrueTypeLoca* x = static_cast<const TrueTypeLoca*>(a);
    const TrueTypeLoca* y = static_cast<const TrueTypeLoca*>(b);
    if (x->oldOffset != y->oldOffset) {
        return x->oldOffset < y->oldOffset ? -1 : 1;
    }
    return x->idx < y->idx ? -1 : (x->idx > y->idx ? 1 : 0);
}

int cmpLocaIdx(const void* a, const void* b)
{
    const TrueTypeLoca* x = static_cast<const TrueTypeLoca*>(a);
    const TrueTypeLoca* y = static_cast<const TrueTypeLoca*>(b);
    return x->idx < y->idx ? -1 : (x->idx > y->idx ? 1 : 0);
}

void setBE32(unsigned char* p, unsigned int v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

void setBE16(unsigned char* p, unsigned int v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

} // namespace

void FoFiTrueType::dumpString(const unsigned char* s, int len, FoFiOutputFunc outputFunc,
                              void* outputStream)
{
    put(outputFunc, outputStream, "<");
    for (int i = 0; i < len; i += 32) {
        for (int j = 0; j < 32 && i + j < len; ++j) {
            putHex(outputFunc, outputStream, s[i + j]);
        }
        // No PostScript string may pass 65535 bytes.
        if (i % 65504 == 65504 - 32) {
            put(outputFunc, outputStream, ">\n<");
        } else if (i + 32 < len) {
            put(outputFunc, outputStream, "\n");
        }
    }
    if (len & 3) {
        for (int i = 0; i < 4 - (len & 3); ++i) {
            put(outputFunc, outputStream, "00");
        }
    }
    // One zero byte more, as Type 42 expects of every string.
    put(outputFunc, outputStream, "00>\n");
}

void FoFiTrueType::cvtEncoding(const char* const* encoding, FoFiOutputFunc outputFunc,
                               void* outputStream)
{
    put(outputFunc, outputStream, "/Encoding 256 array\n");
    if (encoding) {
        for (int i = 0; i < 256; ++i) {
            const char* n = encoding[i] ? encoding[i] : ".notdef";
            putf(outputFunc, outputStream, "dup {0:d} /", i);
            put(outputFunc, outputStream, n);
            put(outputFunc, outputStream, " put\n");
        }
    } else {
        for (int i = 0; i < 256; ++i) {
            putf(outputFunc, outputStream, "dup {0:d} /c{1:02x} put\n", i, i);
        }
    }
    put(outputFunc, outputStream, "readonly def\n");
}

void FoFiTrueType::cvtCharStrings(const char* const* encoding, const int* codeToGID,
                                  FoFiOutputFunc outputFunc, void* outputStream)
{
    put(outputFunc, outputStream, "/CharStrings 256 dict dup begin\n");
    put(outputFunc, outputStream, "/.notdef 0 def\n");
    if (nCmaps > 0) {
        for (int i = 255; i >= 0; --i) {
            char buf[16];
            const char* n;
            if (encoding) {
                n = encoding[i];
            } else {
                snprintf(buf, sizeof buf, "c%02x", i);
                n = buf;
            }
            if (!n || !std::strcmp(n, ".notdef")) {
                continue;
            }
            int gid = codeToGID ? codeToGID[i] : 0;
            if (gid > 0 && gid < nGlyphs) {
                put(outputFunc, outputStream, "/");
                put(outputFunc, outputStream, n);
                putf(outputFunc, outputStream, " {0:d} def\n", gid);
            }
        }
    }
    put(outputFunc, outputStream, "end readonly def\n");
}

void FoFiTrueType::layoutGlyphs(std::vector<TrueTypeLoca>* locaTable, bool dropShortGlyphs,
                                int* glyfLen, int* maxUsedGlyph) const
{
    *maxUsedGlyph = -1;
    *glyfLen = 0;
    int locaIdx = seekTable("loca");
    int glyfIdx = seekTable("glyf");
    locaTable->assign(static_cast<size_t>(nGlyphs) + 1, TrueTypeLoca{0, 0, 0, 0});
    if (locaIdx < 0 || glyfIdx < 0) {
        return;
    }
    const TrueTypeTable& glyf = tables[glyfIdx];
    const TrueTypeTable& locaT = tables[locaIdx];
    bool ok = true;
    for (int i = 0; i <= nGlyphs; ++i) {
        TrueTypeLoca& l = (*locaTable)[static_cast<size_t>(i)];
        l.idx = i;
        long long off = locaFmt ? static_cast<long long>(getU32BE(locaT.offset + 4 * i, &ok))
                                : 2LL * getU16BE(locaT.offset + 2 * i, &ok);
        l.oldOffset = static_cast<int>(std::clamp(off, 0LL, static_cast<long long>(glyf.len)));
    }
    std::qsort(locaTable->data(), locaTable->size(), sizeof(TrueTypeLoca), cmpLocaOffset);
    for (int i = 0; i < nGlyphs; ++i) {
        TrueTypeLoca& l = (*locaTable)[static_cast<size_t>(i)];
        l.length = (*locaTable)[static_cast<size_t>(i) + 1].oldOffset - l.oldOffset;
    }
    (*locaTable)[static_cast<size_t>(nGlyphs)].length = 0;
    std::qsort(locaTable->data(), locaTable->size(), sizeof(TrueTypeLoca), cmpLocaIdx);
    long long pos = 0;
    for (int i = 0; i <= nGlyphs; ++i) {
        TrueTypeLoca& l = (*locaTable)[static_cast<size_t>(i)];
        // Fewer than 12 bytes cannot hold a glyph description.
        if (dropShortGlyphs && l.length > 0 && l.length < 12) {
            l.length = 0;
        }
        l.newOffset = static_cast<int>(pos);
        pos += l.length;
        pos = (pos + 3) & ~3LL;
        if (l.length > 0) {
            *maxUsedGlyph = i;
        }
    }
    *glyfLen = static_cast<int>(std::min(pos, static_cast<long long>(INT_MAX)));
}

void FoFiTrueType::cvtSfnts(FoFiOutputFunc outputFunc, void* outputStream, const char* arrayName,
                            bool needVerticalMetrics, int* maxUsedGlyph)
{
    *maxUsedGlyph = -1;
    int headIdx = seekTable("head");
    int glyfIdx = seekTable("glyf");
    if (headIdx < 0 || seekTable("loca") < 0 || glyfIdx < 0 || tables[headIdx].len < 54) {
        return;
    }

    // 'head' with its adjustment zeroed (filled in below) and a sane loca format.
    unsigned char headData[54];
    std::memcpy(headData, data + tables[headIdx].offset, 54);
    setBE32(headData + 8, 0);
    if (locaFmt > 1 || locaFmt < 0) {
        setBE16(headData + 50, 1);
    }
    int unitsPerEm = (headData[18] << 8) | headData[19];

    const TrueTypeTable& glyf = tables[glyfIdx];
    std::vector<TrueTypeLoca> locaTable;
    int newGlyfLen;
    layoutGlyphs(&locaTable, false, &newGlyfLen, maxUsedGlyph);
    long long pos = newGlyfLen;
    // Short offsets stay short while the new layout fits them.
    bool longOffsets = locaFmt != 0 || pos / 2 > 0xffff;
    setBE16(headData + 50, longOffsets ? 1 : 0);
    std::vector<unsigned char> newLoca(static_cast<size_t>(nGlyphs + 1) * (longOffsets ? 4 : 2));
    for (int i = 0; i <= nGlyphs; ++i) {
        unsigned int off = static_cast<unsigned int>(locaTable[static_cast<size_t>(i)].newOffset);
        if (longOffsets) {
            setBE32(newLoca.data() + 4 * i, off);
        } else {
            setBE16(newLoca.data() + 2 * i, off / 2);
        }
    }

    // Made-up vertical metrics when they are asked for and missing.
    unsigned char vheaData[36];
    std::memset(vheaData, 0, sizeof vheaData);
    setBE32(vheaData, 0x00010000);
    setBE16(vheaData + 10, static_cast<unsigned int>(unitsPerEm));
    setBE16(vheaData + 20, 1); // caret slope run
    setBE16(vheaData + 34, 1); // one long metric
    std::vector<unsigned char> vmtxData(static_cast<size_t>(2 * nGlyphs + 2), 0);
    setBE16(vmtxData.data(), static_cast<unsigned int>(unitsPerEm));

    struct OutTable {
        const char* tag;
        const unsigned char* bytes; // null: the glyphs, written one by one
        int len;
        unsigned int checksum;
        int offset;
    };
    std::vector<OutTable> out;
    for (int k = 0; k < nT42Tables; ++k) {
        const char* tag = t42Tables[k].tag;
        int idx = seekTable(tag);
        OutTable t{tag, nullptr, 0, 0, 0};
        if (!std::strcmp(tag, "head")) {
            t.bytes = headData;
            t.len = 54;
        } else if (!std::strcmp(tag, "loca")) {
            t.bytes = newLoca.data();
            t.len = static_cast<int>(newLoca.size());
        } else if (!std::strcmp(tag, "glyf")) {
            t.len = newGlyfLen;
        } else if (idx >= 0 && checkRegion(tables[idx].offset, tables[idx].len)) {
            t.bytes = data + tables[idx].offset;
            t.len = tables[idx].len;
        } else if (needVerticalMetrics && !std::strcmp(tag, "vhea")) {
            t.bytes = vheaData;
            t.len = 36;
        } else if (needVerticalMetrics && !std::strcmp(tag, "vmtx")) {
            t.bytes = vmtxData.data();
            t.len = static_cast<int>(vmtxData.size());
        } else if (!t42Tables[k].required) {
            continue;
        } else {
            static const unsigned char empty[1] = {0};
            t.bytes = empty; // a required table the font lacks: listed, empty
            t.len = 0;
        }
        out.push_back(t);
    }

    // Checksums; the glyph table's is summed glyph by glyph at their new offsets.
    for (OutTable& t : out) {
        if (t.bytes) {
            t.checksum = computeTableChecksum(t.bytes, t.len);
        } else {
            unsigned int sum = 0;
            for (int i = 0; i < nGlyphs; ++i) {
                const TrueTypeLoca& l = locaTable[static_cast<size_t>(i)];
                if (l.length > 0 && checkRegion(glyf.offset + l.oldOffset, l.length)) {
                    // Glyphs start on four-byte boundaries, so their words add up alone.
                    sum += computeTableChecksum(data + glyf.offset + l.oldOffset, l.length);
                }
            }
            t.checksum = sum;
        }
    }
    int nOut = static_cast<int>(out.size());
    std::vector<unsigned char> dir(static_cast<size_t>(12 + 16 * nOut));
    setBE32(dir.data(), 0x00010000);
    setBE16(dir.data() + 4, static_cast<unsigned int>(nOut));
    setBE16(dir.data() + 6, 128);
    setBE16(dir.data() + 8, 3);
    setBE16(dir.data() + 10, static_cast<unsigned int>(nOut * 16 - 128));
    long long offset = 12 + 16LL * nOut;
    for (int i = 0; i < nOut; ++i) {
        OutTable& t = out[static_cast<size_t>(i)];
        unsigned char* e = dir.data() + 12 + 16 * i;
        std::memcpy(e, t.tag, 4);
        setBE32(e + 4, t.checksum);
        setBE32(e + 8, static_cast<unsigned int>(offset));
        setBE32(e + 12, static_cast<unsigned int>(t.len));
        t.offset = static_cast<int>(offset);
        offset += t.len;
        offset = (offset + 3) & ~3LL;
    }
    unsigned int total = computeTableChecksum(dir.data(), static_cast<int>(dir.size()));
    for (const OutTable& t : out) {
        total += t.checksum;
    }
    setBE32(headData + 8, kChecksumMagic - total);

    put(outputFunc, outputStream, "/");
    put(outputFunc, outputStream, arrayName ? arrayName : "sfnts");
    put(outputFunc, outputStream, " [\n");
    dumpString(dir.data(), static_cast<int>(dir.size()), outputFunc, outputStream);
    for (const OutTable& t : out) {
        if (t.bytes) {
            if (t.len > 0) {
                dumpString(t.bytes, t.len, outputFunc, outputStream);
            }
            continue;
        }
        for (int i = 0; i < nGlyphs; ++i) {
            const TrueTypeLoca& l = locaTable[static_cast<size_t>(i)];
            if (l.length > 0 && checkRegion(glyf.offset + l.oldOffset, l.length)) {
                dumpString(data + glyf.offset + l.oldOffset, l.length, outputFunc, outputStream);
            }
        }
    }
    put(outputFunc, outputStream, "] def\n");
}

void FoFiTrueType::convertToType42(const char* psName, const char* const* encoding,
                                   const int* codeToGID, FoFiOutputFunc outputFunc,
                                   void* outputStream)
{
    if (openTypeCFF) {
        return;
    }
    putf(outputFunc, outputStream, "%!PS-TrueTypeFont-{0:2g}\n", getVersion());
    put(outputFunc, outputStream, "10 dict begin\n");
    put(outputFunc, outputStream, "/FontName /");
    put(outputFunc, outputStream, psName);
    put(outputFunc, outputStream, " def\n");
    put(outputFunc, outputStream, "/FontType 42 def\n");
    put(outputFunc, outputStream, "/FontMatrix [1 0 0 1 0 0] def\n");
    putf(outputFunc, outputStream, "/FontBBox [{0:d} {1:d} {2:d} {3:d}] def\n", bbox[0], bbox[1],
         bbox[2], bbox[3]);
    put(outputFunc, outputStream, "/PaintType 0 def\n");
    cvtEncoding(encoding, outputFunc, outputStream);
    cvtCharStrings(encoding, codeToGID, outputFunc, outputStream);
    int maxUsed;
    cvtSfnts(outputFunc, outputStream, nullptr, false, &maxUsed);
    put(outputFunc, outputStream, "FontName currentdict end definefont pop\n");
}

void FoFiTrueType::convertToCIDType2(const char* psName, const int* cidMap, int nCIDs,
                                     bool needVerticalMetrics, FoFiOutputFunc outputFunc,
                                     void* outputStream)
{
    if (openTypeCFF) {
        return;
    }
    putf(outputFunc, outputStream, "%!PS-TrueTypeFont-{0:2g}\n", getVersion());
    put(outputFunc, outputStream, "20 dict begin\n");
    put(outputFunc, outputStream, "/CIDFontName /");
    put(outputFunc, outputStream, psName);
    put(outputFunc, outputStream, " def\n");
    put(outputFunc, outputStream, "/CIDFontType 2 def\n");
    put(outputFunc, outputStream, "/FontType 42 def\n");
    put(outputFunc, outputStream, "/CIDSystemInfo 3 dict dup begin\n");
    put(outputFunc, outputStream, "  /Registry (Adobe) def\n");
    put(outputFunc, outputStream, "  /Ordering (Identity) def\n");
    put(outputFunc, outputStream, "  /Supplement 0 def\n");
    put(outputFunc, outputStream, "  end def\n");
    put(outputFunc, outputStream, "/GDBytes 2 def\n");
    if (cidMap) {
        putf(outputFunc, outputStream, "/CIDCount {0:d} def\n", nCIDs);
        auto line = [&](int from, int to) {
            for (int i = from; i < to; i += 16) {
                put(outputFunc, outputStream, "  ");
                for (int j = 0; j < 16 && i + j < to; ++j) {
                    int g = cidMap[i + j];
                    if (g < 0) {
                        g = 0;
                    }
                    putHex(outputFunc, outputStream, static_cast<unsigned char>(g >> 8));
                    putHex(outputFunc, outputStream, static_cast<unsigned char>(g));
                }
                put(outputFunc, outputStream, "\n");
            }
        };
        if (nCIDs < 32768) {
            put(outputFunc, outputStream, "/CIDMap <\n");
            line(0, nCIDs);
            put(outputFunc, outputStream, "> def\n");
        } else {
            // No PostScript string holds more than 65535 bytes.
            put(outputFunc, outputStream, "/CIDMap [");
            for (int i = 0; i < nCIDs; i += 32752) {
                put(outputFunc, outputStream, "<\n");
                line(i, std::min(nCIDs, i + 32752));
                put(outputFunc, outputStream, "  >");
            }
            put(outputFunc, outputStream, "\n");
            put(outputFunc, outputStream, "] def\n");
        }
    } else {
        putf(outputFunc, outputStream, "/CIDCount {0:d} def\n", nGlyphs);
        if (nGlyphs < 32768) {
            putf(outputFunc, outputStream, "/CIDMap {0:d} string\n", 2 * nGlyphs);
            putf(outputFunc, outputStream, "  0 1 {0:d} {{\n", nGlyphs - 1);
            put(outputFunc, outputStream, "    2 copy dup 2 mul exch -8 bitshift put\n");
            put(outputFunc, outputStream, "    1 index exch dup 2 mul 1 add exch 255 and put\n");
            put(outputFunc, outputStream, "  } for\n");
            put(outputFunc, outputStream, "def\n");
        } else {
            put(outputFunc, outputStream, "/CIDMap [\n");
            for (int i = 0; i < nGlyphs; i += 32767) {
                int n = std::min(32767, nGlyphs - i);
                putf(outputFunc, outputStream, "  {0:d} string 0 1 {1:d} {{\n", 2 * n, n - 1);
                putf(outputFunc, outputStream,
                     "    2 copy dup 2 mul exch {0:d} add -8 bitshift put\n", i);
                putf(outputFunc, outputStream,
                     "    1 index exch dup 2 mul 1 add exch {0:d} add 255 and put\n", i);
                put(outputFunc, outputStream, "  } for\n");
            }
            put(outputFunc, outputStream, "] def\n");
        }
    }
    put(outputFunc, outputStream, "/FontMatrix [1 0 0 1 0 0] def\n");
    putf(outputFunc, outputStream, "/FontBBox [{0:d} {1:d} {2:d} {3:d}] def\n", bbox[0], bbox[1],
         bbox[2], bbox[3]);
    put(outputFunc, outputStream, "/PaintType 0 def\n");
    put(outputFunc, outputStream, "/Encoding [] readonly def\n");
    put(outputFunc, outputStream, "/CharStrings 1 dict dup begin\n");
    put(outputFunc, outputStream, "  /.notdef 0 def\n");
    put(outputFunc, outputStream, "  end readonly def\n");
    int maxUsed;
    cvtSfnts(outputFunc, outputStream, nullptr, needVerticalMetrics, &maxUsed);
    put(outputFunc, outputStream, "CIDFontName currentdict end /CIDFont defineresource pop\n");
}

void FoFiTrueType::convertToType0(const char* psName, const int* cidMap, int nCIDs,
                                  bool needVerticalMetrics, FoFiOutputFunc outputFunc,
                                  void* outputStream)
{
    if (openTypeCFF) {
        return;
    }
    GString* sfntsName = new GString(psName);
    sfntsName->append("_sfnts");
    int maxUsed;
    cvtSfnts(outputFunc, outputStream, sfntsName->getCString(), needVerticalMetrics, &maxUsed);
    delete sfntsName;

    int n = cidMap ? nCIDs : nGlyphs;
    if (!cidMap && maxUsed + 256 < nGlyphs) {
        n = std::max(256, maxUsed + 1);
    }
    for (int i = 0; i < n; i += 256) {
        put(outputFunc, outputStream, "10 dict begin\n");
        put(outputFunc, outputStream, "/FontName /");
        put(outputFunc, outputStream, psName);
        putf(outputFunc, outputStream, "_{0:02x} def\n", i >> 8);
        put(outputFunc, outputStream, "/FontType 42 def\n");
        put(outputFunc, outputStream, "/FontMatrix [1 0 0 1 0 0] def\n");
        putf(outputFunc, outputStream, "/FontBBox [{0:d} {1:d} {2:d} {3:d}] def\n", bbox[0],
             bbox[1], bbox[2], bbox[3]);
        put(outputFunc, outputStream, "/PaintType 0 def\n");
        put(outputFunc, outputStream, "/sfnts ");
        put(outputFunc, outputStream, psName);
        put(outputFunc, outputStream, "_sfnts def\n");
        put(outputFunc, outputStream, "/Encoding 256 array\n");
        for (int j = 0; j < 256 && i + j < n; ++j) {
            putf(outputFunc, outputStream, "dup {0:d} /c{1:02x} put\n", j, j);
        }
        put(outputFunc, outputStream, "readonly def\n");
        put(outputFunc, outputStream, "/CharStrings 257 dict dup begin\n");
        put(outputFunc, outputStream, "/.notdef 0 def\n");
        for (int j = 0; j < 256 && i + j < n; ++j) {
            int gid = cidMap ? cidMap[i + j] : i + j;
            putf(outputFunc, outputStream, "/c{0:02x} {1:d} def\n", j, std::max(gid, 0));
        }
        put(outputFunc, outputStream, "end readonly def\n");
        put(outputFunc, outputStream, "FontName currentdict end definefont pop\n");
    }

    put(outputFunc, outputStream, "16 dict begin\n");
    put(outputFunc, outputStream, "/FontName /");
    put(outputFunc, outputStream, psName);
    put(outputFunc, outputStream, " def\n");
    put(outputFunc, outputStream, "/FontType 0 def\n");
    put(outputFunc, outputStream, "/FontMatrix [1 0 0 1 0 0] def\n");
    put(outputFunc, outputStream, "/FMapType 2 def\n");
    put(outputFunc, outputStream, "/Encoding [\n");
    for (int i = 0; i < n; i += 256) {
        putf(outputFunc, outputStream, "{0:d}\n", i >> 8);
    }
    put(outputFunc, outputStream, "] def\n");
    put(outputFunc, outputStream, "/FDepVector [\n");
    for (int i = 0; i < n; i += 256) {
        put(outputFunc, outputStream, "/");
        put(outputFunc, outputStream, psName);
        putf(outputFunc, outputStream, "_{0:02x} findfont\n", i >> 8);
    }
    put(outputFunc, outputStream, "] def\n");
    put(outputFunc, outputStream, "FontName currentdict end definefont pop\n");
}

void FoFiTrueType::convertToType1(const char* psName, const char* const* newEncoding, bool ascii,
                                  FoFiOutputFunc outputFunc, void* outputStream)
{
    if (std::unique_ptr<FoFiType1C> ff = makeCFFParser()) {
        ff->convertToType1(psName, newEncoding, ascii, outputFunc, outputStream);
    }
}

void FoFiTrueType::convertToCIDType0(const char* psName, const int* codeMap, int nCodes,
                                     FoFiOutputFunc outputFunc, void* outputStream)
{
    if (std::unique_ptr<FoFiType1C> ff = makeCFFParser()) {
        ff->convertToCIDType0(psName, codeMap, nCodes, outputFunc, outputStream);
    }
}

void FoFiTrueType::convertToType0(const char* psName, const int* codeMap, int nCodes,
                                  FoFiOutputFunc outputFunc, void* outputStream)
{
    if (std::unique_ptr<FoFiType1C> ff = makeCFFParser()) {
        ff->convertToType0(psName, codeMap, nCodes, outputFunc, outputStream);
    }
}
