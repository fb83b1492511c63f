// CFF fonts written out as PostScript: Type 1, CIDFontType 0, and Type 0 over Type 1 fonts of
// 256 glyphs each.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/fofi/FoFiType1.h"
#include "pdf/fonts/fofi/FoFiType1C.h"

namespace {

struct Out {
    FoFiOutputFunc func;
    void* stream;
};

void putOut(void* sink, const char* s)
{
    Out* o = static_cast<Out*>(sink);
    o->func(o->stream, s, static_cast<int>(std::strlen(s)));
}

// Formats with the engine's placeholders and hands the text to put.
void putf(void (*put)(void*, const char*), void* sink, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    GString* buf = new GString();
    buf->appendfv(fmt, args);
    va_end(args);
    put(sink, buf->getCString());
    delete buf;
}

// Two lower-case hex digits; CID data is written byte by byte, so no formatting here.
void appendHex(GString* s, unsigned char b)
{
    static const char digits[] = "0123456789abcdef";
    s->append(digits[b >> 4]);
    s->append(digits[b & 0x0f]);
}

const char* kLeadBytes = "\x49\x3a\x93\x86"; // discarded by the eexec reader

void writeFontMatrix(void (*put)(void*, const char*), void* sink, const double* m, const char* tail)
{
    putf(put, sink, "/FontMatrix [{0:.8g} {1:.8g} {2:.8g} {3:.8g} {4:.8g} {5:.8g}]", m[0], m[1],
         m[2], m[3], m[4], m[5]);
    put(sink, tail);
}

} // namespace

void FoFiType1C::writePrivateValues(const Type1CPrivateDict* pDict, GString* out)
{
    auto intArray = [&](const char* key, const int* v, int n) {
        if (n <= 0) {
            return;
        }
        out->append(key);
        for (int i = 0; i < n; ++i) {
            out->appendf("{0:s}{1:d}", i > 0 ? " " : "", v[i]);
        }
        out->append("] def\n");
    };
    auto realArray = [&](const char* key, const double* v, int n) {
        if (n <= 0) {
            return;
        }
        out->append(key);
        for (int i = 0; i < n; ++i) {
            out->appendf("{0:s}{1:.4g}", i > 0 ? " " : "", v[i]);
        }
        out->append("] def\n");
    };
    intArray("/BlueValues [", pDict->blueValues, pDict->nBlueValues);
    intArray("/OtherBlues [", pDict->otherBlues, pDict->nOtherBlues);
    intArray("/FamilyBlues [", pDict->familyBlues, pDict->nFamilyBlues);
    intArray("/FamilyOtherBlues [", pDict->familyOtherBlues, pDict->nFamilyOtherBlues);
    if (pDict->blueScale != 0.039625) {
        out->appendf("/BlueScale {0:.4g} def\n", pDict->blueScale);
    }
    if (pDict->blueShift != 7) {
        out->appendf("/BlueShift {0:d} def\n", pDict->blueShift);
    }
    if (pDict->blueFuzz != 1) {
        out->appendf("/BlueFuzz {0:d} def\n", pDict->blueFuzz);
    }
    if (pDict->hasStdHW) {
        out->appendf("/StdHW [{0:.4g}] def\n", pDict->stdHW);
    }
    if (pDict->hasStdVW) {
        out->appendf("/StdVW [{0:.4g}] def\n", pDict->stdVW);
    }
    realArray("/StemSnapH [", pDict->stemSnapH, pDict->nStemSnapH);
    realArray("/StemSnapV [", pDict->stemSnapV, pDict->nStemSnapV);
    if (pDict->hasForceBold) {
        out->appendf("/ForceBold {0:s} def\n", pDict->forceBold ? "true" : "false");
    }
    if (pDict->forceBoldThreshold != 0) {
        out->appendf("/ForceBoldThreshold {0:.4g} def\n", pDict->forceBoldThreshold);
    }
    if (pDict->languageGroup != 0) {
        out->appendf("/LanguageGroup {0:d} def\n", pDict->languageGroup);
    }
    if (pDict->expansionFactor != 0.06) {
        out->appendf("/ExpansionFactor {0:.4g} def\n", pDict->expansionFactor);
    }
}

