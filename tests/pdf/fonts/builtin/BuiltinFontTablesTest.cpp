#include "pdf/fonts/BuiltinFontTables.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pdf/fonts/FontEncodingTables.h"
#include "pdf/fonts/builtin/BuiltinFontWidthData.h"

namespace {

const char* const kAfmDir = "/usr/share/rubygems-integration/all/gems/pdf-reader-2.4.1/lib/pdf/"
                            "reader/afm";

// Holds the tables for one test; the build is shared with any configuration alive meanwhile.
class BuiltinFontTablesTest : public ::testing::Test {
protected:
    void SetUp() override { initBuiltinFontTables(); }
    void TearDown() override { freeBuiltinFontTables(); }
};

unsigned short widthOf(const char* font, const char* glyph)
{
    BuiltinFont* builtin = findBuiltinFont(font);
    unsigned short w = 0;
    if (!builtin || !builtin->widths || !builtin->widths->getWidth(glyph, &w)) {
        ADD_FAILURE() << font << " has no width for " << glyph;
    }
    return w;
}

struct FaceCase {
    const char* font;
    int names;
    short ascent, descent;
    short bbox[4];
};

void PrintTo(const FaceCase& c, std::ostream* os)
{
    *os << c.font;
}

class BuiltinFontFaceTest : public BuiltinFontTablesTest,
                            public ::testing::WithParamInterface<FaceCase> { };

TEST_P(BuiltinFontFaceTest, HasItsNameCountAndMetrics)
{
    const FaceCase& c = GetParam();
    BuiltinFont* font = findBuiltinFont(c.font);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->widths, nullptr);
    EXPECT_EQ(font->widths->getSize(), c.names);
    EXPECT_EQ(font->ascent, c.ascent);
    EXPECT_EQ(font->descent, c.descent);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(font->bbox[i], c.bbox[i]) << i;
    }
    // The hand-kept row and the generated metrics tell the same story.
    const BuiltinFontMetrics& generated = builtinFontMetrics[font - builtinFonts];
    EXPECT_STREQ(generated.name, c.font);
    EXPECT_EQ(generated.widthCount, c.names);
    EXPECT_EQ(generated.ascent, c.ascent);
    EXPECT_EQ(generated.descent, c.descent);
    // Every name of the table is found with the width the table gives it.
    for (int i = 0; i < generated.widthCount; ++i) {
        unsigned short w = 0;
        ASSERT_TRUE(font->widths->getWidth(generated.widths[i].name, &w))
            << generated.widths[i].name;
        EXPECT_EQ(w, generated.widths[i].width) << generated.widths[i].name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, BuiltinFontFaceTest,
    ::testing::Values(FaceCase{"Courier", 315, 629, -157, {-23, -250, 715, 805}},
                      FaceCase{"Courier-Bold", 315, 629, -157, {-113, -250, 749, 801}},
                      FaceCase{"Courier-BoldOblique", 315, 629, -157, {-57, -250, 869, 801}},
                      FaceCase{"Courier-Oblique", 315, 629, -157, {-27, -250, 849, 805}},
                      FaceCase{"Helvetica", 315, 718, -207, {-166, -225, 1000, 931}},
                      FaceCase{"Helvetica-Bold", 316, 718, -207, {-170, -228, 1003, 962}},
                      FaceCase{"Helvetica-BoldOblique", 315, 718, -207, {-174, -228, 1114, 962}},
                      FaceCase{"Helvetica-Oblique", 315, 718, -207, {-170, -225, 1116, 931}},
                      FaceCase{"Symbol", 190, 1010, -293, {-180, -293, 1090, 1010}},
                      FaceCase{"Times-Bold", 315, 683, -217, {-168, -218, 1000, 935}},
                      FaceCase{"Times-BoldItalic", 315, 683, -217, {-200, -218, 996, 921}},
                      FaceCase{"Times-Italic", 315, 683, -217, {-169, -217, 1010, 883}},
                      FaceCase{"Times-Roman", 315, 683, -217, {-168, -218, 1000, 898}},
                      FaceCase{"ZapfDingbats", 202, 820, -143, {-1, -143, 981, 820}}),
    [](const ::testing::TestParamInfo<FaceCase>& info) {
        std::string name = info.param.font;
        for (char& ch : name) {
            if (ch == '-') {
                ch = '_';
            }
        }
        return name;
    });

struct WidthCase {
    const char* font;
    const char* glyph;
    unsigned short width;
};

void PrintTo(const WidthCase& c, std::ostream* os)
{
    *os << c.font << " " << c.glyph;
}

