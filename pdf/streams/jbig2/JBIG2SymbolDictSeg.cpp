// Symbol dictionary segments: new symbols by height class (generic, refined or aggregate coding,
// or Huffman-coded collective bitmaps), then the export of symbols to the dictionary.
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
#include "pdf/streams/jbig2/JBIG2Stream.h"
#include "pdf/streams/jbig2/JBIG2SymbolDict.h"

namespace {

// The longest symbol code: IAID statistics hold 2^(length + 1) contexts, one byte each, so
// a segment announcing more than 2^24 symbols (32 MB of statistics) is refused.
constexpr unsigned int maxSymCodeLen = 24;

unsigned int symbolCodeLength(uint64_t numSyms, bool huff)
{
    if (numSyms < 2) {
        return huff ? 1 : 0;
    }
    unsigned int len = 0;
    while ((uint64_t(1) << len) < numSyms) {
        ++len;
    }
    return len;
}

} // namespace

bool JBIG2Stream::readSymbolDictSeg(unsigned int segNum, unsigned int, unsigned int* refSegs,
                                    unsigned int nRefSegs)
{
    const int pos = static_cast<int>(getPos());
    unsigned int flags;
    int sdATX[4] = {0, 0, 0, 0}, sdATY[4] = {0, 0, 0, 0}, sdrATX[2] = {0, 0}, sdrATY[2] = {0, 0};
    unsigned int numExSyms, numNewSyms;
    if (!readUWord(&flags)) {
        error(errSyntaxError, pos, "Unexpected EOF in JBIG2 stream");
        return false;
    }
    bool huff = flags & 1;
    bool refAgg = (flags >> 1) & 1;
    unsigned int huffDH = (flags >> 2) & 3;
    unsigned int huffDW = (flags >> 4) & 3;
    unsigned int huffBMSize = (flags >> 6) & 1;
    unsigned int huffAggInst = (flags >> 7) & 1;
    bool contextUsed = (flags >> 8) & 1;
    bool contextRetained = (flags >> 9) & 1;
    unsigned int sdTemplate = (flags >> 10) & 3;
    unsigned int sdrTemplate = (flags >> 12) & 1;
    bool ok = true;
    if (!huff) {
        int n = sdTemplate == 0 ? 4 : 1;
        for (int i = 0; ok && i < n; ++i) {
            ok = readByte(&sdATX[i]) && readByte(&sdATY[i]);
        }
    }
    if (ok && refAgg && sdrTemplate == 0) {
        ok = readByte(&sdrATX[0]) && readByte(&sdrATY[0]) && readByte(&sdrATX[1]) &&
             readByte(&sdrATY[1]);
    }
    if (!ok || !readULong(&numExSyms) || !readULong(&numNewSyms)) {
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return false;
    }

    // Input symbols from the referred-to dictionaries; code tables for the user choices.
    uint64_t numInputSyms = 0;
    JBIG2SymbolDict* inputSymbolDict = nullptr;
    std::vector<JBIG2CodeTable*> codeTables;
    for (unsigned int i = 0; i < nRefSegs; ++i) {
        JBIG2Segment* seg = findSegment(refSegs[i]);
        if (!seg) {
            continue;
        }
        if (seg->getType() == jbig2SegSymbolDict) {
            inputSymbolDict = static_cast<JBIG2SymbolDict*>(seg);
            numInputSyms += inputSymbolDict->getSize();
        } else if (seg->getType() == jbig2SegCodeTable) {
            codeTables.push_back(static_cast<JBIG2CodeTable*>(seg));
        }
    }
    if (numInputSyms > UINT_MAX || numInputSyms + numNewSyms > UINT_MAX) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Too many input symbols in JBIG2 symbol dictionary");
        error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
        return false;
    }
    unsigned int symCodeLen = symbolCodeLength(numInputSyms + numNewSyms, huff);
    if (symCodeLen > maxSymCodeLen) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Too many symbols in JBIG2 symbol dictionary");
        return false;
    }

    // The symbol list grows as symbols are decoded: the announced count drives no allocation.
    std::vector<JBIG2Bitmap*> symbols;
    symbols.reserve(static_cast<size_t>(numInputSyms) + (numNewSyms < 4096 ? numNewSyms : 4096));
    for (unsigned int i = 0; i < nRefSegs; ++i) {
        JBIG2Segment* seg = findSegment(refSegs[i]);
        if (seg && seg->getType() == jbig2SegSymbolDict) {
            JBIG2SymbolDict* dict = static_cast<JBIG2SymbolDict*>(seg);
            for (unsigned int k = 0; k < dict->getSize(); ++k) {
                symbols.push_back(dict->getBitmap(k));
            }
        }
    }

    const JBIG2HuffmanTable *huffDHTable = nullptr, *huffDWTable = nullptr,
                            *huffBMSizeTable = nullptr, *huffAggInstTable = nullptr;
    if (huff) {
        size_t next = 0;
        auto user = [&]() -> const JBIG2HuffmanTable* {
            return next < codeTables.size() ? codeTables[next++]->getHuffTable() : nullptr;
        };
        huffDHTable = huffDH == 0 ? huffTableD : huffDH == 1 ? huffTableE : user();
        huffDWTable = huffDW == 0 ? huffTableB : huffDW == 1 ? huffTableC : user();
        huffBMSizeTable = huffBMSize == 0 ? huffTableA : user();
        huffAggInstTable = huffAggInst == 0 ? huffTableA : user();
        if (!huffDHTable || !huffDWTable || !huffBMSizeTable || !huffAggInstTable) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Missing code table in JBIG2 symbol dictionary");
            return false;
        }
    }

    if (!huff) {
        resetGenericStats(sdTemplate, contextUsed && inputSymbolDict
                                          ? inputSymbolDict->getGenericRegionStats()
                                          : nullptr);
        resetIntStats(static_cast<int>(symCodeLen));
        arithDecoder->start();
    } else {
        huffDecoder->reset();
    }
    if (refAgg) {
        resetRefinementStats(sdrTemplate, contextUsed && inputSymbolDict
                                              ? inputSymbolDict->getRefinementRegionStats()
                                              : nullptr);
    }

    const size_t firstNew = symbols.size();
    JBIG2SymbolDict* symbolDict = nullptr;
    auto fail = [&]() {
        for (size_t k = firstNew; k < symbols.size(); ++k) {
            delete symbols[k];
        }
        delete symbolDict;
        return false;
    };
    auto decodeIntOf = [&](int* x, const JBIG2HuffmanTable* table, JArithmeticDecoderStats* stats) {
        return huff ? huffDecoder->decodeInt(x, table) : arithDecoder->decodeInt(x, stats);
    };

    // Height classes.
    int64_t symHeight = 0;
    unsigned int decoded = 0;
    std::vector<int64_t> classWidths;
    while (decoded < numNewSyms) {
        if (dataOverrun()) {
            error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
            return fail();
        }
        int dh = 0;
        decodeIntOf(&dh, huffDHTable, iadhStats);
        if (dh < 0 && -int64_t(dh) >= symHeight) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Bad delta-height value in JBIG2 symbol dictionary");
            return fail();
        }
        symHeight += dh;
        int64_t symWidth = 0;
        classWidths.clear();
        while (true) {
            int dw;
            if (!decodeIntOf(&dw, huffDWTable, iadwStats)) {
                break;
            }
            if (dw < 0 && -int64_t(dw) >= symWidth) {
                error(errSyntaxError, static_cast<int>(getPos()),
                      "Bad delta-width value in JBIG2 symbol dictionary");
                return fail();
            }
            if (decoded >= numNewSyms) {
                error(errSyntaxError, static_cast<int>(getPos()),
                      "Too many symbols in JBIG2 symbol dictionary");
                return fail();
            }
            if (dataOverrun()) {
                error(errSyntaxError, static_cast<int>(getPos()), "Unexpected EOF in JBIG2 stream");
                return fail();
            }
            symWidth += dw;
            if (!JBIG2Bitmap::shapeAllowed(symWidth, symHeight)) {
                newBitmap(symWidth, symHeight); // reports and stops decoding
                return fail();
            }
            JBIG2Bitmap* sym = nullptr;
            if (huff && !refAgg) {
                classWidths.push_back(symWidth);
                ++decoded;
                continue;
            }
            if (refAgg) {
                int refAggNum;
                if (!decodeIntOf(&refAggNum, huffAggInstTable, iaaiStats)) {
                    break;
                }
                if (refAggNum == 1) {
                    unsigned int symID;
                    int refDX = 0, refDY = 0;
                    if (huff) {
                        int bmSize = 0;
                        symID = huffDecoder->readBits(symCodeLen);
                        huffDecoder->decodeInt(&refDX, huffTableO);
                        huffDecoder->decodeInt(&refDY, huffTableO);
                        huffDecoder->decodeInt(&bmSize, huffTableA);
                        huffDecoder->reset();
                        startSizedArithData(bmSize);
                    } else {
                        symID = arithDecoder->decodeIAID(symCodeLen, iaidStats);
                        arithDecoder->decodeInt(&refDX, iardxStats);
                        arithDecoder->decodeInt(&refDY, iardyStats);
                    }
                    if (symID >= symbols.size() || !symbols[symID]) {
                        if (huff) {
                            endSizedArithData();
                        }
                        error(errSyntaxError, static_cast<int>(getPos()),
                              "Invalid symbol ID in JBIG2 symbol dictionary");
                        return fail();
                    }
                    sym = readGenericRefinementRegion(static_cast<int>(symWidth),
                                                      static_cast<int>(symHeight),
                                                      static_cast<int>(sdrTemplate), false,
                                                      symbols[symID], refDX, refDY, sdrATX, sdrATY);
                    if (huff) {
                        endSizedArithData();
                    }
                } else {
                    sym = readTextRegion(
                        huff, true, static_cast<int>(symWidth), static_cast<int>(symHeight),
                        static_cast<unsigned int>(refAggNum), 0, static_cast<int>(symbols.size()),
                        nullptr, symCodeLen, symbols.data(), 0, 0, 0, 1, 0, huffTableF, huffTableH,
                        huffTableK, huffTableO, huffTableO, huffTableO, huffTableO, huffTableA,
                        sdrTemplate, sdrATX, sdrATY);
                }
            } else {
                sym = readGenericBitmap(false, static_cast<int>(symWidth),
                                        static_cast<int>(symHeight), static_cast<int>(sdTemplate),
                                        false, false, nullptr, sdATX, sdATY, 0);
            }
            if (!sym) {
                return fail();
            }
            symbols.push_back(sym);
            ++decoded;
        }

        // A Huffman class without refinement is one collective bitmap cut into its symbols.
        if (huff && !refAgg && !classWidths.empty()) {
            int bmSize = 0;
            huffDecoder->decodeInt(&bmSize, huffBMSizeTable);
            huffDecoder->reset();
            int64_t totalWidth = 0;
            for (int64_t cw : classWidths) {
                totalWidth += cw;
            }
            JBIG2Bitmap* collBitmap;
            if (bmSize == 0) {
                collBitmap = newBitmap(totalWidth, symHeight);
                if (!collBitmap) {
                    return fail();
                }
                collBitmap->clearToZero();
                unsigned char* p = collBitmap->getDataPtr();
                int n = collBitmap->getDataSize();
                for (int k = 0; k < n; ++k) {
                    unsigned int c;
                    if (!readUByte(&c)) {
                        break;
                    }
                    p[k] = static_cast<unsigned char>(c);
                }
            } else {
                if (!JBIG2Bitmap::shapeAllowed(totalWidth, symHeight)) {
                    newBitmap(totalWidth, symHeight);
                    return fail();
                }
                collBitmap = readGenericBitmap(true, static_cast<int>(totalWidth),
                                               static_cast<int>(symHeight), 0, false, false,
                                               nullptr, nullptr, nullptr, bmSize);
                if (!collBitmap) {
                    return fail();
                }
            }
            int64_t x = 0;
            for (int64_t cw : classWidths) {
                symbols.push_back(collBitmap->getSlice(static_cast<unsigned int>(x), 0,
                                                       static_cast<unsigned int>(cw),
                                                       static_cast<unsigned int>(symHeight)));
                x += cw;
            }
            delete collBitmap;
        }
    }

    // Export runs alternate, starting with symbols not exported.
    const size_t total = symbols.size();
    if (numExSyms > total) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Too few symbols in JBIG2 symbol dictionary");
        return fail();
    }
    symbolDict = new JBIG2SymbolDict(segNum, numExSyms);
    size_t i = 0;
    unsigned int j = 0;
    bool ex = false;
    bool prevZero = false;
    while (i < total) {
        int run;
        bool got = huff ? huffDecoder->decodeInt(&run, huffTableA)
                        : arithDecoder->decodeInt(&run, iaexStats);
        // A run that cannot be decoded, is negative, or is a second empty run in a row would
        // leave the export where it is.
        if (!got || run < 0 || (run == 0 && prevZero) || dataOverrun()) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Bad export run in JBIG2 symbol dictionary");
            return fail();
        }
        prevZero = run == 0;
        if (uint64_t(i) + unsigned(run) > total ||
            (ex && uint64_t(j) + unsigned(run) > numExSyms)) {
            error(errSyntaxError, static_cast<int>(getPos()),
                  "Too many exported symbols in JBIG2 symbol dictionary");
            return fail();
        }
        if (ex) {
            for (int k = 0; k < run; ++k) {
                if (!symbols[i]) {
                    error(errSyntaxError, static_cast<int>(getPos()),
                          "Invalid symbol ID in JBIG2 symbol dictionary");
                    return fail();
                }
                symbolDict->setBitmap(j++, symbols[i++]->copy());
            }
        } else {
            i += static_cast<size_t>(run);
        }
        ex = !ex;
    }
    if (j != numExSyms) {
        error(errSyntaxError, static_cast<int>(getPos()),
              "Too few symbols in JBIG2 symbol dictionary");
        return fail();
    }

    for (size_t k = firstNew; k < symbols.size(); ++k) {
        delete symbols[k];
    }
    if (contextRetained && !huff) {
        symbolDict->setGenericRegionStats(genericRegionStats->copy());
        if (refAgg) {
            symbolDict->setRefinementRegionStats(refinementRegionStats->copy());
        }
    }
    segments->append(symbolDict);
    return true;
}
