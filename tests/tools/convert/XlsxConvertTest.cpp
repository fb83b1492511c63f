// Small generated PDFs (tests/fixtures/xlsx-e2e) through vellumcore-cli: the workbook, the CSV
// folder and both all-in-one layouts hold the cells each fixture's JSON names, read by openpyxl
// and by our CSV reader (LibreOffice reads the same workbooks in LibreOfficeReadsTest.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/tools/convert/ConvertCases.h"

using namespace convert;

namespace {

// A finished run: exit 0, the output path as the one line on standard output (after the
// engine's banner), and standard error holding only progress (after the warning for pages the
// document lacks), no page failed, the last line counting every page that fills a sheet.
void expectFinished(const Conversion& c, const FixtureCase& f)
{
    ASSERT_EQ(c.run.status, 0) << c.run.err;
    EXPECT_EQ(withoutBanner(c.run.out), std::vector<std::string>{c.output});
    std::vector<std::string> err = lines(c.run.err);
    if (f.leftOut != nullptr) {
        ASSERT_FALSE(err.empty());
        EXPECT_EQ(err.front(), f.leftOut);
        err.erase(err.begin());
    }
    // A CSV output of pages without text says so after the progress.
    if (!err.empty() && err.back() == "The output holds no text: no requested page had any.") {
        err.pop_back();
    }
    ASSERT_FALSE(err.empty());
    for (const std::string& line : err) {
        EXPECT_TRUE(isProgressLine(line)) << line;
        EXPECT_EQ(line.find("failed"), std::string::npos) << line;
    }
    const std::string& last = err.back();
    size_t slash = last.find('/');
    size_t space = last.find(' ');
    ASSERT_NE(space, std::string::npos);
    const int merged = std::stoi(last.substr(0, slash));
    const int total = std::stoi(last.substr(slash + 1, space - slash - 1));
    EXPECT_EQ(merged + f.unfilled, total) << last;
}

class XlsxConvertTest : public ::testing::TestWithParam<FixtureCase> { };

TEST_P(XlsxConvertTest, WorkbookHoldsTheExpectedCells)
{
    const FixtureCase& f = GetParam();
    const Conversion& c = convertFixture(f, "xlsx");
    expectFinished(c, f);
    RunResult r = check({"xlsx", jsonOf(f.json), c.output});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_P(XlsxConvertTest, CsvFolderReadsBackIntoTheCells)
{
    const FixtureCase& f = GetParam();
    const Conversion& c = convertFixture(f, "csv");
    expectFinished(c, f);
    EXPECT_TRUE(std::filesystem::is_directory(c.output));
    RunResult r = check({"csv", jsonOf(f.json), c.output});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsxConvertTest, ::testing::ValuesIn(kFixtureCases),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) {
                             return std::string(info.param.name);
                         });

class AllInOneTest : public ::testing::TestWithParam<AllInOneCase> { };

// Later pages go below (or beside) the highest row (or column) used so far, merged ranges move
// with them, and a page or sheet without cells adds nothing.
TEST_P(AllInOneTest, PagesLandInOneSheetAfterTheCellsSoFar)
{
    const AllInOneCase& c = GetParam();
    const FixtureCase& f = fixtureNamed(c.fixture);
    const Conversion& conv = convertAllInOne(c);
    expectFinished(conv, f);
    RunResult r = check({c.format, jsonOf(f.json), conv.output, c.how});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(Layouts, AllInOneTest, ::testing::ValuesIn(kAllInOne),
                         [](const ::testing::TestParamInfo<AllInOneCase>& info) {
                             return std::string(info.param.fixture) + "_" + info.param.how + "_" +
                                    info.param.format;
                         });

} // namespace
