#include "pdf/fonts/fofi/FoFiType1C.h"

#include <clocale>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/encodings/CFFStandardTables.h"
#include "pdf/fonts/fofi/FoFiType1.h"
#include "tests/pdf/fonts/fofi/FontProgramTestSupport.h"

using namespace fofitest;

namespace {

using Held = HeldParser<FoFiType1C>;

std::string glyphName(FoFiType1C* p, int gid)
{
    GString* s = p->getGlyphName(gid);
    std::string out = s ? s->getCString() : "(null)";
    delete s;
    return out;
}

// Charset format 0 over glyphs 1 onwards.
std::string charset0(const std::vector<unsigned>& sids)
{
    std::string out(1, '\0');
    for (unsigned sid : sids) {
        out += u16(sid);
    }
    return out;
}

std::string encoding0(const std::vector<int>& codes, int format = 0)
{
    std::string out{char(format), char(codes.size())};
    for (int c : codes) {
        out += char(c);
    }
    return out;
}

// SIDs of the standard strings used below.
constexpr unsigned kSidA = 34; // "A"
constexpr unsigned kSidB = 35; // "B"

TEST(FoFiType1C, EightBitFontGivesNameCharsetAndEncoding)
{
    CffSpec spec;
    spec.strings = {"custom.glyph"};
    spec.charset = charset0({kSidA, 391});
    spec.encoding = encoding0({0x41, 0x61});
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getName(), "TestFont");
    EXPECT_FALSE(p->isCIDKeyed());
    EXPECT_EQ(p->getNumGlyphs(), 3);
    EXPECT_EQ(glyphName(p.get(), 0), ".notdef");
    EXPECT_EQ(glyphName(p.get(), 1), "A");
    EXPECT_EQ(glyphName(p.get(), 2), "custom.glyph");
    EXPECT_EQ(p->getGlyphName(3), nullptr);
    const char* const* enc = p->getEncoding();
    ASSERT_NE(enc, nullptr);
    EXPECT_STREQ(enc[0x41], "A");
    EXPECT_STREQ(enc[0x61], "custom.glyph");
    EXPECT_EQ(enc[0x42], nullptr);
    int n = -1;
    EXPECT_EQ(p->getCIDToGIDMap(&n), nullptr);
    EXPECT_EQ(n, 0);
    double m[6];
    p->getFontMatrix(m);
    EXPECT_DOUBLE_EQ(m[0], 0.001);
    EXPECT_DOUBLE_EQ(m[3], 0.001);
}

TEST(FoFiType1C, StrayLeadingByteIsSkipped)
{
    CffSpec spec;
    spec.prefix = "\x42";
    spec.charset = charset0({kSidA, kSidB});
    spec.encoding = encoding0({0x41, 0x42});
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getName(), "TestFont");
    EXPECT_STREQ(p->getEncoding()[0x42], "B");
}

TEST(FoFiType1C, EncodingOffsetZeroIsTheSharedStandardTable)
{
    CffSpec spec;
    spec.charset = charset0({kSidB, kSidA});
    spec.encodingPredef = 0;
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getEncoding(), fofiType1StandardEncoding);
    spec.encodingPredef = 1;
    Held q(buildCff(spec));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->getEncoding(), fofiType1ExpertEncoding);
    EXPECT_STREQ(q->getEncoding()[33], "exclamsmall");
}

TEST(FoFiType1C, Format0EncodingMapsAtMostTheGlyphsThereAre)
{
    CffSpec spec;
    spec.charset = charset0({kSidA, kSidB});
    spec.encoding = encoding0({0x41, 0x42, 0x43, 0x44});
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getEncoding()[0x42], "B");
    EXPECT_EQ(p->getEncoding()[0x43], nullptr);
}

TEST(FoFiType1C, Format1EncodingWithSupplement)
{
    CffSpec spec;
    spec.nGlyphs = 4;
    spec.charset = charset0({kSidA, kSidB, 36});
    // One range: codes 0x61.. for glyphs 1 to 3; then a supplement naming "B" at 0x20.
    spec.encoding = std::string{char(0x81), 1, 0x61, 2, 1, 0x20} + u16(kSidB);
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    const char* const* enc = p->getEncoding();
    EXPECT_STREQ(enc[0x61], "A");
    EXPECT_STREQ(enc[0x63], "C");
    EXPECT_STREQ(enc[0x20], "B");
}

