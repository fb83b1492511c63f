// The common part of every font: names, type detection, descriptor, blank-space width, the
// embedded program, and the font dictionary of a resource level.
#include <gtest/gtest.h>

#include <string>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/FontEncodingTables.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/fonts/objects/GfxFontDict.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/fonts/objects/FontObjectsTestSupport.h"

using fonttest::FontTest;

namespace {

// Programs are read when a case runs, once per process.
const std::string& type1Program()
{
    static const std::string p =
        "%!PS-AdobeFont-1.0: TestFont 001\n/FontName /TestFont def\n/Encoding 256 array\n"
        "0 1 255 {1 index exch /.notdef put} for\ndup 65 /Alpha put\nreadonly def\n"
        "currentfile eexec\n";
    return p;
}

const std::string& otfProgram()
{
    static const std::string p =
        fonttest::readFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
    return p;
}

const std::string& ttfProgram()
{
    static const std::string p =
        fonttest::readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return p;
}

const std::string& cidCffProgram()
{
    static const std::string p =
        fonttest::readFile(std::string(VC_FIXTURES_DIR) + "/fonts/cid-subset.cff");
    return p;
}

const std::string& noProgram()
{
    static const std::string p;
    return p;
}

// The bare CFF table of an OpenType CFF font: an 8-bit CFF program.
const std::string& cffProgram()
{
    static const std::string p = [] {
        const std::string& otf = otfProgram();
        if (otf.size() < 12) {
            return std::string();
        }
        auto be = [&](size_t pos, int n) {
            size_t v = 0;
            for (int i = 0; i < n; ++i) {
                v = (v << 8) | static_cast<unsigned char>(otf[pos + i]);
            }
            return v;
        };
        size_t n = be(4, 2);
        for (size_t i = 0; i < n; ++i) {
            size_t e = 12 + 16 * i;
            if (otf.compare(e, 4, "CFF ") == 0) {
                return otf.substr(be(e + 8, 4), be(e + 12, 4));
            }
        }
        return std::string();
    }();
    return p;
}

} // namespace

//----- names

