// pdf-inspect scan: one line per scanner event of a page.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ToolRun.h"

namespace {

const std::string kTool = std::string(VC_BIN_DIR) + "/pdf-inspect";
const std::string kPaths = std::string(VC_FIXTURES_DIR) + "/scan/paths.pdf";

TEST(PdfInspectScan, PrintsOneLinePerEventInPageSpace)
{
    RunResult r = run({kTool, "scan", kPaths, "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The fill under "2 0 0 2 0 0 cm" is split into its two rectangles and scaled; the
    // pattern-filled "B" gives its stroke as a plain path and its fill as a pattern path.
    EXPECT_EQ(r.out, "path -F- 10 10 110 60 255 0 0 -\n"
                     "path S-- 10 100 200 100 0 0 255 -\n"
                     "path -F- 200 200 240 240 0 255 0 -\n"
                     "path -F- 300 200 340 240 0 255 0 -\n"
                     "path S-- 300 300 350 350 0 0 255 -\n"
                     "pattern -F- 300 300 350 350 - - - -\n");
}

TEST(PdfInspectScan, EmptyPagePrintsNothing)
{
    RunResult r = run({kTool, "scan", kPaths, "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

struct BadCall {
    const char* name;
    std::vector<std::string> args;
    int status;
};

void PrintTo(const BadCall& c, std::ostream* os)
{
    *os << c.name;
}

class PdfInspectScanBad : public testing::TestWithParam<BadCall> { };

TEST_P(PdfInspectScanBad, FailsWithStatusAndMessage)
{
    std::vector<std::string> args = {kTool, "scan"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    RunResult r = run(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Calls, PdfInspectScanBad,
                         testing::Values(BadCall{"PageBeyondTheEnd", {kPaths, "3"}, 1},
                                         BadCall{"PageZero", {kPaths, "0"}, 1},
                                         BadCall{"MissingFile", {"/nonexistent.pdf", "1"}, 1},
                                         BadCall{"NoPage", {kPaths}, 2}),
                         [](const testing::TestParamInfo<BadCall>& i) { return i.param.name; });

} // namespace
