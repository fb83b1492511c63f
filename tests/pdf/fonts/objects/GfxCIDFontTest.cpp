// Composite fonts: descendant checks, CMaps, Unicode sources, W / W2 widths.
#include <gtest/gtest.h>

#include <string>

#include "pdf/document/base/GString.h"
#include "pdf/fonts/objects/GfxCIDFont.h"
#include "pdf/fonts/objects/GfxFontDict.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/fonts/objects/FontObjectsTestSupport.h"

using fonttest::FontTest;
using fonttest::nextChar;

namespace {

// A Type 0 font of collection Adobe-Identity; extra goes into the descendant.
std::string type0(const std::string& encoding, const std::string& extra,
                  const std::string& collection = "(Adobe) /Ordering (Identity)")
{
    return "<< /Subtype /Type0 /BaseFont /Foo /Encoding " + encoding +
           " /DescendantFonts [ << /Subtype /CIDFontType2 /CIDSystemInfo << /Registry " +
           collection + " /Supplement 0 >> " + extra + " >> ] >>";
}

GfxCIDFont* cid(const std::unique_ptr<GfxFont>& font)
{
    EXPECT_TRUE(font && font->isOk() && font->isCIDFont());
    return static_cast<GfxCIDFont*>(font.get());
}

std::string code16(unsigned c)
{
    return std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xff)};
}

} // namespace

TEST_F(FontTest, BrokenCompositeFontsAreNotBuilt)
{
    struct Case {
        std::string dict;
        const char* message;
    };
    const std::string desc = "/Subtype /CIDFontType2";
    const Case cases[] = {
        {"<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [ << " + desc +
             " /CIDSystemInfo 5 >> ] >>",
         "Missing CIDSystemInfo dictionary in Type 0 descendant font"},
        {"<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [ << " + desc +
             " /CIDSystemInfo << /Registry /Adobe /Ordering (Identity) >> >> ] >>",
         "Invalid CIDSystemInfo dictionary in Type 0 descendant font"},
        {type0("/NoSuchCMap-H", ""), "Unknown CMap_pdf 'NoSuchCMap-H' for character collection "
                                     "'Adobe-Identity'"},
        {type0("42", ""), "Invalid Encoding in Type 0 font"},
        {"<< /Subtype /Type0 /DescendantFonts [ << " + desc +
             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> >> ] >>",
         "Missing Encoding entry in Type 0 font"},
    };
    for (const Case& c : cases) {
        ErrorCapture capture;
        auto font = objects.font(c.dict);
        ASSERT_TRUE(font && font->isCIDFont()) << c.dict;
        EXPECT_FALSE(font->isOk()) << c.dict;
        EXPECT_EQ(capture.count(c.message), 1u) << c.dict;
    }
}

TEST_F(FontTest, CompositeFontWithoutDescendantsIsDroppedFromItsDictionary)
{
    Object dict;
    // A descendant that names its Subtype makes the font composite; without it no CMap is read.
    objects.parse("<< /F1 << /Subtype /Type0 /Encoding /Identity-H /DescendantFonts "
                  "[ << /Subtype /CIDFontType0 >> ] >> >>",
                  &dict);
    ErrorCapture capture;
    GfxFontDict fonts(objects.getXRef(), nullptr, dict.getDict());
    EXPECT_EQ(fonts.lookup("F1"), nullptr);
    EXPECT_EQ(capture.count("Missing CIDSystemInfo dictionary in Type 0 descendant font"), 1u);
    dict.free();
}

