// Every workbook and CSV output of the end-to-end fixtures, byte for byte against goldens made by
// an earlier build (tests/fixtures/xlsx-golden, written by golden_outputs.py make): moving code
// around must not change what a user gets.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/convert/ConvertCases.h"

using namespace convert;

namespace {

TEST(GoldenOutputs, EveryPartIsByteForByteTheGolden)
{
    const std::string script = std::string(VC_FIXTURES_DIR) + "/../tools/convert/golden_outputs.py";
    const std::string golden = std::string(VC_FIXTURES_DIR) + "/xlsx-golden";
    const std::string work = ProcessFolder::path() + "/golden";
    RunResult r = run({kPython, script, "check", kCli, golden, work});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

} // namespace
