// A page of Arabic and Hebrew lines, drawn left to right as they stand (with numbers and a Latin
// word inside them), through `vellumcore-cli convert` to every text road: each line reads in
// logical order, and DOCX and PPTX mark the right-to-left paragraphs and runs (check_bidi.py
// does the reading, with python-docx and openpyxl where a real reader exists).
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/convert/ConvertTestSupport.h"

using namespace convert;

namespace {

const std::string kBidiChecker = std::string(VC_FIXTURES_DIR) + "/../tools/convert/check_bidi.py";
const std::string kPage = std::string(VC_FIXTURES_DIR) + "/bidi/mixed-directions";

class BidiConvert : public ::testing::TestWithParam<const char*> { };

TEST_P(BidiConvert, RightToLeftLinesReadInLogicalOrder)
{
    const std::string format = GetParam();
    const Conversion& c = convertOnce(kPage + ".pdf", format, "mixed-directions." + format);
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    const RunResult r = run({kPython, kBidiChecker, format, c.output, kPage + ".txt"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Formats, BidiConvert,
                         ::testing::Values("docx", "txt", "pptx", "xlsx", "csv"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

} // namespace
