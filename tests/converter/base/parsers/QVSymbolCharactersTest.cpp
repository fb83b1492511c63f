// Symbol fonts' private-use codes as the Unicode characters they draw, in a face that has them.
#include <gtest/gtest.h>

#include <string>

#include "converter/base/parsers/QVSymbolCharacters.h"

namespace {

// Two tables drive most of these tests, each row becoming one named test. The first takes a font
// name to its symbol set and one code in that set to a character; the second rewrites a whole
// UTF-8 string and checks the face reported with it. Two plain tests then cover the call that
// starts from a font name, and the face chosen for text already in Unicode.
struct CodeCase {
    const char* label;
    const char* font;
    char32_t code;
    char32_t character; // 0: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CodeCase; without it a failure prints the struct's raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.label;
}

// The same code can differ by set, so rows pair them: 0xF0A8 is ♦ in Symbol but ◻ in Wingdings.
const CodeCase kCodes[] = {
    {"SymbolBullet", "Symbol", 0xF0B7, U'•'},
    {"SymbolMTBullet", "ABCDEF+SymbolMT", 0xF0B7, U'•'},
    {"SymbolDiamond", "Symbol", 0xF0A8, U'♦'},
    {"SymbolLozenge", "Symbol", 0xF0E0, U'◊'},
    {"SymbolAlpha", "Symbol", 0xF061, U'α'},
    {"SymbolRightArrow", "Symbol", 0xF0AE, U'→'},
    {"WingdingsSmallSquare", "Wingdings-Regular", 0xF0A7, U'▪'},
    {"WingdingsArrowhead", "Wingdings", 0xF0D8, U'➢'},
    {"WingdingsCheck", "Wingdings", 0xF0FC, U'✓'},
    {"WingdingsSquare", "Wingdings", 0xF06E, U'■'},
    {"WingdingsDiamond", "Wingdings", 0xF076, U'❖'},
    {"WingdingsWhiteSquare", "Wingdings", 0xF0A8, U'◻'},
    {"WingdingsArrow", "Wingdings", 0xF0E0, U'→'},
    {"DingbatsCheck", "ZapfDingbats", 0xF034, U'✔'},
    {"URWDingbatsCheck", "D050000L", 0xF033, U'✓'},
    // A font that says nothing reads its codes as Symbol's.
    {"UntoldFontBullet", "F3", 0xF0B7, U'•'},
    // Adobe's own private codes (Symbol's brace pieces) and codes outside the range stay.
    {"SymbolBracePiece", "Symbol", 0xF0E6, 0},
    {"PlainLetter", "Symbol", 0x0041, 0},
    {"OtherPrivateCode", "Symbol", 0xE000, 0},
    {"WingdingsUnlisted", "Wingdings", 0xF021, 0},
};

class SymbolCharacter : public ::testing::TestWithParam<CodeCase> { };

TEST_P(SymbolCharacter, IsTheCharacterTheFontDraws)
{
    const CodeCase& c = GetParam();
    EXPECT_EQ(QVSymbolCharacterOf(QVSymbolSetOfFont(c.font), c.code), c.character);
}

// Labels become test name suffixes, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Codes, SymbolCharacter, ::testing::ValuesIn(kCodes),
                         [](const ::testing::TestParamInfo<CodeCase>& info) {
                             return std::string(info.param.label);
                         });

struct TextCase {
    const char* label;
    QVSymbolSet set;
    const char* text;
    const char* expected;
    // Also decides the expected return value: null means false.
    const char* face; // null: unchanged
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.label;
}

const TextCase kTexts[] = {
    {"BulletInTextFace", QVSymbolSet::Symbol, "\uF0B7\tfirst item", "•\tfirst item",
     kQVSymbolTextFace},
    {"SquareInTextFace", QVSymbolSet::Wingdings, "\uF0A7", "▪", kQVSymbolTextFace},
    {"CheckInSymbolFace", QVSymbolSet::Wingdings, "\uF0FC done", "✓ done", kQVSymbolPictureFace},
    // One picture among text symbols takes the whole run to the symbol face.
    {"MixedTakesSymbolFace", QVSymbolSet::Wingdings, "\uF0A7\uF0D8", "▪➢", kQVSymbolPictureFace},
    {"GreekShortensTheText", QVSymbolSet::Symbol, "\uF061+\uF062", "α+β", kQVSymbolTextFace},
    {"NothingToReplace", QVSymbolSet::Symbol, "plain • text", "plain • text", nullptr},
    {"UnmappedCodeStays", QVSymbolSet::Wingdings, "\uF021", "\uF021", nullptr},
    // A sequence cut short is left as it is.
    {"CutSequence", QVSymbolSet::Symbol, "ab\xEF\x82", "ab\xEF\x82", nullptr},
};

class SymbolText : public ::testing::TestWithParam<TextCase> { };

TEST_P(SymbolText, ReplacesTheCodesAndNamesAFace)
{
    const TextCase& c = GetParam();
    // A copy, because the replacement edits the string in place.
    std::string text = c.text;
    const char* face = nullptr;
    const bool changed = QVSymbolCharactersReplace(c.set, &text, &face);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(changed, c.face != nullptr);
    // For unchanged rows the value left in face is not checked.
    if (c.face != nullptr) {
        EXPECT_STREQ(face, c.face);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SymbolText, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.label);
                         });

TEST(SymbolText, AShownStringReadsItsSetOffItsFontsName)
{
    const char* face = "unset";
    EXPECT_EQ(QVSymbolTextOf("\uF0D8 next", "ABCDEF+Wingdings-Regular", &face), "➢ next");
    EXPECT_STREQ(face, kQVSymbolPictureFace);
    EXPECT_EQ(QVSymbolTextOf("plain", "Wingdings", &face), "plain");
    // The previous call left the picture face here, so null shows that a call replacing nothing
    // resets it.
    EXPECT_EQ(face, nullptr);
}

TEST(SymbolFace, UnicodeSymbolsTakeAFaceThatDrawsThem)
{
    EXPECT_STREQ(QVSymbolFaceFor("• α ≤ ♦"), kQVSymbolTextFace);
    EXPECT_STREQ(QVSymbolFaceFor("✓"), kQVSymbolPictureFace);
    // These four bytes are U+1F5F8, a character beyond U+FFFF.
    EXPECT_STREQ(QVSymbolFaceFor("\xF0\x9F\x97\xB8"), kQVSymbolPictureFace);
}

} // namespace
