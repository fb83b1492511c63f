#include "pdf/fonts/encodings/PredefinedCharSets.h"

#include <cstring>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "pdf/fonts/FontEncodingTables.h"
#include "pdf/fonts/encodings/CFFStandardTables.h"

namespace {

struct UnicodeSpot {
    int set;
    int code;
    unsigned short unicode;
};

void PrintTo(const UnicodeSpot& s, std::ostream* os)
{
    *os << "set" << s.set << "_code" << s.code;
}

// Values stated for these encodings, and a few codes per set from ISO 32000-1 Annex D.
const UnicodeSpot kUnicodeSpots[] = {
    {1, 0x80, 0x20AC}, {1, 0x81, 0x2022}, {1, 0x7F, 0x2022}, {1, 0x9D, 0x2022}, {1, 0xA0, 0x0020},
    {1, 0xAD, 0x002D}, {1, 0x1F, 0},      {1, 0x8A, 0x0160}, {1, 0x93, 0x201C}, {1, 0xFF, 0x00FF},
    {2, 0x1F, 0},      {2, 0x7F, 0},      {2, 0x80, 0x00C4}, {2, 0xAD, 0},      {2, 0xB0, 0},
    {2, 0xF0, 0},      {2, 0xC1, 0x00A1}, {2, 0xCA, 0x0020}, {2, 0xDB, 0x00A4}, {2, 0xDE, 0xFB01},
    {2, 0xA5, 0x2022}, {3, 0x21, 0xF721}, {3, 0x30, 0xF730}, {3, 0x61, 0xF761}, {3, 0x29, 0x207E},
    {3, 0x56, 0xFB00}, {3, 0xF5, 0xF6EA}, {4, 0x27, 0x2019}, {4, 0x60, 0x2018}, {4, 0xA4, 0x2044},
    {4, 0xC1, 0x0060}, {4, 0xE1, 0x00C6}, {4, 0x80, 0},      {5, 0x22, 0x2200}, {5, 0x41, 0x0391},
    {5, 0x60, 0xF8E5}, {5, 0xA0, 0x20AC}, {5, 0xA1, 0x03D2}, {5, 0xFE, 0xF8FE}, {6, 0x21, 0x2701},
    {6, 0x41, 0x2721}, {6, 0xA1, 0x2761}, {6, 0xFE, 0x27BE}, {6, 0x20, 0x0020}, {7, 0x01, 0x0001},
    {7, 0x18, 0x02D8}, {7, 0x1F, 0x02DC}, {7, 0x7F, 0},      {7, 0x80, 0x2022}, {7, 0x9E, 0x017E},
    {7, 0x9F, 0},      {7, 0xA0, 0x20AC}, {7, 0xAD, 0},      {7, 0xE9, 0x00E9}, {8, 0x41, 0x0391},
    {8, 0x60, 0x203E}, {8, 0xA4, 0x2215}, {8, 0xD2, 0x00AE}, {8, 0xA0, 0},      {8, 0xE5, 0x2211},
    {8, 0xE6, 0},      {8, 0xFE, 0},
};

class PredefinedUnicode : public testing::TestWithParam<UnicodeSpot> { };

TEST_P(PredefinedUnicode, CodeMapsToItsCharacter)
{
    const unsigned short* table = PDF_UnicodesForPredefinedCharSet(GetParam().set);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[GetParam().code], GetParam().unicode);
}

INSTANTIATE_TEST_SUITE_P(Spots, PredefinedUnicode, testing::ValuesIn(kUnicodeSpots),
                         [](const testing::TestParamInfo<UnicodeSpot>& info) {
                             return "Set" + std::to_string(info.param.set) + "Code" +
                                    std::to_string(info.param.code);
                         });

struct NameSpot {
    int set;
    int code;
    const char* name; // null: no name
};

const NameSpot kNameSpots[] = {
    {7, 24, "breve"},
    {7, 23, nullptr},
    {7, 31, "tilde"},
    {7, 32, "space"},
    {7, 0x80, "bullet"},
    {7, 0x8A, "minus"},
    {7, 0xA0, "Euro"},
    {7, 0xAD, nullptr},
    {4, 65, "A"},
    {4, 31, nullptr},
    {4, 0xE1, "AE"},
    {1, 0x7F, "bullet"},
    {1, 0xA0, "space"},
    {1, 0xAD, "hyphen"},
    {1, 0x80, "Euro"},
    {1, 0x27, "quotesingle"},
    {1, 0xB5, "mu"},
    {2, 0xF0, "apple"},
    {2, 0xDB, "currency"},
    {2, 0xCA, "space"},
    {2, 0xAD, "notequal"},
    {3, 0x21, "exclamsmall"},
    {3, 0x29, "parenrightsuperior"},
    {3, 0x90, "Ecircumflexsmall"},
    {3, 0xF5, "bsuperior"},
    {3, 0xF7, "msuperior"},
    {3, 0xE6, "tsuperior"},
    {3, 0x20, "space"},
    {5, 0x41, "Alpha"},
    {5, 0x60, "radicalex"},
    {5, 0xF0, nullptr},
    {6, 0x21, "a1"},
    {6, 0x80, "a89"},
    {6, 0xFE, "a191"},
    {8, 65, nullptr},
    {0, 65, nullptr},
    {1, 256, nullptr},
    {1, -1, nullptr},
};

