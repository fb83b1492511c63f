// Installed-font matching against a fixed catalog: the passes, the cache, names of any bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "tests/pdf/fonts/fontbook/FontBookTestSupport.h"

using fontbook_test::FixedCatalogTest;

namespace {

struct MatchCase {
    const char* label;
    const char* name;
    bool fullMatch;
    // The matched record's full name, or null for no match.
    const char* matchedFullName;
    // What SystemFont_FindFullNameForFontName answers, or null.
    const char* installedName;
};

void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.label;
}

class InstalledFontMatch : public FixedCatalogTest,
                           public ::testing::WithParamInterface<MatchCase> { };

TEST_P(InstalledFontMatch, PicksTheRecordOfTheFirstPassThatMatches)
{
    const MatchCase& c = GetParam();
    char family[kQVFontMatchBufferSize] = {};
    char fullName[kQVFontMatchBufferSize] = {};
    char path[kQVFontMatchBufferSize] = {};
    int faceIndex = -1;
    const bool found =
        findFontMatchName(c.name, nullptr, c.fullMatch, family, fullName, path, &faceIndex);
    if (c.matchedFullName) {
        ASSERT_TRUE(found);
        EXPECT_STREQ(fullName, c.matchedFullName);
        EXPECT_EQ(std::string(path), std::string("/fixed/") + c.matchedFullName + ".ttf");
        EXPECT_EQ(faceIndex, 0);
    } else {
        EXPECT_FALSE(found);
    }
    QVString* installed =
        QVPDFFontUtilities::SystemFont_FindFullNameForFontName(S(c.name), c.fullMatch);
    EXPECT_EQ(Text(installed), c.installedName ? c.installedName : "(null)");
    EXPECT_EQ(QVPDFFontUtilities::SystemFont_IsFontNameExist(S(c.name), c.fullMatch),
              c.installedName != nullptr);
}

const MatchCase kMatchCases[] = {
    // Pass 3: "ArialBold" is "Arial Bold" without blanks; the answer drops the style.
    {"ArialBoldPass3", "ArialBold", false, "Arial Bold", "Arial"},
    // Pass 2: trimmed to "Arial"; with a full match only pass 1 runs, comparing it unnormalized.
    {"ArialNarrowUnderscoreTrimmed", "Arial_Narrow", false, "Arial", "Arial"},
    {"ArialNarrowUnderscoreFullMatch", "Arial_Narrow", true, nullptr, nullptr},
    {"ArialNarrowBlankFullMatch", "Arial Narrow", true, "Arial Narrow", "Arial Narrow"},
    // Pass 1, ignoring case; then by PostScript name.
    {"LowerCaseFullName", "arial", true, "Arial", "Arial"},
    {"PostScriptName", "TimesNewRomanPSMT", true, "Times New Roman", "Times New Roman"},
    // Pass 1 with " Regular" appended: the answer is the family.
    {"RegularAppended", "Georgia", true, "Georgia Regular", "Georgia"},
    // Pass 5: "TimesNewRomanPS ItalicMT" trims to "TimesNewRomanPSMT", which holds the name
    // without blanks.
    {"TightContained", "TimesNewRomanPS-ItalicMT", false, "Times New Roman", "Times New Roman"},
    // Pass 4: the subset prefix stays, the trimmed name contains "Arial".
    {"SubsetName", "ABCDEF+Arial-BoldMT", false, "Arial", "Arial"},
    {"Unknown", "Wingdings", false, nullptr, nullptr},
    {"OneCharacter", "A", false, nullptr, nullptr},
    {"OneCjkCharacter", "宋", false, nullptr, nullptr},
    // A name that trims to nothing denotes no font (not the first of the list).
    {"OnlyAStyleWord", "-Bold", false, nullptr, nullptr},
    {"OnlyStyleWords", "_Bold-Italic", false, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Passes, InstalledFontMatch, ::testing::ValuesIn(kMatchCases),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                             return std::string(info.param.label);
                         });

using InstalledFonts = FixedCatalogTest;

TEST_F(InstalledFonts, ListHoldsEveryCatalogFaceWithItsNames)
{
    int count = 0;
    const QVPDFSystemFont* fonts = _QVPDFSystemFont_GetSystemFonts(&count);
    ASSERT_EQ(count, 6);
    EXPECT_STREQ(fonts[1].family, "Arial");
    EXPECT_STREQ(fonts[1].style, "Bold");
    EXPECT_STREQ(fonts[1].fullName, "Arial Bold");
    EXPECT_STREQ(fonts[1].postScriptName, "Arial-BoldMT");
    EXPECT_STREQ(fonts[1].path, "/fixed/Arial Bold.ttf");
    EXPECT_EQ(fonts[1].faceIndex, 0);
}

TEST_F(InstalledFonts, RepeatedQuestionsAnswerAlikeOnceTheCacheWrapsAround)
{
    // More distinct names than the cache holds, asked twice: negative and positive answers
    // alike come back unchanged after the cache restarts.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 60; ++i) {
            const std::string unknown = "NoSuchFont" + std::to_string(i);
            EXPECT_FALSE(QVPDFFontUtilities::SystemFont_IsFontNameExist(S(unknown.c_str()), false))
                << unknown;
        }
        EXPECT_EQ(
            Text(QVPDFFontUtilities::SystemFont_FindFullNameForFontName(S("ArialBold"), false)),
            "Arial");
        EXPECT_EQ(
            Text(QVPDFFontUtilities::SystemFont_FindFullNameForFontName(S("Wingdings"), false)),
            "(null)");
    }
}

