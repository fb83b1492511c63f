#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"

namespace {

std::string take(GString* s)
{
    std::string out = s ? s->getCString() : "(null)";
    delete s;
    return out;
}

std::string findFont(GlobalParams& p, const std::string& name)
{
    GString s(name.data(), static_cast<int>(name.size()));
    return take(p.findFontFile(&s));
}

TEST(GlobalParamsFonts, FontFolderSearchPrefersType1ExtensionsInOrder)
{
    TempFolder dir;
    dir.write("fonts/Foo.ttf", "t");
    dir.write("fonts/Foo.pfb", "b");
    dir.write("fonts/Bar.ttc", "c");
    dir.write("fonts/Bar.ttf", "t");
    dir.write("more/Baz.pfa", "a");
    GlobalParams p(
        dir.write("cmapfile", "fontDir " + dir.path() + "/fonts\nfontDir " + dir.path() + "/more\n")
            .c_str());
    EXPECT_EQ(findFont(p, "Foo"), dir.path() + "/fonts/Foo.pfb");
    EXPECT_EQ(findFont(p, "Bar"), dir.path() + "/fonts/Bar.ttf");
    EXPECT_EQ(findFont(p, "Baz"), dir.path() + "/more/Baz.pfa");
    EXPECT_EQ(findFont(p, "Qux"), "(null)");
}

TEST(GlobalParamsFonts, FontFileEntryComesBeforeTheFolders)
{
    TempFolder dir;
    dir.write("fonts/Foo.pfb", "b");
    GlobalParams p(dir.write("cmapfile", "fontDir " + dir.path() + "/fonts\n" +
                                             "fontFile Foo /configured/foo.ttf\n")
                       .c_str());
    EXPECT_EQ(findFont(p, "Foo"), "/configured/foo.ttf");
    p.addFontFile(new GString("Foo"), new GString("/added/foo.pfa"));
    EXPECT_EQ(findFont(p, "Foo"), "/added/foo.pfa");
}

class UnsafeFontName : public ::testing::TestWithParam<std::string> { };

// A font name comes from the PDF: none of these may reach a file outside the font folder, even
// though each names an existing file from there.
TEST_P(UnsafeFontName, FindsNothing)
{
    TempFolder dir;
    dir.write("x.pfb", "outside");
    dir.write("fonts/a.pfb", "inside");
    dir.write("fonts/.pfb", "dot");
    dir.write("fonts/...pfb", "dot dot");
    dir.write("fonts/sub/y.pfb", "nested");
    GlobalParams p(dir.write("cmapfile", "fontDir " + dir.path() + "/fonts\n").c_str());
    ASSERT_EQ(findFont(p, "a"), dir.path() + "/fonts/a.pfb");
    EXPECT_EQ(findFont(p, GetParam()), "(null)");
}

std::string unsafeCaseName(const ::testing::TestParamInfo<std::string>& info)
{
    static const char* const names[] = {"ParentFolder", "DotDot",    "Dot",          "Empty",
                                        "Slash",        "Backslash", "NulThenSlash", "TrailingNul"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Names, UnsafeFontName,
                         ::testing::Values(std::string("../x"), std::string(".."), std::string("."),
                                           std::string(""), std::string("sub/y"),
                                           std::string("sub\\y"), std::string("a\0/../../x", 10),
                                           std::string("a\0", 2)),
                         unsafeCaseName);

TEST(GlobalParamsFonts, CollectionFontFiles)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "fontFileCC Adobe-GB1 /fonts/gb.ttf\n").c_str());
    GString gb("Adobe-GB1");
    GString japan("Adobe-Japan1");
    EXPECT_EQ(take(p.findCCFontFile(&gb)), "/fonts/gb.ttf");
    EXPECT_EQ(take(p.findCCFontFile(&japan)), "(null)");
}

TEST(GlobalParamsFonts, SystemFontListStartsEmpty)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "").c_str());
    GString arial("Arial");
    SysFontType type = sysFontTTF;
    int face = 7;
    EXPECT_EQ(p.findSystemFontFile(&arial, &type, &face), nullptr);
    EXPECT_EQ(type, sysFontTTF);
    EXPECT_EQ(face, 7);
}

const char* const kBaseFontFiles[] = {
    "n022003l.pfb", "n022004l.pfb", "n022024l.pfb", "n022023l.pfb", "n019003l.pfb",
    "n019004l.pfb", "n019024l.pfb", "n019023l.pfb", "s050000l.pfb", "n021004l.pfb",
    "n021024l.pfb", "n021023l.pfb", "n021003l.pfb", "d050000l.pfb",
};

