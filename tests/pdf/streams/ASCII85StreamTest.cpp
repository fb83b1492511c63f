#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pdf/streams/ASCII85Stream.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

std::string readAll(Stream* s)
{
    s->reset();
    std::string out;
    int c;
    while ((c = s->getChar()) != EOF) {
        out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string fixture(const char* name)
{
    std::ifstream f(std::string(VC_FIXTURES_DIR) + "/streams/" + name, std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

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

class ASCII85Cases : public ::testing::TestWithParam<A85Case> {};

} // namespace

TEST_P(ASCII85Cases, DecodesAsDocumented)
{
    const A85Case& tc = GetParam();
    std::string data = tc.input;
    ASCII85Stream a85(new MemStream(data.data(), 0, static_cast<unsigned>(data.size()), nullptr));
    ErrorCapture capture;
    EXPECT_EQ(readAll(&a85), tc.expected);
    EXPECT_EQ(readAll(&a85), tc.expected);
    EXPECT_EQ(a85.getChar(), EOF);
    EXPECT_EQ(capture.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ASCII85Cases, ::testing::ValuesIn(kA85Cases),
                         [](const ::testing::TestParamInfo<A85Case>& info) {
                             std::string n = info.param.name;
                             for (char& c : n) {
                                 c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return n;
                         });

// Data made by another encoder: every byte value, zero groups written as 'z', lines broken.
TEST(ASCII85Stream, DecodesIndependentlyEncodedData)
{
    std::string enc = fixture("a85_bytes.a85");
    std::string raw = fixture("a85_bytes.raw");
    ASSERT_NE(enc.find('z'), std::string::npos);
    ASCII85Stream a85(new MemStream(enc.data(), 0, static_cast<unsigned>(enc.size()), nullptr));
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
    ASCII85Stream a85(new MemStream(data.data(), 0, static_cast<unsigned>(data.size()), nullptr));
    EXPECT_EQ(readAll(&a85).size(), 4u);
}