class BuiltinFontWidthTest : public BuiltinFontTablesTest,
                             public ::testing::WithParamInterface<WidthCase> { };

TEST_P(BuiltinFontWidthTest, MatchesThePublishedMetrics)
{
    EXPECT_EQ(widthOf(GetParam().font, GetParam().glyph), GetParam().width);
}

// Values read off the AFM files by hand.
INSTANTIATE_TEST_SUITE_P(
    Glyphs, BuiltinFontWidthTest,
    ::testing::Values(WidthCase{"Courier", "W", 600}, WidthCase{"Courier-Bold", "Euro", 600},
                      WidthCase{"Helvetica", "space", 278}, WidthCase{"Helvetica", "A", 667},
                      WidthCase{"Helvetica", "fi", 500}, WidthCase{"Helvetica-Bold", "A", 722},
                      WidthCase{"Helvetica-Bold", "fi", 611},
                      WidthCase{"Helvetica-Bold", "dbldaggerumlaut", 556},
                      WidthCase{"Helvetica-BoldOblique", "Euro", 556},
                      WidthCase{"Times-Roman", "W", 944}, WidthCase{"Times-Bold", "W", 1000},
                      WidthCase{"Times-Italic", "A", 611}, WidthCase{"Times-BoldItalic", "W", 889},
                      WidthCase{"Symbol", "alpha", 631}, WidthCase{"Symbol", "Omega", 768},
                      WidthCase{"Symbol", "infinity", 713}, WidthCase{"ZapfDingbats", "a1", 974},
                      WidthCase{"ZapfDingbats", "a191", 918}),
    [](const ::testing::TestParamInfo<WidthCase>& info) {
        std::string name = std::string(info.param.font) + "_" + info.param.glyph;
        for (char& ch : name) {
            if (ch == '-') {
                ch = '_';
            }
        }
        return name;
    });

TEST_F(BuiltinFontTablesTest, WidthLookupNeedsTheExactName)
{
    BuiltinFont* helvetica = findBuiltinFont("Helvetica");
    ASSERT_NE(helvetica, nullptr);
    unsigned short w = 12345;
    for (const char* name : {"spac", "space ", "Space", "", "dbldaggerumlaut", "uni0041"}) {
        EXPECT_FALSE(helvetica->widths->getWidth(name, &w)) << name;
    }
    EXPECT_FALSE(helvetica->widths->getWidth(nullptr, &w));
    EXPECT_EQ(w, 12345);
}

TEST_F(BuiltinFontTablesTest, EveryNameOfThePublishedFilesHasItsWidth)
{
    for (const BuiltinFont& font : builtinFonts) {
        std::ifstream afm(std::string(kAfmDir) + "/" + font.name + ".afm");
        ASSERT_TRUE(afm) << "the AFM files of ruby-pdf-reader are missing; scripts/install-deps "
                            "installs them";
        std::string line;
        int seen = 0;
        while (std::getline(afm, line)) {
            if (line.rfind("C ", 0) != 0) {
                continue;
            }
            // "C 65 ; WX 667 ; N A ; B ..."
            size_t wx = line.find("WX ");
            size_t n = line.find("; N ");
            ASSERT_NE(wx, std::string::npos);
            ASSERT_NE(n, std::string::npos);
            std::string glyph = line.substr(n + 4, line.find(' ', n + 4) - (n + 4));
            unsigned short w = 0;
            ASSERT_TRUE(font.widths->getWidth(glyph.c_str(), &w)) << font.name << " " << glyph;
            EXPECT_EQ(w, std::stoi(line.substr(wx + 3))) << font.name << " " << glyph;
            ++seen;
        }
        // Helvetica-Bold's one extra name is not in its file.
        EXPECT_EQ(seen + (strcmp(font.name, "Helvetica-Bold") ? 0 : 1), font.widths->getSize())
            << font.name;
    }
}

TEST_F(BuiltinFontTablesTest, SecondInitKeepsTablesUntilTheLastFree)
{
    initBuiltinFontTables();
    BuiltinFontWidths* courier = findBuiltinFont("Courier")->widths;
    freeBuiltinFontTables();
    EXPECT_EQ(findBuiltinFont("Courier")->widths, courier);
    unsigned short w = 0;
    EXPECT_TRUE(courier->getWidth("space", &w));
}

TEST(BuiltinFontTables, FreeWithoutInitIsHarmless)
{
    initBuiltinFontTables();
    freeBuiltinFontTables();
    freeBuiltinFontTables();
    initBuiltinFontTables();
    EXPECT_NE(findBuiltinFont("Symbol")->widths, nullptr);
    freeBuiltinFontTables();
}