TEST(GlobalParamsFonts, BaseFontsFromTheGivenFolderKeepConfiguredOnes)
{
    TempFolder dir;
    for (const char* f : kBaseFontFiles) {
        dir.write(std::string("base/") + f, "font");
    }
    GlobalParams p(dir.write("cmapfile", "fontFile Courier /mine/courier.pfb\n").c_str());
    ErrorCapture capture;
    p.setupBaseFonts((dir.path() + "/base").c_str());
    EXPECT_EQ(capture.count(), 0u);
    EXPECT_EQ(findFont(p, "Courier"), "/mine/courier.pfb");
    EXPECT_EQ(findFont(p, "Times-Roman"), dir.path() + "/base/n021003l.pfb");
    EXPECT_EQ(findFont(p, "ZapfDingbats"), dir.path() + "/base/d050000l.pfb");
    EXPECT_EQ(findFont(p, "Helvetica-BoldOblique"), dir.path() + "/base/n019024l.pfb");
}

TEST(GlobalParamsFonts, BaseFontNotFoundIsReported)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "").c_str());
    ErrorCapture capture;
    p.setupBaseFonts((dir.path() + "/empty").c_str());
    // The usual Type 1 folders may hold some of them on this machine; every font is either
    // found or reported, never both.
    const char* const names[] = {
        "Courier",     "Courier-Bold",   "Courier-BoldOblique",   "Courier-Oblique",
        "Helvetica",   "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
        "Symbol",      "Times-Bold",     "Times-BoldItalic",      "Times-Italic",
        "Times-Roman", "ZapfDingbats"};
    for (const char* name : names) {
        bool found = findFont(p, name) != "(null)";
        size_t reported = capture.count(std::string("No display font for '") + name + "'");
        EXPECT_EQ(reported, found ? 0u : 1u) << name;
    }
}

struct SysFontCase {
    const char* name;
    const char* query;
    int expected; // index into the list, -1 for none
};

void PrintTo(const SysFontCase& c, std::ostream* os)
{
    *os << c.name;
}

class SysFontFind : public ::testing::TestWithParam<SysFontCase> { };

TEST_P(SysFontFind, FindsByStyleWithFallbacks)
{
    SysFontList list;
    struct Entry {
        const char* name;
        bool bold, italic;
    };
    const Entry entries[] = {
        {"Arial", false, false},  {"Arial", true, true},     {"TimesNewRoman", false, false},
        {"Verdana", false, true}, {"Verdana", false, false}, {"MT", false, false},
    };
    for (const Entry& e : entries) {
        list.getFonts()->append(new SysFontInfo(new GString(e.name), e.bold, e.italic,
                                                new GString("/f"), sysFontTTF, 0));
    }
    GString query(GetParam().query);
    SysFontInfo* found = list.find(&query);
    int index = -1;
    for (int i = 0; i < list.getFonts()->getLength(); ++i) {
        if (list.getFonts()->get(i) == found) {
            index = i;
        }
    }
    EXPECT_EQ(index, GetParam().expected);
}

const SysFontCase kSysFontCases[] = {
    {"BoldItalicMT", "Arial,BoldItalicMT", 1},
    {"PlainName", "Arial", 0},
    {"CaseIgnored", "ARIAL", 0},
    {"RegularSuffix", "Arial-Regular", 0},
    {"BoldFallsBackToPlain", "Arial-Bold", 0},
    {"SpacesAndPSSuffix", "Times New Roman PS", 2},
    {"ItalicFound", "Verdana-Italic", 3},
    {"BoldItalicFallsBackToItalic", "Verdana,BoldItalic", 3},
    {"IdentityHSuffix", "Verdana-Identity-H", 4},
    {"ShortNameKeepsMT", "MT", 5},
    {"Unknown", "Courier", -1},
};

INSTANTIATE_TEST_SUITE_P(Names, SysFontFind, ::testing::ValuesIn(kSysFontCases),
                         [](const ::testing::TestParamInfo<SysFontCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GlobalParamsFonts, SysFontInfoMatchesNameIgnoringCaseAndStyle)
{
    SysFontInfo a(new GString("Arial"), true, false, new GString("/a"), sysFontTTF, 0);
    SysFontInfo b(new GString("arial"), true, false, new GString("/b"), sysFontPFB, 1);
    SysFontInfo c(new GString("arial"), true, true, new GString("/c"), sysFontPFB, 1);
    EXPECT_TRUE(a.match(&b));
    EXPECT_FALSE(a.match(&c));
    GString name("ARIALX");
    EXPECT_FALSE(a.match(&name, true, false));
}

} // namespace
