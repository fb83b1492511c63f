#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pdf/document/maps/NameToCharCode.h"
#include "pdf/document/maps/PSTokenizer.h"

namespace {

std::vector<std::string> tokensOf(const std::string& text)
{
    const char* p = text.c_str();
    PSTokenizer tokenizer(&psTokenizerGetCharFromText, &p);
    std::vector<std::string> out;
    char buf[256];
    int length;
    while (tokenizer.getToken(buf, sizeof(buf), &length)) {
        EXPECT_EQ(length, static_cast<int>(std::string(buf).size()));
        out.emplace_back(buf, length);
    }
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(buf, "");
    return out;
}

struct TokenCase {
    const char* name;
    std::string text;
    std::vector<std::string> tokens;
};

} // namespace

TEST(PSTokenizer, SplitsTextIntoTokens)
{
    const TokenCase cases[] = {
        {"only space and comments", " \t\r\n% one\n  %two\r\f", {}},
        {"comment without line end", "abc % trailing", {"abc"}},
        {"escaped parenthesis stays in string", "(a\\)b)", {"(a\\)b)"}},
        {"parentheses do not nest", "(a(b)c)", {"(a(b)", "c", ")"}},
        {"hex string drops white space", "<00 41>", {"<0041>"}},
        {"dictionary bracket", "<< /Name >>", {"<</Name>", ">"}},
        {"names split at delimiters", "/Name/Other", {"/Name", "/Other"}},
        {"delimiter ends a word", "def)", {"def", ")"}},
        {"brackets are single tokens", "[1 2]", {"[", "1", "2", "]"}},
        {"comment inside a line", "a%c\nb", {"a", "b"}},
        {"byte 255 is regular", "x\xffy z", {"x\xffy", "z"}},
        {"string cut by end of input", "(abc", {"(abc"}},
        {"begin block",
         "1 beginbfchar <20> <0041> endbfchar",
         {"1", "beginbfchar", "<20>", "<0041>", "endbfchar"}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tokensOf(c.text), c.tokens);
    }
}

TEST(PSTokenizer, OverlongTokenIsCutWithoutDisturbingTheNext)
{
    std::string text = std::string(300, 'k') + " next";
    std::vector<std::string> tokens = tokensOf(text);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], std::string(255, 'k'));
    EXPECT_EQ(tokens[1], "next");
}

TEST(PSTokenizer, ReadsFromAFile)
{
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("/CMapName /Test def\n", f);
    std::rewind(f);
    PSTokenizer tokenizer(&psTokenizerGetCharFromFile, f);
    char buf[256];
    int length;
    std::vector<std::string> tokens;
    while (tokenizer.getToken(buf, sizeof(buf), &length)) {
        tokens.emplace_back(buf);
    }
    std::fclose(f);
    EXPECT_EQ(tokens, (std::vector<std::string>{"/CMapName", "/Test", "def"}));
}

TEST(NameToCharCode, FreshTableFindsNothing)
{
    NameToCharCode table;
    EXPECT_EQ(table.lookup("A"), 0u);
    EXPECT_EQ(table.lookup(""), 0u);
    EXPECT_EQ(table.getSize(), 31);
}

TEST(NameToCharCode, GrowsAtTheSixteenthAdditionAndKeepsEveryName)
{
    NameToCharCode table;
    for (int i = 0; i < 15; ++i) {
        table.add(("g" + std::to_string(i)).c_str(), 100 + i);
    }
    EXPECT_EQ(table.getSize(), 31);
    table.add("g15", 115);
    EXPECT_EQ(table.getSize(), 63);
    for (int i = 0; i < 200; ++i) {
        table.add(("h" + std::to_string(i)).c_str(), 1000 + i);
    }
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(table.lookup(("g" + std::to_string(i)).c_str()), 100u + i);
    }
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(table.lookup(("h" + std::to_string(i)).c_str()), 1000u + i);
    }
    EXPECT_EQ(table.lookup("g16"), 0u);
}

// Sized for a known list: the expected names go in without growth, one more grows it as usual.
TEST(NameToCharCode, SizedTableTakesTheExpectedNamesWithoutGrowing)
{
    struct Case {
        int expected;
        int size;
    };
    for (const Case c : {Case{0, 31}, Case{15, 31}, Case{16, 63}, Case{31, 63}, Case{32, 127},
                         Case{4300, 16383}}) {
        NameToCharCode table(c.expected);
        EXPECT_EQ(table.getSize(), c.size) << c.expected;
        // add() grows when the count reaches half the size: the table holds size / 2 names.
        for (int i = 0; i < c.size / 2; ++i) {
            table.add(("n" + std::to_string(i)).c_str(), 7 + i);
        }
        EXPECT_EQ(table.getSize(), c.size) << c.expected;
        table.add("one more", 1);
        EXPECT_EQ(table.getSize(), 2 * c.size + 1) << c.expected;
        EXPECT_EQ(table.lookup("n0"), 7u);
        EXPECT_EQ(table.lookup("one more"), 1u);
    }
}

TEST(NameToCharCode, SecondAddReplacesTheCodeAndStillCounts)
{
    NameToCharCode table;
    table.add("space", 202);
    table.add("space", 32);
    EXPECT_EQ(table.lookup("space"), 32u);
    EXPECT_EQ(table.getCount(), 2);
}

// Names of the compiled-in lists are kept by pointer, copies are owned: mixed in one table they
// answer alike through growth and replacement, and the table frees only its own copies (the
// sanitizer build fails on a free of a kept name or a lost copy).
TEST(NameToCharCode, KeptAndCopiedNamesAnswerAlikeThroughGrowthAndReplacement)
{
    static const char* const kListed[] = {"space", "A", "Euro", "uni20AC", "ff"};
    struct Case {
        const char* name;
        unsigned expected;
    };
    NameToCharCode table;
    for (unsigned i = 0; i < 5; ++i) {
        table.addStatic(kListed[i], 0x100 + i);
    }
    // A copy replacing a kept name's code, and a kept name replacing a copy's.
    table.add("A", 0x41);
    std::string copied = "copied";
    table.add(copied.c_str(), 0x43);
    table.addStatic("copied", 0x44);
    copied.assign("changed");
    for (int i = 0; i < 100; ++i) {
        table.add(("c" + std::to_string(i)).c_str(), 2000 + i);
    }
    EXPECT_GT(table.getSize(), 31);
    for (const Case c : {Case{"space", 0x100}, Case{"A", 0x41}, Case{"uni20AC", 0x103},
                         Case{"copied", 0x44}, Case{"changed", 0}, Case{"c99", 2099}}) {
        EXPECT_EQ(table.lookup(c.name), c.expected) << c.name;
    }
}
