#include <gtest/gtest.h>

#include <string>

#include "tests/pdf/streams/fax/CCITTTestSupport.h"

using namespace faxtest;

namespace {

struct EdgeCase {
    std::string name;
    std::string bits; // the coded data, as bits
    FaxParams params;
    std::string expected; // decoded bytes
    std::string message;  // a message that must be reported, "" for none at all
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

FaxParams columns(int n, int k = 0)
{
    FaxParams p;
    p.columns = n;
    p.k = k;
    return p;
}

FaxParams withRows(FaxParams p, int rows, bool endOfBlock)
{
    p.rows = rows;
    p.endOfBlock = endOfBlock;
    return p;
}

FaxParams blackIs1(FaxParams p)
{
    p.blackIs1 = true;
    return p;
}

FaxParams byteAligned(FaxParams p)
{
    p.byteAlign = true;
    return p;
}

// Codes used below (T.4): white 8 = 10011, white 3 = 1000, white 5 = 1100, white 12 = 001000,
// white 1728 = 010011011, white 0 = 00110101, black 2 = 11, black 5 = 0011, EOL = 000000000001,
// vertical 0 = 1.
const std::string kEOL = "000000000001";

const std::vector<EdgeCase> kCases = {
    {"default_row_is_216_bytes", "010011011 00110101", FaxParams(), std::string(216, '\xff'), ""},
    {"columns_10_pads_with_0", "1000 11 1100", columns(10), bytes({0xe7, 0xc0}), ""},
    {"columns_10_pads_with_1_when_blackis1", "1000 11 1100", blackIs1(columns(10)),
     bytes({0x18, 0x3f}), ""},
    {"lone_vertical_0_group4_row_is_white", "1", columns(16, -1), bytes({0xff, 0xff}), ""},
    {"rows_3_without_end_of_block", "10011 10011 10011 10011 10011", withRows(columns(8), 3, false),
     bytes({0xff, 0xff, 0xff}), ""},
    {"leading_end_of_line_turns_eol_on", kEOL + "10011 1" + kEOL + "1000 0011", columns(8),
     bytes({0xff, 0xe0}), ""},
    {"over_long_run_is_cut", "001000", columns(8), bytes({0xff}),
     "CCITTFax row is wrong length (12)"},
    {"bad_white_code_skips_one_bit", "000000001 10011", columns(8), "",
     "Bad white code (000c) in CCITTFax stream"},
    {"byte_aligned_rows", "10011 111 1000 0011", byteAligned(columns(8)), bytes({0xff, 0xe0}), ""},
    {"end_of_block_after_rtc", "10011" + kEOL + kEOL + kEOL + kEOL + kEOL + kEOL + "10011",
     columns(8), bytes({0xff}), ""},
    {"empty_data_has_no_rows", "", columns(8), "", ""},
    // Row 2 ends a black run at 2, then a vertical-left 3 code puts a changing element at 0,
    // before the first entry of the row: it replaces that entry instead of writing before it.
    {"vertical_left_before_the_row_start", "001 1000 11 1  001 00110101 11 0000010 1 1",
     columns(16, -1), bytes({0xe7, 0xff, 0x07, 0xff}), ""},
};

class CcittEdge : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(CcittEdge, Decodes)
{
    const EdgeCase& c = GetParam();
    ErrorCapture capture;
    std::string out = decodeFax(bitBytes(c.bits), c.params);
    if (c.message.empty()) {
        EXPECT_EQ(capture.count(), 0u) << capture.all().front().text;
        EXPECT_EQ(out, c.expected);
    } else {
        EXPECT_GE(capture.count(c.message), 1u)
            << (capture.count() ? capture.all().front().text : "");
        if (!c.expected.empty()) {
            EXPECT_EQ(out, c.expected);
        } else {
            // Decoding goes on after the report.
            EXPECT_FALSE(out.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CcittEdge, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return info.param.name;
                         });

} // namespace

// Hostile 2-D data of every kind (modes that run backwards, past the row, over the reference
// row's end) never leaves the two lines: the sanitizers watch the indexes.
TEST(CcittEdgeRows, RandomTwoDimensionalDataStaysInsideTheLines)
{
    unsigned x = 12345;
    for (int round = 0; round < 200; ++round) {
        std::string data(64, '\0');
        for (char& c : data) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        FaxParams p;
        p.k = round % 3 == 0 ? -1 : round % 3;
        p.columns = 1 + round % 40;
        p.endOfBlock = round % 2 == 0;
        p.endOfLine = round % 5 == 0;
        p.byteAlign = round % 7 == 0;
        ErrorCapture capture;
        std::string out = decodeFax(data, p);
        // Every bit of input yields at most one row.
        EXPECT_LE(out.size(), (data.size() * 8 + 1) * ((p.columns + 7) / 8));
    }
}
