// Text widths against a fixed catalog whose advances are known.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "tests/pdf/fonts/fontbook/FontBookTestSupport.h"

using fontbook_test::FixedCatalogTest;

namespace {

struct WidthCase {
    const char* label;
    const char* font;
    float size;
    bool bold;
    const char* text;
    float expected;
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.label;
}

class TextWidth : public FixedCatalogTest, public ::testing::WithParamInterface<WidthCase> { };

TEST_P(TextWidth, IsSizeTimesAdvancesOverUnitsPerEm)
{
    const WidthCase& c = GetParam();
    const float width =
        QVPDFFontUtilities::SystemFont_GetFontWidthForString(S(c.font), c.size, c.bold, S(c.text));
    EXPECT_NEAR(width, c.expected, 1e-4);
}

const WidthCase kWidthCases[] = {
    // 10 x 2,732 / 2,048.
    {"TwoGlyphs", "Arial", 10.0f, false, "AB", 13.33984375f},
    // Bold picks the face whose weight is nearest 0.4: 10 x 2,958 / 2,048.
    {"BoldFace", "Arial", 10.0f, true, "AB", 14.443359375f},
    // Family names compare without ASCII case.
    {"FamilyCaseIgnored", "arial", 10.0f, false, "AB", 13.33984375f},
    // An unknown family measures in the interface font (Times New Roman here).
    {"UnknownFamilyUsesInterfaceFont", "Nonexistent Sans", 2.0f, false, "AB", 2.7783203125f},
    // A character outside the Basic Multilingual Plane is one glyph: 10 x (1,366 + 2,048) / 2,048.
    {"SupplementaryCharacterCountsOnce", "Arial", 10.0f, false, "A\xF0\x9F\x98\x80", 16.669921875f},
    {"NegativeSize", "Arial", -10.0f, false, "AB", -13.33984375f},
    {"CharacterWithoutGlyph", "Arial", 10.0f, false, "AC", 0.0f},
    {"InvalidUtf8", "Arial", 10.0f, false, "A\xC3", 0.0f},
    {"OneCharacterName", "A", 10.0f, false, "AB", 0.0f},
    {"EmptyText", "Arial", 10.0f, false, "", 0.0f},
    {"NullText", "Arial", 10.0f, false, nullptr, 0.0f},
    {"NullName", nullptr, 10.0f, false, "AB", 0.0f},
};

INSTANTIATE_TEST_SUITE_P(Widths, TextWidth, ::testing::ValuesIn(kWidthCases),
                         [](const ::testing::TestParamInfo<WidthCase>& info) {
                             return std::string(info.param.label);
                         });

using TextWidthSizes = FixedCatalogTest;

TEST_F(TextWidthSizes, SizeThatIsNotANumberMeasuresNothing)
{
    EXPECT_EQ(QVPDFFontUtilities::SystemFont_GetFontWidthForString(
                  S("Arial"), std::numeric_limits<float>::quiet_NaN(), false, S("AB")),
              0.0f);
    EXPECT_EQ(QVPDFFontUtilities::SystemFont_GetFontWidthForString(
                  S("Arial"), std::numeric_limits<float>::infinity(), false, S("AB")),
              0.0f);
}

TEST(ClosestWeight, PrefersTheNearestWeightThenTheFirstThenAnyFace)
{
    QVFontFace light, regular, bold, unknown;
    light.path = "light", light.hasWeight = true, light.weight = -0.4;
    regular.path = "regular", regular.hasWeight = true, regular.weight = 0.0;
    bold.path = "bold", bold.hasWeight = true, bold.weight = 0.4;
    unknown.path = "unknown";
    QVPDFMeasureFont font;
    ASSERT_TRUE(CreateFontWithClosestWeight({unknown, light, bold, regular}, 0.0, 12.0, &font));
    EXPECT_EQ(font.face.path, "regular");
    EXPECT_EQ(font.size, 12.0);
    ASSERT_TRUE(CreateFontWithClosestWeight({unknown, light, bold, regular}, 0.4, 12.0, &font));
    EXPECT_EQ(font.face.path, "bold");
    // Equally near: the first.
    ASSERT_TRUE(CreateFontWithClosestWeight({light, bold}, 0.0, 12.0, &font));
    EXPECT_EQ(font.face.path, "light");
    // No weights at all: the first face.
    ASSERT_TRUE(CreateFontWithClosestWeight({unknown, unknown}, 0.4, 12.0, &font));
    EXPECT_EQ(font.face.path, "unknown");
    EXPECT_FALSE(CreateFontWithClosestWeight({}, 0.0, 12.0, &font));
}

} // namespace
