#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pdf/streams/ASCII85Stream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace {

struct A85Case {
    const char* name;
    std::string input;
    std::string expected;
    const char* message; // reported once per pass, or null for none
};

// Failure messages show the case by its name, not as raw bytes.
void PrintTo(const A85Case& c, std::ostream* os)
{
    *os << c.name;
}

const A85Case kA85Cases[] = {
    {"full group", "9jqo^~>", "Man ", nullptr},
    {"z is four zero bytes", "z~>", std::string(4, '\0'), nullptr},
    {"z between groups", "9jqo^z9jqo^~>", std::string("Man ") + std::string(4, '\0') + "Man ",
     nullptr},
    {"final group of four digits", "9jqo~>", "Man", nullptr},
    {"final group of two digits", "9j~>", "M", nullptr},
    {"final group of one digit gives nothing", "9~>", "", nullptr},
    {"white space inside a group", "9j q\no\r^\t~>", "Man ", nullptr},
    {"end of data without marker", "9jqo^", "Man ", nullptr},
    {"short group at end of data", "9jqo", "Man", nullptr},
    {"tilde ends without its closing bracket", "9jqo^~9jqo^", "Man ", nullptr},
    {"empty", "", "", nullptr},
    // Five digits above 2^32 - 1 encode nothing: reported, and the data ends there.
    {"group above four bytes ends the data", "9jqo^uuuuu9jqo^~>", "Man ", "Bad ASCII85 group"},
    {"largest group", "s8W-!~>", "\xff\xff\xff\xff", nullptr},
    {"group one above the largest", "s8W-\"~>", "", "Bad ASCII85 group"},
};

class ASCII85Cases : public ::testing::TestWithParam<A85Case> { };

} // namespace

TEST_P(ASCII85Cases, DecodesAsDocumented)
{
    const A85Case& tc = GetParam();
    std::string data = tc.input;
    ASCII85Stream a85(memStreamOver(data));
    ErrorCapture capture;
    EXPECT_EQ(readAll(&a85), tc.expected);
    EXPECT_EQ(readAll(&a85), tc.expected);
    EXPECT_EQ(a85.getChar(), EOF);
    if (tc.message) {
        // Once per pass: the two full reads each meet the bad group.
        EXPECT_EQ(capture.count(), 2u);
        EXPECT_EQ(capture.count(tc.message), 2u);
    } else {
        EXPECT_EQ(capture.count(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ASCII85Cases, ::testing::ValuesIn(kA85Cases), caseName<A85Case>);

// Data made by another encoder: every byte value, zero groups written as 'z', lines broken.
TEST(ASCII85Stream, DecodesIndependentlyEncodedData)
{
    std::string enc = fixture("a85_bytes.a85");
    std::string raw = fixture("a85_bytes.raw");
    ASSERT_NE(enc.find('z'), std::string::npos);
    ASCII85Stream a85(memStreamOver(enc));
    EXPECT_EQ(readAll(&a85), raw);
    a85.reset();
    std::string blocks(raw.size() + 10, '\0');
    EXPECT_EQ(a85.getBlock(blocks.data(), static_cast<int>(blocks.size())),
              static_cast<int>(raw.size()));
    blocks.resize(raw.size());
    EXPECT_EQ(blocks, raw);
}

// Characters outside the alphabet are not checked: they decode arithmetically, in 32 bits,
// without overflow or a hang.
TEST(ASCII85Stream, CharactersOutsideTheAlphabetDecodeWithoutFault)
{
    std::string data = std::string("\x01\xff\xfe\x7f\x80", 5) + "~>";
    ASCII85Stream a85(memStreamOver(data));
    EXPECT_EQ(readAll(&a85).size(), 4u);
}
