// Simple fonts: standard fonts by name, encodings, glyph names to Unicode, widths, Type 3.
#include <gtest/gtest.h>

#include <string>

#include "pdf/document/base/GString.h"
#include "pdf/fonts/encodings/PredefinedCharSets.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/fonts/objects/FontObjectsTestSupport.h"

using fonttest::FontTest;
using fonttest::nextChar;

namespace {

Gfx8BitFont* simple(const std::unique_ptr<GfxFont>& font)
{
    EXPECT_TRUE(font && font->isOk() && !font->isCIDFont());
    return static_cast<Gfx8BitFont*>(font.get());
}

} // namespace

//----- standard fonts

struct StandardCase {
    const char* label;
    std::string baseFont;
    double widthOfA; // glyph "a"
    double ascent;
    double descent;
};

void PrintTo(const StandardCase& c, std::ostream* os)
{
    *os << c.label;
}

class StandardFontTest : public FontTest, public ::testing::WithParamInterface<StandardCase> { };

TEST_P(StandardFontTest, MetricsAndWidthsWithoutWidthsArray)
{
    const StandardCase& c = GetParam();
    auto font = objects.font("<< /Subtype /TrueType /BaseFont " + c.baseFont + " >>");
    Gfx8BitFont* f = simple(font);
    EXPECT_NEAR(f->getWidth('a'), c.widthOfA, 1e-9);
    EXPECT_NEAR(f->getAscent(), c.ascent, 1e-9);
    EXPECT_NEAR(f->getDescent(), c.descent, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Names, StandardFontTest,
    ::testing::Values(
        StandardCase{"ArialBold", "/Arial,Bold", 0.556, 0.718, -0.207},
        StandardCase{"SubsetPrefixAndBlank", "/ABCDEF+Courier#20New", 0.6, 0.629, -0.157},
        StandardCase{"StarPrefix", "/XYZ*Times-Roman", 0.444, 0.683, -0.217},
        // After the blank and prefix go it reads ArialBold, which no row names: the serif
        // substitute (flags 2) gives Times-Roman's widths and no standard metrics.
        StandardCase{"SubsetArialBoldIsNoRow", "/ABCDEF+Arial#20Bold", 0.444, 0.95, -0.35},
        StandardCase{"UnknownName", "/Frobnicator", 0.444, 0.95, -0.35}),
    [](const ::testing::TestParamInfo<StandardCase>& info) {
        return std::string(info.param.label);
    });

TEST_F(FontTest, SubstituteWidthsFollowTheStyleFlags)
{
    struct Case {
        unsigned flags;
        double widthOfA; // glyph "a"
    };
    // Courier 600; Helvetica 556; Helvetica-Bold 556; Times-Roman 444; Times-Bold 500;
    // Times-Italic 500; Times-BoldItalic 500.
    const Case cases[] = {
        {1, 0.6}, {0, 0.556}, {2, 0.444}, {2 | (1u << 18), 0.5}, {2 | (1u << 6), 0.5}, {32, 0.556}};
    for (const Case& c : cases) {
        auto font = objects.font("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor << /Flags " +
                                 std::to_string(c.flags) + " >> >>");
        EXPECT_NEAR(simple(font)->getWidth('a'), c.widthOfA, 1e-9) << c.flags;
    }
}

TEST_F(FontTest, SymbolKeepsItsOwnEncodingWhateverTheDictionarySays)
{
    auto font = objects.font("<< /Subtype /Type1 /BaseFont /Symbol /Encoding /WinAnsiEncoding >>");
    Gfx8BitFont* f = simple(font);
    EXPECT_EQ(f->getPredefinedCharSet(), kPredefinedCharSetAdobeSymbol);
    EXPECT_FALSE(f->isUnicodeCompatible());
    EXPECT_TRUE(f->isSymbolic());
    EXPECT_TRUE(f->getHasEncoding());
    EXPECT_STREQ(f->getEncoding()['A'], "Alpha");
    EXPECT_EQ(nextChar(f, "A").text, U"\u0391");
}

TEST_F(FontTest, BaseEncodingsSetTheCharacterSet)
{
    struct Case {
        std::string encoding;
        int charSet;
        bool compatible;
        unsigned char code;
        const char* glyph;
    };
    const Case cases[] = {
        {"/WinAnsiEncoding", kPredefinedCharSetWinAnsi, true, 0x80, "Euro"},
        {"/MacRomanEncoding", kPredefinedCharSetMacRoman, true, 0xDB, "currency"},
        {"/MacExpertEncoding", kPredefinedCharSetMacExpert, true, 0x21, "exclamsmall"},
        {"/PDFDocEncoding", kPredefinedCharSetPDFDoc, true, 0x18, "breve"},
        {"<< /BaseEncoding /ZapfDingbats >>", kPredefinedCharSetZapfDingbats, false, 0x21, "a1"},
        {"/NoSuchEncoding", 0, false, 0x41, "A"},
    };
    for (const Case& c : cases) {
        auto font =
            objects.font("<< /Subtype /Type1 /BaseFont /Foo /Encoding " + c.encoding + " >>");
        Gfx8BitFont* f = simple(font);
        EXPECT_EQ(f->getPredefinedCharSet(), c.charSet) << c.encoding;
        EXPECT_EQ(f->isUnicodeCompatible(), c.compatible) << c.encoding;
        EXPECT_STREQ(f->getEncoding()[c.code], c.glyph) << c.encoding;
        EXPECT_EQ(f->getUsesMacRomanEnc(), c.charSet == kPredefinedCharSetMacRoman);
    }
    // No encoding at all: Standard names for Type 1, WinAnsi names for TrueType.
    auto t1 = objects.font("<< /Subtype /Type1 /BaseFont /Foo >>");
    auto tt = objects.font("<< /Subtype /TrueType /BaseFont /Foo >>");
    EXPECT_STREQ(simple(t1)->getEncoding()[0x27], "quoteright");
    EXPECT_STREQ(simple(tt)->getEncoding()[0x27], "quotesingle");
    EXPECT_FALSE(simple(tt)->getHasEncoding());
}

TEST_F(FontTest, DifferencesReplaceNamesFromTheirCodes)
{
    ErrorCapture capture;
    auto font = objects.font("<< /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences "
                             "[32 /space /A 200 /B 2147483647 /C /D -5 /E 1.5 /F] >> >>");
    Gfx8BitFont* f = simple(font);
    EXPECT_TRUE(f->getHasEncoding());
    EXPECT_STREQ(f->getEncoding()[32], "space");
    EXPECT_STREQ(f->getEncoding()[33], "A");
    EXPECT_STREQ(f->getEncoding()[200], "B");
    // Codes past 255 and below 0 name nothing; the F after the real lands on code -4.
    EXPECT_EQ(capture.count("Wrong type in font encoding resource differences (Real)"), 1u);
    EXPECT_EQ(nextChar(f, "!").text, U"A");
    EXPECT_EQ(nextChar(f, "\xc8").text, U"B");
}

TEST_F(FontTest, NumericGlyphNames)
{
    struct Case {
        const char* label;
        std::string differences;
        std::u32string at65, at66;
    };
    const Case cases[] = {
        // "Gab" is a hex name, so "g31" is read in hexadecimal too.
        {"hex names", "[65 /Gab /g31]", U"\u00ab", U"1"},
        {"decimal names", "[65 /g31 /uni0041]", U"\u001f", U"A"},
        {"leading digits", "[65 /65 /c66]", U"A", U"B"},
        {"no rule or too large", "[65 /x123456 /uni110000]", U"", U""},
    };
    for (const Case& c : cases) {
        auto font = objects.font("<< /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences " +
                                 c.differences + " >> >>");
        EXPECT_EQ(nextChar(font.get(), "A").text, c.at65) << c.label;
        EXPECT_EQ(nextChar(font.get(), "B").text, c.at66) << c.label;
    }
}

TEST_F(FontTest, UnknownNamesMapToTheirCodesOnlyWhenAsked)
{
    const std::string dict =
        "<< /Subtype /Type1 /BaseFont /Foo /Encoding << /Differences [65 /zzzz] >> >>";
    params->setMapNumericCharNames(false);
    params->setMapUnknownCharNames(true);
    auto on = objects.font(dict);
    params->setMapUnknownCharNames(false);
    auto off = objects.font(dict);
    params->setMapNumericCharNames(true);
    EXPECT_EQ(nextChar(on.get(), "A").text, U"A");
    EXPECT_EQ(nextChar(off.get(), "A").text, U"");
}

TEST_F(FontTest, ToUnicodeOverridesGlyphNames)
{
    objects.putStream(10, "<< >>",
                      "1 begincodespacerange <00> <ff> endcodespacerange\n"
                      "2 beginbfchar <41> <263A> <42> <00660069> endbfchar\n");
    auto font = objects.font("<< /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 10 0 R >>");
    EXPECT_EQ(nextChar(font.get(), "A").text, U"\u263a");
    EXPECT_EQ(nextChar(font.get(), "B").text, U"fi");
    EXPECT_EQ(nextChar(font.get(), "C").text, U"C");
}

//----- widths

TEST_F(FontTest, WidthsArraySetsWidthsAndTheFixedWidthFlag)
{
    struct Case {
        std::string entries;
        bool fixed;
        int code;
        double width;
    };
    const Case cases[] = {
        {"/FirstChar 65 /LastChar 67 /Widths [600 600 600]", true, 66, 0.6},
        {"/FirstChar 65 /LastChar 67 /Widths [600 500 600]", false, 66, 0.5},
        {"/FirstChar 65 /LastChar 67 /Widths []", true, 66, 0.25},
        // LastChar 300 is taken as 255, FirstChar -1 as 0.
        {"/FirstChar -1 /LastChar 300 /Widths [100 200]", false, 1, 0.2},
        {"/FirstChar 65 /LastChar 66 /Widths [100 200 300]", false, 67, 0.25},
        // A shorter array lowers the last code.
        {"/FirstChar 65 /LastChar 200 /Widths [700 (x) 700]", true, 66, 0.25},
    };
    for (const Case& c : cases) {
        auto font = objects.font("<< /Subtype /TrueType /BaseFont /Foo /FontDescriptor "
                                 "<< /Flags 32 /MissingWidth 250 >> " +
                                 c.entries + " >>");
        Gfx8BitFont* f = simple(font);
        EXPECT_EQ(f->isFixedWidth(), c.fixed) << c.entries;
        EXPECT_NEAR(f->getWidth(static_cast<unsigned char>(c.code)), c.width, 1e-9) << c.entries;
    }
}

TEST_F(FontTest, NextCharServesOneByte)
{
    auto font = objects.font("<< /Subtype /Type1 /BaseFont /Helvetica >>");
    fonttest::Decoded d = nextChar(font.get(), "AB");
    EXPECT_EQ(d.used, 1);
    EXPECT_EQ(d.code, 65u);
    EXPECT_EQ(d.text, U"A");
    EXPECT_NEAR(d.dx, 0.667, 1e-9);
    EXPECT_EQ(d.dy, 0);
    EXPECT_EQ(nextChar(font.get(), "").used, 0);
}

//----- Type 3

TEST_F(FontTest, Type3WidthsScaleByTheFontMatrix)
{
    objects.putStream(10, "<< >>", "100 0 d0");
    ErrorCapture capture;
    auto font = objects.font("<< /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] "
                             "/FontBBox [0 0 100 100] /FirstChar 97 /LastChar 98 /Widths [50 80] "
                             "/Encoding << /Differences [97 /square /circle] >> "
                             "/CharProcs << /square 10 0 R >> /Resources << >> >>");
    Gfx8BitFont* f = simple(font);
    EXPECT_NEAR(f->getWidth('a'), 0.5, 1e-9);
    EXPECT_NEAR(f->getWidth('b'), 0.8, 1e-9);
    EXPECT_DOUBLE_EQ(f->getFontBBox()[2], 100);
    EXPECT_DOUBLE_EQ(f->getFontMatrix()[0], 0.01);
    ASSERT_NE(f->getCharProcs(), nullptr);
    ASSERT_NE(f->getResources(), nullptr);
    Object proc;
    EXPECT_TRUE(f->getCharProc('a', &proc)->isStream());
    proc.free();
    EXPECT_TRUE(f->getCharProc('b', &proc)->isNull());
    proc.free();
    EXPECT_TRUE(f->getCharProc(300, &proc)->isNull());
    proc.free();
    EXPECT_EQ(capture.count(), 0u);

    auto bad = objects.font("<< /Subtype /Type3 /CharProcs 5 >>");
    EXPECT_EQ(capture.count("Missing or invalid CharProcs dictionary in Type 3 font"), 1u);
    EXPECT_EQ(simple(bad)->getCharProcs(), nullptr);
}

//----- embedded program

TEST_F(FontTest, EmbeddedType1ProgramGivesNameAndEncoding)
{
    objects.putStream(10, "<< >>",
                      "%!PS-AdobeFont-1.0: TestFont 001\n/FontName /TestFont def\n"
                      "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n"
                      "dup 65 /Alpha put\nreadonly def\ncurrentfile eexec\n");
    auto font = objects.font("<< /Subtype /Type1 /BaseFont /ABCDEF+Foo /FontDescriptor "
                             "<< /FontName /DescName /FontFile 10 0 R >> >>");
    Gfx8BitFont* f = simple(font);
    EXPECT_STREQ(f->getEmbeddedFontName()->getCString(), "TestFont");
    EXPECT_STREQ(f->getEncoding()['A'], "Alpha");
    EXPECT_EQ(nextChar(f, "A").text, U"\u0391");
    // The dictionary's own encoding wins over the program's.
    auto named = objects.font("<< /Subtype /Type1 /BaseFont /Foo /Encoding /WinAnsiEncoding "
                              "/FontDescriptor << /FontFile 10 0 R >> >>");
    EXPECT_STREQ(simple(named)->getEncoding()['A'], "A");
}
