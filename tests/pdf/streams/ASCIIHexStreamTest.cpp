#include <gtest/gtest.h>

#include <string>

#include "pdf/document/base/GString.h"
#include "pdf/streams/ASCIIHexStream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace {

struct HexCase {
    const char* name;
    std::string input;
    std::string expected;
    const char* message; // the one report expected, or null for none
};

// Failure messages show the case by its name, not as raw bytes.
void PrintTo(const HexCase& c, std::ostream* os)
{
    *os << c.name;
}

const HexCase kHexCases[] = {
    {"pairs with mixed case and blanks", "48 65 6c 6C 6f>", "Hello", nullptr},
    {"odd digit count completed by a zero", "616>", std::string("\x61\x60", 2), nullptr},
    {"no end marker gives a final zero", "61", std::string("\x61\x00", 2), nullptr},
    {"odd digit without end marker drops the nibble", "616", std::string("\x61\x00", 2), nullptr},
    {"illegal character counts zero", "6x>", std::string("\x60", 1),
     "Illegal character <78> in ASCIIHex stream"},
    {"all white space is skipped", "\t4\n1\v\f\r 4 2>", "AB", nullptr},
    {"end marker alone", ">", "", nullptr},
    {"data after the end marker is ignored", "41>42", "A", nullptr},
    {"empty data", "", std::string(1, '\0'), nullptr},
};

class ASCIIHexCases : public ::testing::TestWithParam<HexCase> { };

} // namespace

TEST_P(ASCIIHexCases, DecodesAsDocumented)
{
    const HexCase& tc = GetParam();
    std::string data = tc.input;
    ASCIIHexStream hex(memStreamOver(data));
    ErrorCapture capture;
    EXPECT_EQ(readAll(&hex), tc.expected);
    if (tc.message) {
        ASSERT_EQ(capture.count(), 1u);
        EXPECT_EQ(capture.all()[0].text, tc.message);
        EXPECT_EQ(capture.all()[0].category, errSyntaxError);
    } else {
        EXPECT_EQ(capture.count(), 0u);
    }
    // Read again after reset: the same bytes.
    EXPECT_EQ(readAll(&hex), tc.expected);
    EXPECT_EQ(hex.getChar(), EOF);
    EXPECT_EQ(hex.lookChar(), EOF);
}

INSTANTIATE_TEST_SUITE_P(Table, ASCIIHexCases, ::testing::ValuesIn(kHexCases), caseName<HexCase>);

TEST(ASCIIHexStream, LookCharDoesNotConsume)
{
    char data[] = "4142>";
    ASCIIHexStream hex(new MemStream(data, 0, 5, nullptr));
    hex.reset();
    EXPECT_EQ(hex.lookChar(), 'A');
    EXPECT_EQ(hex.lookChar(), 'A');
    EXPECT_EQ(hex.getChar(), 'A');
    EXPECT_EQ(hex.lookChar(), 'B');
    EXPECT_EQ(hex.getChar(), 'B');
    EXPECT_EQ(hex.getChar(), EOF);
}

TEST(ASCIIHexStream, KindAndPostScriptFilter)
{
    char data[] = ">";
    ASCIIHexStream hex(new MemStream(data, 0, 1, nullptr));
    EXPECT_EQ(hex.getKind(), strASCIIHex);
    EXPECT_EQ(hex.getPSFilter(1, "  "), nullptr);
    GString* ps = hex.getPSFilter(2, "  ");
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->getCString(), "  /ASCIIHexDecode filter\n");
    delete ps;
    EXPECT_FALSE(hex.isBinary());
}