Type1CIndex FoFiType1C::localSubrs(const Type1CPrivateDict* pDict)
{
    Type1CIndex idx{0, 0, 0, 0, 0};
    if (pDict->subrsOffset == 0) {
        return idx;
    }
    bool ok = true;
    getIndex(pDict->subrsOffset, &idx, &ok);
    if (!ok) {
        idx = Type1CIndex{0, 0, 0, 0, 0};
    }
    return idx;
}

void FoFiType1C::convertToType1(const char* psName, const char* const* newEncoding, bool ascii,
                                FoFiOutputFunc outputFunc, void* outputStream)
{
    Out out{outputFunc, outputStream};
    void* o = &out;
    const char* psNameA = psName ? psName : getName();
    if (!psNameA) {
        psNameA = "Unnamed";
    }
    char buf[256];
    bool ok = true;

    putOut(o, "%!FontType1-1.0: ");
    putOut(o, psNameA);
    if (topDict.version != 0) {
        getString(topDict.version, buf, &ok);
        putOut(o, buf);
    }
    putOut(o, "\n12 dict begin\n/FontInfo 10 dict dup begin\n");
    struct {
        int sid;
        const char* key;
    } info[] = {{topDict.version, "/version "},       {topDict.notice, "/Notice "},
                {topDict.copyright, "/Copyright "},   {topDict.fullName, "/FullName "},
                {topDict.familyName, "/FamilyName "}, {topDict.weight, "/Weight "}};
    for (const auto& i : info) {
        if (i.sid != 0) {
            ok = true;
            getString(i.sid, buf, &ok);
            putOut(o, i.key);
            writePSString(buf, outputFunc, outputStream);
            putOut(o, " readonly def\n");
        }
    }
    putOut(o, topDict.isFixedPitch ? "/isFixedPitch true def\n" : "/isFixedPitch false def\n");
    putf(putOut, o, "/ItalicAngle {0:.4g} def\n", topDict.italicAngle);
    putf(putOut, o, "/UnderlinePosition {0:.4g} def\n", topDict.underlinePosition);
    putf(putOut, o, "/UnderlineThickness {0:.4g} def\n", topDict.underlineThickness);
    putOut(o, "end readonly def\n");
    putOut(o, "/FontName /");
    putOut(o, psNameA);
    putOut(o, " def\n");
    putf(putOut, o, "/PaintType {0:d} def\n", topDict.paintType);
    putOut(o, "/FontType 1 def\n");
    writeFontMatrix(putOut, o, topDict.fontMatrix, " readonly def\n");
    putf(putOut, o, "/FontBBox [{0:.4g} {1:.4g} {2:.4g} {3:.4g}] readonly def\n",
         topDict.fontBBox[0], topDict.fontBBox[1], topDict.fontBBox[2], topDict.fontBBox[3]);
    putf(putOut, o, "/StrokeWidth {0:.4g} def\n", topDict.strokeWidth);
    if (topDict.uniqueID != 0) {
        putf(putOut, o, "/UniqueID {0:d} def\n", topDict.uniqueID);
    }

    putOut(o, "/Encoding ");
    const char* const* enc = newEncoding ? newEncoding : getEncoding();
    if (!newEncoding && enc == fofiType1StandardEncoding) {
        putOut(o, "StandardEncoding def\n");
    } else {
        putOut(o, "256 array\n0 1 255 {1 index exch /.notdef put} for\n");
        for (int i = 0; enc && i < 256; ++i) {
            if (enc[i]) {
                putf(putOut, o, "dup {0:d} /{1:s} put\n", i, enc[i]);
            }
        }
        putOut(o, "readonly def\n");
    }
    putOut(o, "currentdict end\n");
    putOut(o, "currentfile eexec\n");

    EexecBuf eb{outputFunc, outputStream, ascii, 55665, 0};
    std::vector<int> glyphs;
    std::vector<std::string> names;
    for (int gid = 0; gid < nGlyphs; ++gid) {
        bool gOk = true;
        getString(getGlyphSID(gid), buf, &gOk);
        if (gOk) {
            glyphs.push_back(gid);
            names.push_back(buf);
        }
    }
    std::vector<const char*> namePtrs;
    for (const std::string& n : names) {
        namePtrs.push_back(n.c_str());
    }
    writeEexecPart(&eb, getPrivateDict(0), glyphs.data(), namePtrs.data(),
                   static_cast<int>(glyphs.size()), nGlyphs);
}

