// Huffman-coded symbol dictionaries and text regions against the plainly drawn page and against
// jbig2dec: table selection flags, user code tables, collective bitmaps stored plain or MMR
// coded, export runs and run-coded symbol code tables.
#include <gtest/gtest.h>

#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/jbig2/Jbig2HuffTestEncoder.h"
#include "tests/pdf/streams/jbig2/Jbig2TestSupport.h"

using namespace jbig2test;

namespace {

// Sorted by height, then width (table B codes no negative width steps): three height classes.
std::vector<Bits> glyphs()
{
    return {testPicture(3, 7, 13),  testPicture(5, 7, 11),   testPicture(9, 7, 12),
            testPicture(6, 10, 14), testPicture(12, 10, 15), testPicture(4, 12, 16)};
}

// Twenty small symbols for sparse symbol code tables.
std::vector<Bits> manyGlyphs()
{
    std::vector<Bits> v;
    for (int i = 0; i < 20; ++i) {
        v.push_back(testPicture(3 + i / 4, 6, 40u + static_cast<unsigned>(i)));
    }
    return v;
}

// -8..7 in four lines, lower and upper ranges, out-of-band.
UserTable smallUserTable()
{
    return {-8, 8, {{3, 2}, {3, 2}, {2, 2}, {3, 2}}, 4, 4, 3};
}
// 0 alone, everything above by the upper range; the lower range is unused.
UserTable sizeUserTable()
{
    UserTable t{0, 1, {{1, 0}}, 0, 2};
    t.padding = 2;
    return t;
}

struct HuffCase {
    std::string name;
    HuffDictOptions dict;
    HuffTextOptions text;
    std::vector<HuffStrip> strips;
    bool many = false;       // manyGlyphs instead of glyphs
    bool userTables = false; // the dictionary and the region take user tables
    // jbig2dec 0.19 decodes no refinement inside Huffman-coded segments: only the plainly drawn
    // page is compared then.
    bool peer = true;
};
void PrintTo(const HuffCase& c, std::ostream* os)
{
    *os << c.name;
}

struct Built {
    std::string page;
    Bits expected;
};

constexpr int kW = 72, kH = 48;

Built build(const HuffCase& c)
{
    std::vector<Bits> syms = c.many ? manyGlyphs() : glyphs();
    HuffDictOptions dopt = c.dict;
    HuffTextOptions topt = c.text;
    UserTable small = smallUserTable(), size = sizeUserTable();
    HuffTableDef smallDef = small.def(), sizeDef = size.def();
    std::string segs;
    std::vector<uint32_t> dictRefs, textRefs;
    uint32_t next = 1;
    if (c.userTables) {
        dopt.dhSel = 3;
        dopt.dwSel = 3;
        dopt.bmSizeSel = 1;
        dopt.userDH = dopt.userDW = &smallDef;
        dopt.userBMSize = &sizeDef;
        for (const UserTable* u : {&small, &small, &size}) {
            segs += segment(next, 53, u->segmentData());
            dictRefs.push_back(next++);
        }
    }
    segs += segment(next, 0, huffSymbolDictData(syms, dopt), dictRefs);
    textRefs.push_back(next++);
    if (c.userTables) {
        topt.fsSel = topt.dsSel = topt.dtSel = 3;
        topt.userFS = topt.userDS = topt.userDT = &smallDef;
        for (int k = 0; k < 3; ++k) {
            segs += segment(next, 53, small.segmentData());
            textRefs.push_back(next++);
        }
    }
    std::vector<Bits> exported = exportedSymbols(syms, dopt.exportRuns);
    segs += segment(next, 6, huffTextRegionData(exported.size(), c.strips, kW, kH, topt, exported),
                    textRefs);
    return {pageStream(kW, kH, segs, 0, 0, false), placeStrips(exported, c.strips, kW, kH, topt)};
}

class HuffmanText : public ::testing::TestWithParam<HuffCase> { };

TEST_P(HuffmanText, PageEqualsPlacedSymbolsAndPeer)
{
    Built b = build(GetParam());
    ErrorCapture errors;
    std::string ours = blackRows(decodeOurs(b.page), kW);
    EXPECT_TRUE(ours == packRows(b.expected, false));
    EXPECT_EQ(errors.count(), 0u);
    if (!GetParam().peer) {
        return;
    }
    Pbm peer = decodePeer(b.page);
    ASSERT_EQ(peer.w, kW);
    EXPECT_TRUE(ours == clearPbmPadding(peer.rows, kW));
}

// Strips of several instances; S steps forward and back so that the DS and FS lines with
// negative values are taken.
std::vector<HuffStrip> someStrips()
{
    return {{12, {{0, 2, 0}, {3, 10, 0}, {1, 25, 0}}},
            {20, {{2, 40, 0}, {4, 50, 0}}},
            {33, {{5, 1, 0}, {0, 9, 0}, {1, 14, 0}, {2, 60, 0}}},
            {44, {{4, 30, 0}}}};
}

HuffCase withText(std::string name, HuffDictOptions d, HuffTextOptions t,
                  std::vector<HuffStrip> strips = someStrips())
{
    return {std::move(name), std::move(d), std::move(t), std::move(strips)};
}

HuffDictOptions dictSel(int dh, int dw, std::vector<bool> mmr = {})
{
    HuffDictOptions o;
    o.dhSel = dh;
    o.dwSel = dw;
    o.classMmr = std::move(mmr);
    return o;
}
HuffTextOptions textSel(int fs, int ds, int dt, int logStrips = 0, int refCorner = 1,
                        int transposed = 0, int sOffset = 0, int combOp = 0)
{
    HuffTextOptions o;
    o.fsSel = fs;
    o.dsSel = ds;
    o.dtSel = dt;
    o.logStrips = logStrips;
    o.refCorner = refCorner;
    o.transposed = transposed;
    o.sOffset = sOffset;
    o.combOp = combOp;
    return o;
}

// Instances with T inside strips of 4 (T = STRIPT + CURT).
std::vector<HuffStrip> stripsOfFour()
{
    return {{8, {{0, 2, 3}, {3, 10, 1}, {1, 25, 0}}},
            {16, {{2, 40, 2}, {4, 50, 3}}},
            {32, {{5, 1, 0}, {0, 9, 2}, {1, 14, 1}}}};
}

// Far jumps: lower and upper range lines of the FS and DS tables.
std::vector<HuffStrip> farStrips()
{
    return {{12, {{0, 40, 0}, {1, 3, 0}, {2, 3000, 0}}},
            {24, {{3, -3000, 0}, {4, 20, 0}}},
            {40, {{1, 2, 0}, {0, 2100, 0}}}};
}

std::vector<HuffCase> cases()
{
    std::vector<HuffCase> v;
    v.push_back(withText("PlainClasses_D_B_F_H_K", dictSel(0, 0), textSel(0, 0, 0)));
    v.push_back(withText("MmrClasses_E_C_G_I_L", dictSel(1, 1, {true}), textSel(1, 1, 1)));
    v.push_back(withText("MixedClasses_J_M_Strips4", dictSel(0, 1, {true, false}),
                         textSel(0, 2, 2, 2, 1), stripsOfFour()));
    v.push_back(
        withText("BottomLeftSOffset", dictSel(1, 0, {false, true}), textSel(1, 0, 0, 0, 0, 0, -2)));
    v.push_back(withText("TransposedBottomRight_Strips4", dictSel(0, 0, {true}),
                         textSel(0, 1, 0, 2, 2, 1), stripsOfFour()));
    v.push_back(withText("TransposedTopLeftXor", dictSel(0, 0), textSel(0, 0, 0, 0, 1, 1, 0, 2)));
    v.push_back(withText("OnlyFS_G", dictSel(0, 0), textSel(1, 0, 0)));
    v.push_back(withText("OnlyDS_I", dictSel(0, 0), textSel(0, 1, 0)));
    v.push_back(withText("OnlyDT_L", dictSel(0, 0), textSel(0, 0, 1)));
    v.push_back(withText("OnlyDH_E", dictSel(1, 0), textSel(0, 0, 0)));
    v.push_back(withText("OnlyDW_C", dictSel(0, 1), textSel(0, 0, 0)));
    v.push_back(withText("FarRanges_F_H", dictSel(0, 0), textSel(0, 0, 0), farStrips()));
    v.push_back(withText("FarRanges_G_I", dictSel(0, 0), textSel(1, 1, 1), farStrips()));
    v.push_back(withText("FarRanges_F_J", dictSel(0, 0), textSel(0, 2, 2), farStrips()));
    HuffCase user = withText("UserTables", dictSel(0, 0, {true, false}), textSel(0, 0, 0),
                             {{3, {{0, 2, 0}, {3, 10, 0}}},
                              {5, {{1, 25, 0}, {2, 31, 0}}},
                              {12, {{5, 1, 0}, {4, 40, 0}}},
                              {30, {{0, 9, 0}, {1, 70, 0}}}});
    user.userTables = true;
    v.push_back(user);
    HuffCase runs = withText("ExportRunsSubset", dictSel(0, 0, {true}), textSel(0, 0, 0),
                             {{12, {{0, 2, 0}, {1, 10, 0}, {2, 20, 0}}}});
    runs.dict.exportRuns = {1, 2, 1, 1, 1}; // exports symbols 1, 2 and 4
    v.push_back(runs);
    // 20 symbols, only a few coded: zero runs of 3 to 10 and of 11 or more, repeated lengths.
    HuffCase sparse = withText(
        "SparseSymbolCodes", dictSel(0, 0), textSel(0, 0, 0),
        {{10, {{0, 2, 0}, {4, 9, 0}, {5, 18, 0}}}, {25, {{6, 1, 0}, {7, 12, 0}, {19, 30, 0}}}});
    sparse.many = true;
    sparse.text.symLens = {2, 0, 0, 0, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    v.push_back(sparse);
    // Refined instances: RDW/RDH/RDX/RDY, the refinement data size, then MQ-coded bytes, after
    // which Huffman decoding goes on at the byte that follows that many bytes.
    std::vector<HuffStrip> refined = {
        {12, {{0, 2, 0, true, 0, 0, 0, 0, 5}, {3, 10, 0}, {1, 25, 0, true, 1, -1, 1, 0, 6}}},
        {30, {{4, 40, 0, true, -2, 2, -1, 1, 7}, {2, 58, 0}}},
        {44, {{5, 1, 0}, {0, 9, 0, true, 2, 1, 0, -1, 8}}}};
    HuffCase r0 = withText("RefinedTemplate0", dictSel(0, 0, {true}), textSel(0, 0, 0), refined);
    r0.text.refine = true;
    r0.peer = false;
    v.push_back(r0);
    HuffCase r1 = withText("RefinedTemplate1_TableO", dictSel(0, 0), textSel(1, 1, 1), refined);
    r1.text.refine = true;
    r1.peer = false;
    r1.text.rTempl = 1;
    r1.text.rdwSel = r1.text.rdhSel = r1.text.rdxSel = r1.text.rdySel = 1;
    v.push_back(r1);
    HuffCase r2 =
        withText("RefinedDataWithoutMarker", dictSel(0, 0), textSel(0, 0, 0, 0, 0), refined);
    r2.text.refine = true;
    r2.peer = false;
    r2.text.rMarker = false;
    v.push_back(r2);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Segments, HuffmanText, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace

namespace {

struct RefAggCase {
    std::string name;
    int rTempl;
    bool marker;
};
void PrintTo(const RefAggCase& c, std::ostream* os)
{
    *os << c.name;
}
class HuffmanRefAggDict : public ::testing::TestWithParam<RefAggCase> { };

// New symbols refined from input symbols and from earlier new ones, and an aggregate of two
// input symbols; a Huffman text region then places them.
TEST_P(HuffmanRefAggDict, PageEqualsPlacedSymbolsAndPeer)
{
    const RefAggCase& c = GetParam();
    std::vector<Bits> inputs = glyphs();
    std::vector<RefAggSymbol> news(4);
    news[0].w = 6, news[0].h = 8, news[0].ref = 0, news[0].rdy = 1, news[0].seed = 21;
    news[1].w = 10, news[1].h = 8, news[1].ref = 1, news[1].rdx = 1, news[1].seed = 22;
    news[2].w = 8, news[2].h = 10, news[2].ref = 6, news[2].rdx = -1, news[2].seed = 23;
    news[3].w = 16, news[3].h = 10, news[3].parts = {{0, 0}, {2, 6}};
    std::vector<Bits> all = inputs;
    for (const RefAggSymbol& n : news) {
        all.push_back(refAggBitmap(n, all));
    }
    std::vector<HuffStrip> strips = {{12, {{6, 2, 0}, {7, 12, 0}, {0, 30, 0}}},
                                     {30, {{8, 5, 0}, {9, 25, 0}, {3, 40, 0}}}};
    HuffTextOptions topt;
    std::string segs =
        segment(1, 0, huffSymbolDictData(inputs, HuffDictOptions())) +
        segment(2, 0, huffRefAggDictData(inputs, news, c.rTempl, c.marker), {1}) +
        segment(3, 6, huffTextRegionData(all.size(), strips, kW, kH, topt, all), {2});
    std::string page = pageStream(kW, kH, segs, 0, 0, false);
    Bits expected = placeStrips(all, strips, kW, kH, topt);
    ErrorCapture errors;
    std::string ours = blackRows(decodeOurs(page), kW);
    EXPECT_EQ(ours, packRows(expected, false));
    EXPECT_EQ(errors.count(), 0u);
    // jbig2dec 0.19 decodes no refinement or aggregate inside a Huffman-coded dictionary.
}

INSTANTIATE_TEST_SUITE_P(Dictionaries, HuffmanRefAggDict,
                         ::testing::Values(RefAggCase{"Template0", 0, true},
                                           RefAggCase{"Template1", 1, true},
                                           RefAggCase{"Template0WithoutMarker", 0, false}),
                         [](const auto& info) { return info.param.name; });

} // namespace

namespace {

// A refinement data size far past the segment's end (hostile): decoding stops, what was drawn
// before the refined instance stays, and the overrun is reported as a bad segment length.
TEST(HuffmanTextRefinement, DataSizePastTheSegmentStopsAtItsEnd)
{
    std::vector<Bits> syms = glyphs();
    HuffTextOptions o = textSel(0, 0, 0);
    o.refine = true;
    o.rSizeExtra = int64_t(1) << 20;
    std::vector<HuffStrip> strips = {{12, {{0, 2, 0}, {3, 10, 0}, {1, 25, 0, true, 0, 0, 0, 0, 5}}},
                                     {30, {{4, 40, 0}}}};
    std::vector<HuffStrip> before = {{12, {{0, 2, 0}, {3, 10, 0}}}};
    std::string segs = segment(1, 0, huffSymbolDictData(syms, HuffDictOptions())) +
                       segment(2, 6, huffTextRegionData(syms.size(), strips, kW, kH, o, syms), {1});
    ErrorCapture errors;
    std::string ours = blackRows(decodeOurs(pageStream(kW, kH, segs, 0, 0, false)), kW);
    ASSERT_EQ(ours.size(), size_t(kW / 8) * kH);
    std::string rows = packRows(placeStrips(syms, before, kW, kH, o), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(static_cast<unsigned char>(ours[i]) & static_cast<unsigned char>(rows[i]),
                  static_cast<unsigned char>(rows[i]))
            << "byte " << i;
    }
    EXPECT_EQ(errors.count("Invalid segment length in JBIG2 stream"), 1u);
}

} // namespace