void PrintTo(const NameSpot& s, std::ostream* os)
{
    *os << "set" << s.set << "_code" << s.code;
}

class PredefinedNames : public testing::TestWithParam<NameSpot> { };

TEST_P(PredefinedNames, CodeHasItsGlyphName)
{
    const char* name = PDF_CharNameFromPredefinedCharSet(GetParam().set, GetParam().code);
    if (GetParam().name) {
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, GetParam().name);
    } else {
        EXPECT_EQ(name, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Spots, PredefinedNames, testing::ValuesIn(kNameSpots),
                         [](const testing::TestParamInfo<NameSpot>& info) {
                             return "Set" + std::to_string(info.param.set) + "Code" +
                                    (info.param.code < 0
                                         ? "Minus" + std::to_string(-info.param.code)
                                         : std::to_string(info.param.code));
                         });

TEST(PredefinedCharSets, OnlyIdsOneToEightHaveUnicodeTables)
{
    EXPECT_EQ(PDF_UnicodesForPredefinedCharSet(0), nullptr);
    EXPECT_EQ(PDF_UnicodesForPredefinedCharSet(9), nullptr);
    EXPECT_EQ(PDF_UnicodesForPredefinedCharSet(2), MacRomanEncoding);
}

TEST(PredefinedCharSets, FindCodeAnswersTheFirstMatch)
{
    EXPECT_EQ(PDF_FindCode(AdobeWinAnsiEncoding, 0x0020), 32);
    EXPECT_EQ(PDF_FindCode(AdobeWinAnsiEncoding, 0x20AC), 0x80);
    EXPECT_EQ(PDF_FindCode(AdobeWinAnsiEncoding, 0x4E00), 0);
    EXPECT_EQ(PDF_FindCode(nullptr, 0x20), 0);
}

// The sets that are defined by their glyph names carry, at every named code, the glyph list's
// value for that name: the MacRoman names (kept in one table) agree with the MacRoman
// characters wherever both are given.
TEST(PredefinedCharSets, MacRomanNamesAndCharactersAgree)
{
    EXPECT_STREQ(MacRomanEncodingNames[0x80], "Adieresis");
    EXPECT_EQ(MacRomanEncoding[0x80], 0x00C4);
    EXPECT_STREQ(MacRomanEncodingNames[0xC1], "exclamdown");
    EXPECT_EQ(MacRomanEncoding[0xC1], 0x00A1);
    for (int code = 32; code < 256; ++code) {
        EXPECT_EQ(MacRomanEncoding[code] != 0,
                  MacRomanEncodingNames[code] != nullptr &&
                      strcmp(MacRomanEncodingNames[code], "apple") != 0 && code != 0xAD &&
                      code != 0xB0 && code != 0xB2 && code != 0xB3 && code != 0xB6 &&
                      code != 0xB7 && code != 0xB8 && code != 0xB9 && code != 0xBA &&
                      code != 0xBD && code != 0xC3 && code != 0xC5 && code != 0xC6 && code != 0xD7)
            << code;
    }
}

TEST(PredefinedCharSets, NameTablesHoldTheirGlyphCounts)
{
    auto count = [](const char* const* t, int n) {
        int k = 0;
        for (int i = 0; i < n; ++i) {
            k += t[i] ? 1 : 0;
        }
        return k;
    };
    EXPECT_EQ(count(StandardEncodingNames, 256), 149);
    EXPECT_EQ(count(MacExpertEncodingNames, 256), 165);
    EXPECT_EQ(count(fofiType1ExpertEncoding, 256), 165);
    EXPECT_EQ(count(AdobeWinAnsiEncodingNames, 256), 224);
    EXPECT_EQ(count(PDFDocEncodingNames, 232), 229);
    EXPECT_EQ(count(fofiType1CStdStrings, 391), 391);
    EXPECT_STREQ(fofiType1CStdStrings[0], ".notdef");
    EXPECT_STREQ(fofiType1CStdStrings[390], "Semibold");
    EXPECT_EQ(fofiType1CISOAdobeCharset[228], 228);
    EXPECT_STREQ(fofiType1CStdStrings[fofiType1CExpertCharset[165]], "Ydieresissmall");
}

} // namespace
