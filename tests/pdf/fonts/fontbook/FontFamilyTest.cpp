// The family a document names for a PDF font: the name a reader resolves, its class and pitch,
// and the standard face a clone stands in for.
#include <gtest/gtest.h>

#include <string>

#include "pdf/fonts/fontbook/QVPDFFontFamily.h"

namespace {

// PDF font descriptor flags.
constexpr unsigned int kFixed = 1u << 0;
constexpr unsigned int kSerif = 1u << 1;

struct FamilyCase {
    const char* label;
    const char* name;
    const char* fallback;
    unsigned int flags;
    const char* family;
    const char* fontClass;
    bool fixed;
    const char* altName;
};

void PrintTo(const FamilyCase& c, std::ostream* os)
{
    *os << c.label;
}

const FamilyCase kCases[] = {
    // URW's Times clone, as groff and old TeX name it, raw and as the page scanner cleans it.
    {"NimbusRomNo9L", "NimbusRomNo9L-Regu", nullptr, 0, "Nimbus Roman No9 L", "roman", false,
     "Times New Roman"},
    {"NimbusRomNo9LCleaned", "NimbusRomNo9L Regu", nullptr, 0, "Nimbus Roman No9 L", "roman", false,
     "Times New Roman"},
    // The font book knows Times-Roman (by its PostScript name and by the full name the
    // scanner sets): its family is Times.
    {"TimesRoman", "Times-Roman", nullptr, 0, "Times", "roman", false, "Times New Roman"},
    {"TimesRomanFullName", "Times Roman", nullptr, 0, "Times", "roman", false, "Times New Roman"},
    {"TeXGyreTermes", "TeXGyreTermes-Regular", nullptr, 0, "TeX Gyre Termes", "roman", false,
     "Times New Roman"},
    {"ComputerModern", "CMR10", nullptr, 0, "Latin Modern Roman", "roman", false, ""},
    {"ComputerModernSubset", "VDJDEV+CMTT10", nullptr, 0, "Latin Modern Mono", "modern", true, ""},
    {"LiberationSansBold", "LiberationSans-Bold", nullptr, 0, "Liberation Sans", "swiss", false,
     "Arial"},
    {"NotoSerifItalic", "NotoSerif-Italic", nullptr, 0, "Noto Serif", "roman", false, ""},
    {"ArialMT", "ArialMT", nullptr, 0, "Arial", "swiss", false, "Arial"},
    {"ArialBoldSubset", "ABCDEF+Arial-BoldMT", nullptr, 0, "Arial", "swiss", false, "Arial"},
    {"CenturySchoolbookL", "CenturySchL-Roma", nullptr, 0, "Century Schoolbook L", "roman", false,
     ""},
    {"NimbusMonoL", "NimbusMonL-Regu", nullptr, 0, "Nimbus Mono L", "modern", true, "Courier New"},
    {"Symbol", "Symbol", nullptr, 0, "Symbol", "decorative", false, "Symbol"},
    {"Wingdings", "Wingdings-Regular", nullptr, 0, "Wingdings", "decorative", false, ""},
    {"FontBookFamily", "MinionPro-Regular", nullptr, 0, "Minion Pro", "roman", false, ""},
    // Known to neither table: the name's own words, the class by its flags.
    {"Unknown", "Fooba-BoldItalic", nullptr, 0, "Fooba", "swiss", false, ""},
    {"UnknownSerif", "KrynnText-Regular", nullptr, kSerif, "Krynn Text", "roman", false, ""},
    {"UnknownFixed", "ABCDEF+Plotter,Bold", nullptr, kFixed, "Plotter", "modern", true, ""},
    // A resource tag names no family: the replacement's, else the class's standard face.
    {"TagWithReplacement", "F1", "Liberation Serif", 0, "Liberation Serif", "roman", false,
     "Times New Roman"},
    {"TagAlone", "T3", nullptr, kFixed, "Courier New", "modern", true, "Courier New"},
    {"Nothing", nullptr, nullptr, 0, "Arial", "swiss", false, "Arial"},
};

class FontFamily : public ::testing::TestWithParam<FamilyCase> { };

TEST_P(FontFamily, NamesTheFamilyItsClassAndTheStandardFace)
{
    const FamilyCase& c = GetParam();
    const QVPDFFontFamily family = QVPDFFontFamilyOf(c.name, c.fallback, c.flags);
    EXPECT_EQ(family.name, c.family);
    EXPECT_STREQ(QVPDFFontClassName(family.fontClass), c.fontClass);
    EXPECT_EQ(family.fixedPitch, c.fixed);
    EXPECT_EQ(family.altName, c.altName);
}

TEST_P(FontFamily, AFamilyNameIsItsOwnFamily)
{
    // Names pass through more than one writer: a family must come back as itself.
    const FamilyCase& c = GetParam();
    const QVPDFFontFamily family = QVPDFFontFamilyOf(c.name, c.fallback, c.flags);
    const QVPDFFontFamily again = QVPDFFontFamilyOf(family.name.c_str(), nullptr, c.flags);
    EXPECT_EQ(again.name, family.name);
    EXPECT_EQ(again.fontClass, family.fontClass);
    EXPECT_EQ(again.altName, family.altName);
}

INSTANTIATE_TEST_SUITE_P(Names, FontFamily, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FamilyCase>& info) {
                             return std::string(info.param.label);
                         });

TEST(FontFamilySymbols, SymbolFontsAreMarkedAsSuch)
{
    EXPECT_TRUE(QVPDFFontFamilyOf("SymbolMT").symbol);
    EXPECT_TRUE(QVPDFFontFamilyOf("Wingdings-Regular").symbol);
    EXPECT_TRUE(QVPDFFontFamilyOf("D050000L").symbol);
    EXPECT_FALSE(QVPDFFontFamilyOf("Segoe UI Symbol").symbol);
    EXPECT_FALSE(QVPDFFontFamilyOf("Times-Roman").symbol);
}

} // namespace