void FoFiType1C::writeEexecPart(EexecBuf* eb, const Type1CPrivateDict* pDict, const int* glyphs,
                                const char* const* names, int n, int dictSize)
{
    eexecWriteCharstring(eb, reinterpret_cast<const unsigned char*>(kLeadBytes), 4);
    eexecWrite(eb, "dup /Private 32 dict dup begin\n");
    eexecWrite(eb, "/RD {string currentfile exch readstring pop} executeonly def\n");
    eexecWrite(eb, "/ND {noaccess def} executeonly def\n");
    eexecWrite(eb, "/NP {noaccess put} executeonly def\n");
    eexecWrite(eb, "/MinFeature {16 16} def\n");
    eexecWrite(eb, "/password 5839 def\n");
    if (pDict) {
        GString* values = new GString();
        writePrivateValues(pDict, values);
        eexecWrite(eb, values->getCString());
        delete values;
    }
    GString* line = GString::format("2 index /CharStrings {0:d} dict dup begin\n", dictSize);
    eexecWrite(eb, line->getCString());
    delete line;
    Type1CIndex subrs = pDict ? localSubrs(pDict) : Type1CIndex{0, 0, 0, 0, 0};
    for (int i = 0; i < n && pDict; ++i) {
        Type1CIndexVal val{0, 0};
        bool gOk = true;
        getIndexVal(&charStringsIdx, glyphs[i], &val, &gOk);
        if (gOk) {
            eexecCvtGlyph(eb, names[i], val.pos, val.len, &subrs, pDict);
        }
    }
    eexecWrite(eb, "end\n");
    eexecWrite(eb, "end\n");
    eexecWrite(eb, "readonly put\n");
    eexecWrite(eb, "noaccess put\n");
    eexecWrite(eb, "dup /FontName get exch definefont pop\n");
    eexecWrite(eb, "mark currentfile closefile\n");
    if (eb->ascii && eb->line > 0) {
        eb->outputFunc(eb->outputStream, "\n", 1);
    }
    for (int i = 0; i < 8; ++i) {
        eb->outputFunc(eb->outputStream,
                       "0000000000000000000000000000000000000000000000000000000000000000\n", 65);
    }
    eb->outputFunc(eb->outputStream, "cleartomark\n", 12);
}