// A font read while no configuration holds the tables still gets the standard widths, the same
// ones the configuration's tables give.
TEST(BuiltinFontTables, WidthsAreThereWithoutAConfiguration)
{
    const struct {
        const char* font;
        const char* glyph;
        unsigned short width;
    } cases[] = {{"Helvetica", "H", 722}, {"Times-Roman", "space", 250}, {"Courier", "a", 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        const BuiltinFontWidths* table = builtinFontWidths(findBuiltinFont(c.font));
        ASSERT_NE(table, nullptr);
        unsigned short w = 0;
        EXPECT_TRUE(table->getWidth(c.glyph, &w));
        EXPECT_EQ(w, c.width);
    }
    EXPECT_EQ(builtinFontWidths(nullptr), nullptr);
}

TEST(Base14FontMap, IsSortedInByteOrderAndNamesOnlyStandardFonts)
{
    for (int i = 1; i < nBase14FontMapEntries; ++i) {
        EXPECT_LT(strcmp(base14FontMap[i - 1].altName, base14FontMap[i].altName), 0)
            << base14FontMap[i].altName;
    }
    for (const Base14FontMapEntry& entry : base14FontMap) {
        EXPECT_NE(findBuiltinFont(entry.base14Name), nullptr) << entry.base14Name;
        // Each row is found by the binary search.
        EXPECT_EQ(findBase14FontMapEntry(entry.altName), &entry);
    }
}

struct MapCase {
    const char* name;
    const char* standard; // null: no row
};

void PrintTo(const MapCase& c, std::ostream* os)
{
    *os << (c.name ? c.name : "(null)");
}

class Base14FontMapTest : public ::testing::TestWithParam<MapCase> { };

TEST_P(Base14FontMapTest, FindsTheStandardFont)
{
    const Base14FontMapEntry* entry = findBase14FontMapEntry(GetParam().name);
    if (!GetParam().standard) {
        EXPECT_EQ(entry, nullptr);
        return;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->base14Name, GetParam().standard);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Base14FontMapTest,
    ::testing::Values(
        MapCase{"Arial,Bold", "Helvetica-Bold"}, MapCase{"Arial-ItalicMT", "Helvetica-Oblique"},
        MapCase{"Arial", "Helvetica"}, MapCase{"ArialMT", "Helvetica"},
        MapCase{"CourierNew,BoldItalic", "Courier-BoldOblique"},
        MapCase{"CourierNewPSMT", "Courier"}, MapCase{"Helvetica-Italic", "Helvetica-Oblique"},
        MapCase{"Symbol,Italic", "Symbol"}, MapCase{"TimesNewRomanPSMT,Italic", "Times-Italic"},
        MapCase{"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
        MapCase{"ZapfDingbats", "ZapfDingbats"}, MapCase{"ArialBold", nullptr},
        MapCase{"arial", nullptr}, MapCase{"Arial ", nullptr}, MapCase{"ABCDEF+Arial", nullptr},
        MapCase{"", nullptr}, MapCase{"ZZZ", nullptr}, MapCase{"A", nullptr},
        MapCase{nullptr, nullptr}),
    [](const ::testing::TestParamInfo<MapCase>& info) {
        std::string name = "Case" + std::to_string(info.index) + "_";
        for (const char* p = info.param.name; p && *p; ++p) {
            name += isalnum((unsigned char)*p) ? *p : '_';
        }
        return name;
    });

TEST(BuiltinFontSubst, FollowsFixedSerifBoldItalicIndexing)
{
    const char* const expected[nBuiltinFontSubsts] = {
        "Courier",     "Courier-Oblique",   "Courier-Bold",   "Courier-BoldOblique",
        "Helvetica",   "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique",
        "Times-Roman", "Times-Italic",      "Times-Bold",     "Times-BoldItalic",
    };
    for (int i = 0; i < nBuiltinFontSubsts; ++i) {
        EXPECT_STREQ(builtinFontSubst[i]->name, expected[i]) << i;
    }
}

TEST(BuiltinFonts, DefaultEncodingIsStandardExceptTheSymbolFonts)
{
    for (const BuiltinFont& font : builtinFonts) {
        const char* const* expected = StandardEncodingNames;
        if (!strcmp(font.name, "Symbol")) {
            expected = AdobeSymbolEncodingNames;
        } else if (!strcmp(font.name, "ZapfDingbats")) {
            expected = ZapfEncodingNames;
        }
        EXPECT_EQ(font.defaultBaseEnc, expected) << font.name;
    }
    EXPECT_EQ(findBuiltinFont("Arial"), nullptr);
    EXPECT_EQ(findBuiltinFont(nullptr), nullptr);
}

} // namespace
