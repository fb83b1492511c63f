// LibreOffice headless reads the workbooks of the end-to-end tests in one batch: the fixtures'
// workbooks give the expected values (numbers as numbers), and workbooks made from damaged,
// encrypted and typeset PDFs open (judged by the CSV file LibreOffice writes).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/convert/ConvertCases.h"

using namespace convert;

namespace {

TEST(LibreOfficeReads, EveryWorkbookWithTheSameValues)
{
    struct Expect {
        std::string json;
        std::string stem;
        std::string mode;
    };
    std::vector<std::string> workbooks;
    std::vector<Expect> expects;
    for (const FixtureCase& f : kFixtureCases) {
        const Conversion& c = convertFixture(f, "xlsx");
        ASSERT_EQ(c.run.status, 0) << f.name << ": " << c.run.err;
        workbooks.push_back(c.output);
        expects.push_back({jsonOf(f.json), f.name, "pages"});
    }
    for (const AllInOneCase& c : kAllInOne) {
        if (std::string(c.format) == "xlsx") {
            const Conversion& conv = convertAllInOne(c);
            ASSERT_EQ(conv.run.status, 0) << conv.run.err;
            workbooks.push_back(conv.output);
            expects.push_back({jsonOf(fixtureNamed(c.fixture).json), stemOf(c), c.how});
        }
    }
    // Each process start costs a second under the sanitizers: a few damaged, encrypted and
    // typeset files stand for the rest, which openpyxl opens in BadInputTest.cpp.
    const std::set<std::string> sample = {"CorruptFlate", "ZeroedContent", "TruncatedHalf",
                                          "Aes256R6User", "RFaq"};
    std::vector<std::string> opened;
    for (const BadInputCase& c : badInputCases()) {
        if (sample.count(c.name) != 0 && c.status == 0 && std::filesystem::exists(c.pdf)) {
            const Conversion& conv = convertBadInput(c);
            ASSERT_EQ(conv.run.status, 0) << c.name << ": " << conv.run.err;
            workbooks.push_back(conv.output);
            opened.push_back(std::string("bad-") + c.name);
        }
    }
    const std::string outDir = ProcessFolder::path() + "/lo-csv";
    libreOfficeToCsv(workbooks, outDir);
    for (const Expect& e : expects) {
        RunResult r = check({"lo-csv", e.json, outDir + "/" + e.stem, e.mode});
        EXPECT_EQ(r.status, 0) << e.stem << ":\n" << r.out << r.err;
    }
    for (const std::string& stem : opened) {
        EXPECT_TRUE(std::filesystem::exists(outDir + "/" + stem + "-Sheet 1.csv")) << stem;
    }
}

} // namespace