TEST(FoFiType1C, SupplementNamingAMissingStringFails)
{
    CffSpec spec;
    spec.charset = charset0({kSidA, kSidB});
    spec.encoding = encoding0({0x41}, 0x80) + std::string{1, 0x20} + u16(391 + 5);
    EXPECT_EQ(Held(buildCff(spec)).get(), nullptr);
}

TEST(FoFiType1C, FontWithoutCharStringsFails)
{
    CffSpec spec;
    spec.withCharStrings = false;
    EXPECT_EQ(Held(buildCff(spec)).get(), nullptr);
}

TEST(FoFiType1C, PrivateDictOfSizeZeroKeepsTheDefaults)
{
    Held p(buildCff(CffSpec{}));
    ASSERT_NE(p, nullptr);
    const Type1CPrivateDict* d = p->getPrivateDict(0);
    ASSERT_NE(d, nullptr);
    EXPECT_DOUBLE_EQ(d->blueScale, 0.039625);
    EXPECT_EQ(d->blueShift, 7);
    EXPECT_EQ(d->blueFuzz, 1);
    EXPECT_DOUBLE_EQ(d->expansionFactor, 0.06);
    EXPECT_EQ(d->nBlueValues, 0);
    EXPECT_EQ(p->getPrivateDict(1), nullptr);
}

TEST(FoFiType1C, BlueValuesKeepTheFirst14RunningSums)
{
    CffSpec spec;
    for (int i = 0; i < 16; ++i) {
        spec.privateDict += dictInt(i == 0 ? -20 : 10);
    }
    spec.privateDict += op(6) + dictInt(3) + op(0x0c0a) + dictInt(50) + op(19);
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    const Type1CPrivateDict* d = p->getPrivateDict(0);
    EXPECT_EQ(d->nBlueValues, 14);
    EXPECT_EQ(d->blueValues[0], -20);
    EXPECT_EQ(d->blueValues[13], 110);
    EXPECT_EQ(d->blueShift, 3);
    EXPECT_EQ(d->subrsOffset, p->getTopDict().privateOffset + 50);
}

TEST(FoFiType1C, OperatorAfter49OperandsIsNotActedOn)
{
    CffSpec spec;
    for (int i = 0; i < 49; ++i) {
        spec.privateDict += dictInt(1);
    }
    spec.privateDict += op(0x0c0a);
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getPrivateDict(0)->blueShift, 7);
}

struct BiasCase {
    int nGsubrs;
    int bias;
};

class FoFiType1CGsubrBias : public testing::TestWithParam<BiasCase> { };

TEST_P(FoFiType1CGsubrBias, DependsOnTheGlobalSubroutineCount)
{
    CffSpec spec;
    spec.nGsubrs = GetParam().nGsubrs;
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getGsubrBias(), GetParam().bias);
}

INSTANTIATE_TEST_SUITE_P(Counts, FoFiType1CGsubrBias,
                         testing::Values(BiasCase{0, 107}, BiasCase{1239, 107},
                                         BiasCase{1240, 1131}, BiasCase{33899, 1131},
                                         BiasCase{33900, 32768}),
                         [](const testing::TestParamInfo<BiasCase>& info) {
                             return "Subrs" + std::to_string(info.param.nGsubrs);
                         });