TEST_F(InstalledFonts, CacheNeverAnswersForANameLongerThanItsField)
{
    // Cut to the cache's 128-byte field, the long name would equal the short one.
    const std::string prefix(127, 'q');
    const std::string longName = prefix + " Arial";
    EXPECT_EQ(
        Text(QVPDFFontUtilities::SystemFont_FindFullNameForFontName(S(longName.c_str()), false)),
        "Arial");
    EXPECT_EQ(
        Text(QVPDFFontUtilities::SystemFont_FindFullNameForFontName(S(prefix.c_str()), false)),
        "(null)");
}

TEST_F(InstalledFonts, NamesOfAnyBytesAnswerCleanly)
{
    const std::string invalid = "\xFF\xFE\xC3(\xE2\x82\xF0\x9F";
    EXPECT_FALSE(QVPDFFontUtilities::SystemFont_IsFontNameExist(S(invalid.c_str()), false));
    // 10,000 bytes holding "Arial" far beyond the 1,023 bytes that are compared.
    std::string huge(10000, 'z');
    huge.replace(5000, 5, "Arial");
    EXPECT_FALSE(QVPDFFontUtilities::SystemFont_IsFontNameExist(S(huge.c_str()), false));
    std::string hugeArial = "Arial" + std::string(9995, 'z');
    EXPECT_EQ(
        Text(QVPDFFontUtilities::SystemFont_FindFullNameForFontName(S(hugeArial.c_str()), false)),
        "Arial");
    EXPECT_FALSE(QVPDFFontUtilities::SystemFont_IsFontNameExist(nullptr, false));
    EXPECT_FALSE(QVPDFFontUtilities::SystemFont_IsFontNameExist(S(""), false));
    EXPECT_FALSE(findFontMatchName(nullptr, nullptr, false, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(InstalledFonts, StyleIsAppendedUnlessTheNameHoldsIt)
{
    char fullName[kQVFontMatchBufferSize] = {};
    EXPECT_TRUE(findFontMatchName("Arial", "Bold", true, nullptr, fullName, nullptr, nullptr));
    EXPECT_STREQ(fullName, "Arial Bold");
    EXPECT_TRUE(findFontMatchName("Arial Bold", "Bold", true, nullptr, fullName, nullptr, nullptr));
    EXPECT_STREQ(fullName, "Arial Bold");
}

class UnusualCatalogFaces : public FixedCatalogTest {
protected:
    void AddFaces(QVFixedFontCatalog* catalog) override
    {
        std::string longCjk;
        for (int i = 0; i < 60; ++i) {
            longCjk += "宋";
        }
        catalog->addFace(fontbook_test::MakeFace(longCjk.c_str(), "Regular", "Long", ""));
        // Not characters: cut at the field's end.
        catalog->addFace(
            fontbook_test::MakeFace("Stray", std::string(300, '\x80').c_str(), "Stray", ""));
        // Without a style the face is not listed; without a full name it is made up.
        catalog->addFace(fontbook_test::MakeFace("NoStyle", "", "NoStyle", "NoStyle"));
        catalog->addFace(fontbook_test::MakeFace("Plain", "Bold", "", "Plain-Bold"));
    }
};

TEST_F(UnusualCatalogFaces, RecordsCutWholeCharactersAndFillMissingFullNames)
{
    int count = 0;
    const QVPDFSystemFont* fonts = _QVPDFSystemFont_GetSystemFonts(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::strlen(fonts[1].style), 127u);
    // 42 three-byte characters fit in 127 bytes; the 43rd is not cut in two.
    EXPECT_EQ(std::strlen(fonts[0].family), 126u);
    EXPECT_EQ(std::string(fonts[0].family).substr(123), "宋");
    EXPECT_STREQ(fonts[0].postScriptName, "");
    EXPECT_STREQ(fonts[2].fullName, "Plain Bold");
    EXPECT_EQ(Text(QVPDFFontUtilities::SystemFont_FindFullNameForFontName(S("Plain Bold"), true)),
              "Plain");
}

struct StyleCopyCase {
    const char* fullName;
    const char* family;
    const char* expected;
};

TEST(CopyFontNameWithoutStyle, KeepsTheFamilyOnlyForStyledFullNames)
{
    const StyleCopyCase cases[] = {
        {"Arial Bold", "Arial", "Arial"},
        {"Arial Narrow", "Arial Narrow", "Arial Narrow"},
        {"Foo Oblique", "Foo", "Foo"},
        {"Foo Italic", "", "Foo Italic"},
        {"Georgia Regular", nullptr, "Georgia Regular"},
        {nullptr, "Foo", ""},
    };
    for (const StyleCopyCase& c : cases) {
        char out[64];
        copyFontNameWithoutStyle(out, sizeof out, c.fullName, c.family);
        EXPECT_STREQ(out, c.expected) << (c.fullName ? c.fullName : "(null)");
    }
    char small[4];
    copyFontNameWithoutStyle(small, sizeof small, "Helvetica", nullptr);
    EXPECT_STREQ(small, "Hel");
}

} // namespace
