// Text region segments: symbol instances placed along strips, optionally refined.
#include <climits>
#include <vector>

#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/gmem.h"
#include "pdf/streams/jbig2/JArithmeticDecoder.h"
#include "pdf/streams/jbig2/JArithmeticDecoderStats.h"
#include "pdf/streams/jbig2/JBIG2Bitmap.h"
#include "pdf/streams/jbig2/JBIG2CodeTable.h"
#include "pdf/streams/jbig2/JBIG2HuffmanDecoder.h"
#include "pdf/streams/jbig2/JBIG2MMRDecoder.h"
#include "pdf/streams/jbig2/JBIG2Stream.h"
#include "pdf/streams/jbig2/JBIG2SymbolDict.h"

namespace {

// The longest symbol code: IAID statistics hold 2^(length + 1) contexts, one byte each, so
// a segment announcing more than 2^24 symbols (32 MB of statistics) is refused.
constexpr unsigned int maxSymCodeLen = 24;
// What a symbol instance counts against the pixel budget besides what it draws: an 8 x 8 area
// for its integer decodings, a 64 x 64 one more when its symbol number is bad and reported.
constexpr int instanceCost = 8;
constexpr int reportCost = 64;

// Positions are sums modulo 2^32 read back as signed pixel positions.
inline int wrap(int64_t v)
{
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

} // namespace

void JBIG2Stream::resetIntStats(int symCodeLen)
{
    iadhStats->reset();
    iadwStats->reset();
    iaexStats->reset();
    iaaiStats->reset();
    iadtStats->reset();
    iaitStats->reset();
    iafsStats->reset();
    iadsStats->reset();
    iardxStats->reset();
    iardyStats->reset();
    iardwStats->reset();
    iardhStats->reset();
    iariStats->reset();
    int size = 1 << (symCodeLen + 1);
    if (iaidStats->getEntryCount() == size) {
        iaidStats->reset();
    } else {
        delete iaidStats;
        iaidStats = new JArithmeticDecoderStats(size);
    }
}

void JBIG2Stream::readTextRegionSeg(unsigned int segNum, bool imm, bool, unsigned int,
                                    unsigned int* refSegs, unsigned int nRefSegs)
{
    unsigned int w, h, x, y, segInfoFlags, flags, huffFlags = 0, numInstances;
    int atx[2] = {0, 0}, aty[2] = {0, 0};
    if (!readULong(&w) || !readULong(&h) || !readULong(&x) || !readULong(&y) ||
        !readUByte(&segInfoFlags) || !readUWord(&flags)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return;
    }
    bool huff = flags & 1;
    bool refine = (flags >> 1) & 1;
    unsigned int logStrips = (flags >> 2) & 3;
    unsigned int refCorner = (flags >> 4) & 3;
    unsigned int transposed = (flags >> 6) & 1;
    unsigned int combOp = (flags >> 7) & 3;
    unsigned int defPixel = (flags >> 9) & 1;
    int sOffset = static_cast<int>((flags >> 10) & 0x1f);
    if (sOffset & 0x10) {
        sOffset -= 0x20;
    }
    unsigned int templ = (flags >> 15) & 1;
    bool ok = true;
    if (huff) {
        ok = readUWord(&huffFlags);
    }
    if (ok && refine && templ == 0) {
        ok = readByte(&atx[0]) && readByte(&aty[0]) && readByte(&atx[1]) && readByte(&aty[1]);
    }
    if (!ok || !readULong(&numInstances)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return;
    }

    uint64_t numSyms = 0;
    std::vector<JBIG2CodeTable*> codeTables;
    for (unsigned int i = 0; i < nRefSegs; ++i) {
        JBIG2Segment* seg = findSegment(refSegs[i]);
        if (!seg) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Invalid segment reference in JBIG2 text region");
            return;
        }
        if (seg->getType() == jbig2SegSymbolDict) {
            numSyms += static_cast<JBIG2SymbolDict*>(seg)->getSize();
        } else if (seg->getType() == jbig2SegCodeTable) {
            codeTables.push_back(static_cast<JBIG2CodeTable*>(seg));
        }
    }
    unsigned int symCodeLen = 0;
    while ((uint64_t(1) << symCodeLen) < numSyms) {
        ++symCodeLen;
    }
    if (huff && symCodeLen == 0) {
        symCodeLen = 1;
    }
    if (numSyms > UINT_MAX || numSyms > INT_MAX || symCodeLen > maxSymCodeLen) {
        error(errSyntaxError, static_cast<int>(getPos()), "Too many symbols in JBIG2 text region");
        return;
    }
    std::vector<JBIG2Bitmap*> syms;
    syms.reserve(static_cast<size_t>(numSyms));
    for (unsigned int i = 0; i < nRefSegs; ++i) {
        JBIG2Segment* seg = findSegment(refSegs[i]);
        if (seg->getType() == jbig2SegSymbolDict) {
            JBIG2SymbolDict* dict = static_cast<JBIG2SymbolDict*>(seg);
            for (unsigned int k = 0; k < dict->getSize(); ++k) {
                syms.push_back(dict->getBitmap(k));
            }
        }
    }

