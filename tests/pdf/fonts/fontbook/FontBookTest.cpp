// The compiled-in font book and replacement table, and the replacement decision for PDF fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "pdf/fonts/fontbook/QVPDFFontBookTables.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "tests/pdf/fonts/fontbook/FontBookTestSupport.h"

using fontbook_test::FixedCatalogTest;

namespace {

std::string Take(QVString* owned)
{
    if (!owned) {
        return "(null)";
    }
    std::string text = QVString::CharsOf(owned) ? QVString::CharsOf(owned) : "";
    owned->release(true);
    return text;
}

struct LookupCase {
    const char* label;
    const char* name;
    const char* expected; // null: not found
};

void PrintTo(const LookupCase& c, std::ostream* os)
{
    *os << c.label;
}

std::string CaseName(const ::testing::TestParamInfo<LookupCase>& info)
{
    return info.param.label;
}

class FontBookLookup : public ::testing::TestWithParam<LookupCase> { };

TEST_P(FontBookLookup, AnswersTheFaceFullName)
{
    QVAutoReleasePoolScope pool;
    const LookupCase& c = GetParam();
    QVString* name = c.name ? _QVStringFromChar(c.name) : nullptr;
    EXPECT_EQ(Take(QVPDFFontUtilities::FontBook_FindStandardNameByFontName(name)),
              c.expected ? c.expected : "(null)");
}

const LookupCase kBookCases[] = {
    {"PostScriptName", "ArialMT", "Arial"},
    {"BoldPostScriptName", "Arial-BoldMT", "Arial Bold"},
    // Byte for byte: case counts.
    {"LowerCaseMisses", "arialmt", nullptr},
    {"FullName", "Times New Roman Bold", "Times New Roman Bold"},
    {"WordName", "Arial Regular", "Arial"},
    {"TimesWordName", "Times Regular", "Times Roman"},
    {"TimesPostScript", "Times-Roman", "Times Roman"},
    {"CourierStaysCourier", "Courier", "Courier"},
    {"CourierNewPostScript", "CourierNewPSMT", "Courier New"},
    {"SimSun", "SimSun", "SimSun"},
    {"SymbolFont", "Symbol", "Symbol"},
    {"SubsetPrefixMisses", "ABCDEF+ArialMT", nullptr},
    {"NameHoldingNull", "ArialNull", nullptr},
    {"OneCharacter", "A", nullptr},
    {"Null", nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Book, FontBookLookup, ::testing::ValuesIn(kBookCases), CaseName);

class ReplacementLookup : public ::testing::TestWithParam<LookupCase> { };

TEST_P(ReplacementLookup, AnswersTheReplacementFamily)
{
    QVAutoReleasePoolScope pool;
    const LookupCase& c = GetParam();
    QVString* name = c.name ? _QVStringFromChar(c.name) : nullptr;
    EXPECT_EQ(Take(QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFontName(name)),
              c.expected ? c.expected : "(null)");
}

const LookupCase kReplaceCases[] = {
    {"ComputerModernRoman", "CMR10", "Century"},
    {"ComputerModernBold", "CMBX12", "Bookman Old Style"},
    // Its lower case contains the listed Futura in lower case.
    {"FuturaBold", "Futura-Bold", "Arial Narrow"},
    // Equal as given, although the separator-normalized forms differ.
    {"FounderHeiti", "FZHTK--GBK1-0", "SimHei"},
    {"KaitiGb2312", "KaiTi_GB2312", "KaiTi"},
    {"SongtiListedName", "STSong", "SimSun"},
    {"NameContainsListedName", "Frutiger-LT", "Microsoft YaHei"},
    // A listed name ("Microsoft YaHei" under SimHei) contains the lower-cased name.
    {"ListedNameContainsName", "YaHei", "SimHei"},
    {"Helvetica", "Helvetica", nullptr},
    {"NameHoldingNull", "NULL", nullptr},
    {"OneCharacter", "C", nullptr},
};

INSTANTIATE_TEST_SUITE_P(Replacement, ReplacementLookup, ::testing::ValuesIn(kReplaceCases),
                         CaseName);

TEST(FontBookTables, HoldTheListedFamiliesAndFaces)
{
    const Plist::dictionary_type& book = QVPDFFontBookTables::FontBook();
    EXPECT_EQ(book.size(), 432u);
    const auto* arial = book.at("Arial").get<Plist::dictionary_type>();
    ASSERT_NE(arial, nullptr);
    const auto* bold = arial->at("Arial-BoldMT").get<Plist::dictionary_type>();
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(*bold->at("Full name").get<std::string>(), "Arial Bold");
    EXPECT_EQ(*bold->at("Word name").get<std::string>(), "Arial Bold");
    EXPECT_EQ(*bold->at("face").get<std::string>(), "Bold");
    EXPECT_EQ(*bold->at("PostScript name").get<std::string>(), "Arial-BoldMT");
    const Plist::dictionary_type& replacement = QVPDFFontBookTables::Replacement();
    EXPECT_EQ(replacement.size(), 8u);
    EXPECT_EQ(replacement.at("FangSong").get<Plist::array_type>()->size(), 38u);
}

TEST(FontBookTables, CompiledIndexAnswersAsTheWalkInKeyOrder)
{
    const Plist::dictionary_type& book = QVPDFFontBookTables::FontBook();
    const QVPDFFontBookTables::StandardNameIndex index = QVPDFFontBookTables::FontBookIndex();
    // Sorted byte by byte, each name once: the binary search finds every entry.
    for (size_t i = 1; i < index.count; ++i) {
        EXPECT_LT(std::strcmp(index.names[i - 1].name, index.names[i].name), 0)
            << index.names[i].name;
    }
    std::set<std::string> names;
    size_t walked = 0;
    for (const auto& family : book) {
        for (const auto& face : *family.second.get<Plist::dictionary_type>()) {
            for (const auto& field : *face.second.get<Plist::dictionary_type>()) {
                if (field.first == "face") {
                    continue;
                }
                const std::string& name = *field.second.get<std::string>();
                names.insert(name);
                // Every 7th name against the walk, which is slow; the index holds every name.
                std::string fromWalk, fromIndex;
                const bool inIndex =
                    QVPDFFontBookTables::FindStandardName(index, name.c_str(), &fromIndex);
                EXPECT_TRUE(inIndex) << name;
                if (walked++ % 7 == 0) {
                    ASSERT_TRUE(
                        QVPDFFontBookTables::FindStandardName(book, name.c_str(), &fromWalk));
                    EXPECT_EQ(fromWalk, fromIndex) << name;
                }
            }
        }
    }
    EXPECT_EQ(index.count, names.size());
    EXPECT_GT(walked, 3000u);
    std::string found;
    EXPECT_FALSE(QVPDFFontBookTables::FindStandardName(index, "", &found));
    EXPECT_FALSE(QVPDFFontBookTables::FindStandardName(index, "Arial-BoldMTX", &found));
    EXPECT_FALSE(QVPDFFontBookTables::FindStandardName(index, nullptr, &found));
}

TEST(FontBookTables, CompiledReplacementListsTheTableInKeyOrder)
{
    const Plist::dictionary_type& table = QVPDFFontBookTables::Replacement();
    const QVPDFFontBookTables::ReplacementList list = QVPDFFontBookTables::ReplacementFamilies();
    ASSERT_EQ(list.count, table.size());
    size_t f = 0;
    for (const auto& entry : table) {
        const QVFontBookReplaceFamily& family = list.families[f++];
        EXPECT_EQ(entry.first, family.family);
        const Plist::array_type& names = *entry.second.get<Plist::array_type>();
        ASSERT_EQ(names.size(), family.count) << family.family;
        for (size_t i = 0; i < family.count; ++i) {
            EXPECT_EQ(*names[i].get<std::string>(), family.names[i].name);
            // Each listed name answers for itself, through both forms alike.
            std::string fromTable, fromList;
            ASSERT_TRUE(
                QVPDFFontBookTables::FindReplaceName(table, family.names[i].name, &fromTable));
            ASSERT_TRUE(
                QVPDFFontBookTables::FindReplaceName(list, family.names[i].name, &fromList));
            EXPECT_EQ(fromTable, fromList) << family.names[i].name;
        }
    }
    const QVFontBookReplaceName& futuraBook = list.families[0].names[1];
    EXPECT_STREQ(futuraBook.name, "Futura-Book");
    EXPECT_STREQ(futuraBook.prepared, "futura book");
}

TEST(FontBookTables, PropertyListErrorsLeaveATableEmpty)
{
    const char truncated[] = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Arial</key>";
    EXPECT_TRUE(QVPDFFontBookTables::Parse(truncated, sizeof truncated - 1).empty());
    const char notADictionary[] =
        "<plist version=\"1.0\"><array><string>x</string></array></plist>";
    EXPECT_TRUE(QVPDFFontBookTables::Parse(notADictionary, sizeof notADictionary - 1).empty());
    EXPECT_TRUE(QVPDFFontBookTables::Parse("bplist00\xFF\xFF", 10).empty());
    EXPECT_TRUE(QVPDFFontBookTables::Parse(nullptr, 0).empty());
    std::string found;
    EXPECT_FALSE(
        QVPDFFontBookTables::FindStandardName(Plist::dictionary_type(), "ArialMT", &found));
    EXPECT_FALSE(QVPDFFontBookTables::FindReplaceName(Plist::dictionary_type(), "CMR10", &found));
}

TEST(FontBookTables, WrongValueKindsAreSkipped)
{
    const char odd[] = "<plist version=\"1.0\"><dict>"
                       "<key>A</key><string>not a family</string>"
                       "<key>B</key><dict><key>X</key><string>not a face</string>"
                       "<key>Y</key><dict><key>Full name</key><integer>3</integer></dict>"
                       "<key>Z</key><dict><key>Full name</key><string>Zed</string>"
                       "<key>PostScript name</key><string>Zed-PS</string></dict></dict>"
                       "</dict></plist>";
    const Plist::dictionary_type table = QVPDFFontBookTables::Parse(odd, sizeof odd - 1);
    std::string found;
    ASSERT_TRUE(QVPDFFontBookTables::FindStandardName(table, "Zed-PS", &found));
    EXPECT_EQ(found, "Zed");
    EXPECT_FALSE(QVPDFFontBookTables::FindReplaceName(table, "Zed", &found));
}

// --- The replacement decision, against the fixed catalog ---

struct ReplaceCase {
    const char* label;
    const char* pdfName;
    // Flags before the call.
    bool fixedWidth;
    bool serif;
    const char* expected; // null: no replacement
    bool bold, italic, fixedWidthAfter, serifAfter, allCap, usedStyleRule;
};

void PrintTo(const ReplaceCase& c, std::ostream* os)
{
    *os << c.label;
}

class ReplacementDecision : public FixedCatalogTest,
                            public ::testing::WithParamInterface<ReplaceCase> { };

TEST_P(ReplacementDecision, AnswersAndSetsTheFlags)
{
    const ReplaceCase& c = GetParam();
    bool bold = false, italic = false, fixedWidth = c.fixedWidth, serif = c.serif, allCap = false;
    bool usedStyleRule = false;
    QVString* name = S(c.pdfName);
    QVString* answer = QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
        name, name, &bold, &italic, &fixedWidth, &serif, &allCap, name, nullptr, &usedStyleRule);
    EXPECT_EQ(Take(answer), c.expected ? c.expected : "(null)");
    EXPECT_EQ(bold, c.bold);
    EXPECT_EQ(italic, c.italic);
    EXPECT_EQ(fixedWidth, c.fixedWidthAfter);
    EXPECT_EQ(serif, c.serifAfter);
    EXPECT_EQ(allCap, c.allCap);
    EXPECT_EQ(usedStyleRule, c.usedStyleRule);
}

const ReplaceCase kReplaceDecisions[] = {
    // Installed under the font name: kept, flags untouched.
    {"SubsetArialBold", "ABCDEF+Arial-BoldMT", false, false, "Arial", false, false, false, false,
     false, false},
    {"TimesItalicPostScript", "TimesNewRomanPS-ItalicMT", false, false, "Times New Roman", false,
     false, false, false, false, false},
    // Not installed, listed in the replacement table.
    {"SimSun", "SimSun", false, false, "SimSun", false, false, false, false, false, false},
    // Not installed, not listed: the style rules.
    {"MsMincho", "MS-Mincho", false, false, "Arial", false, false, false, false, false, true},
    {"HelveticaOblique", "Helvetica-Oblique", false, false, "Arial", false, true, false, false,
     false, true},
    {"FixedWidthSerif", "QqqFixed", true, true, "Courier New", false, false, true, true, false,
     true},
    {"FixedWidthOnly", "QqqFixed", true, false, "Consolas", false, false, true, false, false, true},
    {"FixedWidthByName", "QqqMono", false, false, "Consolas", false, false, true, false, false,
     true},
    {"SerifByName", "QqqSerif", false, false, "Times New Roman", false, false, false, true, false,
     true},
    // A sans name clears the serif flag.
    {"SansClearsSerif", "Verdana-Qqq", false, true, "Arial", false, false, false, false, false,
     true},
    // "Black" makes a name bold, not extra bold.
    {"BlackIsBoldOnly", "Qqq-Black", false, false, "Arial", true, false, false, false, false, true},
    // Extra bold without Arial Black installed.
    {"HeavyWithoutArialBlack", "Qqq-Heavy", false, false, "Arial", true, false, false, false, false,
     true},
    // Narrow with Arial Narrow installed.
    {"NarrowName", "Qqq-Condensed", false, false, "Arial Narrow", false, false, false, false, false,
     true},
    {"AllCapsName", "QqqCaps", false, false, "Arial", false, false, false, false, true, true},
    // A symbol font is not replaced and the style rules are not marked.
    {"Symbol", "Symbol", false, false, nullptr, false, false, false, false, false, false},
    {"MathFont", "STIXGeneral-Qqq", false, false, nullptr, false, false, false, false, false,
     false},
};

INSTANTIATE_TEST_SUITE_P(PdfNames, ReplacementDecision, ::testing::ValuesIn(kReplaceDecisions),
                         [](const ::testing::TestParamInfo<ReplaceCase>& info) {
                             return std::string(info.param.label);
                         });

class ReplacementWithArialBlack : public FixedCatalogTest {
protected:
    void AddFaces(QVFixedFontCatalog* catalog) override
    {
        fontbook_test::AddWesternFaces(catalog);
        catalog->addFace(
            fontbook_test::MakeFace("Arial Black", "Regular", "Arial Black", "Arial-Black", 0.62));
    }
};

TEST_F(ReplacementWithArialBlack, ExtraBoldNamesGetArialBlackOnlyWhenInstalled)
{
    bool bold = false, used = false;
    EXPECT_EQ(Take(QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
                  S("Qqq-Heavy"), S("Qqq-Heavy"), &bold, nullptr, nullptr, nullptr, nullptr,
                  S("Qqq-Heavy"), nullptr, &used)),
              "Arial Black");
    EXPECT_TRUE(bold);
    EXPECT_TRUE(used);
    used = false;
    EXPECT_EQ(Take(QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
                  S("Qqq-Black"), S("Qqq-Black"), nullptr, nullptr, nullptr, nullptr, nullptr,
                  S("Qqq-Black"), nullptr, &used)),
              "Arial");
    EXPECT_TRUE(used);
}