int* FoFiType1C::buildCIDMap(const int* codeMap, int nCodes, int* nCIDs)
{
    int* map;
    if (codeMap) {
        *nCIDs = nCodes > 0 ? nCodes : 0;
        map = static_cast<int*>(gmallocn(*nCIDs > 0 ? *nCIDs : 1, sizeof(int)));
        for (int i = 0; i < *nCIDs; ++i) {
            map[i] = codeMap[i] >= 0 && codeMap[i] < nGlyphs ? codeMap[i] : -1;
        }
    } else if (isCIDKeyed()) {
        int maxCID = -1;
        for (int gid = 0; gid < nGlyphs; ++gid) {
            maxCID = std::max(maxCID, getGlyphSID(gid));
        }
        *nCIDs = maxCID + 1;
        map = static_cast<int*>(gmallocn(*nCIDs > 0 ? *nCIDs : 1, sizeof(int)));
        for (int i = 0; i < *nCIDs; ++i) {
            map[i] = -1;
        }
        for (int gid = 0; gid < nGlyphs; ++gid) {
            int cid = getGlyphSID(gid);
            if (cid >= 0 && cid < *nCIDs && map[cid] < 0) {
                map[cid] = gid;
            }
        }
    } else {
        *nCIDs = nGlyphs;
        map = static_cast<int*>(gmallocn(nGlyphs > 0 ? nGlyphs : 1, sizeof(int)));
        for (int i = 0; i < nGlyphs; ++i) {
            map[i] = i;
        }
    }
    return map;
}

