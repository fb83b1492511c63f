#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/pdf/streams/dct/DCTTestSupport.h"

using namespace dcttest;

namespace {

enum Outcome {
    kNothing,        // nothing is delivered
    kSameAsOriginal, // exactly the samples of the unchanged fixture
    kFullSize,       // a whole image, with whatever detail could be read
    kLeadingRows     // some whole rows, equal to the first rows of the unchanged fixture
};

struct EdgeCase {
    std::string name;
    std::string file;
    std::function<void(std::string&)> change;
    std::string message; // a message that must be among those reported ("" for none at all)
    Outcome outcome;
};

void PrintTo(const EdgeCase& c, std::ostream* os)
{
    *os << c.name;
}

size_t sof(const std::string& d)
{
    size_t i = findMarker(d, 0xc0);
    return i != std::string::npos ? i : findMarker(d, 0xc2);
}

void set(std::string& d, size_t at, int value)
{
    ASSERT_LT(at, d.size());
    d[at] = static_cast<char>(value);
}

void insertAfterSOI(std::string& d, std::initializer_list<int> segment)
{
    d.insert(2, bytes(segment));
}

const std::vector<EdgeCase> kCases = {
    {"gray_image_claiming_2x2", "gray.jpg", [](std::string& d) { set(d, sof(d) + 11, 0x22); }, "",
     kSameAsOriginal},
    {"truncated_progressive_keeps_full_size", "progressive.jpg",
     [](std::string& d) { d.resize(d.size() * 4 / 5); }, "", kFullSize},
    {"restart_markers_out_of_order", "restart.jpg",
     [](std::string& d) { set(d, findMarker(d, 0xd1) + 1, 0xd3); },
     "Bad DCT data: incorrect restart marker", kLeadingRows},
    {"precision_12", "baseline-420.jpg", [](std::string& d) { set(d, sof(d) + 4, 12); },
     "Bad DCT precision 12", kNothing},
    {"app5_segment_skipped", "baseline-420.jpg",
     [](std::string& d) {
         insertAfterSOI(d, {0xff, 0xe5, 0, 10, 1, 2, 3, 0xff, 0xd9, 6, 7, 8});
     },
     "", kSameAsOriginal},
    {"dac_marker_refused", "baseline-420.jpg",
     [](std::string& d) {
         insertAfterSOI(d, {0xff, 0xcc, 0, 4, 0x10, 0x32});
     },
     "Unknown DCT marker <cc>", kNothing},
    {"arithmetic_coding_refused", "arithmetic.jpg", [](std::string&) {}, "Unknown DCT marker <c9>",
     kNothing},
    {"huffman_table_number_above_3", "baseline-420.jpg",
     [](std::string& d) { set(d, findMarker(d, 0xda) + 6, 0x44); }, "Bad DCT Huffman table",
     kNothing},
    {"huffman_table_never_defined", "gray.jpg",
     [](std::string& d) { set(d, findMarker(d, 0xda) + 6, 0x11); }, "Bad DCT Huffman table",
     kNothing},
    {"sampling_factor_not_dividing", "baseline-420.jpg",
     [](std::string& d) {
         set(d, sof(d) + 11, 0x33);
         set(d, sof(d) + 14, 0x22);
     },
     "Bad DCT sampling factor", kNothing},
    {"huffman_counts_reaching_256", "baseline-420.jpg",
     [](std::string& d) { set(d, findMarker(d, 0xc4) + 5 + 8, 0xff); }, "Bad DCT Huffman table",
     kNothing},
    {"successive_approximation_beyond_13", "progressive.jpg",
     [](std::string& d) {
         size_t sos = findMarker(d, 0xda);
         int length =
             (static_cast<unsigned char>(d[sos + 2]) << 8) | static_cast<unsigned char>(d[sos + 3]);
         set(d, sos + 1 + length, 0x0e);
     },
     "Bad DCT scan info block", kNothing},
    {"frame_beyond_the_buffer_cap", "progressive.jpg",
     [](std::string& d) {
         for (int k = 5; k <= 8; ++k) {
             set(d, sof(d) + k, 0xff);
         }
     },
     "Invalid image size in DCT stream", kNothing},
    // Four full-size components of 12000 x 12000: each alone is far below the cap (288 MB), all
    // four together are above it.
    {"frame_total_over_all_components_beyond_the_cap", "cmyk.jpg",
     [](std::string& d) {
         size_t at = sof(d);
         set(d, at + 1, 0xc2);
         set(d, at + 5, 12000 >> 8);
         set(d, at + 6, 12000 & 0xff);
         set(d, at + 7, 12000 >> 8);
         set(d, at + 8, 12000 & 0xff);
     },
     "Invalid image size in DCT stream", kNothing},
    {"quantization_segment_shorter_than_its_table", "baseline-420.jpg",
     [](std::string& d) { set(d, findMarker(d, 0xdb) + 3, 20); }, "Bad DCT quantization table",
     kNothing},
    {"frame_segment_shorter_than_its_fields", "baseline-420.jpg",
     [](std::string& d) { set(d, sof(d) + 3, 8); }, "Bad DCT header", kNothing},
    {"second_frame_header_refused", "baseline-420.jpg",
     [](std::string& d) {
         size_t at = sof(d);
         d.insert(at, d.substr(at, 19));
     },
     "Bad DCT header", kNothing},
    {"adobe_segment_of_another_writer", "baseline-420.jpg",
     [](std::string& d) {
         insertAfterSOI(d, {0xff, 0xee, 0, 14, 'N', 'o', 't', 'A', 'd', 'o', 'b', 'e', 0, 0, 0, 1});
     },
     "Bad DCT Adobe APP14 marker", kNothing},
    {"component_named_twice_in_a_scan", "baseline-420.jpg",
     [](std::string& d) {
         size_t sos = findMarker(d, 0xda);
         set(d, sos + 7, d[sos + 5]);
     },
     "Bad DCT component ID in scan info block", kNothing},
    {"missing_end_of_image", "baseline-420.jpg", [](std::string& d) { d.resize(d.size() - 2); },
     "Bad DCT trailer", kSameAsOriginal},
    {"truncated_baseline_keeps_decoded_rows", "baseline-420.jpg",
     [](std::string& d) { d.resize(d.size() * 17 / 20); }, "", kLeadingRows},
};

class DctEdge : public ::testing::TestWithParam<EdgeCase> { };

TEST_P(DctEdge, Behaves)
{
    const EdgeCase& c = GetParam();
    std::string original = jpegFixture(c.file);
    std::string expected = decode(original);
    std::string data = original;
    c.change(data);
    ErrorCapture capture;
    std::string got = decode(data);
    if (c.message.empty()) {
        // Where the data is cut decides which message comes; only the result matters there.
        if (c.outcome != kLeadingRows && c.outcome != kFullSize) {
            EXPECT_EQ(capture.count(), 0u);
        }
    } else {
        EXPECT_GE(capture.count(c.message), 1u)
            << (capture.count() ? capture.all().front().text : "");
    }
    const size_t rowBytes = expected.size() / 45;
    switch (c.outcome) {
    case kNothing:
        EXPECT_EQ(got.size(), 0u);
        break;
    case kSameAsOriginal:
        EXPECT_EQ(got, expected);
        break;
    case kFullSize:
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_NE(got, expected);
        break;
    case kLeadingRows:
        EXPECT_GT(got.size(), 0u);
        EXPECT_LT(got.size(), expected.size());
        EXPECT_EQ(got.size() % rowBytes, 0u);
        EXPECT_EQ(got, expected.substr(0, got.size()));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DctEdge, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return info.param.name;
                         });

} // namespace

// Restart markers end a baseline image at the MCU row where they go wrong: restart.jpg restarts
// every two MCUs of 16 x 16 pixels, four to a row, so the second marker opens the second MCU row.
TEST(DctEdgeRows, RestartOutOfOrderKeepsTheFirstMcuRow)
{
    std::string data = jpegFixture("restart.jpg");
    data[findMarker(data, 0xd1) + 1] = static_cast<char>(0xd3);
    ErrorCapture capture;
    EXPECT_EQ(decode(data).size(), 61u * 16u * 3u);
}

// Decoding stops at the first sign of trouble: bad data costs no more than good data.
TEST(DctEdgeRows, GarbageAfterHeadersEndsQuickly)
{
    std::string data = jpegFixture("progressive.jpg");
    size_t sos = findMarker(data, 0xda);
    for (size_t i = sos + 14; i < data.size(); ++i) {
        data[i] = static_cast<char>(0xff);
    }
    ErrorCapture capture;
    EXPECT_EQ(decode(data).size(), 61u * 45u * 3u);
}
