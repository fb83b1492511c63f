// The hidden work folder beside the destination, seen from outside through vellumcore-cli: a
// folder of that name that the run did not make is left alone, an earlier CSV output is
// replaced, and a CSV destination taken by something else fails the run and leaves it alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/FolderNames.h"
#include "tests/tools/convert/ConvertCases.h"

using namespace convert;

namespace {

namespace fs = std::filesystem;

// A fresh folder per test inside the process folder.
std::string freshFolder(const std::string& name)
{
    std::string path = ProcessFolder::path() + "/work-" + name;
    std::error_code ignored;
    fs::remove_all(path, ignored);
    fs::create_directories(path);
    return path;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

RunResult convertTo(const std::string& format, const std::string& out)
{
    return run({kCli, "convert", pdfOf("pages"), "--format", format, "--out", out});
}

class ForeignHiddenFolderTest : public ::testing::TestWithParam<std::string> { };

// A destination "report" has the work folder ".report": someone's ".report" (think "config" and
// ".config") keeps its files, and the conversion still lands.
TEST_P(ForeignHiddenFolderTest, IsNeverDeleted)
{
    const std::string& format = GetParam();
    const std::string dir = freshFolder("foreign-" + format);
    const std::string name = format == "xlsx" ? "report.xlsx" : "report.csv";
    fs::create_directories(dir + "/." + name);
    writeFile(dir + "/." + name + "/keep.txt", "mine");
    RunResult r = convertTo(format, dir + "/" + name);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir + "/." + name + "/keep.txt"), "mine");
    // Not private like a work folder: nobody says that a run left it.
    EXPECT_EQ(r.err.find("left by an earlier conversion"), std::string::npos) << r.err;
    RunResult c = check({format, jsonOf("pages"), dir + "/" + name});
    EXPECT_EQ(c.status, 0) << c.out << c.err;
    // Nothing else is left beside the destination: only the foreign folder and the output.
    EXPECT_EQ(testsupport::namesIn(dir), (std::vector<std::string>{"." + name, name}));
}

INSTANTIATE_TEST_SUITE_P(Formats, ForeignHiddenFolderTest, ::testing::Values("xlsx", "csv"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

TEST(CsvDestination, AnEarlierOutputIsReplaced)
{
    const std::string dir = freshFolder("again");
    ASSERT_EQ(convertTo("csv", dir + "/out.csv").status, 0);
    RunResult r = convertTo("csv", dir + "/out.csv");
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult c = check({"csv", jsonOf("pages"), dir + "/out.csv"});
    EXPECT_EQ(c.status, 0) << c.out << c.err;
}

TEST(CsvDestination, TakenBySomethingElseFailsAndLeavesItAlone)
{
    const std::string dir = freshFolder("taken");
    fs::create_directories(dir + "/out.csv");
    writeFile(dir + "/out.csv/other.txt", "theirs");
    RunResult r = convertTo("csv", dir + "/out.csv");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(lastLine(r.err), dir + "/out.csv already exists and is not an earlier CSV output.");
    EXPECT_EQ(withoutBanner(r.out), std::vector<std::string>{});
    EXPECT_EQ(readFile(dir + "/out.csv/other.txt"), "theirs");
    // A failed run takes its work folder with it.
    EXPECT_EQ(testsupport::namesIn(dir), std::vector<std::string>{"out.csv"});
}

} // namespace
