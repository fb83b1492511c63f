#pragma once
// Huffman-coded segments for the tests (T.88 6.4 and 6.5 with SBHUFF / SDHUFF set, 7.4.13 code
// tables): symbol dictionaries whose height classes are collective bitmaps (stored plain or MMR
// coded), text regions with a symbol code table sent in run codes, and user code tables.
#include <string>
#include <vector>

#include "tests/pdf/streams/jbig2/HuffTestTables.h"
#include "tests/pdf/streams/jbig2/Jbig2TestEncoder.h"

namespace jbig2test {

// A user code table: lines from low upward, each (prefix length, range length), then the
// prefix lengths of the lower range, the upper range and (when oobLen >= 0) out-of-band.
struct UserTable {
    int32_t low, high;
    std::vector<std::pair<int, int>> lines;
    int lowerLen, upperLen, oobLen = -1;
    int prefBits = 4, rangeBits = 4;
    int padding = 0; // zero bytes after the table's bits

    HuffTableDef def() const
    {
        std::vector<HuffLine> v;
        int64_t cur = low;
        for (const auto& l : lines) {
            v.push_back(R(cur, cur + (int64_t(1) << l.second) - 1, l.first, l.second));
            cur += int64_t(1) << l.second;
        }
        v.push_back(Lo(int64_t(low) - 1, lowerLen));
        v.push_back(Up(high, upperLen));
        if (oobLen >= 0) {
            v.push_back(Oob(oobLen));
        }
        return huffDef("user", v);
    }
    // The data of a code table segment (type 53).
    std::string segmentData() const
    {
        std::string d;
        put8(d, (oobLen >= 0 ? 1 : 0) | ((prefBits - 1) << 1) | ((rangeBits - 1) << 4));
        put32(d, static_cast<uint32_t>(low));
        put32(d, static_cast<uint32_t>(high));
        BitWriter w;
        for (const auto& l : lines) {
            w.put(static_cast<uint64_t>(l.first), prefBits);
            w.put(static_cast<uint64_t>(l.second), rangeBits);
        }
        w.put(static_cast<uint64_t>(lowerLen), prefBits);
        w.put(static_cast<uint64_t>(upperLen), prefBits);
        if (oobLen >= 0) {
            w.put(static_cast<uint64_t>(oobLen), prefBits);
        }
        return d + w.bytes() + std::string(static_cast<size_t>(padding), '\0');
    }
};

// The MMR code of b without end-of-block, as a collective bitmap carries it.
inline std::string mmrBytes(const Bits& b)
{
    return mmrRegionData(b, 0, 0, 0).substr(18);
}

struct HuffDictOptions {
    int dhSel = 0, dwSel = 0, bmSizeSel = 0; // table selectors as the flags carry them
    const HuffTableDef *userDH = nullptr, *userDW = nullptr, *userBMSize = nullptr;
    std::vector<bool> classMmr;  // per height class, cycled; empty: all stored plain
    std::vector<int> exportRuns; // empty: export all
};

// Symbols sorted by height; one height class per run of equal heights.
inline std::string huffSymbolDictData(const std::vector<Bits>& syms, const HuffDictOptions& o)
{
    const HuffTableDef& dh = o.dhSel == 0 ? stdTable(4) : o.dhSel == 1 ? stdTable(5) : *o.userDH;
    const HuffTableDef& dw = o.dwSel == 0 ? stdTable(2) : o.dwSel == 1 ? stdTable(3) : *o.userDW;
    const HuffTableDef& bm = o.bmSizeSel == 0 ? stdTable(1) : *o.userBMSize;
    std::vector<int> runs = o.exportRuns;
    if (runs.empty()) {
        runs = {0, static_cast<int>(syms.size())};
    }
    int exported = 0;
    for (size_t i = 1; i < runs.size(); i += 2) {
        exported += runs[i];
    }
    std::string d;
    put16(d, static_cast<uint32_t>(1 | (o.dhSel << 2) | (o.dwSel << 4) | (o.bmSizeSel << 6)));
    put32(d, static_cast<uint32_t>(exported));
    put32(d, static_cast<uint32_t>(syms.size()));
    BitWriter w;
    int height = 0;
    size_t i = 0, cls = 0;
    while (i < syms.size()) {
        huffEncode(w, dh, syms[i].h - height);
        height = syms[i].h;
        int width = 0, total = 0;
        size_t first = i;
        for (; i < syms.size() && syms[i].h == height; ++i) {
            huffEncode(w, dw, syms[i].w - width);
            width = syms[i].w;
            total += width;
        }
        huffEncodeOob(w, dw);
        Bits coll(total, height);
        int x = 0;
        for (size_t k = first; k < i; ++k) {
            coll.combine(syms[k], x, 0, 4);
            x += syms[k].w;
        }
        bool mmr = !o.classMmr.empty() && o.classMmr[cls % o.classMmr.size()];
        std::string data = mmr ? mmrBytes(coll) : packRows(coll, false);
        huffEncode(w, bm, mmr ? static_cast<int64_t>(data.size()) : 0);
        w.putBytes(data);
        ++cls;
    }
    for (int r : runs) {
        huffEncode(w, stdTable(1), r);
    }
    return d + w.bytes();
}

// A new symbol of a Huffman dictionary with refinement/aggregate coding: one earlier symbol
// refined (ref >= 0), or several earlier symbols laid out top-left in one strip (aggregate).
struct RefAggSymbol {
    int w, h;
    int ref = -1, rdx = 0, rdy = 0;
    unsigned seed = 0;
    std::vector<std::pair<int, int>> parts; // aggregate: (symbol, S), all at T 0
};

// The bitmap such a symbol stands for, given the symbols before it.
inline Bits refAggBitmap(const RefAggSymbol& n, const std::vector<Bits>& before)
{
    Bits t(n.w, n.h);
    if (n.ref >= 0) {
        t.combine(before[static_cast<size_t>(n.ref)], n.rdx, n.rdy, 4);
        Bits noise = testPicture(t.w, t.h, n.seed);
        for (int y = 1; y < t.h; y += 3) {
            for (int x = 0; x < t.w; ++x) {
                t.set(x, y, t.get(x, y) ^ noise.get(x, y));
            }
        }
    } else {
        for (const auto& part : n.parts) {
            t.combine(before[static_cast<size_t>(part.first)], part.second, 0, 0);
        }
    }
    return t;
}

// A Huffman dictionary with refinement/aggregate coding over numInput symbols of referred-to
// dictionaries (inputs); new symbols sorted by height; all symbols exported.
inline std::string huffRefAggDictData(const std::vector<Bits>& inputs,
                                      const std::vector<RefAggSymbol>& news, int rTempl,
                                      bool marker = true)
{
    const int ratx[2] = {-1, -1}, raty[2] = {-1, -1};
    std::string d;
    put16(d, static_cast<uint32_t>(1 | 2 | (rTempl << 12)));
    if (rTempl == 0) {
        for (int k = 0; k < 2; ++k) {
            put8(d, ratx[k]);
            put8(d, raty[k]);
        }
    }
    put32(d, static_cast<uint32_t>(inputs.size() + news.size()));
    put32(d, static_cast<uint32_t>(news.size()));
    const unsigned codeLen =
        codeLength(inputs.size() + news.size() < 2 ? 2 : inputs.size() + news.size());
    std::vector<Bits> all = inputs;
    BitWriter w;
    MQTestEncoder refEnc(1 << 14); // the dictionary's refinement contexts
    int height = 0;
    size_t i = 0;
    while (i < news.size()) {
        huffEncode(w, stdTable(4), news[i].h - height);
        height = news[i].h;
        int width = 0;
        for (; i < news.size() && news[i].h == height; ++i) {
            const RefAggSymbol& n = news[i];
            huffEncode(w, stdTable(2), n.w - width);
            width = n.w;
            Bits bm = refAggBitmap(n, all);
            if (n.ref >= 0) {
                huffEncode(w, stdTable(1), 1);
                w.put(static_cast<uint64_t>(n.ref), static_cast<int>(codeLen));
                huffEncode(w, stdTable(15), n.rdx);
                huffEncode(w, stdTable(15), n.rdy);
                refEnc.init();
                encodeRefinement(refEnc, bm, all[static_cast<size_t>(n.ref)], rTempl, false, n.rdx,
                                 n.rdy, ratx, raty, 0);
                std::string coded = refEnc.finish(marker);
                huffEncode(w, stdTable(1), static_cast<int64_t>(coded.size()));
                w.putBytes(coded);
            } else {
                // A text region of one strip at T 0 with the fixed tables F, H, K and refinement
                // on (no instance refined).
                huffEncode(w, stdTable(1), static_cast<int64_t>(n.parts.size()));
                huffEncode(w, stdTable(11), 1);
                huffEncode(w, stdTable(11), 1); // STRIPT back to 0
                int curS = 0;
                for (size_t k = 0; k < n.parts.size(); ++k) {
                    const auto& part = n.parts[k];
                    if (k == 0) {
                        huffEncode(w, stdTable(6), part.second);
                    } else {
                        huffEncode(w, stdTable(8), part.second - curS);
                    }
                    w.put(static_cast<uint64_t>(part.first), static_cast<int>(codeLen));
                    w.put(0, 1);
                    curS = part.second + all[static_cast<size_t>(part.first)].w - 1;
                }
                huffEncodeOob(w, stdTable(8));
            }
            all.push_back(bm);
        }
        huffEncodeOob(w, stdTable(2));
    }
    huffEncode(w, stdTable(1), 0);
    huffEncode(w, stdTable(1), static_cast<int64_t>(all.size()));
    return d + w.bytes();
}

// The symbols a dictionary made by huffSymbolDictData exports.
inline std::vector<Bits> exportedSymbols(const std::vector<Bits>& syms, std::vector<int> runs)
{
    if (runs.empty()) {
        return syms;
    }
    std::vector<Bits> out;
    size_t i = 0;
    for (size_t k = 0; k < runs.size(); ++k) {
        for (int n = 0; n < runs[k]; ++n, ++i) {
            if (k % 2) {
                out.push_back(syms[i]);
            }
        }
    }
    return out;
}

struct HuffPlaced {
    int sym, s, curT; // curT: the instance's T within its strip
    // A refined instance: size deltas, reference offsets and the seed of the changed pixels.
    bool ri = false;
    int rdw = 0, rdh = 0, rdx = 0, rdy = 0;
    unsigned seed = 0;
};

// The bitmap a refined instance ends up as: the symbol at the reference offset of T.88 6.4.11
// (floor(RDW / 2) + RDX, floor(RDH / 2) + RDY) in the resized box, some pixels flipped.
inline Bits refinedTarget(const Bits& sym, const HuffPlaced& p)
{
    Bits t(sym.w + p.rdw, sym.h + p.rdh);
    int dx = (p.rdw >> 1) + p.rdx, dy = (p.rdh >> 1) + p.rdy;
    t.combine(sym, dx, dy, 4);
    Bits noise = testPicture(t.w, t.h, p.seed);
    for (int y = 0; y < t.h; y += 2) {
        for (int x = 0; x < t.w; ++x) {
            t.set(x, y, t.get(x, y) ^ noise.get(x, y));
        }
    }
    return t;
}
struct HuffStrip {
    int t; // STRIPT, a multiple of the strip size
    std::vector<HuffPlaced> inst;
};

struct HuffTextOptions {
    int fsSel = 0, dsSel = 0, dtSel = 0;
    const HuffTableDef *userFS = nullptr, *userDS = nullptr, *userDT = nullptr;
    int logStrips = 0, refCorner = 1, transposed = 0, sOffset = 0, combOp = 0, defPixel = 0;
    // Symbol code lengths (0: symbol not coded); empty: all symbols with equal lengths.
    std::vector<int> symLens;
    int firstDT = 1; // the DT that sets the initial STRIPT
    // Refinement: template, size and offset tables (0 B.14, 1 B.15), and whether the coded
    // refinement data ends with the 0xFFAC marker.
    bool refine = false;
    int rTempl = 0, rdwSel = 0, rdhSel = 0, rdxSel = 0, rdySel = 0;
    bool rMarker = true;
    int64_t rSizeExtra = 0; // added to the refinement data size written (a false size)
};

// The symbol code table in run codes (T.88 7.4.3.1.7), then the symbol codes.
inline HuffTableDef writeSymbolCodeTable(BitWriter& w, std::vector<int> lens)
{
    struct Run {
        int code, extra, extraBits;
    };
    std::vector<Run> runs;
    for (size_t i = 0; i < lens.size();) {
        size_t n = 1;
        while (i + n < lens.size() && lens[i + n] == lens[i]) {
            ++n;
        }
        if (lens[i] == 0 && n >= 11) {
            n = n > 138 ? 138 : n;
            runs.push_back({34, static_cast<int>(n) - 11, 7});
        } else if (lens[i] == 0 && n >= 3) {
            n = n > 10 ? 10 : n;
            runs.push_back({33, static_cast<int>(n) - 3, 3});
        } else if (i > 0 && lens[i - 1] == lens[i] && n >= 3) {
            n = n > 6 ? 6 : n;
            runs.push_back({32, static_cast<int>(n) - 3, 2});
        } else {
            n = 1;
            runs.push_back({lens[i], 0, 0});
        }
        i += n;
    }
    std::vector<int> used(35, 0);
    int nUsed = 0;
    for (const Run& r : runs) {
        nUsed += used[static_cast<size_t>(r.code)] ? 0 : 1;
        used[static_cast<size_t>(r.code)] = 1;
    }
    int len = 1;
    while ((1 << len) < nUsed) {
        ++len;
    }
    std::vector<HuffLine> runLines;
    for (int k = 0; k < 35; ++k) {
        int pl = used[static_cast<size_t>(k)] ? len : 0;
        w.put(static_cast<uint64_t>(pl), 4);
        runLines.push_back(R(k, k, pl, 0));
    }
    HuffTableDef runTable = huffDef("runs", runLines);
    for (const Run& r : runs) {
        w.put(runTable.codes[static_cast<size_t>(r.code)], len);
        w.put(static_cast<uint64_t>(r.extra), r.extraBits);
    }
    w.align();
    std::vector<HuffLine> symLines;
    for (size_t i = 0; i < lens.size(); ++i) {
        symLines.push_back(R(static_cast<int64_t>(i), static_cast<int64_t>(i), lens[i], 0));
    }
    return huffDef("symbols", symLines);
}

inline std::string huffTextRegionData(size_t numSyms, const std::vector<HuffStrip>& strips, int w,
                                      int h, const HuffTextOptions& o,
                                      const std::vector<Bits>& syms)
{
    const HuffTableDef& fs = o.fsSel == 0 ? stdTable(6) : o.fsSel == 1 ? stdTable(7) : *o.userFS;
    const HuffTableDef& ds = o.dsSel == 0   ? stdTable(8)
                             : o.dsSel == 1 ? stdTable(9)
                             : o.dsSel == 2 ? stdTable(10)
                                            : *o.userDS;
    const HuffTableDef& dt = o.dtSel == 0   ? stdTable(11)
                             : o.dtSel == 1 ? stdTable(12)
                             : o.dtSel == 2 ? stdTable(13)
                                            : *o.userDT;
    std::vector<int> lens = o.symLens;
    if (lens.empty()) {
        lens.assign(numSyms, static_cast<int>(codeLength(numSyms < 2 ? 2 : numSyms)));
    }
    size_t numInst = 0;
    for (const HuffStrip& s : strips) {
        numInst += s.inst.size();
    }
    std::string d = regionInfo(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0, 0, 0);
    put16(d,
          static_cast<uint32_t>(1 | (o.refine ? 2 : 0) | (o.logStrips << 2) | (o.refCorner << 4) |
                                (o.transposed << 6) | (o.combOp << 7) | (o.defPixel << 9) |
                                ((o.sOffset & 0x1f) << 10) | (o.rTempl << 15)));
    put16(d, static_cast<uint32_t>(o.fsSel | (o.dsSel << 2) | (o.dtSel << 4) | (o.rdwSel << 6) |
                                   (o.rdhSel << 8) | (o.rdxSel << 10) | (o.rdySel << 12)));
    const int ratx[2] = {-1, -1}, raty[2] = {-1, -1};
    if (o.refine && o.rTempl == 0) {
        for (int k = 0; k < 2; ++k) {
            put8(d, ratx[k]);
            put8(d, raty[k]);
        }
    }
    put32(d, static_cast<uint32_t>(numInst));
    auto rdTable = [](int sel) -> const HuffTableDef& { return stdTable(sel ? 15 : 14); };
    MQTestEncoder refEnc(1 << 14); // one set of refinement contexts for the region
    BitWriter bw;
    HuffTableDef symTable = writeSymbolCodeTable(bw, lens);
    const int stripSize = 1 << o.logStrips;
    huffEncode(bw, dt, o.firstDT);
    int stripT = -o.firstDT * stripSize, firstS = 0;
    for (const HuffStrip& s : strips) {
        huffEncode(bw, dt, (s.t - stripT) / stripSize);
        stripT = s.t;
        int curS = 0;
        for (size_t k = 0; k < s.inst.size(); ++k) {
            const HuffPlaced& p = s.inst[k];
            if (k == 0) {
                huffEncode(bw, fs, p.s - firstS);
                firstS = p.s;
            } else {
                huffEncode(bw, ds, p.s - curS - o.sOffset);
            }
            if (stripSize > 1) {
                bw.put(static_cast<uint64_t>(p.curT), o.logStrips);
            }
            bw.put(symTable.codes[static_cast<size_t>(p.sym)], lens[static_cast<size_t>(p.sym)]);
            Bits b = syms[static_cast<size_t>(p.sym)];
            if (o.refine) {
                bw.put(p.ri ? 1 : 0, 1);
            }
            if (o.refine && p.ri) {
                Bits target = refinedTarget(b, p);
                huffEncode(bw, rdTable(o.rdwSel), p.rdw);
                huffEncode(bw, rdTable(o.rdhSel), p.rdh);
                huffEncode(bw, rdTable(o.rdxSel), p.rdx);
                huffEncode(bw, rdTable(o.rdySel), p.rdy);
                refEnc.init();
                encodeRefinement(refEnc, target, b, o.rTempl, false, (p.rdw >> 1) + p.rdx,
                                 (p.rdh >> 1) + p.rdy, ratx, raty, 0);
                std::string coded = refEnc.finish(o.rMarker);
                huffEncode(bw, stdTable(1), static_cast<int64_t>(coded.size()) + o.rSizeExtra);
                bw.putBytes(coded);
                b = target;
            }
            curS = p.s + (o.transposed ? b.h - 1 : b.w - 1);
        }
        huffEncodeOob(bw, ds);
    }
    return d + bw.bytes();
}

// The region the text region above describes, drawn the plain way.
inline Bits placeStrips(const std::vector<Bits>& syms, const std::vector<HuffStrip>& strips, int w,
                        int h, const HuffTextOptions& o)
{
    Bits out(w, h, o.defPixel);
    for (const HuffStrip& s : strips) {
        for (const HuffPlaced& p : s.inst) {
            Bits b = syms[static_cast<size_t>(p.sym)];
            if (o.refine && p.ri) {
                b = refinedTarget(b, p);
            }
            int t = s.t + p.curT;
            if (!o.transposed) {
                out.combine(b, p.s, (o.refCorner & 1) ? t : t - (b.h - 1), o.combOp);
            } else {
                out.combine(b, (o.refCorner & 2) ? t - (b.w - 1) : t, p.s, o.combOp);
            }
        }
    }
    return out;
}

} // namespace jbig2test
