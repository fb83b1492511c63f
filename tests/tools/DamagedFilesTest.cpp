// pdf-inspect and mutool on damaged fixtures: both find the manifest's page count, or both refuse
// the file, except where the manifest notes mutool's own outcome (peer:...). Every fixture is
// opened in process by the document tests, and make_fixtures.py checks mutool on every one; a
// process pair costs half a second under the sanitizers, so here a few fixtures stand for each
// kind of damage, both kinds of file and both outcomes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/RunProgram.h"

namespace {

const std::string kFolder = std::string(VC_FIXTURES_DIR) + "/damaged/";
const std::string kTool = std::string(VC_BIN_DIR) + "/pdf-inspect";

struct RunResult {
    bool started = false;
    int status = -1;
    std::string out;
};

// Runs a program by argument vector with standard error discarded.
RunResult run(const std::vector<std::string>& args)
{
    testsupport::ProgramIo io;
    io.err = "/dev/null";
    testsupport::RunningProgram program(args, io);
    RunResult result;
    result.started = program.started();
    const testsupport::RunResult finished = program.finish();
    result.status = finished.status;
    result.out = finished.out;
    return result;
}

// "refuse" when the program failed or found no page; the page count otherwise.
std::string outcome(const RunResult& r, const std::regex& pagesLine)
{
    std::smatch m;
    if (r.status != 0 || !std::regex_search(r.out, m, pagesLine) || m[1] == "0") {
        return "refuse";
    }
    return m[1];
}

struct Fixture {
    std::string file;
    std::string expected; // a page count or "refuse"
    std::string peer;     // what mutool gives
};

void PrintTo(const Fixture& f, std::ostream* os)
{
    *os << f.file;
}

const char* const kChosen[] = {
    "classic-cut-header.pdf",
    "classic-cut-mid-token.pdf",
    "classic-startxref-wrong.pdf",
    "classic-crlf.pdf",
    "classic-zeroed-page-tree.pdf",
    "objstm-cut-mid-token.pdf",
    "objstm-junk-after-eof.pdf",
    "objstm-offsets-shifted.pdf",
    "objstm-crlf.pdf",
    "objstm-wrong-length-objstm.pdf",
};

std::vector<Fixture> fixtures()
{
    std::vector<Fixture> out;
    std::ifstream in(kFolder + "manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        Fixture f;
        std::string note;
        fields >> f.file >> f.expected >> note;
        f.peer = note.rfind("peer:", 0) == 0 ? note.substr(5) : f.expected;
        for (const char* chosen : kChosen) {
            if (f.file == chosen) {
                out.push_back(f);
            }
        }
    }
    return out;
}

class DamagedFilesTest : public ::testing::TestWithParam<Fixture> { };

TEST_P(DamagedFilesTest, PdfInspectAndMutoolAgree)
{
    const Fixture& f = GetParam();
    RunResult ours = run({kTool, "info", kFolder + f.file});
    ASSERT_TRUE(ours.started) << kTool;
    // mutool comes with scripts/install-deps: its absence is a failure, not a skip.
    RunResult peer = run({"mutool", "info", kFolder + f.file});
    ASSERT_TRUE(peer.started) << "mutool is not installed";
    EXPECT_EQ(outcome(ours, std::regex("(?:^|\n)pages: (\\d+)")), f.expected);
    EXPECT_EQ(outcome(peer, std::regex("(?:^|\n)Pages: (\\d+)")), f.peer);
}

std::string fixtureName(const ::testing::TestParamInfo<Fixture>& info)
{
    std::string name = info.param.file.substr(0, info.param.file.rfind('.'));
    for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedFilesTest, ::testing::ValuesIn(fixtures()), fixtureName);

TEST(DamagedFilesManifestTest, EveryChosenFixtureIsListed)
{
    EXPECT_EQ(fixtures().size(), std::size(kChosen));
}

} // namespace