using ReplacementByFamily = FixedCatalogTest;

TEST_F(ReplacementByFamily, InstalledFamilyAppliesTheNameFlags)
{
    bool bold = false, italic = false, allCap = false, used = false;
    EXPECT_EQ(Take(QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
                  S("Qqq"), S("Courier New"), &bold, &italic, nullptr, nullptr, &allCap,
                  S("Qqq-BoldItalic"), nullptr, &used)),
              "Courier New");
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
    EXPECT_FALSE(allCap);
    EXPECT_FALSE(used);
}

TEST_F(ReplacementByFamily, ReplacementIsTriedForTheBaseAndEmbeddedNamesToo)
{
    EXPECT_EQ(Take(QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
                  S("Qqq"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, S("Qqq"),
                  S("FZKTK--GBK1-0"), nullptr)),
              "KaiTi");
    EXPECT_EQ(Take(QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFontNames(
                  nullptr, S("CMR12"), S("Futura"))),
              "Century");
}

TEST_F(ReplacementByFamily, NamesOfAnyBytesAnswerCleanly)
{
    std::string huge(10000, 'x');
    huge[4000] = '\xFF';
    for (const std::string& name : {huge, std::string("\xFF\xFE\xFD"), std::string("\xC3")}) {
        bool used = false;
        QVString* answer = QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
            S(name.c_str()), S(name.c_str()), nullptr, nullptr, nullptr, nullptr, nullptr,
            S(name.c_str()), S(name.c_str()), &used);
        EXPECT_EQ(Take(answer), "Arial");
        EXPECT_TRUE(used);
        EXPECT_EQ(Take(QVPDFFontUtilities::FontBook_FindStandardNameByFontName(S(name.c_str()))),
                  "(null)");
    }
}

} // namespace