    const JBIG2HuffmanTable *fsTable = nullptr, *dsTable = nullptr, *dtTable = nullptr,
                            *rdwTable = nullptr, *rdhTable = nullptr, *rdxTable = nullptr,
                            *rdyTable = nullptr, *rSizeTable = nullptr;
    JBIG2HuffmanTable* symCodeTab = nullptr;
    if (huff) {
        size_t next = 0;
        auto user = [&]() -> const JBIG2HuffmanTable* {
            return next < codeTables.size() ? codeTables[next++]->getHuffTable() : nullptr;
        };
        unsigned int v = huffFlags & 3;
        fsTable = v == 0 ? huffTableF : v == 1 ? huffTableG : user();
        v = (huffFlags >> 2) & 3;
        dsTable = v == 0 ? huffTableH : v == 1 ? huffTableI : v == 2 ? huffTableJ : user();
        v = (huffFlags >> 4) & 3;
        dtTable = v == 0 ? huffTableK : v == 1 ? huffTableL : v == 2 ? huffTableM : user();
        const JBIG2HuffmanTable** refTables[4] = {&rdwTable, &rdhTable, &rdxTable, &rdyTable};
        for (int k = 0; k < 4; ++k) {
            v = (huffFlags >> (6 + 2 * k)) & 3;
            *refTables[k] = v == 0 ? huffTableN : v == 1 ? huffTableO : user();
        }
        rSizeTable = ((huffFlags >> 14) & 1) == 0 ? huffTableA : user();
        if (!fsTable || !dsTable || !dtTable || !rdwTable || !rdhTable || !rdxTable || !rdyTable ||
            !rSizeTable) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Missing code table in JBIG2 text region");
            return;
        }

        // The symbol code table, itself coded with run codes (T.88 7.4.3.1.7).
        huffDecoder->reset();
        JBIG2HuffmanTable runLengthTab[36];
        for (int k = 0; k < 35; ++k) {
            runLengthTab[k].rangeLow = k < 32 ? k : k == 32 ? 259 : k == 33 ? 515 : 523;
            runLengthTab[k].prefixLen = huffDecoder->readBits(4);
            runLengthTab[k].rangeLen = k < 32 ? 0 : k == 32 ? 2 : k == 33 ? 3 : 7;
            runLengthTab[k].prefix = 0;
        }
        runLengthTab[35] = {0, 0, jbig2HuffmanEOT, 0};
        JBIG2HuffmanDecoder::buildTable(runLengthTab, 35);

        symCodeTab = static_cast<JBIG2HuffmanTable*>(
            gmallocn(static_cast<int>(numSyms) + 1, sizeof(JBIG2HuffmanTable)));
        for (unsigned int k = 0; k < numSyms; ++k) {
            symCodeTab[k] = {static_cast<int>(k), 0, 0, 0};
        }
        unsigned int i = 0;
        while (i < numSyms) {
            int j;
            if (!huffDecoder->decodeInt(&j, runLengthTab) || dataOverrun()) {
                error(errSyntaxError, static_cast<int>(getPos()),
                      "Bad symbol code table in JBIG2 text region");
                gfree(symCodeTab);
                return;
            }
            if (j > 0x200) {
                for (j -= 0x200; j && i < numSyms; --j) {
                    symCodeTab[i++].prefixLen = 0;
                }
            } else if (j > 0x100) {
                // A repeat needs a length before it.
                if (i == 0) {
                    error(errSyntaxError, static_cast<int>(getPos()),
                          "Bad symbol code table in JBIG2 text region");
                    gfree(symCodeTab);
                    return;
                }
                for (j -= 0x100; j && i < numSyms; --j) {
                    symCodeTab[i].prefixLen = symCodeTab[i - 1].prefixLen;
                    ++i;
                }
            } else {
                symCodeTab[i++].prefixLen = static_cast<unsigned int>(j);
            }
        }
        symCodeTab[numSyms] = {0, 0, jbig2HuffmanEOT, 0};
        JBIG2HuffmanDecoder::buildTable(symCodeTab, static_cast<unsigned int>(numSyms));
        huffDecoder->reset();
    } else {
        resetIntStats(static_cast<int>(symCodeLen));
        arithDecoder->start();
    }
    if (refine) {
        resetRefinementStats(templ, nullptr);
    }

    JBIG2Bitmap* bitmap = nullptr;
    if (JBIG2Bitmap::shapeAllowed(w, h)) {
        bitmap = readTextRegion(huff, refine, static_cast<int>(w), static_cast<int>(h),
                                numInstances, logStrips, static_cast<int>(numSyms), symCodeTab,
                                symCodeLen, syms.data(), defPixel, combOp, transposed, refCorner,
                                sOffset, fsTable, dsTable, dtTable, rdwTable, rdhTable, rdxTable,
                                rdyTable, rSizeTable, templ, atx, aty);
    } else {
        newBitmap(w, h); // reports and stops decoding
    }
    gfree(symCodeTab);
    if (!bitmap) {
        return;
    }
    if (imm) {
        drawRegion(bitmap, x, y, h, segInfoFlags & 7);
    } else {
        bitmap->setSegNum(segNum);
        segments->append(bitmap);
    }
}