TEST_F(FontTest, BaseFontNameLosesEverythingUpToTheFirstStar)
{
    const std::pair<std::string, const char*> cases[] = {
        {"/BaseFont /ABCDEF*Arial", "Arial"},
        {"/BaseFont /A*B*C", "B*C"},
        {"/BaseFont /ABCDEF+Arial", "ABCDEF+Arial"},
        {"/BaseFont (NotAName)", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        auto font = objects.font("<< /Type /Font /Subtype /Type1 " + c.first + " >>");
        ASSERT_TRUE(font && font->isOk()) << c.first;
        if (c.second) {
            ASSERT_NE(font->getName(), nullptr) << c.first;
            EXPECT_STREQ(font->getName()->getCString(), c.second);
        } else {
            EXPECT_EQ(font->getName(), nullptr) << c.first;
        }
    }
}

TEST_F(FontTest, SettersTakeTheStringsOverAndResourceNameIsBounded)
{
    auto font = objects.font("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    font->setName(new GString("Replaced"));
    font->setNameReplace(new GString("Arial"));
    EXPECT_STREQ(font->getName()->getCString(), "Replaced");
    EXPECT_STREQ(font->getNameReplace()->getCString(), "Arial");
    font->setNameReplace(nullptr);
    EXPECT_EQ(font->getNameReplace(), nullptr);
    std::string longName(100, 'x');
    font->setResourceName(longName.c_str());
    EXPECT_EQ(std::string(font->getResourceName()), std::string(63, 'x'));
}

//----- type detection

struct TypeCase {
    const char* label;
    std::string fontDict;
    std::string programDict; // object 10, when not empty
    const std::string& (*program)();
    GfxFontType type;
    bool mismatch;
};

void PrintTo(const TypeCase& c, std::ostream* os)
{
    *os << c.label;
}

class FontTypeTest : public FontTest, public ::testing::WithParamInterface<TypeCase> { };

TEST_P(FontTypeTest, TypeFromDictionaryAndProgram)
{
    const TypeCase& c = GetParam();
    if (!c.programDict.empty()) {
        ASSERT_FALSE(c.program().empty()) << "font file missing";
        objects.putStream(10, c.programDict, c.program());
    }
    Object dict;
    objects.parse(c.fontDict, &dict);
    ASSERT_TRUE(dict.isDict());
    ErrorCapture capture;
    Ref emb;
    EXPECT_EQ(GfxFont::getFontType(objects.getXRef(), dict.getDict(), &emb), c.type);
    EXPECT_EQ(capture.count("Mismatch between font type and embedded font file"),
              c.mismatch ? 1u : 0u);
    EXPECT_EQ(emb.num, c.programDict.empty() ? -1 : 10);
    dict.free();
}

const std::string kDesc = "/FontDescriptor << /Flags 32 ";

INSTANTIATE_TEST_SUITE_P(
    Fonts, FontTypeTest,
    ::testing::Values(
        TypeCase{"Type1NoProgram", "<< /Subtype /Type1 >>", "", &noProgram, GfxFontType::Type1,
                 false},
        TypeCase{"MMType1", "<< /Subtype /MMType1 >>", "", &noProgram, GfxFontType::Type1, false},
        TypeCase{"Type3", "<< /Subtype /Type3 >>", "", &noProgram, GfxFontType::Type3, false},
        TypeCase{"Type1WithType1Program", "<< /Subtype /Type1 " + kDesc + "/FontFile 10 0 R >> >>",
                 "<< >>", &type1Program, GfxFontType::Type1, false},
        TypeCase{"Type1WithOpenTypeCFF", "<< /Subtype /Type1 " + kDesc + "/FontFile3 10 0 R >> >>",
                 "<< /Subtype /OpenType >>", &otfProgram, GfxFontType::Type1COT, false},
        TypeCase{"TrueTypeHoldingCFF", "<< /Subtype /TrueType " + kDesc + "/FontFile2 10 0 R >> >>",
                 "<< >>", &cffProgram, GfxFontType::Type1C, true},
        TypeCase{"Type1CInFontFile3", "<< /Subtype /Type1 " + kDesc + "/FontFile3 10 0 R >> >>",
                 "<< /Subtype /Type1C >>", &cffProgram, GfxFontType::Type1C, false},
        TypeCase{"Type0FontFile2WithoutSubtype",
                 "<< /Subtype /Type0 /DescendantFonts [ << " + kDesc +
                     "/FontFile2 10 0 R >> >> ] >>",
                 "<< >>", &ttfProgram, GfxFontType::CIDType2, false},
        TypeCase{"Type0CIDFontType0C",
                 "<< /Subtype /Type0 /DescendantFonts [ << /Subtype /CIDFontType0 " + kDesc +
                     "/FontFile3 10 0 R >> >> ] >>",
                 "<< /Subtype /CIDFontType0C >>", &cidCffProgram, GfxFontType::CIDType0C, false},
        TypeCase{"Type0WithoutProgram",
                 "<< /Subtype /Type0 /DescendantFonts [ << /Subtype /CIDFontType2 >> ] >>", "",
                 &noProgram, GfxFontType::CIDType2, false},
        TypeCase{"Type1WithTrueTypeProgram",
                 "<< /Subtype /Type1 " + kDesc + "/FontFile 10 0 R >> >>", "<< >>", &ttfProgram,
                 GfxFontType::TrueType, true}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.label); });

TEST_F(FontTest, UnknownSubtypesAndUnreadablePrograms)
{
    struct Case {
        std::string dict;
        std::string message;
        GfxFontType type;
    };
    objects.putStream(10, "<< /Subtype /Foo >>", "not a font program at all");
    const Case cases[] = {
        {"<< /Subtype /Bogus >>", "Unknown font type: 'Bogus'", GfxFontType::Unknown},
        {"<< >>", "Unknown font type: '\?\?\?'", GfxFontType::Unknown},
        {"<< /Subtype /Type1 /DescendantFonts [ << /Subtype /CIDFontType0 >> ] >>",
         "Non-CID font with DescendantFonts array", GfxFontType::Type1},
        {"<< /Subtype /Type0 /DescendantFonts [ ] >>", "Empty DescendantFonts array in font",
         GfxFontType::Unknown},
        {"<< /Subtype /Type1 /FontDescriptor << /FontFile3 10 0 R >> >>", "Unknown font type 'Foo'",
         GfxFontType::Type1},
        {"<< /Subtype /Type1 /FontDescriptor << /FontFile 10 0 R >> >>",
         "Embedded font file may be invalid", GfxFontType::Type1},
    };
    for (const Case& c : cases) {
        Object dict;
        objects.parse(c.dict, &dict);
        ErrorCapture capture;
        Ref emb;
        EXPECT_EQ(GfxFont::getFontType(objects.getXRef(), dict.getDict(), &emb), c.type) << c.dict;
        EXPECT_EQ(capture.count(c.message), 1u) << c.dict;
        dict.free();
    }
}

//----- descriptor

TEST_F(FontTest, DescriptorMetricsAreKeptOnlyWithinThreeEm)
{
    struct Case {
        std::string entries;
        double ascent, descent;
    };
    const Case cases[] = {
        {"/Ascent -800", 0.8, -0.35},          {"/Ascent 32768", 0.95, -0.35},
        {"/Descent 200", 0.95, -0.2},          {"/Descent -3000", 0.95, -0.35},
        {"/Ascent 0 /Descent 0", 0.95, -0.35}, {"/Ascent 2999 /Descent -2999", 2.999, -2.999},
        {"/Ascent (x)", 0.95, -0.35},
    };
    for (const Case& c : cases) {
        auto font = objects.font("<< /Subtype /TrueType /BaseFont /NoStandardFont "
                                 "/FontDescriptor << " +
                                 c.entries + " >> >>");
        ASSERT_TRUE(font->isOk());
        EXPECT_DOUBLE_EQ(font->getAscent(), c.ascent) << c.entries;
        EXPECT_DOUBLE_EQ(font->getDescent(), c.descent) << c.entries;
    }
}

TEST_F(FontTest, DescriptorFieldsAndDefaults)
{
    auto font =
        objects.font("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor << /Flags 262178 "
                     "/FontName /Foo-Bold /CharSet (/a/b) /MissingWidth 250 "
                     "/FontBBox [-100 (x) 1000 900 77] >> >>");
    EXPECT_EQ(font->getFlags(), 262178u);
    EXPECT_TRUE(font->isBold());
    EXPECT_TRUE(font->isSerif());
    EXPECT_FALSE(font->isFixedWidth());
    EXPECT_STREQ(font->getEmbeddedFontName()->getCString(), "Foo-Bold");
    EXPECT_STREQ(font->getCharSet()->getCString(), "/a/b");
    EXPECT_DOUBLE_EQ(font->getMissingWidth(), 250);
    const double box[4] = {-0.1, 0, 1.0, 0.9};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(font->getFontBBox()[i], box[i]) << i;
    }

    auto bare = objects.font("<< /Subtype /TrueType /BaseFont /Foo >>");
    EXPECT_EQ(bare->getFlags(), kFontFlagSerif);
    EXPECT_EQ(bare->getEmbeddedFontName(), nullptr);
    EXPECT_EQ(bare->getEmbFontID().num, -1);
}

