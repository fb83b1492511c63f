// pdf-inspect text: one line per text event of a page, with its advance and counters.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/tools/ToolRun.h"

namespace {

const std::string kTool = std::string(VC_BIN_DIR) + "/pdf-inspect";
const std::string kText = std::string(VC_FIXTURES_DIR) + "/text/text.pdf";

TEST(PdfInspectText, PrintsOneLinePerCharacterCode)
{
    RunResult r = run({kTool, "text", kText, "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Helvetica advances at 12 and 10 points; the TJ adjustment moves no text of its own; the
    // ActualText span replaces the text of the code it encloses: one run, in its place and width.
    EXPECT_EQ(r.out, "\"H\" 8.664 0 1 1\n"
                     "\"i\" 2.664 0 1 1\n"
                     "\" \" 3.336 0 1 1\n"
                     "\"t\" 3.336 0 1 1\n"
                     "\"h\" 6.672 0 1 1\n"
                     "\"e\" 6.672 0 1 1\n"
                     "\"r\" 3.996 0 1 1\n"
                     "\"e\" 6.672 0 1 1\n"
                     "\"A\" 6.67 0 2 2\n"
                     "\"(\" 3.33 0 2 2\n"
                     "\"b\" 5.56 0 2 2\n"
                     "\")\" 3.33 0 2 2\n"
                     "\"fi\" 5 0 2 3\n");
}

// Cairo's ligature glyphs, each under an ActualText span and mapped to a ligature character
// by the font: every ligature reads as its letters, once, with the glyph's advance.
TEST(PdfInspectText, CairoLigaturesReadAsTheirLettersOnce)
{
    const std::string ligatures = std::string(VC_FIXTURES_DIR) + "/actualtext/ligatures.pdf";
    RunResult r = run({kTool, "text", ligatures, "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\"o\" 0.602 0 1 1\n"
                     "\"ff\" 0.71 0 1 2\n"
                     "\"i\" 0.319 0 1 3\n"
                     "\"c\" 0.56 0 1 3\n"
                     "\"e\" 0.591 0 1 3\n"
                     "\"a\" 0.596 0 1 3\n"
                     "\"ffl\" 1.03 0 1 4\n"
                     "\"u\" 0.644 0 1 5\n"
                     "\"e\" 0.591 0 1 5\n"
                     "\"n\" 0.644 0 1 5\n"
                     "\"t\" 0.401 0 1 5\n");
}

TEST(PdfInspectText, PageWithoutContentPrintsNothing)
{
    RunResult r = run({kTool, "text", kText, "2"});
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

class PdfInspectTextBad : public testing::TestWithParam<BadCall> { };

TEST_P(PdfInspectTextBad, FailsWithStatusAndMessage)
{
    std::vector<std::string> args = {kTool, "text"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    RunResult r = run(args);
    EXPECT_EQ(r.status, GetParam().status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Calls, PdfInspectTextBad,
                         testing::Values(BadCall{"PageBeyondTheEnd", {kText, "3"}, 1},
                                         BadCall{"MissingFile", {"/nonexistent.pdf", "1"}, 1},
                                         BadCall{"NoPage", {kText}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
