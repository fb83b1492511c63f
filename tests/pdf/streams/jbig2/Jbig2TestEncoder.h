#pragma once
// A small JBIG2 encoder written from ITU-T T.88 for the tests: segment headers, page information,
// generic regions (arithmetic under the four templates with TPGDON, or MMR through libtiff's G4
// coder), refinement regions, symbol dictionaries and text regions, pattern dictionaries and
// halftone regions. Contexts are computed pixel by pixel from the standard's templates, apart
// from the decoder's own code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <tiffio.h>
#include <unistd.h>

#include "tests/pdf/streams/jbig2/MQTestEncoder.h"
#include "tests/support/TempFolder.h"

namespace jbig2test {

struct Bits {
    int w = 0, h = 0;
    std::vector<uint8_t> px; // one byte per pixel, 1 = black

    Bits() = default;
    Bits(int wA, int hA, int fill = 0)
        : w(wA), h(hA), px(size_t(wA) * hA, static_cast<uint8_t>(fill))
    { }
    int get(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : px[size_t(y) * w + x];
    }
    void set(int x, int y, int v)
    {
        if (x >= 0 && y >= 0 && x < w && y < h) {
            px[size_t(y) * w + x] = static_cast<uint8_t>(v);
        }
    }
    bool operator==(const Bits& o) const { return w == o.w && h == o.h && px == o.px; }
    // Draws src at (x, y) under a combination operator (0 OR, 1 AND, 2 XOR, 3 XNOR, 4 REPLACE).
    void combine(const Bits& src, int x, int y, int op)
    {
        for (int sy = 0; sy < src.h; ++sy) {
            for (int sx = 0; sx < src.w; ++sx) {
                int dx = x + sx, dy = y + sy;
                if (dx < 0 || dy < 0 || dx >= w || dy >= h) {
                    continue;
                }
                int d = get(dx, dy), s = src.get(sx, sy), r;
                switch (op) {
                case 0:
                    r = d | s;
                    break;
                case 1:
                    r = d & s;
                    break;
                case 2:
                    r = d ^ s;
                    break;
                case 3:
                    r = 1 - (d ^ s);
                    break;
                case 4:
                    r = s;
                    break;
                default:
                    r = d;
                    break;
                }
                set(dx, dy, r);
            }
        }
    }
};

// A deterministic pseudo-random picture: blobs and lines, so that typical prediction and the
// contexts all get exercised.
inline Bits testPicture(int w, int h, unsigned seed)
{
    Bits b(w, h);
    unsigned s = seed * 2654435761u + 1;
    auto rnd = [&]() {
        s = s * 1103515245u + 12345u;
        return (s >> 16) & 0x7fff;
    };
    for (int i = 0; i < (w * h) / 60 + 1; ++i) {
        int cx = static_cast<int>(rnd() % static_cast<unsigned>(w)),
            cy = static_cast<int>(rnd() % static_cast<unsigned>(h));
        int r = static_cast<int>(rnd() % 4) + 1;
        for (int y = cy - r; y <= cy + r; ++y) {
            for (int x = cx - r; x <= cx + r; ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                    b.set(x, y, 1);
                }
            }
        }
    }
    // Some repeated rows for typical prediction.
    for (int y = 1; y < h; y += 7) {
        for (int x = 0; x < w; ++x) {
            b.set(x, y, b.get(x, y - 1));
        }
    }
    return b;
}

inline void put32(std::string& s, uint32_t v)
{
    for (int i = 3; i >= 0; --i) {
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    }
}
inline void put16(std::string& s, uint32_t v)
{
    s.push_back(static_cast<char>((v >> 8) & 0xff));
    s.push_back(static_cast<char>(v & 0xff));
}
inline void put8(std::string& s, int v)
{
    s.push_back(static_cast<char>(v & 0xff));
}

// A segment: header (T.88 7.2) then data. A length of -1 writes 0xFFFFFFFF.
inline std::string segment(uint32_t num, int type, const std::string& data,
                           std::vector<uint32_t> refs = {}, int64_t length = -2, uint32_t page = 1)
{
    std::string s;
    put32(s, num);
    put8(s, type | (page > 255 ? 0x40 : 0));
    if (refs.size() <= 4) {
        put8(s, static_cast<int>(refs.size() << 5));
    } else {
        put32(s, static_cast<uint32_t>(0xe0000000u | refs.size()));
        for (size_t i = 0; i < (refs.size() + 8) / 8; ++i) {
            put8(s, 0);
        }
    }
    for (uint32_t r : refs) {
        if (num <= 256) {
            put8(s, static_cast<int>(r));
        } else if (num <= 65536) {
            put16(s, r);
        } else {
            put32(s, r);
        }
    }
    if (page > 255) {
        put32(s, page);
    } else {
        put8(s, static_cast<int>(page));
    }
    put32(s, length == -2 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(length));
    return s + data;
}