//----- blank-space width

TEST_F(FontTest, BlankSpaceWidthShrinksTowardsTheNarrowestObserved)
{
    // No width for code 32 (Widths start at 65), proportional: the default 0.5.
    auto font = objects.font("<< /Subtype /TrueType /BaseFont /Foo /FirstChar 65 /LastChar 66 "
                             "/Widths [500 600] >>");
    EXPECT_DOUBLE_EQ(font->getBlankSpaceWidth(0.3), 0.3);
    EXPECT_DOUBLE_EQ(font->getBlankSpaceWidth(0.4), 0.3);
    EXPECT_DOUBLE_EQ(font->getBlankSpaceWidth(0), 0.3);
    EXPECT_DOUBLE_EQ(font->getBlankSpaceWidth(), 0.3);

    struct Case {
        std::string dict;
        double width;
    };
    const Case cases[] = {
        {"/FirstChar 32 /LastChar 33 /Widths [250 600]", 0.25},
        {"/FirstChar 32 /LastChar 33 /Widths [1200 600]", 0.5},
        {"/FirstChar 32 /LastChar 33 /Widths [0 600]", 0.5},
        {"/FirstChar 32 /LastChar 33 /Widths [600 600]", 0.6},
        {"/FirstChar 65 /LastChar 66 /Widths [600 600]", 1.0},
    };
    for (const Case& c : cases) {
        auto f = objects.font("<< /Subtype /TrueType /BaseFont /Foo " + c.dict + " >>");
        EXPECT_DOUBLE_EQ(f->getBlankSpaceWidth(), c.width) << c.dict;
    }
}

//----- embedded program

TEST_F(FontTest, EmbeddedProgramIsReadWhole)
{
    std::string program;
    for (int i = 0; i < 20000; ++i) {
        program += static_cast<char>(i * 7);
    }
    objects.putStream(10, "<< >>", program);
    objects.putStream(11, "<< >>", "");
    objects.put(12, "42");
    const std::string base = "<< /Subtype /Type1 /FontDescriptor << /FontFile ";
    auto font = objects.font(base + "10 0 R >> >>");
    int len = -1;
    char* buf = font->readEmbFontFile(objects.getXRef(), &len);
    ASSERT_EQ(len, static_cast<int>(program.size()));
    EXPECT_EQ(std::string(buf, len), program);
    gfree(buf);

    auto empty = objects.font(base + "11 0 R >> >>");
    EXPECT_EQ(empty->readEmbFontFile(objects.getXRef(), &len), nullptr);
    EXPECT_EQ(len, 0);

    auto notStream = objects.font(base + "12 0 R >> >>");
    ErrorCapture capture;
    EXPECT_EQ(notStream->readEmbFontFile(objects.getXRef(), &len), nullptr);
    EXPECT_EQ(capture.count("Embedded font file is not a stream"), 1u);
    EXPECT_EQ(notStream->getEmbFontID().num, -1);
}

