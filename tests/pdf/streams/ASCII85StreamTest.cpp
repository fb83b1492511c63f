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
};

const A85Case kA85Cases[] = {
    {"full group", "9jqo^~>", "Man "},
    {"z is four zero bytes", "z~>", std::string(4, '\0')},
    {"z between groups", "9jqo^z9jqo^~>", std::string("Man ") + std::string(4, '\0') + "Man "},
    {"final group of four digits", "9jqo~>", "Man"},
    {"final group of two digits", "9j~>", "M"},
    {"final group of one digit gives nothing", "9~>", ""},
    {"white space inside a group", "9j q\no\r^\t~>", "Man "},
    {"end of data without marker", "9jqo^", "Man "},
    {"short group at end of data", "9jqo", "Man"},
    {"tilde ends without its closing bracket", "9jqo^~9jqo^", "Man "},
    {"empty", "", ""},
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
    EXPECT_EQ(capture.count(), 0u);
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
