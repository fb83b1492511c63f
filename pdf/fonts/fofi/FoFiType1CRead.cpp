// The reading operations of FoFiType1C: INDEXes, DICT items and DICTs, FDSelect, charset and
// encoding. Positions from the program are checked in 64 bits before they are used.
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "pdf/document/base/gmem.h"
#include "pdf/fonts/FontEncodingTables.h"
#include "pdf/fonts/encodings/CFFStandardTables.h"
#include "pdf/fonts/fofi/FoFiType1.h"
#include "pdf/fonts/fofi/FoFiType1C.h"

namespace {

// Characters of the packed-decimal nibbles of a real number; nibble 12 is "e-", 15 the end.
const char* const kRealNibbles = "0123456789.ee -";
// Characters kept of one real number.
constexpr int kMaxRealChars = 64;

void setEmptyIndex(Type1CIndex* idx, int pos)
{
    idx->pos = pos;
    idx->count = 0;
    idx->offSize = 0;
    idx->offsetBase = pos <= INT_MAX - 2 ? pos + 2 : pos;
    idx->endPos = idx->offsetBase;
}

// The operand stack holds at least n operands for the operator just read.
bool has(int nOps, int n)
{
    return nOps >= n;
}

// Running sums of the operands, integer form: each operand truncated before it is added.
int deltaInts(const Type1CDictItem* ops, int nOps, int* out, int max)
{
    int n = 0;
    int64_t sum = 0;
    for (int i = 0; i < nOps && n < max; ++i) {
        sum += FoFiBase::clampToInt(ops[i].num);
        sum = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum;
        out[n++] = static_cast<int>(sum);
    }
    return n;
}

int deltaReals(const Type1CDictItem* ops, int nOps, double* out, int max)
{
    int n = 0;
    double sum = 0;
    for (int i = 0; i < nOps && n < max; ++i) {
        sum += ops[i].num;
        out[n++] = sum;
    }
    return n;
}

} // namespace

void FoFiType1C::getIndex(int pos, Type1CIndex* idx, bool* ok)
{
    setEmptyIndex(idx, pos);
    bool countOk = true;
    int count = getU16BE(pos, &countOk);
    if (!countOk) {
        *ok = false;
        return;
    }
    if (count == 0) {
        return;
    }
    int offSize = getU8(pos + 2, ok);
    if (offSize < 1 || offSize > 4) {
        *ok = false;
        return;
    }
    int64_t offsetBase = static_cast<int64_t>(pos) + 2 + static_cast<int64_t>(count + 1) * offSize;
    if (offsetBase + 1 <= 0 || offsetBase + 1 > length) {
        *ok = false;
        return;
    }
    bool lastOk = true;
    unsigned int last = getUVarBE(pos + 3 + count * offSize, offSize, &lastOk);
    int64_t endPos = offsetBase + last;
    if (!lastOk || endPos < offsetBase || endPos > length) {
        *ok = false;
        return;
    }
    idx->count = count;
    idx->offSize = offSize;
    idx->offsetBase = static_cast<int>(offsetBase);
    idx->endPos = static_cast<int>(endPos);
}

void FoFiType1C::getIndexVal(const Type1CIndex* idx, int i, Type1CIndexVal* val, bool* ok)
{
    if (i < 0 || i >= idx->count) {
        *ok = false;
        return;
    }
    bool offOk = true;
    int entry = idx->pos + 3 + i * idx->offSize;
    int64_t start = idx->offsetBase + static_cast<int64_t>(getUVarBE(entry, idx->offSize, &offOk));
    int64_t end = idx->offsetBase +
                  static_cast<int64_t>(getUVarBE(entry + idx->offSize, idx->offSize, &offOk));
    if (!offOk || start < idx->offsetBase || start > idx->endPos || end <= idx->offsetBase ||
        end > idx->endPos || end < start) {
        // A bad entry is never handed on: the caller gets an empty value at the INDEX's end.
        *ok = false;
        val->pos = idx->endPos;
        val->len = 0;
        return;
    }
    val->pos = static_cast<int>(start);
    val->len = static_cast<int>(end - start);
}

void FoFiType1C::pushOp(const Type1CDictItem& item)
{
    if (nOps < type1CMaxOps) {
        ops[nOps++] = item;
    }
}

