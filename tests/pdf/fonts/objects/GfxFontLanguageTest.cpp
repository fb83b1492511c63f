// The script a font's text is in, and the per-language tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pdf/fonts/objects/GfxFont.h"
#include "tests/pdf/fonts/objects/FontObjectsTestSupport.h"

using fonttest::FontTest;

namespace {

// A ToUnicode CMap giving code i the UTF-16 units of values[i].
std::string toUnicode(const std::vector<std::vector<unsigned>>& values, int codeBytes)
{
    std::string text = codeBytes == 1 ? "1 begincodespacerange <00> <ff> endcodespacerange\n"
                                      : "1 begincodespacerange <0000> <ffff> endcodespacerange\n";
    text += std::to_string(values.size()) + " beginbfchar\n";
    char buf[16];
    for (size_t i = 0; i < values.size(); ++i) {
        // Composite fonts use codes from 0x300 up so that the map is longer than 256 entries.
        std::snprintf(buf, sizeof(buf), codeBytes == 1 ? "<%02x> <" : "<%04x> <",
                      static_cast<unsigned>(codeBytes == 1 ? i + 0x21 : i + 0x300));
        text += buf;
        for (unsigned v : values[i]) {
            std::snprintf(buf, sizeof(buf), "%04x", v);
            text += buf;
        }
        text += ">\n";
    }
    return text + "endbfchar\n";
}

// The glyph names of its standard encoding give no CJK values, so for the language tests only
// the ToUnicode values count.
std::string simpleFont()
{
    return "<< /Subtype /Type3 /CharProcs << >> /ToUnicode 10 0 R >>";
}

std::string compositeFont(const std::string& ordering, bool withToUnicode)
{
    return std::string("<< /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H ") +
           (withToUnicode ? "/ToUnicode 10 0 R " : "") +
           "/DescendantFonts [ << /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) "
           "/Ordering (" +
           ordering + ") >> >> ] >>";
}

std::vector<std::vector<unsigned>> repeat(unsigned first, int n)
{
    std::vector<std::vector<unsigned>> v;
    for (int i = 0; i < n; ++i) {
        v.push_back({first + i});
    }
    return v;
}

std::vector<std::vector<unsigned>> join(std::vector<std::vector<unsigned>> a,
                                        const std::vector<std::vector<unsigned>>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

struct LanguageCase {
    const char* label;
    std::vector<std::vector<unsigned>> values;
    int language;
};

void PrintTo(const LanguageCase& c, std::ostream* os)
{
    *os << c.label;
}

class FontLanguageTest : public FontTest, public ::testing::WithParamInterface<LanguageCase> { };

TEST_P(FontLanguageTest, VotesOverEveryCode)
{
    const LanguageCase& c = GetParam();
    objects.putStream(10, "<< >>", toUnicode(c.values, 2));
    auto font = objects.font(compositeFont("Identity", true));
    ASSERT_TRUE(font && font->isOk());
    EXPECT_EQ(font->getFontLanguage(), c.language);
}

INSTANTIATE_TEST_SUITE_P(
    Votes, FontLanguageTest,
    ::testing::Values(LanguageCase{"AsciiOnly", {{'A'}, {'b'}, {'7'}}, 1},
                      LanguageCase{"HangulOverHan", join(repeat(0xAC00, 5), repeat(0x4E00, 3)), 16},
                      // A tie keeps the earlier row: Japanese comes before Chinese Simplified.
                      LanguageCase{"KanaTiesHan", join(repeat(0x3042, 3), repeat(0x4E00, 3)), 17},
                      LanguageCase{"ByteOrderMarkSkipped", {{0xFEFF, 0x4E2D}}, 14},
                      LanguageCase{"SurrogatePair", {{0xD840, 0xDC00}}, 14},
                      LanguageCase{"LoneHighSurrogate", {{0xD840}, {0xD840, 0x41}}, 1},
                      // é counts for several Latin rows; the earliest of them wins.
                      LanguageCase{"AccentedLatin", {{0xE9}}, 3},
                      LanguageCase{"GermanUmlaut", {{0xE4}, {0xDF}}, 2},
                      LanguageCase{"Greek", repeat(0x3B1, 4), 18},
                      LanguageCase{"Cyrillic", join(repeat(0x430, 4), {{0xE9}}), 19}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) {
        return std::string(info.param.label);
    });

TEST_F(FontTest, LanguageIsComputedOnce)
{
    objects.putStream(10, "<< >>", toUnicode(repeat(0xAC00, 2), 2));
    auto font = objects.font(compositeFont("Identity", true));
    EXPECT_EQ(font->getFontLanguage(), 16);
    // The cache answers without looking at the map again.
    EXPECT_EQ(font->getFontLanguage(), 16);
}

TEST_F(FontTest, SimpleFontLanguageTests)
{
    objects.putStream(10, "<< >>", toUnicode({{0x4E2D}, {0xAC00}, {0x3400}}, 1));
    auto font = objects.font(simpleFont());
    EXPECT_TRUE(font->isHaveChar_ChineseSimplified(false));
    // With exclusion the common Han block does not count, but Extension A does.
    EXPECT_TRUE(font->isHaveChar_ChineseSimplified(true));
    EXPECT_TRUE(font->isHaveChar_Korean(true));
    EXPECT_TRUE(font->isHaveChar_Japanese(false));
    EXPECT_FALSE(font->isHaveChar_Japanese(true));
    EXPECT_FALSE(font->isHaveChar_FullWidth());

    objects.putStream(11, "<< >>", toUnicode({{0x4E2D}}, 1));
    auto hanOnly = objects.font("<< /Subtype /Type3 /CharProcs << >> /ToUnicode 11 0 R >>");
    EXPECT_TRUE(hanOnly->isHaveChar_ChineseTraditional(false));
    EXPECT_FALSE(hanOnly->isHaveChar_ChineseTraditional(true));
    EXPECT_FALSE(hanOnly->isHaveChar_Korean(false));
}

TEST_F(FontTest, CompositeFontLanguageTests)
{
    auto gb1 = objects.font(compositeFont("GB1", false));
    ASSERT_TRUE(gb1 && gb1->isOk());
    EXPECT_TRUE(gb1->isHaveChar_FullWidth());
    EXPECT_TRUE(gb1->isHaveChar_ChineseSimplified(true));
    EXPECT_FALSE(gb1->isHaveChar_Korean(false));

    // Identity without ToUnicode: the identity map lists no codes.
    auto identity = objects.font(compositeFont("Identity", false));
    ASSERT_TRUE(identity && identity->isOk());
    EXPECT_EQ(identity->getFontLanguage(), 25);
    EXPECT_FALSE(identity->isHaveChar_Korean(false));

    objects.putStream(10, "<< >>", toUnicode(repeat(0xAC00, 3), 2));
    auto hangul = objects.font(compositeFont("Identity", true));
    ASSERT_TRUE(hangul && hangul->isOk());
    EXPECT_TRUE(hangul->isHaveChar_Korean(false));
    EXPECT_FALSE(hangul->isHaveChar_Japanese(false));
    EXPECT_EQ(hangul->getFontLanguage(), 16);
}

TEST_F(FontTest, LanguageLooksOnlyAtCodesTheFontCanShow)
{
    // A code far above 255 makes the map 2^20 entries long; a simple font never shows it, a
    // composite font's vote counts it. Each answer is one pass over the map.
    const std::string far = "2 beginbfchar <41> <0041> <0FFFF0> <AC00> endbfchar\n";
    objects.putStream(10, "<< >>", far);
    objects.putStream(11, "<< >>", "1 beginbfchar <41> <0041> endbfchar\n");
    auto simple = objects.font(simpleFont());
    auto near = objects.font("<< /Subtype /Type3 /CharProcs << >> /ToUnicode 11 0 R >>");
    ASSERT_TRUE(simple && simple->isOk() && near && near->isOk());
    EXPECT_FALSE(simple->isHaveChar_Korean(false));
    EXPECT_EQ(simple->getFontLanguage(), near->getFontLanguage());
    EXPECT_NE(simple->getFontLanguage(), 16);

    auto composite = objects.font(compositeFont("Identity", true));
    ASSERT_TRUE(composite && composite->isOk());
    EXPECT_TRUE(composite->isHaveChar_Korean(false));
    EXPECT_FALSE(composite->isHaveChar_Japanese(false));
    EXPECT_EQ(composite->getFontLanguage(), 16);
}