inline std::string pageInfo(uint32_t w, uint32_t h, int defPixel = 0, int stripe = 0, int defOp = 0)
{
    std::string d;
    put32(d, w);
    put32(d, h);
    put32(d, 0);
    put32(d, 0);
    put8(d, (defPixel << 2) | (defOp << 3));
    put16(d, stripe ? (0x8000 | stripe) : 0);
    return d;
}

inline std::string regionInfo(uint32_t w, uint32_t h, uint32_t x, uint32_t y, int op)
{
    std::string d;
    put32(d, w);
    put32(d, h);
    put32(d, x);
    put32(d, y);
    put8(d, op);
    return d;
}

// T.88 6.2.5.3 contexts, pixel by pixel.
inline unsigned genericContext(const Bits& b, int x, int y, int templ, const int* atx,
                               const int* aty)
{
    auto p = [&](int dx, int dy) { return static_cast<unsigned>(b.get(x + dx, y + dy)); };
    unsigned c = 0;
    auto push = [&](unsigned bit) { c = (c << 1) | bit; };
    switch (templ) {
    case 0:
        push(p(-1, -2));
        push(p(0, -2));
        push(p(1, -2));
        push(p(-2, -1));
        push(p(-1, -1));
        push(p(0, -1));
        push(p(1, -1));
        push(p(2, -1));
        push(p(-4, 0));
        push(p(-3, 0));
        push(p(-2, 0));
        push(p(-1, 0));
        for (int i = 0; i < 4; ++i) {
            push(p(atx[i], aty[i]));
        }
        break;
    case 1:
        push(p(-1, -2));
        push(p(0, -2));
        push(p(1, -2));
        push(p(2, -2));
        push(p(-2, -1));
        push(p(-1, -1));
        push(p(0, -1));
        push(p(1, -1));
        push(p(2, -1));
        push(p(-3, 0));
        push(p(-2, 0));
        push(p(-1, 0));
        push(p(atx[0], aty[0]));
        break;
    case 2:
        push(p(-1, -2));
        push(p(0, -2));
        push(p(1, -2));
        push(p(-2, -1));
        push(p(-1, -1));
        push(p(0, -1));
        push(p(1, -1));
        push(p(-2, 0));
        push(p(-1, 0));
        push(p(atx[0], aty[0]));
        break;
    default:
        push(p(-3, -1));
        push(p(-2, -1));
        push(p(-1, -1));
        push(p(0, -1));
        push(p(1, -1));
        push(p(-4, 0));
        push(p(-3, 0));
        push(p(-2, 0));
        push(p(-1, 0));
        push(p(atx[0], aty[0]));
        break;
    }
    return c;
}

// The SLTP contexts in the layout above (T.88 Figures 8 to 11).
inline const unsigned kTpgdContext[4] = {0x3953, 0x079a, 0x00e3, 0x018b};

// Generic region coding (T.88 6.2.5.7) into enc; skip marks pixels not coded.
inline void encodeGeneric(MQTestEncoder& enc, const Bits& b, int templ, bool tpgdon, const int* atx,
                          const int* aty, const Bits* skip = nullptr,
                          const unsigned* tpContexts = kTpgdContext)
{
    int ltp = 0;
    for (int y = 0; y < b.h; ++y) {
        if (tpgdon) {
            bool same = true;
            for (int x = 0; x < b.w && same; ++x) {
                same = b.get(x, y) == b.get(x, y - 1);
            }
            int sltp = (same ? 1 : 0) ^ ltp;
            enc.encodeBit(tpContexts[templ], sltp);
            ltp = same ? 1 : 0;
            if (ltp) {
                continue;
            }
        }
        for (int x = 0; x < b.w; ++x) {
            if (skip && skip->get(x, y)) {
                continue;
            }
            enc.encodeBit(genericContext(b, x, y, templ, atx, aty), b.get(x, y));
        }
    }
}

inline std::string atBytes(int templ, const int* atx, const int* aty)
{
    std::string d;
    for (int i = 0; i < (templ == 0 ? 4 : 1); ++i) {
        put8(d, atx[i]);
        put8(d, aty[i]);
    }
    return d;
}

inline const int kDefaultAtx[4] = {3, -3, 2, -2};
inline const int kDefaultAty[4] = {-1, -1, -2, -2};

// The data of an arithmetic generic region segment (type 36/38/39).
inline std::string genericRegionData(const Bits& b, uint32_t x, uint32_t y, int op, int templ,
                                     bool tpgdon, const int* atx = kDefaultAtx,
                                     const int* aty = kDefaultAty)
{
    std::string d = regionInfo(static_cast<uint32_t>(b.w), static_cast<uint32_t>(b.h), x, y, op);
    put8(d, (templ << 1) | (tpgdon ? 8 : 0));
    d += atBytes(templ, atx, aty);
    MQTestEncoder enc(1 << 16);
    encodeGeneric(enc, b, templ, tpgdon, atx, aty);
    return d + enc.finish();
}

