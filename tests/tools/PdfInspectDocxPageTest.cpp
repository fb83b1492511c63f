// pdf-inspect docx-page: the finished word-processing page model of one page.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ToolRun.h"

namespace {

const std::string kTool = std::string(VC_BIN_DIR) + "/pdf-inspect";
const std::string kText = std::string(VC_FIXTURES_DIR) + "/text/text.pdf";

TEST(PdfInspectDocxPage, PrintsThePageAndOneLinePerRun)
{
    RunResult r = run({kTool, "docx-page", kText, "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The TJ adjustment after "A" parts it from "(b)" (which takes the ActualText span with
    // it) when the strings are shown; the merge of one show operation joins them again with a
    // blank at the gap. The second text object stays a run of its own on the page; the line
    // the layout made writes it joined to the run before it, which it continues.
    EXPECT_EQ(r.out, "page 612.00 792.00 rotate 0\n"
                     "run 0 72.00 82.69 42.01 12.00 12.00 - \"Hi there\"\n"
                     "run 1 72.00 104.24 26.39 10.00 10.00 - \"A (b)fix\"\n"
                     "run 2 93.39 104.24 5.00 10.00 10.00 - \"x\"\n"
                     "line 72.00 82.69 42.01 12.00 \"Hi there\"\n"
                     "line 72.00 104.24 26.39 10.00 \"A (b)fix\"\n");
}

TEST(PdfInspectDocxPage, AnEmptyPageIsThePageAloneAndAMissingPageFails)
{
    RunResult empty = run({kTool, "docx-page", kText, "2"});
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.out, "page 612.00 792.00 rotate 0\n");
    RunResult missing = run({kTool, "docx-page", kText, "3"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    RunResult usage = run({kTool, "docx-page", kText});
    EXPECT_EQ(usage.status, 2);
}

} // namespace
