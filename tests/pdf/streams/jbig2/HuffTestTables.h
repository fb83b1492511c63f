#pragma once
// The standard JBIG2 Huffman tables (ITU-T T.88 Tables B.1 to B.15) typed in again for the tests,
// line by line in the order T.88 prints them, with the canonical code assignment of T.88 B.3
// done here independently of the decoder; plus a bit writer and the encoding of values, which
// the test encoder uses for Huffman-coded segments.
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace jbig2test {

enum class LineKind { Range, Lower, Upper, Oob };

struct HuffLine {
    LineKind kind;
    int64_t low, high; // Lower: high is the top of the range; Upper: low is its start
    int prefLen;
    int rangeLen; // 32 for Lower and Upper, 0 for Oob
};

inline HuffLine R(int64_t low, int64_t high, int prefLen, int rangeLen)
{
    return {LineKind::Range, low, high, prefLen, rangeLen};
}
inline HuffLine Lo(int64_t high, int prefLen)
{
    return {LineKind::Lower, INT64_MIN, high, prefLen, 32};
}
inline HuffLine Up(int64_t low, int prefLen)
{
    return {LineKind::Upper, low, INT64_MAX, prefLen, 32};
}
inline HuffLine Oob(int prefLen)
{
    return {LineKind::Oob, 0, 0, prefLen, 0};
}

struct HuffTableDef {
    std::string name; // "B1" ... "B15"
    std::vector<HuffLine> lines;
    std::vector<uint32_t> codes; // canonical prefixes, one per line (0 for unused lines)

    // T.88 B.3: codes by increasing length, lines of one length in table order.
    void assignCodes()
    {
        codes.assign(lines.size(), 0);
        int maxLen = 0;
        for (const HuffLine& l : lines) {
            maxLen = l.prefLen > maxLen ? l.prefLen : maxLen;
        }
        std::vector<uint32_t> lenCount(static_cast<size_t>(maxLen) + 1, 0);
        for (const HuffLine& l : lines) {
            if (l.prefLen > 0) {
                ++lenCount[static_cast<size_t>(l.prefLen)];
            }
        }
        uint32_t firstCode = 0;
        for (int len = 1; len <= maxLen; ++len) {
            // lenCount[0] stays 0: unused lines take no code.
            firstCode = (firstCode + lenCount[static_cast<size_t>(len) - 1]) << 1;
            uint32_t cur = firstCode;
            for (size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].prefLen == len) {
                    codes[i] = cur++;
                }
            }
        }
    }
};

inline HuffTableDef huffDef(std::string name, std::vector<HuffLine> lines)
{
    HuffTableDef t{std::move(name), std::move(lines), {}};
    t.assignCodes();
    return t;
}