TEST_F(FontTest, IdentityCollectionMapsEveryCidToItself)
{
    auto font = objects.font(type0("/Identity-H", ""));
    GfxCIDFont* f = cid(font);
    EXPECT_EQ(f->getWMode(), 0);
    EXPECT_TRUE(f->isUnicodeCompatible());
    EXPECT_FALSE(f->getCTUUsesCharCode());
    EXPECT_STREQ(f->getCollection()->getCString(), "Adobe-Identity");
    fonttest::Decoded d = nextChar(f, code16(0x4E2D));
    EXPECT_EQ(d.used, 2);
    EXPECT_EQ(d.code, 0x4E2Du);
    EXPECT_EQ(d.text, U"\u4e2d");
    EXPECT_DOUBLE_EQ(d.dx, 1.0);
    // A code cut short still consumes what remains, never more.
    EXPECT_EQ(nextChar(f, "\x4e").used, 1);
    EXPECT_EQ(nextChar(f, "").used, 0);
}

TEST_F(FontTest, ToUnicodeMapsCharacterCodes)
{
    objects.putStream(10, "<< >>",
                      "1 begincodespacerange <0000> <ffff> endcodespacerange\n"
                      "1 beginbfrange <0010> <0012> <0041> endbfrange\n");
    auto font = objects.font("<< /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H "
                             "/ToUnicode 10 0 R /DescendantFonts [ << /Subtype /CIDFontType2 "
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> >> ] >>");
    GfxCIDFont* f = cid(font);
    EXPECT_TRUE(f->getCTUUsesCharCode());
    EXPECT_EQ(nextChar(f, code16(0x11)).text, U"B");
    EXPECT_EQ(nextChar(f, code16(0x13)).text, U"");
}

TEST_F(FontTest, Japan1TextGoesThroughTheCollectionMap)
{
    auto font = objects.font(type0("/UniJIS-UCS2-H", "", "(Adobe) /Ordering (Japan1)"));
    GfxCIDFont* f = cid(font);
    EXPECT_STREQ(f->getCollection()->getCString(), "Adobe-Japan1");
    fonttest::Decoded d = nextChar(f, code16(0x3042));
    EXPECT_EQ(d.code, 843u);
    EXPECT_EQ(d.text, U"\u3042");
    EXPECT_TRUE(f->isHaveChar_Japanese(false));
    EXPECT_FALSE(f->isHaveChar_Korean(false));
}

TEST_F(FontTest, UnknownCollectionStillDecodesAndMeasures)
{
    ErrorCapture capture;
    auto font = objects.font(type0("/Identity-H", "/DW 500", "(Foo) /Ordering (Bar)"));
    GfxCIDFont* f = cid(font);
    EXPECT_EQ(capture.count("Unknown character collection 'Foo-Bar'"), 1u);
    EXPECT_EQ(f->getCTU(), nullptr);
    EXPECT_EQ(nextChar(f, code16(7)).text, U"");
    EXPECT_DOUBLE_EQ(nextChar(f, code16(7)).dx, 0.5);
    params->setMapUnknownCharNames(true);
    EXPECT_EQ(nextChar(f, code16(7)).text, U"\u0007");
    params->setMapUnknownCharNames(false);
    EXPECT_EQ(f->getFontLanguage(), 25);
    EXPECT_EQ(f->getFontLanguage(), 25);
}

//----- horizontal widths

struct WidthCase {
    const char* label;
    std::string entries;
    std::vector<std::pair<CID, double>> widths;
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.label;
}

class CIDWidthTest : public FontTest, public ::testing::WithParamInterface<WidthCase> { };

TEST_P(CIDWidthTest, AdvanceOfEachCid)
{
    const WidthCase& c = GetParam();
    auto font = objects.font(type0("/Identity-H", c.entries));
    GfxCIDFont* f = cid(font);
    for (const auto& w : c.widths) {
        EXPECT_NEAR(nextChar(f, code16(w.first)).dx, w.second, 1e-9) << "CID " << w.first;
    }
}

