// Type 2 charstrings translated into Type 1 charstrings, and the eexec writer they go through.
#include <cmath>
#include <cstring>

#include "pdf/document/base/GString.h"
#include "pdf/fonts/fofi/FoFiType1C.h"

namespace {

// Type 1 charstring operators written.
enum : int {
    t1HStem = 1,
    t1VStem = 3,
    t1VMoveTo = 4,
    t1RLineTo = 5,
    t1HLineTo = 6,
    t1VLineTo = 7,
    t1RRCurveTo = 8,
    t1ClosePath = 9,
    t1HSbW = 13,
    t1EndChar = 14,
    t1RMoveTo = 21,
    t1HMoveTo = 22,
    t1VHCurveTo = 30,
    t1HVCurveTo = 31,
};

// Subroutines may call each other; Type 2 allows ten levels of nesting.
constexpr int kMaxSubrDepth = 10;

void putOp(GString* buf, int op)
{
    if (op >= 0x0c00) {
        buf->append(static_cast<char>(12));
        buf->append(static_cast<char>(op & 0xff));
    } else {
        buf->append(static_cast<char>(op));
    }
}

// Type 1 encryption of one byte (eexec and charstrings differ only in the starting key).
unsigned char encryptByte(unsigned char b, unsigned short* r)
{
    unsigned char c = b ^ (*r >> 8);
    *r = static_cast<unsigned short>((c + *r) * 52845u + 22719u);
    return c;
}

int subrBias(int count)
{
    return count < 1240 ? 107 : count < 33900 ? 1131 : 32768;
}

} // namespace

void FoFiType1C::cvtNum(double x, bool isFP, GString* charBuf)
{
    unsigned char buf[12];
    int n = 0;
    if (isFP) {
        if (x >= -32768 && x < 32768) {
            int y = static_cast<int>(x * 256.0);
            buf[0] = 255;
            buf[1] = static_cast<unsigned char>(y >> 24);
            buf[2] = static_cast<unsigned char>(y >> 16);
            buf[3] = static_cast<unsigned char>(y >> 8);
            buf[4] = static_cast<unsigned char>(y);
            buf[5] = 255;
            buf[6] = 0;
            buf[7] = 0;
            buf[8] = 1;
            buf[9] = 0;
            buf[10] = 12;
            buf[11] = 12;
            n = 12;
        }
    } else {
        int y = clampToInt(x);
        if (y >= -107 && y <= 107) {
            buf[0] = static_cast<unsigned char>(y + 139);
            n = 1;
        } else if (y > 107 && y <= 1131) {
            y -= 108;
            buf[0] = static_cast<unsigned char>((y >> 8) + 247);
            buf[1] = static_cast<unsigned char>(y & 0xff);
            n = 2;
        } else if (y < -107 && y >= -1131) {
            y = -y - 108;
            buf[0] = static_cast<unsigned char>((y >> 8) + 251);
            buf[1] = static_cast<unsigned char>(y & 0xff);
            n = 2;
        } else {
            buf[0] = 255;
            buf[1] = static_cast<unsigned char>(y >> 24);
            buf[2] = static_cast<unsigned char>(y >> 16);
            buf[3] = static_cast<unsigned char>(y >> 8);
            buf[4] = static_cast<unsigned char>(y);
            n = 5;
        }
    }
    charBuf->append(reinterpret_cast<const char*>(buf), n);
}

void FoFiType1C::cvtGlyphWidth(bool useOp, GString* charBuf, const Type1CPrivateDict* pDict)
{
    double w;
    bool wFP;
    if (useOp && nOps > 0) {
        w = pDict->nominalWidthX + ops[0].num;
        wFP = pDict->nominalWidthXFP || ops[0].isFP;
        for (int i = 1; i < nOps; ++i) {
            ops[i - 1] = ops[i];
        }
        --nOps;
    } else {
        w = pDict->defaultWidthX;
        wFP = pDict->defaultWidthXFP;
    }
    cvtNum(0, false, charBuf);
    cvtNum(w, wFP, charBuf);
    putOp(charBuf, t1HSbW);
}