// T.6 (G4) coding of b by libtiff, as MMR data (no EOFB).
inline std::string g4(const Bits& b)
{
    testsupport::TempFolder folder("jbig2g4");
    if (!folder.ok()) {
        return {};
    }
    const std::string file = folder / "g4.tif";
    const char* path = file.c_str();
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path, "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(b.w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(b.h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(b.h));
    std::vector<uint8_t> row(static_cast<size_t>((b.w + 7) / 8));
    for (int y = 0; y < b.h; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < b.w; ++x) {
            if (b.get(x, y)) {
                row[static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
        }
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tif);
    tif = TIFFOpen(path, "r");
    std::string out;
    if (tif) {
        uint64_t* counts = nullptr;
        TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
        out.resize(counts[0]);
        TIFFReadRawStrip(tif, 0, out.data(), static_cast<tmsize_t>(out.size()));
        TIFFClose(tif);
    }
    return out;
}

// The data of an MMR generic region segment; with eofb the data ends with 0x001001 (for a
// segment of unknown length).
inline std::string mmrRegionData(const Bits& b, uint32_t x, uint32_t y, int op, bool eofb = false)
{
    std::string d = regionInfo(static_cast<uint32_t>(b.w), static_cast<uint32_t>(b.h), x, y, op);
    put8(d, 1);
    std::string coded = g4(b);
    // libtiff ends the strip with EOFB at any bit position: cut it off at the bit level, then
    // put it back (eofb) or fill the last byte with 1 bits (vertical-0 codes nobody reads).
    std::vector<int> bits;
    for (char ch : coded) {
        for (int i = 7; i >= 0; --i) {
            bits.push_back((static_cast<unsigned char>(ch) >> i) & 1);
        }
    }
    while (!bits.empty() && bits.back() == 0) {
        bits.pop_back();
    }
    if (bits.size() >= 24) {
        bits.resize(bits.size() - 24);
    }
    if (eofb) {
        for (int i = 0; i < 24; ++i) {
            bits.push_back(i == 11 || i == 23);
        }
    }
    while (bits.size() % 8) {
        bits.push_back(eofb ? 0 : 1);
    }
    coded.clear();
    for (size_t i = 0; i < bits.size(); i += 8) {
        int v = 0;
        for (int k = 0; k < 8; ++k) {
            v = (v << 1) | bits[i + static_cast<size_t>(k)];
        }
        coded.push_back(static_cast<char>(v));
    }
    return d + coded;
}

// T.88 6.3.5.3 refinement contexts.
inline unsigned refinementContext(const Bits& b, const Bits& ref, int x, int y, int templ, int dx,
                                  int dy, const int* atx, const int* aty)
{
    auto n = [&](int ox, int oy) { return static_cast<unsigned>(b.get(x + ox, y + oy)); };
    auto r = [&](int ox, int oy) {
        return static_cast<unsigned>(ref.get(x + ox - dx, y + oy - dy));
    };
    unsigned c = 0;
    auto push = [&](unsigned bit) { c = (c << 1) | bit; };
    if (templ == 0) {
        push(n(0, -1));
        push(n(1, -1));
        push(n(-1, 0));
        push(r(0, -1));
        push(r(1, -1));
        push(r(-1, 0));
        push(r(0, 0));
        push(r(1, 0));
        push(r(-1, 1));
        push(r(0, 1));
        push(r(1, 1));
        push(n(atx[0], aty[0]));
        push(r(atx[1], aty[1]));
    } else {
        push(n(-1, -1));
        push(n(0, -1));
        push(n(1, -1));
        push(n(-1, 0));
        push(r(0, -1));
        push(r(-1, 0));
        push(r(0, 0));
        push(r(1, 0));
        push(r(0, 1));
        push(r(1, 1));
    }
    return c;
}

// Refinement coding (T.88 6.3.5.6) of b against ref, into enc (the refinement contexts use
// their own table: offset contexts by base).
inline void encodeRefinement(MQTestEncoder& enc, const Bits& b, const Bits& ref, int templ,
                             bool tpgron, int dx, int dy, const int* atx, const int* aty,
                             unsigned base)
{
    int ltp = 0;
    for (int y = 0; y < b.h; ++y) {
        if (tpgron) {
            // A row is typical when every pixel whose 3x3 reference neighbourhood is uniform
            // equals that neighbourhood's colour.
            bool typical = true;
            for (int x = 0; x < b.w && typical; ++x) {
                int s = 0;
                for (int oy = -1; oy <= 1; ++oy) {
                    for (int ox = -1; ox <= 1; ++ox) {
                        s += ref.get(x + ox - dx, y + oy - dy);
                    }
                }
                if ((s == 0 && b.get(x, y)) || (s == 9 && !b.get(x, y))) {
                    typical = false;
                }
            }
            int bit = (typical ? 1 : 0) ^ ltp;
            enc.encodeBit(base + (templ ? 0x008u : 0x040u), bit);
            ltp = typical ? 1 : 0;
        }
        for (int x = 0; x < b.w; ++x) {
            if (ltp) {
                int s = 0;
                for (int oy = -1; oy <= 1; ++oy) {
                    for (int ox = -1; ox <= 1; ++ox) {
                        s += ref.get(x + ox - dx, y + oy - dy);
                    }
                }
                if (s == 0 || s == 9) {
                    continue;
                }
            }
            enc.encodeBit(base + refinementContext(b, ref, x, y, templ, dx, dy, atx, aty),
                          b.get(x, y));
        }
    }
}

// Bits as the page rows a PBM (P4) holds: 1 = black, rows padded to bytes.
inline std::string packRows(const Bits& b, bool invert)
{
    std::string out;
    for (int y = 0; y < b.h; ++y) {
        for (int x0 = 0; x0 < b.w; x0 += 8) {
            int v = 0;
            for (int i = 0; i < 8; ++i) {
                int bit = x0 + i < b.w ? b.get(x0 + i, y) : 0;
                v |= bit << (7 - i);
            }
            out.push_back(static_cast<char>(invert ? ~v : v));
        }
    }
    return out;
}

} // namespace jbig2test

