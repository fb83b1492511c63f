#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/streams/MemStream.h"
#include "pdf/streams/RunLengthStream.h"
#include "tests/pdf/streams/StreamTestSupport.h"

namespace {

// Like readBlocks, and a short block must be the last: the next call gives nothing.
std::string readBlocksToEnd(Stream* s, int blockSize)
{
    s->reset();
    std::string out;
    std::vector<char> buf(static_cast<size_t>(blockSize));
    int n;
    while ((n = s->getBlock(buf.data(), blockSize)) > 0) {
        out.append(buf.data(), static_cast<size_t>(n));
        if (n < blockSize) {
            EXPECT_EQ(s->getBlock(buf.data(), blockSize), 0);
            break;
        }
    }
    return out;
}

struct RLCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Failure messages show the case by its name, not as raw bytes.
void PrintTo(const RLCase& c, std::ostream* os)
{
    *os << c.name;
}

const RLCase kRLCases[] = {
    {"literal then repeat then end",
     std::string("\x02"
                 "abc"
                 "\xfe"
                 "d"
                 "\x80",
                 7),
     "abcddd"},
    {"end marker first",
     std::string("\x80"
                 "\x00"
                 "a",
                 3),
     ""},
    {"longest literal run", std::string("\x7f") + std::string(128, 'q') + "\x80",
     std::string(128, 'q')},
    {"longest repeat run",
     std::string("\x81"
                 "r"
                 "\x80",
                 3),
     std::string(128, 'r')},
    {"shortest repeat run",
     std::string("\xff"
                 "s",
                 2),
     "ss"},
    {"end of data without marker",
     std::string("\x00"
                 "x",
                 2),
     "x"},
    // A run cut short by the end of the source ends there: nothing is made up.
    {"source ends after a literal length", std::string("\x05", 1), ""},
    {"source ends inside a literal run",
     std::string("\x05"
                 "ab",
                 3),
     "ab"},
    {"source ends inside a literal run after whole runs",
     std::string("\xfe"
                 "z"
                 "\x03"
                 "ab",
                 5),
     "zzzab"},
    {"source ends after a repeat length", std::string("\xfd", 1), ""},
    {"empty", "", ""},
};

class RunLengthCases : public ::testing::TestWithParam<RLCase> { };

} // namespace

TEST_P(RunLengthCases, DecodesTheSameByCharAndByBlock)
{
    const RLCase& tc = GetParam();
    std::string data = tc.input;
    RunLengthStream rl(memStreamOver(data));
    EXPECT_EQ(readAll(&rl), tc.expected);
    EXPECT_EQ(readAll(&rl), tc.expected); // again after reset
    for (int bs : {1, 3, 128, 1000}) {
        EXPECT_EQ(readBlocksToEnd(&rl, bs), tc.expected) << "block size " << bs;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RunLengthCases, ::testing::ValuesIn(kRLCases), caseName<RLCase>);

TEST(RunLengthStream, LookCharAndKind)
{
    char data[] = "\x01xy\x80";
    RunLengthStream rl(new MemStream(data, 0, 4, nullptr));
    EXPECT_EQ(rl.getKind(), strRunLength);
    rl.reset();
    EXPECT_EQ(rl.lookChar(), 'x');
    EXPECT_EQ(rl.getChar(), 'x');
    EXPECT_EQ(rl.lookChar(), 'y');
    EXPECT_EQ(rl.getChar(), 'y');
    EXPECT_EQ(rl.lookChar(), EOF);
    GString* ps = rl.getPSFilter(2, "");
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->getCString(), "/RunLengthDecode filter\n");
    delete ps;
}