void FoFiType1C::convertToCIDType0(const char* psName, const int* codeMap, int nCodes,
                                   FoFiOutputFunc outputFunc, void* outputStream)
{
    Out out{outputFunc, outputStream};
    void* o = &out;
    int nCIDs = 0;
    int* cidMap = buildCIDMap(codeMap, nCodes, &nCIDs);

    // Every charstring first: the map that precedes them holds their offsets.
    GString* charStrings = new GString();
    std::vector<int> starts(static_cast<size_t>(nCIDs) + 1, 0);
    std::vector<unsigned char> fdOf(static_cast<size_t>(nCIDs), 0);
    for (int cid = 0; cid < nCIDs; ++cid) {
        starts[static_cast<size_t>(cid)] = charStrings->getLength();
        int gid = cidMap[cid];
        if (gid < 0) {
            continue;
        }
        Type1CIndexVal val{0, 0};
        bool ok = true;
        getIndexVal(&charStringsIdx, gid, &val, &ok);
        if (!ok) {
            continue;
        }
        int fd = getFDIndex(gid);
        const Type1CPrivateDict* pDict = getPrivateDict(fd);
        if (!pDict) {
            continue;
        }
        fdOf[static_cast<size_t>(cid)] = static_cast<unsigned char>(fd);
        Type1CIndex subrs = localSubrs(pDict);
        cvtGlyph(val.pos, val.len, charStrings, &subrs, pDict, true, 0);
    }
    starts[static_cast<size_t>(nCIDs)] = charStrings->getLength();

    long long need = charStrings->getLength() + (static_cast<long long>(nCIDs) + 1) * 5;
    int gdBytes = need < 0x100 ? 1 : need < 0x10000 ? 2 : need < 0x1000000 ? 3 : 4;

    putOut(o, "/CIDInit /ProcSet findresource begin\n");
    putOut(o, "20 dict begin\n");
    putOut(o, "/CIDFontName /");
    putOut(o, psName);
    putOut(o, " def\n");
    putOut(o, "/CIDFontType 0 def\n");
    putOut(o, "/CIDSystemInfo 3 dict dup begin\n");
    char buf[256];
    if (topDict.registrySID >= 1 && topDict.orderingSID >= 1) {
        bool ok = true;
        getString(topDict.registrySID, buf, &ok);
        if (ok) {
            putOut(o, "  /Registry (");
            putOut(o, buf);
            putOut(o, ") def\n");
        }
        ok = true;
        getString(topDict.orderingSID, buf, &ok);
        if (ok) {
            putOut(o, "  /Ordering (");
            putOut(o, buf);
            putOut(o, ") def\n");
        }
    } else {
        putOut(o, "  /Registry (Adobe) def\n");
        putOut(o, "  /Ordering (Identity) def\n");
    }
    putf(putOut, o, "  /Supplement {0:d} def\n", topDict.supplement);
    putOut(o, "end def\n");
    const Type1CPrivateDict* first = getPrivateDict(0);
    if (topDict.hasFontMatrix) {
        writeFontMatrix(putOut, o, topDict.fontMatrix, " def\n");
    } else if (first && first->hasFontMatrix) {
        putOut(o, "/FontMatrix [1 0 0 1 0 0] def\n");
    } else {
        putOut(o, "/FontMatrix [0.001 0 0 0.001 0 0] def\n");
    }
    putf(putOut, o, "/FontBBox [{0:.4g} {1:.4g} {2:.4g} {3:.4g}] def\n", topDict.fontBBox[0],
         topDict.fontBBox[1], topDict.fontBBox[2], topDict.fontBBox[3]);
    putOut(o, "/FontInfo 1 dict dup begin\n");
    putOut(o, "  /FSType 8 def\n");
    putOut(o, "end def\n");
    putf(putOut, o, "/CIDCount {0:d} def\n", nCIDs);
    putOut(o, "/FDBytes 1 def\n");
    putf(putOut, o, "/GDBytes {0:d} def\n", gdBytes);
    putOut(o, "/CIDMapOffset 0 def\n");
    if (topDict.paintType != 0) {
        putf(putOut, o, "/PaintType {0:d} def\n", topDict.paintType);
        putf(putOut, o, "/StrokeWidth {0:.4g} def\n", topDict.strokeWidth);
    }

    int nDicts = std::max(nFDs, 1);
    putf(putOut, o, "/FDArray {0:d} array\n", nDicts);
    for (int i = 0; i < nDicts; ++i) {
        const Type1CPrivateDict* pDict = getPrivateDict(i);
        putf(putOut, o, "dup {0:d} 10 dict begin\n", i);
        putOut(o, "/FontType 1 def\n");
        if (pDict && pDict->hasFontMatrix) {
            writeFontMatrix(putOut, o, pDict->fontMatrix, " def\n");
        } else {
            putOut(o, "/FontMatrix [1 0 0 1 0 0] def\n");
        }
        putf(putOut, o, "/PaintType {0:d} def\n", topDict.paintType);
        putOut(o, "/Private 32 dict begin\n");
        if (pDict) {
            GString* values = new GString();
            writePrivateValues(pDict, values);
            putOut(o, values->getCString());
            delete values;
        }
        putOut(o, "currentdict end def\n");
        putOut(o, "currentdict end put\n");
    }
    putOut(o, "def\n");

    long long mapLen = (static_cast<long long>(nCIDs) + 1) * (1 + gdBytes);
    putf(putOut, o, "(Hex) {0:d} StartData\n",
         static_cast<int>(
             std::min(mapLen + charStrings->getLength(), static_cast<long long>(INT_MAX))));
    GString* line = new GString();
    for (int cid = 0; cid <= nCIDs; ++cid) {
        long long off = mapLen + starts[static_cast<size_t>(cid)];
        appendHex(line, cid < nCIDs ? fdOf[static_cast<size_t>(cid)] : 0);
        for (int k = gdBytes - 1; k >= 0; --k) {
            appendHex(line, static_cast<unsigned char>(off >> (8 * k)));
        }
        if (cid % 6 == 5 || cid == nCIDs) {
            line->append("\n");
            putOut(o, line->getCString());
            line->clear();
        }
    }
    const unsigned char* cs = reinterpret_cast<const unsigned char*>(charStrings->getCString());
    for (int i = 0; i < charStrings->getLength(); ++i) {
        appendHex(line, cs[i]);
        if (i % 32 == 31 || i == charStrings->getLength() - 1) {
            line->append("\n");
            putOut(o, line->getCString());
            line->clear();
        }
    }
    putOut(o, ">\n");
    delete line;
    delete charStrings;
    gfree(cidMap);
}