INSTANTIATE_TEST_SUITE_P(
    WArrays, CIDWidthTest,
    ::testing::Values(
        WidthCase{"ArrayAndRange",
                  "/W [1 [500 600] 10 20 700]",
                  {{1, 0.5}, {2, 0.6}, {3, 1.0}, {10, 0.7}, {15, 0.7}, {20, 0.7}, {21, 1.0}}},
        WidthCase{"OutOfOrder", "/W [10 20 700 1 [500]]", {{1, 0.5}, {15, 0.7}, {0, 1.0}}},
        WidthCase{"RealDWIgnored", "/DW 1000.0 /W [5 5 300]", {{4, 1.0}, {5, 0.3}}},
        WidthCase{"IntegerDW", "/DW 500", {{4, 0.5}}},
        // A reversed range is ignored and cannot hide the range around it.
        WidthCase{"ReversedRange", "/W [10 20 700 15 12 300]", {{16, 0.7}, {13, 0.7}}},
        WidthCase{"NegativeAndBadEntries",
                  "/W [-5 [100 200] /x 30 [(a) 800] 40 41 (b) 50 51 900]",
                  {{30, 1.0}, {31, 0.8}, {40, 1.0}, {50, 0.9}}},
        WidthCase{"TrailingGarbage", "/W [1 2 3 4 5]", {{1, 0.003}, {4, 1.0}}}),
    [](const ::testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.label); });

TEST_F(FontTest, WidthArraysNamingOneArrayManyTimesAreBounded)
{
    std::string big = "[";
    for (int i = 0; i < 4096; ++i) {
        big += "1 ";
    }
    objects.put(20, big + "]");
    std::string w = "/W [";
    for (int i = 0; i < 80; ++i) {
        w += std::to_string(i * 4096) + " 20 0 R ";
    }
    auto font = objects.font(type0("/Identity-H", w + "]"));
    GfxCIDFont* f = cid(font);
    int n = 0;
    f->getWidthExceps(&n);
    EXPECT_GT(n, 60 * 4096);
    EXPECT_LT(n, 80 * 4096);
    EXPECT_NEAR(f->getWidth(4096), 0.001, 1e-12);
    EXPECT_NEAR(f->getWidth(79 * 4096 + 1), 1.0, 1e-12);
}