namespace jbig2test {

// Context bases of the integer procedures inside the one state table of the test encoder.
enum : unsigned {
    kIADH = 70000,
    kIADW = kIADH + 512,
    kIAEX = kIADW + 512,
    kIADT = kIAEX + 512,
    kIAFS = kIADT + 512,
    kIADS = kIAFS + 512,
    kIAIT = kIADS + 512,
    kIAID = kIAIT + 512 // 2^(code length + 1) contexts
};

inline unsigned codeLength(size_t n)
{
    unsigned len = 0;
    while ((size_t(1) << len) < n) {
        ++len;
    }
    return len;
}

// An arithmetic symbol dictionary (T.88 6.5) of the given symbols, all exported; one height class
// per run of equal heights (symbols must come sorted by height).
inline std::string symbolDictData(const std::vector<Bits>& syms, int templ)
{
    std::string d;
    put16(d, static_cast<uint32_t>(templ << 10));
    d += atBytes(templ, kDefaultAtx, kDefaultAty);
    put32(d, static_cast<uint32_t>(syms.size()));
    put32(d, static_cast<uint32_t>(syms.size()));
    MQTestEncoder enc(1 << 17);
    int height = 0;
    size_t i = 0;
    while (i < syms.size()) {
        enc.encodeInt(syms[i].h - height, kIADH);
        height = syms[i].h;
        int width = 0;
        for (; i < syms.size() && syms[i].h == height; ++i) {
            enc.encodeInt(syms[i].w - width, kIADW);
            width = syms[i].w;
            encodeGeneric(enc, syms[i], templ, false, kDefaultAtx, kDefaultAty);
        }
        enc.encodeOOB(kIADW);
    }
    enc.encodeInt(0, kIAEX);
    enc.encodeInt(static_cast<int>(syms.size()), kIAEX);
    return d + enc.finish();
}

struct Instance {
    int sym, s, t; // t is the strip's T (reference corner row)
};

// An arithmetic text region (T.88 6.4) without refinement, one strip per instance in the given
// order, strip size 1; the region is drawn with operator op.
inline std::string textRegionData(const std::vector<Bits>& syms, const std::vector<Instance>& inst,
                                  int w, int h, int refCorner, int sOffset, int defPixel = 0)
{
    std::string d = regionInfo(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0, 0, 0);
    put16(d, static_cast<uint32_t>((refCorner << 4) | (defPixel << 9) | ((sOffset & 0x1f) << 10)));
    put32(d, static_cast<uint32_t>(inst.size()));
    MQTestEncoder enc(1 << 17);
    unsigned len = codeLength(syms.size());
    enc.encodeInt(0, kIADT);
    int stripT = 0, firstS = 0;
    for (const Instance& in : inst) {
        enc.encodeInt(in.t - stripT, kIADT);
        stripT = in.t;
        enc.encodeInt(in.s - firstS, kIAFS);
        firstS = in.s;
        enc.encodeIAID(len, static_cast<unsigned>(in.sym), kIAID);
        enc.encodeOOB(kIADS);
    }
    return d + enc.finish();
}

} // namespace jbig2test