void FoFiType1C::cvtGlyph(int offset, int nBytes, GString* charBuf, const Type1CIndex* subrIdx,
                          const Type1CPrivateDict* pDict, bool top, int depth)
{
    if (depth > kMaxSubrDepth) {
        return;
    }
    int start = charBuf->getLength();
    if (top) {
        // Four lead bytes, which the Type 1 format discards.
        charBuf->append(static_cast<char>(73));
        charBuf->append(static_cast<char>(58));
        charBuf->append(static_cast<char>(147));
        charBuf->append(static_cast<char>(134));
        nOps = 0;
        nHints = 0;
        widthPending = true;
        openPath = false;
    }

    auto num = [&](int i) { cvtNum(ops[i].num, ops[i].isFP, charBuf); };
    auto numOf = [&](double x, bool fp) { cvtNum(x, fp, charBuf); };
    auto closeIfOpen = [&]() {
        if (openPath) {
            putOp(charBuf, t1ClosePath);
            openPath = false;
        }
    };
    auto width = [&](bool present) {
        if (widthPending) {
            cvtGlyphWidth(present, charBuf, pDict);
            widthPending = false;
        }
    };

    int pos = offset;
    int end = offset + nBytes;
    bool ok = true;
    while (pos < end) {
        pos = getOp(pos, true, &ok);
        if (!ok) {
            break;
        }
        if (nOps == 0 || ops[nOps - 1].isNum) {
            continue;
        }
        int op = ops[--nOps].op;
        bool keepStack = false;
        switch (op) {
        case 0x0001: // hstem
        case 0x0003: // vstem
        {
            width(nOps & 1);
            double edge = 0;
            bool edgeFP = false;
            for (int i = 0; i + 1 < nOps; i += 2) {
                double y = edge + ops[i].num;
                double h = ops[i + 1].num;
                bool fp = edgeFP || ops[i].isFP || ops[i + 1].isFP;
                edge = y + h;
                edgeFP = fp;
                if (h < 0) {
                    numOf(y + h, fp);
                    numOf(-h, fp);
                } else {
                    numOf(y, fp);
                    numOf(h, fp);
                }
                putOp(charBuf, op == 0x0001 ? t1HStem : t1VStem);
            }
            nHints += nOps / 2;
            break;
        }
        case 0x0012: // hstemhm
        case 0x0017: // vstemhm
            width(nOps & 1);
            nHints += nOps / 2;
            break;
        case 0x0013: // hintmask
        case 0x0014: // cntrmask
            width(nOps & 1);
            nHints += nOps / 2;
            pos += (nHints + 7) >> 3;
            break;
        case 0x0015: // rmoveto
            width(nOps == 3);
            closeIfOpen();
            if (nOps >= 2) {
                num(0);
                num(1);
                putOp(charBuf, t1RMoveTo);
            }
            break;
        case 0x0016: // hmoveto
        case 0x0004: // vmoveto
            width(nOps == 2);
            closeIfOpen();
            if (nOps >= 1) {
                num(0);
                putOp(charBuf, op == 0x0016 ? t1HMoveTo : t1VMoveTo);
            }
            break;
        case 0x0005: // rlineto
            for (int i = 0; i + 1 < nOps; i += 2) {
                num(i);
                num(i + 1);
                putOp(charBuf, t1RLineTo);
                openPath = true;
            }
            break;
        case 0x0006: // hlineto
        case 0x0007: // vlineto
            for (int i = 0; i < nOps; ++i) {
                num(i);
                bool horizontal = (op == 0x0006) == ((i & 1) == 0);
                putOp(charBuf, horizontal ? t1HLineTo : t1VLineTo);
                openPath = true;
            }
            break;
        case 0x0008: // rrcurveto
            for (int i = 0; i + 5 < nOps; i += 6) {
                for (int k = 0; k < 6; ++k) {
                    num(i + k);
                }
                putOp(charBuf, t1RRCurveTo);
                openPath = true;
            }
            break;
        case 0x0018: // rcurveline
        {
            if (nOps < 8) {
                break;
            }
            int i = 0;
            for (; i + 5 < nOps - 2; i += 6) {
                for (int k = 0; k < 6; ++k) {
                    num(i + k);
                }
                putOp(charBuf, t1RRCurveTo);
            }
            num(i);
            num(i + 1);
            putOp(charBuf, t1RLineTo);
            openPath = true;
            break;
        }
        case 0x0019: // rlinecurve
        {
            if (nOps < 8) {
                break;
            }
            int i = 0;
            for (; i + 1 < nOps - 6; i += 2) {
                num(i);
                num(i + 1);
                putOp(charBuf, t1RLineTo);
            }
            for (int k = 0; k < 6; ++k) {
                num(i + k);
            }
            putOp(charBuf, t1RRCurveTo);
            openPath = true;
            break;
        }
        case 0x001a: // vvcurveto
        case 0x001b: // hhcurveto
        {
            if (nOps < 4) {
                break;
            }
            int i = 0;
            double extra = 0;
            bool extraFP = false;
            if (nOps & 1) {
                extra = ops[0].num;
                extraFP = ops[0].isFP;
                i = 1;
            }
            for (; i + 3 < nOps; i += 4) {
                if (op == 0x001a) {
                    numOf(extra, extraFP);
                    num(i);
                    num(i + 1);
                    num(i + 2);
                    numOf(0, false);
                    num(i + 3);
                } else {
                    num(i);
                    numOf(extra, extraFP);
                    num(i + 1);
                    num(i + 2);
                    num(i + 3);
                    numOf(0, false);
                }
                putOp(charBuf, t1RRCurveTo);
                extra = 0;
                extraFP = false;
                openPath = true;
            }
            break;
        }
        case 0x001e: // vhcurveto
        case 0x001f: // hvcurveto
        {
            if (nOps < 4) {
                break;
            }
            bool vertical = op == 0x001e;
            for (int i = 0; i + 3 < nOps; i += 4) {
                bool last5 = i + 5 == nOps;
                if (last5) {
                    if (vertical) {
                        numOf(0, false);
                        num(i);
                        num(i + 1);
                        num(i + 2);
                        num(i + 3);
                        num(i + 4);
                    } else {
                        num(i);
                        numOf(0, false);
                        num(i + 1);
                        num(i + 2);
                        num(i + 4);
                        num(i + 3);
                    }
                    putOp(charBuf, t1RRCurveTo);
                } else {
                    for (int k = 0; k < 4; ++k) {
                        num(i + k);
                    }
                    putOp(charBuf, vertical ? t1VHCurveTo : t1HVCurveTo);
                }
                vertical = !vertical;
                openPath = true;
            }
            break;
        }
        case 0x0c23: // flex
            if (nOps >= 12) {
                for (int c = 0; c < 2; ++c) {
                    for (int k = 0; k < 6; ++k) {
                        num(6 * c + k);
                    }
                    putOp(charBuf, t1RRCurveTo);
                }
                openPath = true;
            }
            break;
        case 0x0c22: // hflex
            if (nOps >= 7) {
                num(0);
                numOf(0, false);
                num(1);
                num(2);
                num(3);
                numOf(0, false);
                putOp(charBuf, t1RRCurveTo);
                num(4);
                numOf(0, false);
                num(5);
                numOf(-ops[2].num, ops[2].isFP);
                num(6);
                numOf(0, false);
                putOp(charBuf, t1RRCurveTo);
                openPath = true;
            }
            break;
        case 0x0c24: // hflex1
            if (nOps >= 9) {
                for (int k = 0; k < 5; ++k) {
                    num(k);
                }
                numOf(0, false);
                putOp(charBuf, t1RRCurveTo);
                num(5);
                numOf(0, false);
                num(6);
                num(7);
                num(8);
                numOf(-(ops[1].num + ops[3].num + ops[7].num),
                      ops[1].isFP || ops[3].isFP || ops[7].isFP);
                putOp(charBuf, t1RRCurveTo);
                openPath = true;
            }
            break;
        case 0x0c25: // flex1
            if (nOps >= 11) {
                double dx = 0, dy = 0;
                bool fp = false;
                for (int k = 0; k < 10; k += 2) {
                    dx += ops[k].num;
                    dy += ops[k + 1].num;
                    fp = fp || ops[k].isFP || ops[k + 1].isFP;
                }
                for (int k = 0; k < 6; ++k) {
                    num(k);
                }
                putOp(charBuf, t1RRCurveTo);
                for (int k = 6; k < 10; ++k) {
                    num(k);
                }
                if (std::fabs(dx) > std::fabs(dy)) {
                    num(10);
                    numOf(-dy, fp);
                } else {
                    numOf(-dx, fp);
                    num(10);
                }
                putOp(charBuf, t1RRCurveTo);
                openPath = true;
            }
            break;
        case 0x000a: // callsubr
        case 0x001d: // callgsubr
        {
            keepStack = true;
            if (nOps < 1) {
                break;
            }
            const Type1CIndex* idx = op == 0x000a ? subrIdx : &gsubrIdx;
            int bias = op == 0x000a ? subrBias(subrIdx->count) : gsubrBias;
            int k = clampToInt(ops[nOps - 1].num) + bias;
            --nOps;
            if (!idx || idx->count <= 0 || k < 0 || k >= idx->count) {
                break;
            }
            Type1CIndexVal val{0, 0};
            bool subOk = true;
            getIndexVal(idx, k, &val, &subOk);
            if (subOk) {
                cvtGlyph(val.pos, val.len, charBuf, subrIdx, pDict, false, depth + 1);
            }
            break;
        }
        case 0x000b: // return
            keepStack = true;
            break;
        case 0x000e: // endchar
            width(nOps == 1 || nOps == 5);
            closeIfOpen();
            if (nOps == 4) {
                numOf(0, false);
                for (int k = 0; k < 4; ++k) {
                    num(k);
                }
                putOp(charBuf, 0x0c06);
            } else {
                putOp(charBuf, t1EndChar);
            }
            break;
        case 0x000f:
            width(nOps >= 1);
            break;
        default:
            break;
        }
        if (!keepStack) {
            nOps = 0;
        }
    }

    if (top) {
        // Charstring encryption, key 4330.
        unsigned short r = 4330;
        char* p = charBuf->getCString() + start;
        for (int i = start; i < charBuf->getLength(); ++i, ++p) {
            *p = static_cast<char>(encryptByte(static_cast<unsigned char>(*p), &r));
        }
    }
}

