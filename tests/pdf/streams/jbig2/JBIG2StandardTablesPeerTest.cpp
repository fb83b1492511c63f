// Every boundary value of the standard tables that a Huffman-coded text region or symbol
// dictionary can carry (DS: H, I, J; FS: F, G; DT: K, L, M; width: B, C; height: D, E) coded in a
// page, decoded by us and by jbig2dec: a table line that differs from the peer's moves a symbol.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/jbig2/Jbig2HuffTestEncoder.h"
#include "tests/pdf/streams/jbig2/Jbig2TestSupport.h"

using namespace jbig2test;

namespace {

enum class Field { DS, FS, DT, DW, DH };

struct ProbeCase {
    std::string name;
    Field field;
    int table; // B.n
    int sel;   // its selector value in the flags
};
void PrintTo(const ProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each line's lowest and highest value; lower and upper ranges at their end and 1000 beyond.
std::vector<int> boundaryValues(const HuffTableDef& t)
{
    std::vector<int> v;
    for (const HuffLine& l : t.lines) {
        switch (l.kind) {
        case LineKind::Range:
            v.push_back(static_cast<int>(l.low));
            v.push_back(static_cast<int>(l.high));
            break;
        case LineKind::Lower:
            v.push_back(static_cast<int>(l.high));
            v.push_back(static_cast<int>(l.high - 1000));
            break;
        case LineKind::Upper:
            v.push_back(static_cast<int>(l.low));
            v.push_back(static_cast<int>(l.low + 1000));
            break;
        case LineKind::Oob:
            break;
        }
    }
    return v;
}

// Orders values so that a running sum starting at 0 stays at least minSum, adding the value
// `helper` where no value fits.
std::vector<int> keepAbove(std::vector<int> values, int minSum, int helper)
{
    std::sort(values.begin(), values.end(), std::greater<int>());
    std::vector<int> out;
    int64_t sum = 0;
    while (!values.empty()) {
        auto it =
            std::find_if(values.begin(), values.end(), [&](int v) { return sum + v >= minSum; });
        if (it == values.end()) {
            out.push_back(helper);
            sum += helper;
            continue;
        }
        out.push_back(*it);
        sum += *it;
        values.erase(it);
    }
    return out;
}

struct Probe {
    std::string page;
    Bits expected;
    int w, h;
};

Probe build(const ProbeCase& c)
{
    std::vector<int> values = boundaryValues(stdTable(c.table));
    std::vector<Bits> syms = {testPicture(3, 7, 5)};
    HuffDictOptions dopt;
    HuffTextOptions topt;
    std::vector<HuffStrip> strips;
    int w = 0, h = 0;
    switch (c.field) {
    case Field::DS: // two instances a strip, the second DS away from the first
        topt.dsSel = c.sel;
        for (size_t k = 0; k < values.size(); ++k) {
            int v = values[k], s0 = v < 0 ? -v : 0;
            strips.push_back({static_cast<int>(8 * k), {{0, s0, 0}, {0, s0 + 2 + v, 0}}});
            w = std::max(w, std::max(s0, s0 + 2 + v) + 4);
        }
        h = static_cast<int>(8 * values.size()) + 8;
        break;
    case Field::FS: { // one instance a strip at the running FIRSTS; helper steps between
        topt.fsSel = c.sel;
        int t = 0;
        for (int v : values) {
            int base = v < 0 ? -v : 0;
            strips.push_back({t, {{0, base, 0}}});
            strips.push_back({t + 4, {{0, base + v, 0}}});
            t += 8;
            w = std::max(w, std::max(base, base + v) + 4);
        }
        h = t + 8;
        break;
    }
    case Field::DT: { // the strips' T steps
        topt.dtSel = c.sel;
        int t = -1;
        for (size_t k = 0; k < values.size(); ++k) {
            t += values[k];
            strips.push_back({t, {{0, static_cast<int>(4 * (k % 16)), 0}}});
        }
        w = 68;
        h = t + 8;
        break;
    }
    case Field::DW:
    case Field::DH: {
        // One symbol per value: widths (one height class) or heights (one class each) run
        // through the values, kept positive.
        bool widths = c.field == Field::DW;
        (widths ? dopt.dwSel : dopt.dhSel) = c.sel;
        std::vector<int> order = keepAbove(values, 1, 1075);
        syms.clear();
        int run = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            run += order[k];
            syms.push_back(testPicture(widths ? run : 2, widths ? 3 : run, 30u + unsigned(k)));
        }
        // Widths: one strip each; heights: side by side (T steps of 1, the least table K has).
        int t = 0;
        for (size_t k = 0; k < syms.size(); ++k) {
            int s = widths ? 0 : static_cast<int>(3 * k);
            strips.push_back({t, {{static_cast<int>(k), s, 0}}});
            w = std::max(w, s + syms[k].w + 1);
            h = std::max(h, t + syms[k].h + 1);
            t += widths ? 4 : 1;
        }
        break;
    }
    }
    std::string segs =
        segment(1, 0, huffSymbolDictData(syms, dopt)) +
        segment(2, 6, huffTextRegionData(syms.size(), strips, w, h, topt, syms), {1});
    return {pageStream(static_cast<uint32_t>(w), static_cast<uint32_t>(h), segs, 0, 0, false),
            placeStrips(syms, strips, w, h, topt), w, h};
}

class StandardTablesPeer : public ::testing::TestWithParam<ProbeCase> { };

TEST_P(StandardTablesPeer, EveryBoundaryValueDecodesAsThePeerDecodesIt)
{
    Probe p = build(GetParam());
    ErrorCapture errors;
    std::string ours = blackRows(decodeOurs(p.page), p.w);
    EXPECT_TRUE(ours == packRows(p.expected, false));
    EXPECT_EQ(errors.count(), 0u);
    Pbm peer = decodePeer(p.page);
    ASSERT_EQ(peer.w, p.w);
    EXPECT_TRUE(ours == clearPbmPadding(peer.rows, p.w));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, StandardTablesPeer,
    ::testing::Values(ProbeCase{"DS_H", Field::DS, 8, 0}, ProbeCase{"DS_I", Field::DS, 9, 1},
                      ProbeCase{"DS_J", Field::DS, 10, 2}, ProbeCase{"FS_F", Field::FS, 6, 0},
                      ProbeCase{"FS_G", Field::FS, 7, 1}, ProbeCase{"DT_K", Field::DT, 11, 0},
                      ProbeCase{"DT_L", Field::DT, 12, 1}, ProbeCase{"DT_M", Field::DT, 13, 2},
                      ProbeCase{"Width_B", Field::DW, 2, 0}, ProbeCase{"Width_C", Field::DW, 3, 1},
                      ProbeCase{"Height_D", Field::DH, 4, 0},
                      ProbeCase{"Height_E", Field::DH, 5, 1}),
    [](const auto& info) { return info.param.name; });

} // namespace