void JBIG2Stream::startSizedArithData(int size)
{
    unsigned int length = size > 0 ? static_cast<unsigned int>(size) : 0;
    // Never past the segment's data.
    if (segDataLength != 0xffffffff) {
        uint64_t used = uint64_t(byteCounter) + arithDecoder->getBytesRead() +
                        huffDecoder->getByteCounter() + mmrDecoder->getByteCounter();
        uint64_t left = used < segDataLength ? segDataLength - used : 0;
        length = length > left ? static_cast<unsigned int>(left) : length;
    }
    length = length > INT_MAX ? INT_MAX : length;
    sizedArithLength = length;
    sizedArithStart = arithDecoder->getBytesRead();
    arithDecoder->attachStream(curStream, static_cast<int>(length));
    arithDecoder->start();
}

void JBIG2Stream::endSizedArithData()
{
    unsigned int taken = arithDecoder->getBytesRead() - sizedArithStart;
    arithDecoder->attachStream(curStream);
    for (; taken < sizedArithLength; ++taken) {
        unsigned int c;
        if (!readUByte(&c)) {
            break;
        }
    }
}

JBIG2Bitmap* JBIG2Stream::readTextRegion(
    bool huff, bool refine, int w, int h, unsigned int numInstances, unsigned int logStrips,
    int numSyms, const JBIG2HuffmanTable* symCodeTab, unsigned int symCodeLen, JBIG2Bitmap** syms,
    unsigned int defPixel, unsigned int combOp, unsigned int transposed, unsigned int refCorner,
    int sOffset, const JBIG2HuffmanTable* huffFSTable, const JBIG2HuffmanTable* huffDSTable,
    const JBIG2HuffmanTable* huffDTTable, const JBIG2HuffmanTable* huffRDWTable,
    const JBIG2HuffmanTable* huffRDHTable, const JBIG2HuffmanTable* huffRDXTable,
    const JBIG2HuffmanTable* huffRDYTable, const JBIG2HuffmanTable* huffRSizeTable,
    unsigned int templ, int* atx, int* aty)
{
    JBIG2Bitmap* bitmap = newBitmap(w, h);
    if (!bitmap) {
        return nullptr;
    }
    if (defPixel) {
        bitmap->clearToOne();
    } else {
        bitmap->clearToZero();
    }
    const int64_t strips = int64_t(1) << logStrips;
    auto decodeIntOf = [&](int* x, const JBIG2HuffmanTable* table, JArithmeticDecoderStats* stats) {
        return huff ? huffDecoder->decodeInt(x, table) : arithDecoder->decodeInt(x, stats);
    };

    // Strip and S positions are kept modulo 2^32, as the standard's sums are.
    int t = 0;
    decodeIntOf(&t, huffDTTable, iadtStats);
    uint32_t stripT = static_cast<uint32_t>(-(int64_t(t) * strips));
    uint32_t firstS = 0;
    unsigned int inst = 0;
    while (inst < numInstances) {
        if (dataOverrun()) {
            break;
        }
        t = 0;
        decodeIntOf(&t, huffDTTable, iadtStats);
        stripT += static_cast<uint32_t>(int64_t(t) * strips);
        int dfs = 0;
        decodeIntOf(&dfs, huffFSTable, iafsStats);
        firstS += static_cast<uint32_t>(dfs);
        uint32_t curS = firstS;
        while (true) {
            if (dataOverrun()) {
                inst = numInstances;
                break;
            }
            int curT = 0;
            if (strips > 1) {
                if (huff) {
                    curT = static_cast<int>(huffDecoder->readBits(logStrips));
                } else {
                    arithDecoder->decodeInt(&curT, iaitStats);
                }
            }
            int tt = static_cast<int>(stripT + static_cast<uint32_t>(curT));
            unsigned int symID;
            if (huff) {
                if (symCodeTab) {
                    int id = -1;
                    huffDecoder->decodeInt(&id, symCodeTab);
                    symID = static_cast<unsigned int>(id);
                } else {
                    symID = huffDecoder->readBits(symCodeLen);
                }
            } else {
                symID = arithDecoder->decodeIAID(symCodeLen, iaidStats);
            }
            // Every instance costs a few integer decodings whatever it draws, and a bad symbol
            // number a report: both count, so that instances which cost no data stay bounded.
            if (!chargeDecodedPixels(instanceCost, instanceCost)) {
                return bitmap;
            }
            if (symID >= static_cast<unsigned int>(numSyms) || !syms[symID]) {
                if (!chargeDecodedPixels(reportCost, reportCost)) {
                    return bitmap;
                }
                error(errSyntaxError, static_cast<int>(getPos()),
                      "Invalid symbol number in JBIG2 text region");
            } else {
                JBIG2Bitmap* symbolBitmap = syms[symID];
                JBIG2Bitmap* refined = nullptr;
                int ri = 0;
                if (refine) {
                    if (huff) {
                        ri = static_cast<int>(huffDecoder->readBit());
                    } else {
                        arithDecoder->decodeInt(&ri, iariStats);
                    }
                }
                if (ri) {
                    int rdw = 0, rdh = 0, rdx = 0, rdy = 0, bmSize = 0;
                    decodeIntOf(&rdw, huffRDWTable, iardwStats);
                    decodeIntOf(&rdh, huffRDHTable, iardhStats);
                    decodeIntOf(&rdx, huffRDXTable, iardxStats);
                    decodeIntOf(&rdy, huffRDYTable, iardyStats);
                    if (huff) {
                        huffDecoder->decodeInt(&bmSize, huffRSizeTable);
                        huffDecoder->reset();
                        startSizedArithData(bmSize);
                    }
                    int64_t rw = int64_t(symbolBitmap->getWidth()) + rdw;
                    int64_t rh = int64_t(symbolBitmap->getHeight()) + rdh;
                    int64_t refDX = (int64_t(rdw) >> 1) + rdx;
                    int64_t refDY = (int64_t(rdh) >> 1) + rdy;
                    if (!JBIG2Bitmap::shapeAllowed(rw, rh) || refDX < INT_MIN || refDX > INT_MAX ||
                        refDY < INT_MIN || refDY > INT_MAX) {
                        newBitmap(rw, rh);
                        if (huff) {
                            endSizedArithData();
                        }
                        if (!stopDecoding) {
                            error(errSyntaxError, static_cast<int>(getPos()),
                                  "Bad refinement in JBIG2 text region");
                            stopDecoding = true;
                        }
                        return bitmap;
                    }
                    refined = readGenericRefinementRegion(
                        static_cast<int>(rw), static_cast<int>(rh), static_cast<int>(templ), false,
                        symbolBitmap, static_cast<int>(refDX), static_cast<int>(refDY), atx, aty);
                    if (huff) {
                        endSizedArithData();
                    }
                    if (!refined) {
                        return bitmap;
                    }
                    symbolBitmap = refined;
                }
                // Drawing counts like decoding: many large instances over one spot cost as
                // much.
                if (!chargeDecodedPixels(symbolBitmap->getWidth(), symbolBitmap->getHeight())) {
                    delete refined;
                    return bitmap;
                }
                int bw = symbolBitmap->getWidth() - 1;
                int bh = symbolBitmap->getHeight() - 1;
                int s = static_cast<int>(curS);
                if (!transposed) {
                    // Bottom corners (0 bottom-left, 2 bottom-right) hang the symbol above T.
                    int yy = (refCorner & 1) ? tt : wrap(int64_t(tt) - bh);
                    bitmap->combine(symbolBitmap, s, yy, combOp);
                    curS += static_cast<uint32_t>(bw);
                } else {
                    // Right corners (2, 3) put the symbol left of T.
                    int xx = (refCorner & 2) ? wrap(int64_t(tt) - bw) : tt;
                    bitmap->combine(symbolBitmap, xx, s, combOp);
                    curS += static_cast<uint32_t>(bh);
                }
                delete refined;
            }
            ++inst;
            int ds;
            if (!decodeIntOf(&ds, huffDSTable, iadsStats)) {
                break;
            }
            if (inst >= numInstances) {
                break;
            }
            curS += static_cast<uint32_t>(sOffset) + static_cast<uint32_t>(ds);
        }
    }
    return bitmap;
}