int FoFiType1C::getOp(int pos, bool charstring, bool* ok)
{
    Type1CDictItem item{true, false, 0, 0};
    int b0 = getU8(pos++, ok);
    if (b0 == 28) {
        int x = getS16BE(pos, ok);
        pos += 2;
        item.num = x;
    } else if (!charstring && b0 == 29) {
        item.num = getS32BE(pos, ok);
        pos += 4;
    } else if (!charstring && b0 == 30) {
        char buf[kMaxRealChars + 2];
        int n = 0;
        bool done = false;
        while (!done) {
            int b = getU8(pos++, ok);
            if (!*ok) {
                break;
            }
            for (int nibble : {b >> 4, b & 0x0f}) {
                if (nibble == 0x0f) {
                    done = true;
                    break;
                }
                if (n < kMaxRealChars) {
                    buf[n++] = kRealNibbles[nibble];
                }
                if (nibble == 0x0c && n < kMaxRealChars) {
                    buf[n++] = '-';
                }
            }
        }
        buf[n] = '\0';
        item.num = parseReal(buf);
        item.isFP = true;
    } else if (b0 >= 32 && b0 <= 246) {
        item.num = b0 - 139;
    } else if (b0 >= 247 && b0 <= 250) {
        item.num = ((b0 - 247) << 8) + getU8(pos++, ok) + 108;
    } else if (b0 >= 251 && b0 <= 254) {
        item.num = -((b0 - 251) << 8) - getU8(pos++, ok) - 108;
    } else if (charstring && b0 == 255) {
        item.num = getS32BE(pos, ok) / 65536.0;
        pos += 4;
        item.isFP = true;
    } else if (b0 == 12) {
        item.isNum = false;
        item.op = 0x0c00 + getU8(pos++, ok);
    } else {
        item.isNum = false;
        item.op = b0;
    }
    if (!*ok) {
        item = Type1CDictItem{true, false, 0, 0};
    }
    pushOp(item);
    return pos;
}

void FoFiType1C::readTopDict()
{
    Type1CTopDictValues& t = topDict;
    t = Type1CTopDictValues{};
    t.firstOp = -1;
    t.underlinePosition = -100;
    t.underlineThickness = 50;
    t.charstringType = 2;
    t.fontMatrix[0] = 0.001;
    t.fontMatrix[3] = 0.001;

    Type1CIndexVal val{0, 0};
    getIndexVal(&topDictIdx, 0, &val, &parsedOk);
    if (!parsedOk) {
        return;
    }
    int pos = val.pos;
    int end = val.pos + val.len;
    nOps = 0;
    while (pos < end) {
        pos = getOp(pos, false, &parsedOk);
        if (!parsedOk) {
            break;
        }
        if (nOps == 0 || ops[nOps - 1].isNum) {
            continue;
        }
        int op = ops[--nOps].op;
        if (t.firstOp < 0) {
            t.firstOp = op;
        }
        // An operator missing operands is ignored rather than fed stale stack entries.
        int i0 = has(nOps, 1) ? clampToInt(ops[0].num) : 0;
        switch (op) {
        case 0x0000:
            t.version = has(nOps, 1) ? i0 : t.version;
            break;
        case 0x0001:
            t.notice = has(nOps, 1) ? i0 : t.notice;
            break;
        case 0x0c00:
            t.copyright = has(nOps, 1) ? i0 : t.copyright;
            break;
        case 0x0002:
            t.fullName = has(nOps, 1) ? i0 : t.fullName;
            break;
        case 0x0003:
            t.familyName = has(nOps, 1) ? i0 : t.familyName;
            break;
        case 0x0004:
            t.weight = has(nOps, 1) ? i0 : t.weight;
            break;
        case 0x0c01:
            t.isFixedPitch = has(nOps, 1) ? i0 : t.isFixedPitch;
            break;
        case 0x0c02:
            t.italicAngle = has(nOps, 1) ? ops[0].num : t.italicAngle;
            break;
        case 0x0c03:
            t.underlinePosition = has(nOps, 1) ? ops[0].num : t.underlinePosition;
            break;
        case 0x0c04:
            t.underlineThickness = has(nOps, 1) ? ops[0].num : t.underlineThickness;
            break;
        case 0x0c05:
            t.paintType = has(nOps, 1) ? i0 : t.paintType;
            break;
        case 0x0c06:
            t.charstringType = has(nOps, 1) ? i0 : t.charstringType;
            break;
        case 0x0c07:
            if (has(nOps, 6)) {
                for (int i = 0; i < 6; ++i) {
                    t.fontMatrix[i] = ops[i].num;
                }
                t.hasFontMatrix = true;
            }
            break;
        case 0x000d:
            t.uniqueID = has(nOps, 1) ? i0 : t.uniqueID;
            break;
        case 0x0005:
            if (has(nOps, 4)) {
                for (int i = 0; i < 4; ++i) {
                    t.fontBBox[i] = ops[i].num;
                }
            }
            break;
        case 0x0c08:
            t.strokeWidth = has(nOps, 1) ? ops[0].num : t.strokeWidth;
            break;
        case 0x000f:
            t.charsetOffset = has(nOps, 1) ? i0 : t.charsetOffset;
            break;
        case 0x0010:
            t.encodingOffset = has(nOps, 1) ? i0 : t.encodingOffset;
            break;
        case 0x0011:
            t.charStringsOffset = has(nOps, 1) ? i0 : t.charStringsOffset;
            break;
        case 0x0012:
            if (has(nOps, 2)) {
                t.privateSize = i0;
                t.privateOffset = clampToInt(ops[1].num);
            }
            break;
        case 0x0c1e:
            if (has(nOps, 3)) {
                t.registrySID = i0;
                t.orderingSID = clampToInt(ops[1].num);
                t.supplement = clampToInt(ops[2].num);
            }
            break;
        case 0x0c24:
            t.fdArrayOffset = has(nOps, 1) ? i0 : t.fdArrayOffset;
            break;
        case 0x0c25:
            t.fdSelectOffset = has(nOps, 1) ? i0 : t.fdSelectOffset;
            break;
        default:
            break;
        }
        nOps = 0;
    }
}