// Tables B.1 to B.15, lines as printed (the upper lines of B.9, B.11 and B.12 as jbig2dec decodes
// them: JBIG2StandardTablesPeerTest).
inline const std::vector<HuffTableDef>& standardTables()
{
    static const std::vector<HuffTableDef> tables = {
        huffDef("B1", {R(0, 15, 1, 4), R(16, 271, 2, 8), R(272, 65807, 3, 16), Up(65808, 3)}),
        huffDef("B2", {R(0, 0, 1, 0), R(1, 1, 2, 0), R(2, 2, 3, 0), R(3, 10, 4, 3), R(11, 74, 5, 6),
                       Up(75, 6), Oob(6)}),
        huffDef("B3", {R(-256, -1, 8, 8), R(0, 0, 1, 0), R(1, 1, 2, 0), R(2, 2, 3, 0),
                       R(3, 10, 4, 3), R(11, 74, 5, 6), Lo(-257, 8), Up(75, 7), Oob(6)}),
        huffDef("B4", {R(1, 1, 1, 0), R(2, 2, 2, 0), R(3, 3, 3, 0), R(4, 11, 4, 3), R(12, 75, 5, 6),
                       Up(76, 5)}),
        huffDef("B5", {R(-255, 0, 7, 8), R(1, 1, 1, 0), R(2, 2, 2, 0), R(3, 3, 3, 0),
                       R(4, 11, 4, 3), R(12, 75, 5, 6), Lo(-256, 7), Up(76, 6)}),
        huffDef("B6", {R(-2048, -1025, 5, 10), R(-1024, -513, 4, 9), R(-512, -257, 4, 8),
                       R(-256, -129, 4, 7), R(-128, -65, 5, 6), R(-64, -33, 5, 5), R(-32, -1, 4, 5),
                       R(0, 127, 2, 7), R(128, 255, 3, 7), R(256, 511, 3, 8), R(512, 1023, 4, 9),
                       R(1024, 2047, 4, 10), Lo(-2049, 6), Up(2048, 6)}),
        huffDef("B7", {R(-1024, -513, 4, 9), R(-512, -257, 3, 8), R(-256, -129, 4, 7),
                       R(-128, -65, 5, 6), R(-64, -33, 5, 5), R(-32, -1, 4, 5), R(0, 31, 4, 5),
                       R(32, 63, 5, 5), R(64, 127, 5, 6), R(128, 255, 4, 7), R(256, 511, 3, 8),
                       R(512, 1023, 3, 9), R(1024, 2047, 3, 10), Lo(-1025, 5), Up(2048, 5)}),
        huffDef("B8", {R(-15, -8, 8, 3),  R(-7, -6, 9, 1),   R(-5, -4, 8, 1),
                       R(-3, -3, 9, 0),   R(-2, -2, 7, 0),   R(-1, -1, 4, 0),
                       R(0, 1, 2, 1),     R(2, 2, 5, 0),     R(3, 3, 6, 0),
                       R(4, 19, 3, 4),    R(20, 21, 6, 1),   R(22, 37, 4, 4),
                       R(38, 69, 4, 5),   R(70, 133, 5, 6),  R(134, 261, 5, 7),
                       R(262, 389, 6, 7), R(390, 645, 7, 8), R(646, 1669, 6, 10),
                       Lo(-16, 9),        Up(1670, 9),       Oob(2)}),
        huffDef("B9", {R(-31, -16, 8, 4),    R(-15, -12, 9, 2),
                       R(-11, -8, 8, 2),     R(-7, -6, 9, 1),
                       R(-5, -4, 7, 1),      R(-3, -2, 4, 1),
                       R(-1, 0, 3, 1),       R(1, 2, 3, 1),
                       R(3, 4, 5, 1),        R(5, 6, 6, 1),
                       R(7, 38, 3, 5),       R(39, 42, 6, 2),
                       R(43, 74, 4, 5),      R(75, 138, 4, 6),
                       R(139, 266, 5, 7),    R(267, 522, 5, 8),
                       R(523, 778, 6, 8),    R(779, 1290, 7, 9),
                       R(1291, 3338, 6, 11), Lo(-32, 9),
                       Up(3339, 9),          Oob(2)}),
        huffDef("B10", {R(-21, -6, 7, 4),   R(-5, -5, 8, 0),      R(-4, -4, 7, 0),
                        R(-3, -3, 5, 0),    R(-2, 1, 2, 2),       R(2, 2, 5, 0),
                        R(3, 3, 6, 0),      R(4, 4, 7, 0),        R(5, 5, 8, 0),
                        R(6, 69, 2, 6),     R(70, 101, 5, 5),     R(102, 133, 6, 5),
                        R(134, 197, 6, 6),  R(198, 325, 6, 7),    R(326, 581, 6, 8),
                        R(582, 1093, 6, 9), R(1094, 2117, 6, 10), R(2118, 4165, 7, 11),
                        Lo(-22, 8),         Up(4166, 8),          Oob(2)}),
        huffDef("B11", {R(1, 1, 1, 0), R(2, 3, 2, 1), R(4, 4, 4, 0), R(5, 6, 4, 1), R(7, 8, 5, 1),
                        R(9, 12, 5, 2), R(13, 16, 6, 2), R(17, 20, 7, 2), R(21, 28, 7, 3),
                        R(29, 44, 7, 4), R(45, 76, 7, 5), R(77, 140, 7, 6), Up(141, 7)}),
        huffDef("B12",
                {R(1, 1, 1, 0), R(2, 2, 2, 0), R(3, 4, 3, 1), R(5, 5, 5, 0), R(6, 7, 5, 1),
                 R(8, 9, 6, 1), R(10, 10, 7, 0), R(11, 12, 7, 1), R(13, 16, 7, 2), R(17, 24, 7, 3),
                 R(25, 32, 8, 3), R(33, 40, 8, 3), R(41, 72, 8, 5), Up(73, 8)}),
        huffDef("B13", {R(1, 1, 1, 0), R(2, 2, 3, 0), R(3, 3, 4, 0), R(4, 4, 5, 0), R(5, 6, 4, 1),
                        R(7, 14, 3, 3), R(15, 16, 6, 1), R(17, 20, 6, 2), R(21, 28, 6, 3),
                        R(29, 44, 6, 4), R(45, 76, 6, 5), R(77, 140, 7, 6), Up(141, 7)}),
        huffDef("B14",
                {R(-2, -2, 3, 0), R(-1, -1, 3, 0), R(0, 0, 1, 0), R(1, 1, 3, 0), R(2, 2, 3, 0)}),
        huffDef("B15", {R(-24, -9, 7, 4), R(-8, -5, 6, 2), R(-4, -3, 5, 1), R(-2, -2, 4, 0),
                        R(-1, -1, 3, 0), R(0, 0, 1, 0), R(1, 1, 3, 0), R(2, 2, 4, 0), R(3, 4, 5, 1),
                        R(5, 8, 6, 2), R(9, 24, 7, 4), Lo(-25, 7), Up(25, 7)}),
    };
    return tables;
}

