// The work budgets of a page seen from outside through vellumcore-cli: a dense large page within
// them converts whole on every road, and a page that meets one still converts, keeping what came
// before, while standard error names the page and the budget in one line. The fixtures and
// their generator are in tests/fixtures/budgets/.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tools/convert/ConvertTestSupport.h"

using namespace convert;

namespace {

std::string budgetFixture(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/budgets/" + name;
}

// The text an output holds: the plain text, or the XML of the part that holds a page's text.
std::string textOf(const std::string& format, const std::string& output)
{
    if (format == "txt") {
        return readFile(output);
    }
    const char* part = format == "xlsx"   ? "xl/sharedStrings.xml"
                       : format == "pptx" ? "ppt/slides/slide1.xml"
                                          : "word/document.xml";
    return run({"unzip", "-p", output, part}).out;
}

// The lines of standard error that tell what a budget left out.
std::vector<std::string> budgetLines(const std::string& err)
{
    std::vector<std::string> out;
    for (const std::string& line : lines(err)) {
        if (line.find("budget") != std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

struct BudgetCase {
    const char* name;
    const char* file;
    const char* format;
    // The one line naming the page and its budget; empty when no budget is met.
    std::string message;
    std::vector<std::string> kept;   // texts the output holds
    std::vector<std::string> absent; // texts past the budget, which it does not hold
};

void PrintTo(const BudgetCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kFormDepth =
    "Page 1: forms nested deeper than 100 levels, the page's budget of form nesting, are left out.";
// Strings of one glyph each, the costliest text, fill the page's text budget (4,000,000: one
// for each code and forty more for each string) after one line and 97,559 of them.
const std::string kText = "Page 1: stopped after 97579 text codes in 97560 strings, the page's "
                          "text budget; the rest of the page is left out.";

const std::vector<std::string> kA0Lines = {"L000", "L168", "L169", "L300", "L449"};

const BudgetCase kCases[] = {
    // 266,000 codes in 450 lines: all within the budget, on every road.
    {"DenseA0PageToXlsx", "a0-dense-6pt-text.pdf", "xlsx", "", kA0Lines, {}},
    {"DenseA0PageToPptx", "a0-dense-6pt-text.pdf", "pptx", "", kA0Lines, {}},
    {"DenseA0PageToDocx", "a0-dense-6pt-text.pdf", "docx", "", kA0Lines, {}},
    {"DenseA0PageToTxt", "a0-dense-6pt-text.pdf", "txt", "", kA0Lines, {}},
    // The forms past the depth are left out; the page goes on after them.
    {"NestedFormsToTxt",
     "forms-nested-300.pdf",
     "txt",
     kFormDepth,
     {"Level 0000", "Level 0100", "After the forms"},
     {"Level 0101", "Level 0299"}},
    {"NestedFormsToXlsx",
     "forms-nested-300.pdf",
     "xlsx",
     kFormDepth,
     {"Level 0100", "After the forms"},
     {"Level 0101"}},
    {"TextBudgetToPptx",
     "text-budget-forms.pdf",
     "pptx",
     kText,
     {"Kept before the text"},
     {"After the text"}},
    {"TextBudgetToTxt",
     "text-budget-forms.pdf",
     "txt",
     kText,
     {"Kept before the text"},
     {"After the text"}},
};

class PageBudgetTest : public ::testing::TestWithParam<BudgetCase> { };

TEST_P(PageBudgetTest, NamesThePageAndTheBudgetAndKeepsWhatCameBefore)
{
    const BudgetCase& c = GetParam();
    testsupport::TempFolder folder("vc-budget");
    const std::string output = folder.file(std::string("out.") + c.format);
    const RunResult r =
        run({kCli, "convert", budgetFixture(c.file), "--format", c.format, "--out", output});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(budgetLines(r.err),
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << r.err;
    const std::string text = textOf(c.format, output);
    for (const std::string& t : c.kept) {
        EXPECT_NE(text.find(t), std::string::npos) << t;
    }
    for (const std::string& t : c.absent) {
        EXPECT_EQ(text.find(t), std::string::npos) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PageBudgetTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BudgetCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