void FoFiType1C::setPrivateDefaults(Type1CPrivateDict* pDict)
{
    *pDict = Type1CPrivateDict{};
    pDict->fontMatrix[0] = 0.001;
    pDict->fontMatrix[3] = 0.001;
    pDict->blueScale = 0.039625;
    pDict->blueShift = 7;
    pDict->blueFuzz = 1;
    pDict->expansionFactor = 0.06;
}

void FoFiType1C::readPrivateDict(int offset, int size, Type1CPrivateDict* pDict)
{
    setPrivateDefaults(pDict);
    if (offset == 0 || size <= 0) {
        return;
    }
    if (!checkRegion(offset, size)) {
        parsedOk = false;
        return;
    }
    int pos = offset;
    int end = offset + size;
    nOps = 0;
    while (pos < end) {
        pos = getOp(pos, false, &parsedOk);
        if (!parsedOk) {
            break;
        }
        if (nOps == 0 || ops[nOps - 1].isNum) {
            continue;
        }
        int op = ops[--nOps].op;
        bool one = has(nOps, 1);
        double x0 = one ? ops[0].num : 0;
        switch (op) {
        case 0x0006:
            pDict->nBlueValues = deltaInts(ops, nOps, pDict->blueValues, type1CMaxBlueValues);
            break;
        case 0x0007:
            pDict->nOtherBlues = deltaInts(ops, nOps, pDict->otherBlues, type1CMaxOtherBlues);
            break;
        case 0x0008:
            pDict->nFamilyBlues = deltaInts(ops, nOps, pDict->familyBlues, type1CMaxBlueValues);
            break;
        case 0x0009:
            pDict->nFamilyOtherBlues =
                deltaInts(ops, nOps, pDict->familyOtherBlues, type1CMaxOtherBlues);
            break;
        case 0x0c09:
            pDict->blueScale = one ? x0 : pDict->blueScale;
            break;
        case 0x0c0a:
            pDict->blueShift = one ? clampToInt(x0) : pDict->blueShift;
            break;
        case 0x0c0b:
            pDict->blueFuzz = one ? clampToInt(x0) : pDict->blueFuzz;
            break;
        case 0x000a:
            if (one) {
                pDict->stdHW = x0;
                pDict->hasStdHW = true;
            }
            break;
        case 0x000b:
            if (one) {
                pDict->stdVW = x0;
                pDict->hasStdVW = true;
            }
            break;
        case 0x0c0c:
            pDict->nStemSnapH = deltaReals(ops, nOps, pDict->stemSnapH, type1CMaxStemSnap);
            break;
        case 0x0c0d:
            pDict->nStemSnapV = deltaReals(ops, nOps, pDict->stemSnapV, type1CMaxStemSnap);
            break;
        case 0x0c0e:
            if (one) {
                pDict->forceBold = x0 != 0;
                pDict->hasForceBold = true;
            }
            break;
        case 0x0c0f:
            pDict->forceBoldThreshold = one ? x0 : pDict->forceBoldThreshold;
            break;
        case 0x0c11:
            pDict->languageGroup = one ? clampToInt(x0) : pDict->languageGroup;
            break;
        case 0x0c12:
            pDict->expansionFactor = one ? x0 : pDict->expansionFactor;
            break;
        case 0x0c13:
            pDict->initialRandomSeed = one ? clampToInt(x0) : pDict->initialRandomSeed;
            break;
        case 0x0013:
            if (one) {
                // Local Subrs are counted from the Private DICT; keep the absolute position.
                int64_t subrs = static_cast<int64_t>(offset) + clampToInt(x0);
                pDict->subrsOffset = subrs < 0 || subrs > INT_MAX ? 0 : static_cast<int>(subrs);
            }
            break;
        case 0x0014:
            if (one) {
                pDict->defaultWidthX = x0;
                pDict->defaultWidthXFP = ops[0].isFP;
            }
            break;
        case 0x0015:
            if (one) {
                pDict->nominalWidthX = x0;
                pDict->nominalWidthXFP = ops[0].isFP;
            }
            break;
        default:
            break;
        }
        nOps = 0;
    }
}

