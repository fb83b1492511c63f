// Damaged, encrypted and foreign PDFs through vellumcore-cli under the sanitizers: every run ends
// with one line (the output path, or the engine's message), the right exit status, and an output
// that openpyxl opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/convert/ConvertCases.h"

using namespace convert;

namespace {

class BadInputTest : public ::testing::TestWithParam<BadInputCase> { };

TEST_P(BadInputTest, EndsWithOneLineAndTheRightStatus)
{
    const BadInputCase& c = GetParam();
    ASSERT_TRUE(std::filesystem::exists(c.pdf))
        << c.pdf << " is missing; scripts/install-deps installs it";
    const Conversion& conv = convertBadInput(c);
    ASSERT_EQ(conv.run.status, c.status) << conv.run.err;
    if (c.status == 0) {
        EXPECT_EQ(withoutBanner(conv.run.out), std::vector<std::string>{conv.output});
        EXPECT_TRUE(isProgressLine(lastLine(conv.run.err))) << conv.run.err;
        EXPECT_TRUE(std::filesystem::is_regular_file(conv.output));
    } else {
        EXPECT_EQ(withoutBanner(conv.run.out), std::vector<std::string>{});
        EXPECT_EQ(lastLine(conv.run.err), c.message) << conv.run.err;
        EXPECT_FALSE(std::filesystem::exists(conv.output));
    }
    // Passwords are never printed.
    for (const std::string& arg : c.extra) {
        if (arg.find("-pw") != std::string::npos) {
            EXPECT_EQ(conv.run.err.find(arg), std::string::npos);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadInputTest, ::testing::ValuesIn(badInputCases()),
                         [](const ::testing::TestParamInfo<BadInputCase>& info) {
                             return std::string(info.param.name);
                         });

// One reader start for every workbook the runs above wrote.
TEST(BadInputOutputs, EveryWorkbookOpensInOpenpyxl)
{
    std::vector<std::string> args = {"opens"};
    for (const BadInputCase& c : badInputCases()) {
        if (c.status == 0 && std::filesystem::exists(c.pdf)) {
            const Conversion& conv = convertBadInput(c);
            ASSERT_EQ(conv.run.status, 0) << c.name << ": " << conv.run.err;
            args.push_back(conv.output);
        }
    }
    RunResult r = check(args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(lines(r.out).size(), args.size() - 1) << r.out;
}

} // namespace
