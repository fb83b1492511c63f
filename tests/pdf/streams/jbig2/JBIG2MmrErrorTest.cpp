// MMR rows that code past the right edge or left of the row start: reported, clipped, and the
// region still drawn.
#include <gtest/gtest.h>

#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/streams/jbig2/Jbig2TestSupport.h"

using namespace jbig2test;

namespace {

struct MmrErrorCase {
    std::string name;
    std::string coded; // the MMR bits, padded with 1s (vertical-0 codes)
    int w, h;
    std::string message;
    std::string rows; // the expected page, 1 = black
};
void PrintTo(const MmrErrorCase& c, std::ostream* os)
{
    *os << c.name;
}
class MmrRowError : public ::testing::TestWithParam<MmrErrorCase> { };

TEST_P(MmrRowError, IsReportedOnceAndTheRowIsClipped)
{
    const MmrErrorCase& c = GetParam();
    std::string data = regionInfo(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h), 0, 0, 0) +
                       "\x01" + c.coded;
    std::string page =
        segment(0, 48, pageInfo(static_cast<uint32_t>(c.w), static_cast<uint32_t>(c.h))) +
        segment(1, 38, data);
    ErrorCapture errors;
    EXPECT_EQ(blackRows(decodeOurs(page), c.w), c.rows);
    EXPECT_EQ(errors.count(c.message), 1u);
    EXPECT_EQ(errors.count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, MmrRowError,
    ::testing::Values(
        // Horizontal: white 10, black 0 on an 8-pixel row.
        MmrErrorCase{"HorizontalRunPastEdge", std::string("\x27\x0d\xff", 3), 8, 1,
                     "JBIG2 MMR row is wrong length (10)", std::string(1, '\0')},
        // Vertical right 3 from b1 = 8 on an 8-pixel row.
        MmrErrorCase{"VerticalRightPastEdge", std::string("\x07", 1), 8, 1,
                     "JBIG2 MMR row is wrong length (11)", std::string(1, '\0')},
        // Row 0: horizontal white 0, black 1, then vertical 0. Row 1: vertical left 1 from the
        // change at 0 gives -1; it is taken as 0 and the row repeats the first.
        MmrErrorCase{"VerticalLeftBeforeRowStart", std::string("\x26\xaa\xbf", 3), 8, 2,
                     "Invalid JBIG2 MMR code", std::string("\x80\x80", 2)}),
    [](const auto& info) { return info.param.name; });

} // namespace