TEST(FoFiType1C, LongStringsAreCutTo255Bytes)
{
    CffSpec spec;
    spec.strings = {"short", std::string(300, 'x')};
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    char buf[256];
    bool ok = true;
    EXPECT_EQ(std::string(p->getString(392, buf, &ok)), std::string(255, 'x'));
    EXPECT_STREQ(p->getString(391, buf, &ok), "short");
    EXPECT_STREQ(p->getString(390, buf, &ok), "Semibold");
    EXPECT_TRUE(ok);
    EXPECT_STREQ(p->getString(-1, buf, &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_STREQ(p->getString(393, buf, &ok), "");
    EXPECT_FALSE(ok);
}

TEST(FoFiType1C, GlyphsPastAPredefinedCharsetAreNotdef)
{
    CffSpec spec;
    spec.nGlyphs = 100;
    spec.charsetPredef = 2; // ExpertSubset: 87 entries
    spec.encodingPredef = 0;
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(glyphName(p.get(), 1), "space");
    EXPECT_EQ(glyphName(p.get(), 86), fofiType1CStdStrings[fofiType1CExpertSubsetCharset[86]]);
    EXPECT_EQ(glyphName(p.get(), 87), ".notdef");
    EXPECT_EQ(glyphName(p.get(), 99), ".notdef");
}

TEST(FoFiType1C, CharsetRangesStopAtTheGlyphCount)
{
    CffSpec spec;
    spec.nGlyphs = 4;
    // Format 2: one range of 1000 identifiers from "A".
    spec.charset = std::string{2} + u16(kSidA) + u16(999);
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(glyphName(p.get(), 3), "C");
    spec.charset = std::string{1} + u16(kSidA) + std::string{0}; // one glyph, then cut
    EXPECT_EQ(Held(buildCff(spec)).get(), nullptr);
}

struct BadCff {
    const char* name;
    std::string bytes;
};

void PrintTo(const BadCff& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<BadCff> badCffs()
{
    std::string good = buildCff(CffSpec{});
    std::string hugeLastOffset = good;
    // The Name INDEX's last offset (offSize 1 at byte 6) pointing far past the end.
    hugeLastOffset[8] = char(0xff);
    CffSpec farCharStrings;
    farCharStrings.topDictHead = int5(0x7ffffff0) + op(17);
    farCharStrings.withCharStrings = false;
    CffSpec negativePrivate;
    negativePrivate.topDictHead = int5(10) + int5(-5) + op(18);
    CffSpec hugeCharset;
    hugeCharset.charsetPredef = 0x7fffffff;
    return {
        {"Empty", ""},
        {"OneByte", "\x01"},
        {"HeaderOnly", std::string{1, 0, 4, 4}},
        {"NameCountWithoutOffsets", std::string{1, 0, 4, 4, char(0xff), char(0xff), 4}},
        {"NameOffsetPastTheEnd", hugeLastOffset},
        {"CutInTheCharStrings", good.substr(0, good.size() - 3)},
        {"CharStringsFarAway", buildCff(farCharStrings)},
        {"PrivateAtNegativeOffset", buildCff(negativePrivate)},
        {"CharsetAtIntMax", buildCff(hugeCharset)},
    };
}

class FoFiType1CBad : public testing::TestWithParam<BadCff> { };

TEST_P(FoFiType1CBad, GivesNoParser)
{
    EXPECT_EQ(Held(GetParam().bytes).get(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Programs, FoFiType1CBad, testing::ValuesIn(badCffs()),
                         [](const testing::TestParamInfo<BadCff>& info) {
                             return info.param.name;
                         });

// --- CID-keyed fonts ----------------------------------------------------------------------

CffSpec cidSpec()
{
    CffSpec spec;
    spec.topDictHead = rosHead();
    spec.nGlyphs = 4;
    spec.charset = charset0({5, 300, 5});
    return spec;
}

TEST(FoFiType1C, RosFirstMakesTheFontCidKeyed)
{
    CffSpec spec = cidSpec();
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isCIDKeyed());
    EXPECT_EQ(p->getEncoding(), nullptr);
    int n = 0;
    int* map = p->getCIDToGIDMap(&n);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(n, 301);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[5], 3); // a CID used twice keeps the last glyph
    EXPECT_EQ(map[300], 2);
    EXPECT_EQ(map[6], 0);
    gfree(map);
    // Without an FDArray the font has one dictionary of defaults.
    EXPECT_EQ(p->getNumFDs(), 1);
}

TEST(FoFiType1C, EmptyFdArrayGivesOneDictionaryOfDefaults)
{
    CffSpec spec = cidSpec();
    spec.withFDArray = true;
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getNumFDs(), 1);
    EXPECT_DOUBLE_EQ(p->getPrivateDict(0)->blueScale, 0.039625);
    double m[6];
    p->getFontMatrix(m);
    EXPECT_DOUBLE_EQ(m[0], 0.001);
}

std::string matrixOperands(const char* const* reals)
{
    std::string out;
    for (int i = 0; i < 6; ++i) {
        // Packed decimal from the text: digits, '.', '-'.
        std::string nibbles;
        for (const char* c = reals[i]; *c; ++c) {
            nibbles += *c == '.' ? char(0xa) : *c == '-' ? char(0xe) : char(*c - '0');
        }
        nibbles += char(0xf);
        if (nibbles.size() % 2) {
            nibbles += char(0xf);
        }
        out += char(30);
        for (size_t k = 0; k < nibbles.size(); k += 2) {
            out += char((nibbles[k] << 4) | nibbles[k + 1]);
        }
    }
    return out + op(0x0c07);
}

TEST(FoFiType1C, CidFontMatrixIsTheProductOfTopAndFontDictionary)
{
    const char* top[6] = {"2", "0", "0", "2", "10", "20"};
    const char* fd[6] = {"0.001", "0", "0.0005", "0.001", "0", "0"};
    CffSpec spec = cidSpec();
    spec.topDictHead += matrixOperands(top);
    spec.withFDArray = true;
    spec.fdArray = {matrixOperands(fd)};
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    setlocale(LC_NUMERIC, "de_DE.utf8");
    Held p(buildCff(spec));
    setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_NE(p, nullptr);
    double m[6];
    p->getFontMatrix(m);
    EXPECT_DOUBLE_EQ(m[0], 0.002);
    EXPECT_DOUBLE_EQ(m[1], 0);
    EXPECT_DOUBLE_EQ(m[2], 0.001);
    EXPECT_DOUBLE_EQ(m[3], 0.002);
    EXPECT_DOUBLE_EQ(m[4], 0.02);
    EXPECT_DOUBLE_EQ(m[5], 0.02);
}

TEST(FoFiType1C, FdSelectIndicesStayBelowTheDictionaryCount)
{
    CffSpec spec = cidSpec();
    spec.withFDArray = true;
    spec.fdArray = {"", ""};
    spec.fdSelect = std::string{0, 1, 7, 0, 1}; // format 0; glyph 1 names FD 7 of 2
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getNumFDs(), 2);
    EXPECT_EQ(p->getFDIndex(0), 1);
    EXPECT_EQ(p->getFDIndex(1), 0);
    EXPECT_EQ(p->getFDIndex(3), 1);
}

TEST(FoFiType1C, Format3FdSelectLeavesUncoveredGlyphsAtZero)
{
    CffSpec spec = cidSpec();
    spec.withFDArray = true;
    spec.fdArray = {"", ""};
    // One range: glyphs 1 and 2 use FD 1; glyph 0 and 3 lie outside every range.
    spec.fdSelect = std::string{3} + u16(1) + u16(1) + std::string{1} + u16(3);
    Held p(buildCff(spec));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getFDIndex(0), 0);
    EXPECT_EQ(p->getFDIndex(2), 1);
    EXPECT_EQ(p->getFDIndex(3), 0);
    // A range reaching past the glyph count fails the font.
    spec.fdSelect = std::string{3} + u16(1) + u16(0) + std::string{1} + u16(9);
    EXPECT_EQ(Held(buildCff(spec)).get(), nullptr);
}