void FoFiType1C::readFD(int offset, int size, Type1CPrivateDict* pDict)
{
    if (size < 1) {
        setPrivateDefaults(pDict);
        return;
    }
    double fontMatrix[6] = {0, 0, 0, 0, 0, 0};
    bool hasFontMatrix = false;
    int privateSize = 0;
    int privateOffset = 0;
    int pos = offset;
    int64_t end = static_cast<int64_t>(offset) + size;
    nOps = 0;
    while (pos < end) {
        pos = getOp(pos, false, &parsedOk);
        if (!parsedOk) {
            return;
        }
        if (nOps == 0 || ops[nOps - 1].isNum) {
            continue;
        }
        int op = ops[--nOps].op;
        if (op == 0x0012) {
            if (nOps < 2) {
                parsedOk = false;
                return;
            }
            privateSize = clampToInt(ops[0].num);
            privateOffset = clampToInt(ops[1].num);
            break;
        }
        if (op == 0x0c07 && nOps >= 6) {
            for (int i = 0; i < 6; ++i) {
                fontMatrix[i] = ops[i].num;
            }
            hasFontMatrix = true;
        }
        nOps = 0;
    }
    readPrivateDict(privateOffset, privateSize, pDict);
    if (hasFontMatrix) {
        for (int i = 0; i < 6; ++i) {
            pDict->fontMatrix[i] = fontMatrix[i];
        }
        pDict->hasFontMatrix = true;
    }
}

void FoFiType1C::readFDSelect()
{
    // Zero-filled: glyphs no range covers use the first font dictionary.
    fdSelect = static_cast<unsigned char*>(gmalloc(nGlyphs > 0 ? nGlyphs : 1));
    memset(fdSelect, 0, nGlyphs > 0 ? nGlyphs : 1);
    if (topDict.fdSelectOffset == 0) {
        return;
    }
    int pos = topDict.fdSelectOffset;
    if (!checkRegion(pos, 1)) {
        parsedOk = false;
        return;
    }
    int format = getU8(pos++, &parsedOk);
    if (!parsedOk) {
        return;
    }
    if (format == 0) {
        if (!checkRegion(pos, nGlyphs)) {
            parsedOk = false;
            return;
        }
        for (int gid = 0; gid < nGlyphs; ++gid) {
            int fd = data[pos + gid];
            fdSelect[gid] = static_cast<unsigned char>(fd < nFDs ? fd : 0);
        }
    } else if (format == 3) {
        int nRanges = getU16BE(pos, &parsedOk);
        int gid0 = getU16BE(pos + 2, &parsedOk);
        pos += 4;
        for (int i = 0; i < nRanges && parsedOk; ++i) {
            int fd = getU8(pos, &parsedOk);
            int gid1 = getU16BE(pos + 1, &parsedOk);
            if (!parsedOk) {
                return;
            }
            if (gid1 < gid0 || gid1 > nGlyphs) {
                parsedOk = false;
                return;
            }
            for (int gid = gid0; gid < gid1; ++gid) {
                fdSelect[gid] = static_cast<unsigned char>(fd < nFDs ? fd : 0);
            }
            gid0 = gid1;
            pos += 3;
        }
    }
}

