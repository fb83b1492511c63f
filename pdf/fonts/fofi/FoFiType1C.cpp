#include "pdf/fonts/fofi/FoFiType1C.h"

#include <climits>
#include <cstring>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/FontEncodingTables.h"
#include "pdf/fonts/encodings/CFFStandardTables.h"
#include "pdf/fonts/fofi/FoFiType1.h"

namespace {

// Operator codes the parser itself looks at.
constexpr int kOpROS = 0x0c1e;
constexpr int kOpSyntheticBase = 0x0c14;

} // namespace

FoFiType1C* FoFiType1C::make(const char* fileA, int lenA)
{
    return parsedOrNull(new FoFiType1C(fileA, lenA, false));
}

FoFiType1C* FoFiType1C::parsedOrNull(FoFiType1C* ff)
{
    // An allocation failure passes on to the caller, without the half-built parser.
    try {
        if (ff->parse()) {
            return ff;
        }
    } catch (...) {
        delete ff;
        throw;
    }
    delete ff;
    return nullptr;
}

FoFiType1C* FoFiType1C::load(const char* fileName)
{
    int lenA = 0;
    char* fileA = readFile(fileName, &lenA);
    if (!fileA) {
        return nullptr;
    }
    return parsedOrNull(new FoFiType1C(fileA, lenA, true));
}

FoFiType1C::FoFiType1C(const char* fileA, int lenA, bool freeFileDataA)
    : FoFiBase(fileA, lenA, freeFileDataA), ops{}, nOps(0), name(nullptr), encoding(nullptr),
      nameIdx{}, topDictIdx{}, stringIdx{}, gsubrIdx{}, charStringsIdx{}, topDict{},
      privateDicts(nullptr), nGlyphs(0), nFDs(0), fdSelect(nullptr), charset(nullptr),
      charsetLength(0), gsubrBias(0), parsedOk(false), nHints(0), widthPending(false),
      openPath(false)
{ }

namespace {

bool isSharedCharset(const unsigned short* charset)
{
    return charset == fofiType1CISOAdobeCharset || charset == fofiType1CExpertCharset ||
           charset == fofiType1CExpertSubsetCharset;
}

} // namespace

FoFiType1C::~FoFiType1C()
{
    delete name;
    if (encoding && encoding != fofiType1StandardEncoding && encoding != fofiType1ExpertEncoding) {
        for (int i = 0; i < 256; ++i) {
            gfree(const_cast<char*>(encoding[i]));
        }
        gfree(const_cast<const char**>(encoding));
    }
    gfree(privateDicts);
    gfree(fdSelect);
    if (charset && !isSharedCharset(charset)) {
        gfree(const_cast<unsigned short*>(charset));
    }
}

const char* FoFiType1C::getName()
{
    return name ? name->getCString() : nullptr;
}

const char* const* FoFiType1C::getEncoding()
{
    return encoding;
}

const Type1CPrivateDict* FoFiType1C::getPrivateDict(int i) const
{
    return i >= 0 && i < nFDs ? &privateDicts[i] : nullptr;
}

int FoFiType1C::getFDIndex(int gid) const
{
    if (!fdSelect || gid < 0 || gid >= nGlyphs) {
        return 0;
    }
    return fdSelect[gid];
}

int FoFiType1C::getGlyphSID(int gid) const
{
    if (!charset || gid < 0 || gid >= nGlyphs || gid >= charsetLength) {
        return 0;
    }
    return charset[gid];
}

GString* FoFiType1C::getGlyphName(int gid)
{
    if (gid < 0 || gid >= nGlyphs) {
        return nullptr;
    }
    char buf[256];
    bool ok = true;
    getString(getGlyphSID(gid), buf, &ok);
    if (!ok) {
        return nullptr;
    }
    return new GString(buf);
}

char* FoFiType1C::copyGlyphName(int gid, bool* ok)
{
    char buf[256];
    getString(getGlyphSID(gid), buf, ok);
    return copyString(buf);
}

int* FoFiType1C::getCIDToGIDMap(int* nCIDs)
{
    *nCIDs = 0;
    if (!isCIDKeyed()) {
        return nullptr;
    }
    int maxCID = 0;
    for (int gid = 0; gid < nGlyphs; ++gid) {
        if (getGlyphSID(gid) > maxCID) {
            maxCID = getGlyphSID(gid);
        }
    }
    // CIDs are 16-bit, so the map is at most 65536 entries.
    int n = maxCID + 1;
    int* map = static_cast<int*>(gmallocn(n, sizeof(int)));
    memset(map, 0, static_cast<size_t>(n) * sizeof(int));
    for (int gid = 0; gid < nGlyphs; ++gid) {
        map[getGlyphSID(gid)] = gid;
    }
    *nCIDs = n;
    return map;
}

