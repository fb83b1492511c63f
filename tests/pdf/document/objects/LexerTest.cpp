#include <gtest/gtest.h>

#include <locale.h>
#include <string>
#include <vector>

#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/objects/TokenText.h"

namespace {

using Tokens = std::vector<std::string>;

struct LexCase {
    const char* name;
    std::string input;
    Tokens tokens;
    std::vector<std::string> messages;
};

const std::string k200(200, 'k');

const LexCase kLexCases[] = {
    {"plus starts a keyword", "+5", {"Cmd:+5"}, {}},
    {"lone minus is zero", "-", {"Integer:0"}, {}},
    {"lone point is real zero", ".", {"Real:0"}, {}},
    {"second point starts a number", "1.5.3", {"Real:1.5", "Real:0.3"}, {}},
    {"32-bit wrap", "4294967297", {"Integer:1"}, {}},
    {"long digit run wraps without overflow",
     "100000000000000000000000",
     {"Integer:-159383552"},
     {}},
    {"most negative", "-2147483648", {"Integer:-2147483648"}, {}},
    {"negative wrap", "-4294967297", {"Integer:-1"}, {}},
    {"minus in the fraction", "0.1-2", {"Real:0.12"}, {"Badly formatted number"}},
    {"double minus", "--5", {"Integer:0", "Integer:-5"}, {}},
    {"negative real", "-.5 -3.25", {"Real:-0.5", "Real:-3.25"}, {}},
    {"nested parentheses", "(a(b)c)", {"String:(a(b)c)"}, {}},
    {"octal escape", "(a\\053)", {"String:(a+)"}, {}},
    {"octal stops at three digits",
     "(\\0053)",
     {std::string("String:(\x05"
                  "3)")},
     {}},
    {"octal truncated to a byte", "(\\777)", {"String:(\xff)"}, {}},
    {"line continuation LF", "(x\\\ny)", {"String:(xy)"}, {}},
    {"line continuation CR LF", "(x\\\r\ny)", {"String:(xy)"}, {}},
    {"escapes", "(\\n\\r\\t\\b\\f\\(\\)\\\\\\q)", {"String:(\n\r\t\b\f()\\q)"}, {}},
    {"unterminated string", "(abc", {"String:(abc)"}, {"Unterminated string"}},
    {"backslash at the end", "(abc\\", {"String:(abc)"}, {"Unterminated string"}},
    {"name escape", "/A#42", {"Name:/AB"}, {}},
    {"bad second hex digit", "/A#5G", {"Name:/AP"}, {"Illegal digit in hex char in name"}},
    {"hash without hex digit", "/A#G", {"Name:/A#G"}, {}},
    {"empty name", "/ /x", {"Name:/", "Name:/x"}, {}},
    {"name ends at its NUL", "/a#00b", {"Name:/a"}, {}},
    {"name ends at a delimiter", "/a/b(c)", {"Name:/a", "Name:/b", "String:(c)"}, {}},
    {"hex with spaces", "<41 4 2>", {"String:(AB)"}, {}},
    {"odd hex digit", "<415>", {"String:(AP)"}, {}},
    {"illegal hex character", "<5X>", {"String:(P)"}, {"Illegal character <58> in hex string"}},
    {"unterminated hex", "<41", {"String:(A)"}, {"Unterminated hex string"}},
    {"dictionary brackets", "<<>>", {"Cmd:<<", "Cmd:>>"}, {}},
    {"lone greater-than", "> 1", {"Error:<error>", "Integer:1"}, {"Illegal character '>'"}},
    {"closing parenthesis", ")", {"Error:<error>"}, {"Illegal character ')'"}},
    {"braces",
     "{}",
     {"Error:<error>", "Error:<error>"},
     {"Illegal character '{'", "Illegal character '}'"}},
    {"array brackets", "[1]", {"Cmd:[", "Integer:1", "Cmd:]"}, {}},
    {"keywords",
     "true false null BT",
     {"Boolean:true", "Boolean:false", "Null:null", "Cmd:BT"},
     {}},
    {"comments", "% a comment\r5%x\n6", {"Integer:5", "Integer:6"}, {}},
    {"200-letter keyword",
     k200,
     {"Cmd:" + std::string(127, 'k'), "Cmd:" + std::string(72, 'k')},
     {"Command token too long"}},
    {"long name", "/" + std::string(300, 'n'), {"Name:/" + std::string(300, 'n')}, {}},
    {"long string",
     "(" + std::string(300, 's') + ")",
     {"String:(" + std::string(300, 's') + ")"},
     {}},
    {"long hex string",
     "<" + std::string(600, 'a') + ">",
     {"String:(" + std::string(300, '\xaa') + ")"},
     {}},
    {"high bytes are regular", "\xe9t\xe9", {"Cmd:\xe9t\xe9"}, {}},
};

} // namespace