void FoFiType1C::convertToType0(const char* psName, const int* codeMap, int nCodes,
                                FoFiOutputFunc outputFunc, void* outputStream)
{
    Out out{outputFunc, outputStream};
    void* o = &out;
    int nCIDs = 0;
    int* cidMap = buildCIDMap(codeMap, nCodes, &nCIDs);

    for (int block = 0; block * 256 < nCIDs; ++block) {
        int from = block * 256;
        int to = std::min(from + 256, nCIDs);
        int fd = 0;
        for (int cid = block == 0 ? 1 : from; cid < to; ++cid) {
            if (cidMap[cid] >= 0) {
                fd = getFDIndex(cidMap[cid]);
                break;
            }
        }
        const Type1CPrivateDict* pDict = getPrivateDict(fd);
        putOut(o, "16 dict begin\n");
        putOut(o, "/FontName /");
        putOut(o, psName);
        putf(putOut, o, "_{0:02x} def\n", block);
        putOut(o, "/FontType 1 def\n");
        if (pDict && pDict->hasFontMatrix) {
            writeFontMatrix(putOut, o, pDict->fontMatrix, " def\n");
        } else if (topDict.hasFontMatrix) {
            putOut(o, "/FontMatrix [1 0 0 1 0 0] def\n");
        } else {
            putOut(o, "/FontMatrix [0.001 0 0 0.001 0 0] def\n");
        }
        putf(putOut, o, "/FontBBox [{0:.4g} {1:.4g} {2:.4g} {3:.4g}] def\n", topDict.fontBBox[0],
             topDict.fontBBox[1], topDict.fontBBox[2], topDict.fontBBox[3]);
        putf(putOut, o, "/PaintType {0:d} def\n", topDict.paintType);
        if (topDict.paintType != 0) {
            putf(putOut, o, "/StrokeWidth {0:.4g} def\n", topDict.strokeWidth);
        }
        putOut(o, "/Encoding 256 array\n");
        for (int cid = from; cid < to; ++cid) {
            putf(putOut, o, "dup {0:d} /c{1:02x} put\n", cid - from, cid - from);
        }
        if (to - from < 256) {
            putf(putOut, o, "{0:d} 1 255 {{ 1 index exch /.notdef put }} for\n", to - from);
        }
        putOut(o, "readonly def\n");
        putOut(o, "currentdict end\n");
        putOut(o, "currentfile eexec\n");

        std::vector<int> glyphs{0};
        std::vector<std::string> names{".notdef"};
        for (int cid = from; cid < to; ++cid) {
            if (cidMap[cid] >= 0) {
                glyphs.push_back(cidMap[cid]);
                char name[8];
                snprintf(name, sizeof name, "c%02x", cid - from);
                names.push_back(name);
            }
        }
        std::vector<const char*> namePtrs;
        for (const std::string& n : names) {
            namePtrs.push_back(n.c_str());
        }
        EexecBuf eb{outputFunc, outputStream, true, 55665, 0};
        writeEexecPart(&eb, pDict, glyphs.data(), namePtrs.data(), static_cast<int>(glyphs.size()),
                       256);
    }

    putOut(o, "16 dict begin\n");
    putOut(o, "/FontName /");
    putOut(o, psName);
    putOut(o, " def\n");
    putOut(o, "/FontType 0 def\n");
    if (topDict.hasFontMatrix) {
        writeFontMatrix(putOut, o, topDict.fontMatrix, " def\n");
    } else {
        putOut(o, "/FontMatrix [1 0 0 1 0 0] def\n");
    }
    putOut(o, "/FMapType 2 def\n");
    putOut(o, "/Encoding [\n");
    for (int block = 0; block * 256 < nCIDs; ++block) {
        putf(putOut, o, "{0:d}\n", block);
    }
    putOut(o, "] def\n");
    putOut(o, "/FDepVector [\n");
    for (int block = 0; block * 256 < nCIDs; ++block) {
        putOut(o, "/");
        putOut(o, psName);
        putf(putOut, o, "_{0:02x} findfont\n", block);
    }
    putOut(o, "] def\n");
    putOut(o, "FontName currentdict end definefont pop\n");
    gfree(cidMap);
}
