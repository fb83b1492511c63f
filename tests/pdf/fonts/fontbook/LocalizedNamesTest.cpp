// Localized CJK font names for generic Western names.
#include <gtest/gtest.h>

#include <string>

#include "foundation/containers/QVDictionary.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "tests/pdf/fonts/fontbook/FontBookTestSupport.h"

using fontbook_test::FixedCatalogTest;

namespace {

class OnlySimHeiInstalled : public FixedCatalogTest {
protected:
    void AddFaces(QVFixedFontCatalog* catalog) override
    {
        fontbook_test::AddWesternFaces(catalog);
        catalog->addFace(fontbook_test::MakeFace("SimHei", "Regular", "SimHei", "SimHei"));
    }
};

TEST_F(OnlySimHeiInstalled, EveryGenericNameGetsTheOnlyInstalledCandidate)
{
    // Consolas's class has SimHei; Arial's class has nothing installed, so the entry added
    // first answers.
    EXPECT_EQ(
        Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(S("Consolas"), true)),
        "SimHei");
    EXPECT_EQ(
        Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(S("Arial"), true)),
        "SimHei");
    EXPECT_EQ(Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(nullptr, true)),
              "SimHei");
}

using WesternFontsOnly = FixedCatalogTest;

TEST_F(WesternFontsOnly, NoInstalledCandidateGivesMicrosoftJhengHeiInEveryLanguage)
{
    for (const char* name : {"Courier New", "Arial", "Times"}) {
        EXPECT_EQ(
            Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(S(name), true)),
            "Microsoft JhengHei");
        EXPECT_EQ(
            Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseTraditional(S(name), true)),
            "Microsoft JhengHei");
        EXPECT_EQ(Text(QVPDFFontUtilities::GetLocalizedFontNameDict_Korean(S(name), true)),
                  "Microsoft JhengHei");
        EXPECT_EQ(Text(QVPDFFontUtilities::GetLocalizedFontNameDict_Japanese(S(name), true)),
                  "Microsoft JhengHei");
    }
}

TEST_F(WesternFontsOnly, FirstCallDecidesWhetherCandidatesMustBeInstalled)
{
    // Built without the check: every class takes its first candidate, and a later call asking
    // for the check reuses that dictionary.
    EXPECT_EQ(
        Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(S("Courier"), false)),
        "SimSun");
    EXPECT_EQ(Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(S("Arial Black"),
                                                                                  true)),
              "Microsoft YaHei");
    EXPECT_EQ(Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(
                  S("Times New Roman"), true)),
              "FangSong");
    EXPECT_EQ(
        Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseTraditional(S("Arial"), false)),
        "Microsoft JhengHei");
    EXPECT_EQ(
        Text(QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseTraditional(S("Times"), false)),
        "DFKai-SB");
    EXPECT_EQ(Text(QVPDFFontUtilities::GetLocalizedFontNameDict_Korean(S("Consolas"), false)),
              "Nanum Gothic Coding");
    EXPECT_EQ(Text(QVPDFFontUtilities::GetLocalizedFontNameDict_Korean(S("Times Roman"), false)),
              "Batang");
    EXPECT_EQ(Text(QVPDFFontUtilities::GetLocalizedFontNameDict_Japanese(S("Courier New"), false)),
              "IPA Mincho");
    EXPECT_EQ(
        Text(QVPDFFontUtilities::GetLocalizedFontNameDict_Japanese(S("Arial Unicode MS"), false)),
        "Yu Gothic");
    // A name that is not generic gets the first entry's font.
    EXPECT_EQ(Text(QVPDFFontUtilities::GetLocalizedFontNameDict_Japanese(S("Helvetica"), false)),
              "IPA Mincho");
}

TEST(LocalizedFontNameDict, MapsOnlyEachClassOwnGenericNames)
{
    const char* const fixedSerif[] = {"Mono Serif", nullptr};
    const char* const none[] = {nullptr};
    const char* const sans[] = {"Plain Sans", "Other Sans", nullptr};
    const QVLocalizedFontTable table = {{fixedSerif, none, sans, none}};
    QVDictionary* dict = CreateLocalizedFontNameDict(table, false);
    ASSERT_EQ(dict->count(), 7);
    QVAutoReleasePoolScope pool;
    EXPECT_STREQ(QVString::CharsOf(static_cast<QVString*>(dict->objectForKey("Courier"))),
                 "Mono Serif");
    EXPECT_STREQ(QVString::CharsOf(static_cast<QVString*>(dict->objectForKey("Arial Narrow"))),
                 "Plain Sans");
    EXPECT_EQ(dict->objectForKey("Consolas"), nullptr);
    EXPECT_EQ(dict->objectForKey("Times"), nullptr);
    dict->release(true);
}

} // namespace