TEST(Lexer, TokenTable)
{
    for (const LexCase& c : kLexCases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        EXPECT_EQ(lexAll(c.input), c.tokens);
        std::vector<std::string> messages;
        for (const CapturedError& e : capture.all()) {
            messages.push_back(e.text);
            EXPECT_EQ(e.category,
                      e.text == "Badly formatted number" ? errSyntaxWarning : errSyntaxError);
        }
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(Lexer, RealsParseTheSameInAnyLocale)
{
    locale_t comma = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    ASSERT_TRUE(comma) << "no locale with a decimal comma; scripts/install-deps makes de_DE.UTF-8";
    locale_t old = uselocale(comma);
    Lexer lexer(nullptr, new MemStream(const_cast<char*>("2.75"), 0, 4, nullptr));
    Object obj;
    lexer.getObj(&obj);
    uselocale(old);
    freelocale(comma);
    ASSERT_TRUE(obj.isReal());
    EXPECT_EQ(obj.getReal(), 2.75);
}

TEST(Lexer, MessagesCarryTheStreamPosition)
{
    ErrorCapture capture;
    lexAll("  <5X>");
    ASSERT_EQ(capture.count(), 1u);
    EXPECT_EQ(capture.all()[0].pos, 5); // just after the bad byte
}

TEST(Lexer, ContentStreamsAreReadBackToBack)
{
    char s1[] = "q 1 0 0 1 0";
    char s2[] = "0 cm Q (ab";
    char s3[] = "cd) /N";
    Object arr;
    arr.initArray(nullptr);
    Object e;
    arr.arrayAdd(e.initStream(new MemStream(s1, 0, sizeof(s1) - 1, nullptr)));
    arr.arrayAdd(e.initInt(7)); // not a stream: passed over
    arr.arrayAdd(e.initStream(new MemStream(s2, 0, sizeof(s2) - 1, nullptr)));
    arr.arrayAdd(e.initStream(new MemStream(s3, 0, sizeof(s3) - 1, nullptr)));
    std::vector<std::string> tokens;
    {
        Lexer lexer(nullptr, &arr);
        Object obj;
        while (!lexer.getObj(&obj)->isEOF()) {
            tokens.push_back(describe(obj));
            obj.free();
        }
        EXPECT_EQ(lexer.getStream(), nullptr);
        EXPECT_EQ(lexer.getPos(), -1);
        EXPECT_EQ(lexer.getChar(), EOF);
        EXPECT_TRUE(lexer.getObj(&obj)->isEOF());
    }
    // The number at the end of the first stream ends at the boundary; the string runs on.
    EXPECT_EQ(tokens, (std::vector<std::string>{"Cmd:q", "Integer:1", "Integer:0", "Integer:0",
                                                "Integer:1", "Integer:0", "Integer:0", "Cmd:cm",
                                                "Cmd:Q", "String:(abcd)", "Name:/N"}));
    arr.free();
}

TEST(Lexer, StreamObjectIsSharedWithTheCaller)
{
    char data[] = "1 2";
    Object str;
    str.initStream(new MemStream(data, 0, 3, nullptr));
    {
        Lexer lexer(nullptr, &str);
        Object obj;
        EXPECT_EQ(lexer.getObj(&obj)->getInt(), 1);
    }
    str.streamReset();
    EXPECT_EQ(str.streamGetChar(), '1');
    str.free();
}

TEST(Lexer, SkipToNextLineAndSpaceClass)
{
    char data[] = "abc\r\nxyz\rq\n";
    Lexer lexer(nullptr, new MemStream(data, 0, sizeof(data) - 1, nullptr));
    lexer.skipToNextLine();
    EXPECT_EQ(lexer.getChar(), 'x');
    lexer.skipToNextLine();
    EXPECT_EQ(lexer.getChar(), 'q');
    lexer.skipToNextLine();
    EXPECT_EQ(lexer.skipToNextLine(), EOF);

    const int spaces[] = {0, 9, 10, 12, 13, 32};
    for (int c : spaces) {
        EXPECT_TRUE(Lexer::isSpace(c)) << c;
    }
    const int others[] = {-1, 11, 'a', '/', 256, 0xa0};
    for (int c : others) {
        EXPECT_FALSE(Lexer::isSpace(c)) << c;
    }
}