TEST(FoFiType1C, FontDictionaryWithShortPrivateOperatorFails)
{
    CffSpec spec = cidSpec();
    spec.withFDArray = true;
    spec.fdArray = {dictInt(5) + op(18)};
    EXPECT_EQ(Held(buildCff(spec)).get(), nullptr);
}

TEST(FoFiType1C, CidSubsetFixtureMapsItsCids)
{
    std::string bytes = readBytes(kFixtureDir + "cid-subset.cff");
    Held p(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getName(), "NotoSansCJKjp-Regular");
    EXPECT_TRUE(p->isCIDKeyed());
    int n = 0;
    int* map = p->getCIDToGIDMap(&n);
    ASSERT_NE(map, nullptr);
    // fontTools names the glyphs "cid<CID>": cid00034 is glyph 1.
    ASSERT_GT(n, 34);
    EXPECT_EQ(map[34], 1);
    gfree(map);
}

TEST(FoFiType1C, LoadReadsAFileAndRefusesAMissingOne)
{
    std::unique_ptr<FoFiType1C> p(FoFiType1C::load((kFixtureDir + "cid-subset.cff").c_str()));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getName(), "NotoSansCJKjp-Regular");
    EXPECT_EQ(FoFiType1C::load("/nonexistent.cff"), nullptr);
}

} // namespace