// Table B.n (1 to 15).
inline const HuffTableDef& stdTable(int n)
{
    return standardTables()[static_cast<size_t>(n - 1)];
}

class BitWriter {
public:
    void put(uint64_t v, int n)
    {
        for (int i = n - 1; i >= 0; --i) {
            bits.push_back(static_cast<uint8_t>((v >> i) & 1));
        }
    }
    void align()
    {
        while (bits.size() % 8) {
            bits.push_back(0);
        }
    }
    void putBytes(const std::string& s)
    {
        align();
        for (char ch : s) {
            put(static_cast<unsigned char>(ch), 8);
        }
    }
    size_t size() const { return bits.size(); }
    std::string bytes() const
    {
        std::string out;
        for (size_t i = 0; i < bits.size(); i += 8) {
            int v = 0;
            for (size_t k = 0; k < 8; ++k) {
                v = (v << 1) | (i + k < bits.size() ? bits[i + k] : 0);
            }
            out.push_back(static_cast<char>(v));
        }
        return out;
    }
    std::string str() const
    {
        std::string s;
        for (uint8_t b : bits) {
            s.push_back(static_cast<char>('0' + b));
        }
        return s;
    }

private:
    std::vector<uint8_t> bits;
};

// Writes v with table t; a value no line holds is a mistake in the test and throws.
inline void huffEncode(BitWriter& w, const HuffTableDef& t, int64_t v)
{
    for (size_t i = 0; i < t.lines.size(); ++i) {
        const HuffLine& l = t.lines[i];
        if (l.prefLen == 0 || l.kind == LineKind::Oob) {
            continue;
        }
        if (l.kind == LineKind::Range && v >= l.low && v <= l.high) {
            w.put(t.codes[i], l.prefLen);
            w.put(static_cast<uint64_t>(v - l.low), l.rangeLen);
            return;
        }
        if (l.kind == LineKind::Lower && v <= l.high && l.high - v <= UINT32_MAX) {
            w.put(t.codes[i], l.prefLen);
            w.put(static_cast<uint64_t>(l.high - v), 32);
            return;
        }
        if (l.kind == LineKind::Upper && v >= l.low && v - l.low <= UINT32_MAX) {
            w.put(t.codes[i], l.prefLen);
            w.put(static_cast<uint64_t>(v - l.low), 32);
            return;
        }
    }
    throw std::runtime_error("value " + std::to_string(v) + " not in table " + t.name);
}

inline void huffEncodeOob(BitWriter& w, const HuffTableDef& t)
{
    for (size_t i = 0; i < t.lines.size(); ++i) {
        if (t.lines[i].kind == LineKind::Oob && t.lines[i].prefLen > 0) {
            w.put(t.codes[i], t.lines[i].prefLen);
            return;
        }
    }
    throw std::runtime_error("no out-of-band line in table " + t.name);
}

} // namespace jbig2test