TEST(FontProgram, ReadingGrowsToTheCapAndNoFurther)
{
    struct Case {
        int size;
        int cap;
        int len;
        bool tooLarge;
    };
    const Case cases[] = {
        {0, 100, 0, false},           {5000, 100000, 5000, false}, {4096, 4096, 4096, false},
        {10000, 10000, 10000, false}, {10001, 10000, 10000, true}, {70000, 9000, 9000, true},
    };
    for (const Case& c : cases) {
        std::string data;
        for (int i = 0; i < c.size; ++i) {
            data += static_cast<char>(i * 13 + 1);
        }
        Object dict;
        dict.initNull();
        MemStream str(data.data(), 0, static_cast<unsigned>(data.size()), &dict);
        str.reset();
        ErrorCapture capture;
        int len = -1;
        char* buf = GfxFont::readFontProgram(&str, c.cap, &len);
        EXPECT_EQ(len, c.len) << c.size << " bytes, cap " << c.cap;
        EXPECT_EQ(std::string(buf ? buf : "", len), data.substr(0, c.len));
        EXPECT_EQ(buf == nullptr, c.len == 0);
        EXPECT_EQ(capture.count("Embedded font file is too large"), c.tooLarge ? 1u : 0u)
            << c.size << " bytes, cap " << c.cap;
        gfree(buf);
    }
}

//----- font dictionary

TEST_F(FontTest, FontDictInventsIdsForDirectEntries)
{
    objects.put(5, "<< /Subtype /Type1 /BaseFont /Times-Roman >>");
    struct Case {
        const char* label;
        Ref* dictRef;
        int gen;
    };
    Ref ref{7, 0};
    const Case cases[] = {{"without reference", nullptr, 999999},
                          {"with reference 7", &ref, 100007}};
    for (const Case& c : cases) {
        Object dict;
        objects.parse("<< /F0 << /Subtype /Type1 /BaseFont /Helvetica >> "
                      "/F1 << /Subtype /TrueType /BaseFont /Arial >> /F2 5 0 R >>",
                      &dict);
        GfxFontDict fonts(objects.getXRef(), c.dictRef, dict.getDict());
        ASSERT_EQ(fonts.getNumFonts(), 3) << c.label;
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(fonts.getFont(i), nullptr);
            EXPECT_EQ(fonts.getFont(i)->getID()->num, i) << c.label;
            EXPECT_EQ(fonts.getFont(i)->getID()->gen, c.gen) << c.label;
        }
        EXPECT_EQ(fonts.getFont(2)->getID()->num, 5);
        EXPECT_EQ(fonts.getFont(2)->getID()->gen, 0);
        dict.free();
    }
}

TEST_F(FontTest, FontDictLookupIsExactAndDropsBrokenFonts)
{
    Object dict;
    objects.parse("<< /F1 << /Subtype /Type1 /BaseFont /Helvetica >> /Bad 42 "
                  "/Broken << /Subtype /Type0 /Encoding /Identity-H "
                  "/DescendantFonts [ << /Subtype /CIDFontType2 >> ] >> "
                  "/F1 << /Subtype /Type1 /BaseFont /Courier >> >>",
                  &dict);
    ErrorCapture capture;
    GfxFontDict fonts(objects.getXRef(), nullptr, dict.getDict());
    EXPECT_EQ(capture.count("font resource is not a dictionary"), 1u);
    EXPECT_EQ(fonts.getFont(1), nullptr);
    EXPECT_EQ(fonts.getFont(2), nullptr);
    ASSERT_NE(fonts.lookup("F1"), nullptr);
    EXPECT_STREQ(fonts.lookup("F1")->getName()->getCString(), "Helvetica");
    EXPECT_EQ(fonts.lookup("f1"), nullptr);
    EXPECT_EQ(fonts.lookup("Broken"), nullptr);
    EXPECT_EQ(fonts.lookup("Bad"), nullptr);
    dict.free();
}

//----- glyph names of the predefined sets

TEST(GetAdobeCharName, TableThenPredefinedSet)
{
    const char* names[256] = {};
    names[65] = "Alpha";
    EXPECT_STREQ(GfxFont::GetAdobeCharName(1, names, 65), "Alpha");
    EXPECT_EQ(GfxFont::GetAdobeCharName(1, names, 66), nullptr);
    EXPECT_STREQ(GfxFont::GetAdobeCharName(4, nullptr, 65), "A");
    EXPECT_STREQ(GfxFont::GetAdobeCharName(7, nullptr, 24), "breve");
    EXPECT_EQ(GfxFont::GetAdobeCharName(0, nullptr, 65), nullptr);
    EXPECT_EQ(GfxFont::GetAdobeCharName(1, names, 256), nullptr);
    EXPECT_EQ(GfxFont::GetAdobeCharName(1, nullptr, -1), nullptr);
}