void FoFiType1C::eexecWriteCharstring(EexecBuf* eb, const unsigned char* s, int n)
{
    static const char hex[] = "0123456789ABCDEF";
    for (int i = 0; i < n; ++i) {
        unsigned char c = encryptByte(s[i], &eb->r);
        if (eb->ascii) {
            char pair[2] = {hex[c >> 4], hex[c & 0x0f]};
            eb->outputFunc(eb->outputStream, pair, 2);
            eb->line += 2;
            if (eb->line == 64) {
                eb->outputFunc(eb->outputStream, "\n", 1);
                eb->line = 0;
            }
        } else {
            eb->outputFunc(eb->outputStream, reinterpret_cast<const char*>(&c), 1);
        }
    }
}

void FoFiType1C::eexecWrite(EexecBuf* eb, const char* s)
{
    eexecWriteCharstring(eb, reinterpret_cast<const unsigned char*>(s),
                         static_cast<int>(std::strlen(s)));
}

void FoFiType1C::eexecCvtGlyph(EexecBuf* eb, const char* glyphName, int offset, int nBytes,
                               const Type1CIndex* subrIdx, const Type1CPrivateDict* pDict)
{
    GString* charBuf = new GString();
    cvtGlyph(offset, nBytes, charBuf, subrIdx, pDict, true, 0);
    GString* head = GString::format("/{0:s} {1:d} RD ", glyphName, charBuf->getLength());
    eexecWrite(eb, head->getCString());
    eexecWriteCharstring(eb, reinterpret_cast<const unsigned char*>(charBuf->getCString()),
                         charBuf->getLength());
    eexecWrite(eb, " ND\n");
    delete head;
    delete charBuf;
}

void FoFiType1C::writePSString(const char* s, FoFiOutputFunc outputFunc, void* outputStream)
{
    char buf[80];
    int n = 0;
    buf[n++] = '(';
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        unsigned char c = *p;
        if (c == '(' || c == ')' || c == '\\') {
            buf[n++] = '\\';
            buf[n++] = static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x80) {
            buf[n++] = '\\';
            buf[n++] = static_cast<char>('0' + ((c >> 6) & 7));
            buf[n++] = static_cast<char>('0' + ((c >> 3) & 7));
            buf[n++] = static_cast<char>('0' + (c & 7));
        } else {
            buf[n++] = static_cast<char>(c);
        }
        if (n >= 64) {
            buf[n++] = '\\';
            buf[n++] = '\n';
            outputFunc(outputStream, buf, n);
            n = 0;
        }
    }
    buf[n++] = ')';
    outputFunc(outputStream, buf, n);
}