void FoFiType1C::getFontMatrix(double* mat)
{
    if (isCIDKeyed() && nFDs > 0 && privateDicts[0].hasFontMatrix) {
        const double* f = privateDicts[0].fontMatrix;
        if (topDict.hasFontMatrix) {
            const double* t = topDict.fontMatrix;
            mat[0] = t[0] * f[0] + t[1] * f[2];
            mat[1] = t[0] * f[1] + t[1] * f[3];
            mat[2] = t[2] * f[0] + t[3] * f[2];
            mat[3] = t[2] * f[1] + t[3] * f[3];
            mat[4] = t[4] * f[0] + t[5] * f[2];
            mat[5] = t[4] * f[1] + t[5] * f[3];
        } else {
            for (int i = 0; i < 6; ++i) {
                mat[i] = f[i];
            }
        }
        return;
    }
    for (int i = 0; i < 6; ++i) {
        mat[i] = topDict.fontMatrix[i];
    }
}

char* FoFiType1C::getString(int sid, char* buf, bool* ok)
{
    buf[0] = '\0';
    if (sid < 0) {
        return buf;
    }
    if (sid < 391) {
        strcpy(buf, fofiType1CStdStrings[sid]);
        return buf;
    }
    Type1CIndexVal val{0, 0};
    bool found = true;
    getIndexVal(&stringIdx, sid - 391, &val, &found);
    if (!found) {
        *ok = false;
        return buf;
    }
    int n = val.len > 255 ? 255 : val.len;
    memcpy(buf, data + val.pos, n);
    buf[n] = '\0';
    return buf;
}

bool FoFiType1C::parse()
{
    parsedOk = true;

    // Some producers put a stray byte in front of the header.
    if (length > 0 && data[0] != 1) {
        ++data;
        --length;
    }

    getIndex(getU8(2, &parsedOk), &nameIdx, &parsedOk);
    getIndex(nameIdx.endPos, &topDictIdx, &parsedOk);
    getIndex(topDictIdx.endPos, &stringIdx, &parsedOk);
    getIndex(stringIdx.endPos, &gsubrIdx, &parsedOk);
    if (!parsedOk) {
        return false;
    }
    gsubrBias = gsubrIdx.count < 1240 ? 107 : gsubrIdx.count < 33900 ? 1131 : 32768;

    Type1CIndexVal val{0, 0};
    getIndexVal(&nameIdx, 0, &val, &parsedOk);
    if (!parsedOk) {
        return false;
    }
    name = new GString(reinterpret_cast<const char*>(data) + val.pos, val.len);

    readTopDict();

    if (topDict.firstOp == kOpROS) {
        Type1CIndex fdIdx{};
        if (topDict.fdArrayOffset != 0) {
            getIndex(topDict.fdArrayOffset, &fdIdx, &parsedOk);
            if (!parsedOk) {
                return false;
            }
        }
        // Without an FDArray, or with an empty one, the font gets one dictionary of defaults:
        // every glyph needs a dictionary to point at.
        nFDs = fdIdx.count > 0 ? fdIdx.count : 1;
        privateDicts = static_cast<Type1CPrivateDict*>(gmallocn(nFDs, sizeof(Type1CPrivateDict)));
        for (int i = 0; i < nFDs; ++i) {
            setPrivateDefaults(&privateDicts[i]);
        }
        for (int i = 0; i < fdIdx.count; ++i) {
            getIndexVal(&fdIdx, i, &val, &parsedOk);
            if (!parsedOk) {
                return false;
            }
            readFD(val.pos, val.len, &privateDicts[i]);
        }
    } else {
        nFDs = 1;
        privateDicts = static_cast<Type1CPrivateDict*>(gmallocn(1, sizeof(Type1CPrivateDict)));
        readPrivateDict(topDict.privateOffset, topDict.privateSize, &privateDicts[0]);
    }

    if (!parsedOk || topDict.charStringsOffset <= 0) {
        return false;
    }
    getIndex(topDict.charStringsOffset, &charStringsIdx, &parsedOk);
    if (!parsedOk) {
        return false;
    }
    nGlyphs = charStringsIdx.count;

    if (topDict.firstOp == kOpROS) {
        readFDSelect();
        if (!parsedOk) {
            return false;
        }
    }

    readCharset();
    if (!parsedOk) {
        return false;
    }

    if (topDict.firstOp != kOpSyntheticBase && topDict.firstOp != kOpROS) {
        buildEncoding();
        if (!parsedOk) {
            return false;
        }
    }
    return true;
}
