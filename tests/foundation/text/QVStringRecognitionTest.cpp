/*
 * Runs QVString's recognition methods over short texts: currency signs, minus signs and brackets,
 * digits and white space, scripts, first words and list numbers, together with free functions for
 * list numbers and UTF-8 decoding. Apart from the shared currency table, the tests loop over a
 * table of inputs and print the input on failure, so that the failing row can be found. String
 * results are never released here, so the fixture keeps an autorelease pool open around each test
 * body. They pass through one helper that turns a string, or the lack of one, into a std::string
 * for comparison.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"

namespace {

// Takes the length from byteLength() and not from the closing zero, so a wrong stored length shows
// up as a mismatch. A null pointer and a string without a buffer both give "<null>"; the length is
// read only when there are characters.
std::string text(QVString* s)
{
    const char* chars = QVString::CharsOf(s);
    return chars ? std::string(chars, static_cast<size_t>(s->byteLength())) : std::string("<null>");
}

class QVStringRecognitionTest : public ::testing::Test {
protected:
    // Lives as long as the fixture, which googletest builds anew for each test, so the results
    // made in a test body stay valid until that body has ended.
    QVAutoReleasePoolScope pool;
};

TEST_F(QVStringRecognitionTest, CurrencyAmounts)
{
    // Signs are matched at the very start: "US$5" has none although "$" is in the table. White
    // space after a sign stays, so "€ 12" leaves " 12".
    struct Case {
        const char* in;
        const char* prefix; // "<null>" when none
        // Equals the input when no sign is found; the removal then gives the text back and not
        // null.
        const char* withoutPrefix;
        const char* suffix;
    } cases[] = {
        {"$1,234.50", "$", "1,234.50", "<null>"},
        {"€ 12", "€", " 12", "<null>"},
        {"€12", "€", "12", "<null>"},
        {"HK$12", "HK$", "12", "<null>"}, // the longer sign comes first in the table
        {"US$5", "<null>", "US$5", "<null>"},
        {"¥1000", "¥", "1000", "<null>"},
        {"￥1000", "￥", "1000", "<null>"},
        {"zł15", "zł", "15", "<null>"},
        {"1.234,50", "<null>", "1.234,50", "<null>"},
        {"(1.5)", "<null>", "(1.5)", "<null>"},
        {"-3%", "<null>", "-3%", "<null>"},
        {"$", "<null>", "$", "<null>"}, // one byte: too short to carry a sign
        {"US", "<null>", "US", "<null>"},
        {"12 USD", "<null>", "12 USD", "USD"},
        {"5€", "<null>", "5€", "<null>"}, // 4 bytes: too short for a suffix
        {"12 €", "<null>", "12 €", "€"},
    };
    for (const auto& c : cases) {
        // The long count selects the constructor that copies text as it is, so the '%' in "-3%" is
        // not read as a format. A count of -1 takes everything up to the closing zero.
        QVString s(-1L, c.in);
        EXPECT_EQ(text(s.hasPrefixCurrencySymbol()), c.prefix) << c.in;
        EXPECT_EQ(text(s.stringByRemovingPrefixCurrency()), c.withoutPrefix) << c.in;
        EXPECT_EQ(text(s.hasSuffixCurrencySymbol()), c.suffix) << c.in;
        // The expected value is the input on each row, also for "12 USD" and "12 €", where the
        // line above finds a suffix.
        EXPECT_EQ(text(s.stringByRemovingSuffixCurrency()), c.in) << c.in;
    }
}

TEST_F(QVStringRecognitionTest, SignsAndBrackets)
{
    // Removing the minus also trims white space at both ends, so "- 12 " gives "12", but a lone
    // "-" stays. Brackets go only as a pair with something between them: "()" and "(1.5" come back
    // whole. Each row runs through both methods, which also shows that text without a match keeps
    // its spaces.
    struct Case {
        const char* in;
        const char* negative;
        const char* brackets;
    } cases[] = {
        {"-3%", "3%", "-3%"}, {"- 12 ", "12", "- 12 "},  {"-\t7\n", "7", "-\t7\n"},
        {"-", "-", "-"},      {"(1.5)", "(1.5)", "1.5"}, {"( 12 )", "( 12 )", "12"},
        {"()", "()", "()"},   {"(1.5", "(1.5", "(1.5"},
    };
    for (const auto& c : cases) {
        QVString s(-1L, c.in);
        EXPECT_EQ(text(s.stringByRemovingPrefixNegative()), c.negative) << c.in;
        EXPECT_EQ(text(s.stringByRemovingPrefixBrackets()), c.brackets) << c.in;
    }
}

TEST_F(QVStringRecognitionTest, CurrencyTableIsSharedAndOrdered)
{
    int count = 0;
    const char* const* table = QVString::AllCurrencySymbols(&count);
    // The count and the entries at the start, the middle and the end (53 is 54 - 1) are pinned, so
    // an inserted, dropped or moved row is noticed. Order matters because "HK$" has to be tried
    // before "$".
    EXPECT_EQ(count, 54);
    EXPECT_STREQ(table[0], "USD");
    EXPECT_STREQ(table[26], "$");
    EXPECT_STREQ(table[53], "＄");
    // Four threads ask for the array at the same time. Each writes only its own slot, and the
    // slots are read after the joins, so the test adds no data race of its own.
    QVArray* arrays[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++) {
        // The index is captured by value because the loop goes on changing i while the threads
        // run.
        threads.emplace_back([&arrays, i] { arrays[i] = QVString::AllCurrencySymbolsArray(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (QVArray* a : arrays) {
        // Compares pointers and not contents: all callers must get one and the same array.
        EXPECT_EQ(a, arrays[0]);
    }
    // An assertion and not an expectation, so that a short array ends the test before index 20 is
    // read.
    ASSERT_EQ(arrays[0]->count(), 54);
    EXPECT_EQ(text(static_cast<QVString*>(arrays[0]->objectAtIndex(20))), "Bs.S");
}

TEST_F(QVStringRecognitionTest, Shapes)
{
    // One bit for each of the twelve predicates checked in the loop. A bit left out of a row means
    // that the predicate must answer false, so each row pins all twelve answers.
    enum {
        OnlyNumber = 1 << 0,
        DigitASCII = 1 << 1,
        DigitUTF8 = 1 << 2,
        OnlyWhite = 1 << 3,
        StartsWhite = 1 << 4,
        EndsWhite = 1 << 5,
        EndsNumber = 1 << 6,
        EndsNumberOrWhite = 1 << 7,
        EndsNumberAndWhite = 1 << 8,
        FullWidth = 1 << 9,
        FullWidthMore = 1 << 10,
        ListNumber = 1 << 11,
    };
    // Some limits show only between rows. "12)" and "123(" count as list numbers, "1234)" and "1."
    // do not. "ab中", with 3 of its 5 bytes in the wide character, sets FullWidthMore, while
    // "abcdef中", with 3 of 9, does not. "12 " ends with number and white space, "1 " does not.
    struct Case {
        const char* in;
        int flags;
    } cases[] = {
        {"123", OnlyNumber | DigitASCII | DigitUTF8 | EndsNumber | EndsNumberOrWhite},
        {"", DigitASCII | DigitUTF8},
        {"１", FullWidth | FullWidthMore}, // a full-width digit is no digit
        {"12 ", EndsWhite | EndsNumberOrWhite | EndsNumberAndWhite},
        {"1 ", EndsWhite | EndsNumberOrWhite},
        {" \t\n", OnlyWhite | StartsWhite | EndsWhite | EndsNumberOrWhite},
        {"\xC2\xA0", FullWidth | FullWidthMore}, // no-break space is not C white space
        {"ab中", FullWidth | FullWidthMore},
        {"abcdef中", FullWidth},
        {"12)", ListNumber},
        {"123(", ListNumber},
        {"1234)", 0},
        {"1.", 0},
        {"1", OnlyNumber | DigitASCII | DigitUTF8 | EndsNumber | EndsNumberOrWhite},
        {"1.5", EndsNumber | EndsNumberOrWhite},
    };
    for (const auto& c : cases) {
        QVString s(-1L, c.in);
        // Built from "", the string would have no buffer, and the digit predicates answer
        // differently then: true for an emptied buffer, false for none, as the checks after the
        // loop show.
        if (c.in[0] == 0) {
            s.clearString(); // an empty text that has a buffer
        }
        EXPECT_EQ(s.isOnlyNumber(), (c.flags & OnlyNumber) != 0) << c.in;
        EXPECT_EQ(s.isDigit_ASCII(), (c.flags & DigitASCII) != 0) << c.in;
        EXPECT_EQ(s.isDigit_UTF8(), (c.flags & DigitUTF8) != 0) << c.in;
        EXPECT_EQ(s.isOnlyWhitespace(), (c.flags & OnlyWhite) != 0) << c.in;
        EXPECT_EQ(s.isStartsWithWhitespace(), (c.flags & StartsWhite) != 0) << c.in;
        EXPECT_EQ(s.isEndsWithWhitespace(), (c.flags & EndsWhite) != 0) << c.in;
        EXPECT_EQ(s.isEndsWithNumber(), (c.flags & EndsNumber) != 0) << c.in;
        EXPECT_EQ(s.isEndsWithNumberOrWhitespace(), (c.flags & EndsNumberOrWhite) != 0) << c.in;
        EXPECT_EQ(s.isEndsWithNumberAndWhitespace(), (c.flags & EndsNumberAndWhite) != 0) << c.in;
        EXPECT_EQ(s.isHaveChar_FullWidth(), (c.flags & FullWidth) != 0) << c.in;
        EXPECT_EQ(s.isHaveChar_FullWidthMore(), (c.flags & FullWidthMore) != 0) << c.in;
        EXPECT_EQ(s.isStartsWithListNumber(), (c.flags & ListNumber) != 0) << c.in;
    }
    QVString noBuffer;
    EXPECT_FALSE(noBuffer.isDigit_ASCII());
    EXPECT_FALSE(noBuffer.isDigit_UTF8());
    EXPECT_FALSE(noBuffer.isHaveChar_FullWidthMore());
    // 0xE4 opens a three-byte sequence, and the text ends right after it.
    QVString broken(-1L, "1\xE4");
    EXPECT_FALSE(broken.isDigit_UTF8());
    QVString dashes(-1L, "---");
    EXPECT_TRUE(dashes.isAllThisChar('-'));
    EXPECT_FALSE(dashes.isAllThisChar('_'));
    // An empty text has no characters that differ, yet the answer is false.
    EXPECT_FALSE(QVString(-1L, "").isAllThisChar('-'));
    // Ends in three white space bytes, so a minimum of 3 holds and 4 does not. A minimum of 0 is
    // refused, and 99 is more than the five bytes there are.
    QVString tail(-1L, "ab  \t");
    EXPECT_TRUE(tail.isEndsWithWhitespaceMin(3));
    EXPECT_FALSE(tail.isEndsWithWhitespaceMin(4));
    EXPECT_FALSE(tail.isEndsWithWhitespaceMin(0));
    EXPECT_FALSE(tail.isEndsWithWhitespaceMin(99));
}

TEST_F(QVStringRecognitionTest, Scripts)
{
    // The bits overlap on purpose: a character can belong to several languages, as Han does to
    // Chinese and Japanese, so a row may set more than one.
    enum { K = 1, C = 2, J = 4, F = 8, S = 16, I = 32 };
    struct Case {
        const char* in;
        int scripts;
    } cases[] = {
        {"Plain Latin text", 0},
        {"café", F | I},
        {"è", F | I},
        {"ñ", S},
        {"¿Qué?", S | F | I}, // é is French and Italian, ¿ Spanish
        {"œuvre", F},
        {"中文", C | J}, // Han
        {"ひらがな", J}, // Hiragana
        {"カタカナ", J},
        {"「」", J},
        {"한국어", K}, // Hangul
        {"ᄀ", K},
        {"مرحبا بالعالم", 0},    // Arabic
        {"Привет, мир", 0},      // Cyrillic
        {"\xF0\xA0\x80\x80", C}, // U+20000, extension B
        {"", 0},
    };
    for (const auto& c : cases) {
        QVString s(-1L, c.in);
        EXPECT_EQ(s.isHaveChar_Korean(), (c.scripts & K) != 0) << c.in;
        EXPECT_EQ(s.isHaveChar_ChineseSimplified(), (c.scripts & C) != 0) << c.in;
        // Compared with the same bit as the line above: for these rows the simplified and the
        // traditional check agree.
        EXPECT_EQ(s.isHaveChar_ChineseTraditional(), (c.scripts & C) != 0) << c.in;
        EXPECT_EQ(s.isHaveChar_Japanese(), (c.scripts & J) != 0) << c.in;
        EXPECT_EQ(s.isHaveChar_French(), (c.scripts & F) != 0) << c.in;
        EXPECT_EQ(s.isHaveChar_Spanish(), (c.scripts & S) != 0) << c.in;
        EXPECT_EQ(s.isHaveChar_Italian(), (c.scripts & I) != 0) << c.in;
    }
    QVString noBuffer;
    EXPECT_FALSE(noBuffer.isHaveChar_Korean());
}

TEST_F(QVStringRecognitionTest, FirstWord)
{
    // A word ends at white space, at punctuation and where Latin letters meet Han. A Han character
    // is a word by itself, and so is a sign at the start: "(a)" gives "(".
    struct Case {
        std::string in;
        std::string word;
    } cases[] = {
        {"hello world", "hello"},
        {"中文", "中"},
        {"(a)", "("},
        {"naïve words", "naïve"},
        {"ab中", "ab"},
        {"«quote»", "«"},
        {"end.", "end"},
        {"tab\there", "tab"},
        {"ü", "ü"},
        {"abc\xE4", "abc"}, // a cut sequence at the end ends the word
        {"", "<null>"},
        {std::string(5000, 'w'), std::string(5000, 'w')}, // longer than any fixed buffer
        {std::string(3000, 'x') + " y", std::string(3000, 'x')},
    };
    for (const auto& c : cases) {
        QVString s(static_cast<long>(c.in.size()), c.in.c_str());
        if (c.in.empty()) {
            s.clearString(); // an empty text that has a buffer
        }
        // For the emptied text, text() would give "<null>" for a null result and for a string
        // without a buffer alike; only the check after the loop demands a null pointer.
        EXPECT_EQ(text(s.getFirstWord()), c.word) << c.in.substr(0, 20);
    }
    QVString noBuffer;
    EXPECT_EQ(noBuffer.getFirstWord(), nullptr);
}

TEST_F(QVStringRecognitionTest, ListNumbers)
{
    struct Case {
        const char* in;
        // When false, the other three columns are not compared.
        bool found;
        const char* prefix;
        const char* number;
        int value;
    } cases[] = {
        {"1. First", true, "1", "1", 1}, // a bare numeral is tried first
        {"a) item", true, "a", "a", 1},
        {"iv. fourth", true, "i", "i", 9},
        {"10. tenth", true, "1", "1", 1},
        {"•", false, "", "", -1},
        {"• point", false, "", "", -1},
        {"•a", true, "•a", "a", 1},
        {"(3) three", true, "(3)", "3", 3},
        {"【五】", true, "【五】", "五", 5},
        {"第3章 begin", true, "第3章", "3", 3},
        {"Step2", true, "S", "S", 19},
        {"→2", true, "→2", "2", 2},
        {"Ⅳ. Rome", true, "Ⅳ", "Ⅳ", 4},
        {"⑪ eleven", true, "⑪", "⑪", -1},
        {"㈩", true, "㈩", "㈩", 10},
        {"no list", true, "n", "n", 14},
        {"-", false, "", "", -1},
        {"", false, "", "", -1},
    };
    for (const auto& c : cases) {
        char prefix[64] = "";
        char number[64] = "";
        EXPECT_EQ(_qv_find_ordered_prefix(c.in, prefix, sizeof prefix, number, sizeof number),
                  c.found)
            << c.in;
        if (!c.found) {
            continue;
        }
        EXPECT_STREQ(prefix, c.prefix) << c.in;
        EXPECT_STREQ(number, c.number) << c.in;
        // Feeds the extracted number to the converter, so the two functions are checked as a
        // chain: "(3) three" gives "3", then 3. "iv. fourth" gives "i", which counts as the ninth
        // letter, and "⑪" is found but has no value, hence -1.
        EXPECT_EQ(_qv_convert_number(number), c.value) << c.in;
    }
    // Outputs are cut to their size between characters and always ended: "第" (three bytes)
    // does not fit in two.
    char small[3];
    // Has room for the closing zero only, so the number always comes out empty.
    char tiny[1];
    EXPECT_TRUE(_qv_find_ordered_prefix("第3部分", small, sizeof small, tiny, sizeof tiny));
    EXPECT_EQ(std::string(small), "");
    char four[4];
    // Three bytes for "第" and one for the closing zero fill this buffer exactly; what follows is
    // cut.
    EXPECT_TRUE(_qv_find_ordered_prefix("第3部分", four, sizeof four, tiny, sizeof tiny));
    EXPECT_EQ(std::string(four), "第");
    EXPECT_EQ(tiny[0], 0);
    EXPECT_FALSE(_qv_find_ordered_prefix(nullptr, small, sizeof small, tiny, sizeof tiny));
}

TEST_F(QVStringRecognitionTest, NumeralValues)
{
    // A single letter counts from a = 1 in either case, but "cc" is no number. Digits are read up
    // to the first other character, so "12abc" gives 12, and a value too large for int stops at
    // 2147483647. The answer for anything else is -1.
    struct Case {
        const char* in;
        int value;
    } cases[] = {{"Ⅳ", 4},
                 {"⒉", 2},
                 {"c", 3},
                 {"Z", 26},
                 {"cc", -1},
                 {"12abc", 12},
                 {"十", 10},
                 {"⓾", 10},
                 {"①", 1},
                 {"⑪", -1},
                 {"", -1},
                 {"x1", -1},
                 {"99999999999", 2147483647}};
    for (const auto& c : cases) {
        EXPECT_EQ(_qv_convert_number(c.in), c.value) << c.in;
    }
    EXPECT_EQ(_qv_convert_number(nullptr), -1);
}

TEST_F(QVStringRecognitionTest, PresetChineseNumbers)
{
    // Accepted are a single numeral, Chinese or ASCII, followed by "、" or ")". Ten is refused in
    // both scripts, and so is a dot.
    struct Case {
        const char* in;
        bool result;
    } cases[] = {{"三、总结", true}, {"3)", true},  {"10)", false}, {"十、", false},
                 {"3.", false},      {"九)", true}, {"", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(isUTF8StringStartWithPresetChineseNumber(c.in), c.result) << c.in;
    }
    EXPECT_FALSE(isUTF8StringStartWithPresetChineseNumber(nullptr));
    EXPECT_TRUE(_qv_starts_with("abc", "ab"));
    // An empty prefix matches; a prefix longer than the text does not.
    EXPECT_TRUE(_qv_starts_with("abc", ""));
    EXPECT_FALSE(_qv_starts_with("ab", "abc"));
}

TEST_F(QVStringRecognitionTest, DecodeUTF8)
{
    // A malformed byte and the end of the text both decode to 0, and only the cursor tells them
    // apart: it moves one byte past a bad one, so a loop makes progress, and stays put at the
    // closing zero.
    struct Case {
        const char* in;
        uint32_t cp;
        int advance;
    } cases[] = {
        {"A", 0x41, 1},     {"中", 0x4E2D, 3},  {"é", 0xE9, 2}, {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xE4\xB8", 0, 1}, // cut by the NUL
        {"\x80", 0, 1},     {"\xF8\x88", 0, 1}, {"", 0, 0},
    };
    for (const auto& c : cases) {
        const char* cursor = c.in;
        EXPECT_EQ(qv_decode_utf8(&cursor), c.cp) << c.in;
        EXPECT_EQ(cursor - c.in, c.advance) << c.in;
    }
}

} // namespace