TEST_F(FontTest, HugeCidsDoNotOverflow)
{
    auto font = objects.font(type0("/Identity-H", "/W [2147483646 [100 200 300] "
                                                  "2147483647 2147483647 400]"));
    GfxCIDFont* f = cid(font);
    int n = 0;
    const GfxFontCIDWidthExcep* e = f->getWidthExceps(&n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(e[3].first, 2147483648u);
    EXPECT_NEAR(f->getWidth(2147483648u), 0.3, 1e-12);
}

//----- vertical metrics

TEST_F(FontTest, VerticalMetricsComeFromW2)
{
    auto font = objects.font(type0("/Identity-V", "/DW 800 /DW2 [880 -1000] "
                                                  "/W2 [5 [-900 400 870 (x) 1 2 -950 410 860] "
                                                  "10 20 -1100 500 900 30 31 1 2]"));
    GfxCIDFont* f = cid(font);
    EXPECT_EQ(f->getWMode(), 1);
    struct Expect {
        CID cid;
        double dy, ox, oy;
    };
    const Expect cases[] = {
        {5, -0.9, 0.4, 0.87},
        // The group with a non-number is skipped without using up a CID.
        {6, -0.95, 0.41, 0.86},
        {15, -1.1, 0.5, 0.9},
        {7, -1.0, 0.4, 0.88},
        {30, -1.0, 0.4, 0.88},
    };
    for (const Expect& e : cases) {
        fonttest::Decoded d = nextChar(f, code16(e.cid));
        EXPECT_EQ(d.dx, 0) << e.cid;
        EXPECT_NEAR(d.dy, e.dy, 1e-9) << e.cid;
        EXPECT_NEAR(d.ox, e.ox, 1e-9) << e.cid;
        EXPECT_NEAR(d.oy, e.oy, 1e-9) << e.cid;
    }
}

TEST_F(FontTest, CidToGidMapIsReadFromItsStream)
{
    objects.putStream(10, "<< >>", std::string("\x00\x05\x01\x02\x00", 5));
    auto font = objects.font(type0("/Identity-H", "/CIDToGIDMap 10 0 R"));
    GfxCIDFont* f = cid(font);
    ASSERT_EQ(f->getCIDToGIDLen(), 2);
    EXPECT_EQ(f->getCIDToGID()[0], 5);
    EXPECT_EQ(f->getCIDToGID()[1], 0x102);

    // A map longer than any TrueType program's glyph count is cut there.
    objects.putStream(11, "<< >>", std::string(2 * 65536 + 10, '\x01'));
    auto longMap = objects.font(type0("/Identity-H", "/CIDToGIDMap 11 0 R"));
    EXPECT_EQ(cid(longMap)->getCIDToGIDLen(), 65536);

    ErrorCapture capture;
    auto bad = objects.font(type0("/Identity-H", "/CIDToGIDMap /Other"));
    EXPECT_TRUE(bad->isOk());
    EXPECT_EQ(capture.count("Invalid CIDToGIDMap entry in CID font"), 1u);
    auto identity = objects.font(type0("/Identity-H", "/CIDToGIDMap /Identity"));
    EXPECT_EQ(cid(identity)->getCIDToGID(), nullptr);
}

TEST_F(FontTest, UnicodeToUnicodeChangesOnlyTheFontsOwnMap)
{
    TempFolder dir;
    dir.write("utu", "3042 3044\n");
    const std::string cfg = "unicodeToUnicode UtuTestFont /utu\n";
    GString cfgName((dir.path() + "/cfg").c_str());
    params->parseText(cfg.data(), static_cast<int>(cfg.size()), &cfgName);

    const std::string japan1 = " /Encoding /UniJIS-UCS2-H /DescendantFonts [ << /Subtype "
                               "/CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering "
                               "(Japan1) >> >> ] >>";
    auto remapped = objects.font("<< /Subtype /Type0 /BaseFont /UtuTestFont" + japan1);
    auto plain = objects.font("<< /Subtype /Type0 /BaseFont /Other" + japan1);
    auto again = objects.font("<< /Subtype /Type0 /BaseFont /UtuTestFont" + japan1);
    EXPECT_EQ(nextChar(cid(remapped), code16(0x3042)).text, U"\u3044");
    // The collection's map is shared: the remapping stays with the fonts of that name.
    EXPECT_EQ(nextChar(cid(plain), code16(0x3042)).text, U"\u3042");
    EXPECT_EQ(nextChar(cid(again), code16(0x3042)).text, U"\u3044");

    auto simpleFont = objects.font("<< /Subtype /Type1 /BaseFont /UtuTestFont /Encoding "
                                   "<< /Differences [65 /ahiragana] >> >>");
    EXPECT_EQ(fonttest::nextChar(simpleFont.get(), "A").text, U"\u3044");
}

TEST_F(FontTest, ManyMultiValueCodesAreFoundInAnyOrder)
{
    objects.putStream(10, "<< >>",
                      "1 begincodespacerange <0000> <ffff> endcodespacerange\n"
                      "3 beginbfchar <0300> <00630064> <0100> <00610062> <0100> <00780079> "
                      "endbfchar\n"
                      "1 beginbfrange <1000> <ffff> <00410042> endbfrange\n");
    auto font = objects.font("<< /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H "
                             "/ToUnicode 10 0 R /DescendantFonts [ << /Subtype /CIDFontType2 "
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> >> ] >>");
    GfxCIDFont* f = cid(font);
    EXPECT_EQ(nextChar(f, code16(0x0100)).text, U"ab"); // the first entry of a code stays
    EXPECT_EQ(nextChar(f, code16(0x0300)).text, U"cd");
    EXPECT_EQ(nextChar(f, code16(0x1005)).text, U"AG");
    EXPECT_EQ(nextChar(f, code16(0x0200)).text, U"");
    // Every one of the 61,440 codes is looked up once; all begin with ASCII.
    EXPECT_EQ(f->getFontLanguage(), 1);
}