void FoFiType1C::readCharset()
{
    if (topDict.charsetOffset == 0) {
        charset = fofiType1CISOAdobeCharset;
        charsetLength = 229;
        return;
    }
    if (topDict.charsetOffset == 1) {
        charset = fofiType1CExpertCharset;
        charsetLength = 166;
        return;
    }
    if (topDict.charsetOffset == 2) {
        charset = fofiType1CExpertSubsetCharset;
        charsetLength = 87;
        return;
    }
    int n = nGlyphs > 0 ? nGlyphs : 1;
    unsigned short* cs = static_cast<unsigned short*>(gmallocn(n, sizeof(unsigned short)));
    memset(cs, 0, static_cast<size_t>(n) * sizeof(unsigned short));
    int pos = topDict.charsetOffset;
    if (!checkRegion(pos, 1)) {
        parsedOk = false;
    }
    int format = parsedOk ? getU8(pos++, &parsedOk) : -1;
    if (format == 0) {
        for (int gid = 1; gid < nGlyphs && parsedOk; ++gid) {
            cs[gid] = static_cast<unsigned short>(getU16BE(pos, &parsedOk));
            pos += 2;
        }
    } else if (format == 1 || format == 2) {
        int gid = 1;
        while (gid < nGlyphs && parsedOk) {
            int c = getU16BE(pos, &parsedOk);
            int nLeft = format == 1 ? getU8(pos + 2, &parsedOk) : getU16BE(pos + 2, &parsedOk);
            pos += format == 1 ? 3 : 4;
            if (!parsedOk) {
                break;
            }
            for (int i = 0; i <= nLeft && gid < nGlyphs; ++i) {
                cs[gid++] = static_cast<unsigned short>(c++);
            }
        }
    }
    if (!parsedOk) {
        gfree(cs);
        charset = nullptr;
        charsetLength = 0;
        return;
    }
    charset = cs;
    charsetLength = n;
}

void FoFiType1C::buildEncoding()
{
    if (topDict.encodingOffset == 0) {
        encoding = fofiType1StandardEncoding;
        return;
    }
    if (topDict.encodingOffset == 1) {
        encoding = fofiType1ExpertEncoding;
        return;
    }
    char** enc = static_cast<char**>(gmallocn(256, sizeof(char*)));
    for (int i = 0; i < 256; ++i) {
        enc[i] = nullptr;
    }
    encoding = enc;

    // Reads stop the building at the first failure; only a failed name lookup fails the parse.
    bool ok = true;
    int pos = topDict.encodingOffset;
    if (!checkRegion(pos, 1)) {
        return;
    }
    int format = getU8(pos++, &ok);
    if (!ok) {
        return;
    }
    auto store = [&](int code, char* glyphName) {
        gfree(enc[code]);
        enc[code] = glyphName;
    };
    if ((format & 0x7f) == 0) {
        int nCodes = getU8(pos++, &ok);
        for (int i = 1; i <= nCodes && i < nGlyphs && ok; ++i) {
            int code = getU8(pos + i - 1, &ok);
            if (ok) {
                store(code, copyGlyphName(i, &parsedOk));
            }
        }
        pos += nCodes;
    } else if ((format & 0x7f) == 1) {
        int nRanges = getU8(pos++, &ok);
        int gid = 1;
        for (int i = 0; i < nRanges && ok; ++i) {
            int code = getU8(pos, &ok);
            int nLeft = getU8(pos + 1, &ok);
            pos += 2;
            for (int j = 0; j <= nLeft && gid < nGlyphs && ok; ++j, ++gid) {
                if (code + j <= 255) {
                    store(code + j, copyGlyphName(gid, &parsedOk));
                }
            }
        }
    }
    if ((format & 0x80) && ok) {
        int nSups = getU8(pos++, &ok);
        for (int i = 0; i < nSups && ok; ++i) {
            int code = getU8(pos, &ok);
            int sid = getU16BE(pos + 1, &ok);
            pos += 3;
            if (!ok) {
                break;
            }
            char buf[256];
            getString(sid, buf, &parsedOk);
            store(code, copyString(buf));
        }
    }
}
