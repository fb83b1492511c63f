// The column analysis on lines from real pages: the page parser's runs, gathered into lines by
// baseline, make one block whose column groups read back the page's known text in order; no
// run is lost or doubled; drop capitals and script runs are found.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxRunTextColumn.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/EditDistance.h"
#include "tests/support/EngineConfiguration.h"
#include "tests/support/ReadFile.h"

namespace {

// Serves both the PDFs and the text files holding their known reading.
std::string fixture(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/docx-columns/" + name;
}

// A run without text, or whose UTF-8 form is null, reads as empty, since a std::string must not be
// built from a null pointer.
std::string textOf(QVDocxRunText* run)
{
    const char* chars = run->Text != nullptr ? run->Text->UTF8String() : nullptr;
    return chars != nullptr ? chars : "";
}

// Whitespace runs become one blank; leading and trailing blanks go.
std::string squeeze(const std::string& text)
{
    std::string out;
    for (char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
        if (blank) {
            // The test on an empty out drops leading blanks, the test on its last character
            // collapses repeats: "  a \n b " becomes "a b " here, and the loop below takes the
            // last blank off.
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// 1 - edit distance / the longer length.
double similarity(const std::string& a, const std::string& b)
{
    // Lengths are in bytes. "abcd" against "abxd" gives 1 - 1/4 = 0.75; two empty texts count as
    // equal, which also avoids dividing by zero.
    const size_t longer = std::max(a.size(), b.size());
    return longer == 0 ? 1.0 : 1.0 - static_cast<double>(testsupport::editDistance(a, b)) / longer;
}

// Lines that are script lines beside a taller line are set up and merged into it; answers the
// texts of the script runs found.
std::vector<std::string> mergeScriptLines(QVArray* lines)
{
    std::vector<std::string> scripts;
    for (int64_t i = 0; i < lines->count(); ++i) {
        for (int64_t j = 0; j < lines->count(); ++j) {
            auto* main = lines->objectAtIndexAs<QVDocxRunTextLine>(i);
            auto* small = lines->objectAtIndexAs<QVDocxRunTextLine>(j);
            // Widening the taller line's frame by 1000 on both sides leaves, in effect, a test of
            // vertical overlap, so a script that stands beside the line without touching it is
            // still found.
            if (i == j ||
                !QVRectIntersectsRect(QVRectInset(main->lineFrame, -1000, 0), small->lineFrame)) {
                continue;
            }
            auto* pair = QVArray::NewArrayWithObjects(main, small);
            // The strict comparison settles the roles: of the two orders in which a pair comes up,
            // only the one with the taller line as main can pass, and lines of equal height are
            // never merged.
            if (small->lineFrame.size.height < main->lineFrame.size.height &&
                QVDocxRunTextLine::IsScriptRunTextLineArray(pair)) {
                QVDocxRunTextLine::SetupScriptRunTextLineArray(pair);
                for (int64_t r = 0; r < small->runTextArray->count(); ++r) {
                    auto* run = small->runTextArray->objectAtIndexAs<QVDocxRunText>(r);
                    // Read after the setup and before the merge, while the small line's runs are
                    // still apart from the main line's; runs left on the baseline are not
                    // reported.
                    if (run->rProperty.script != QVDocx_RPr_Script_Baseline) {
                        scripts.push_back(textOf(run));
                    }
                }
                QVDocxRunTextLine* merged = QVDocxRunTextLine::MergeRunTextLineArray(pair);
                lines->removeObject(small, false, false);
                lines->removeObject(main, false, false);
                // The merged line goes to the end of the array, so the page order is lost here;
                // pageLines sorts by baseline afterwards.
                lines->addObject(merged);
                merged->release();
                // The removals shift the indexes and the merged line may take a further script, so
                // the scan starts again from 0 after the loop's increment. Each merge leaves one
                // line fewer, so this ends.
                i = -1;
                pair->release();
                break;
            }
            pair->release();
        }
    }
    return scripts;
}

// Blanks are left out because runsText adds one after every run. Counting is by byte, so a
// multi-byte character adds to several entries.
std::map<std::string, int> charCounts(const std::string& text)
{
    std::map<std::string, int> counts;
    for (char c : text) {
        if (c != ' ') {
            ++counts[std::string(1, c)];
        }
    }
    return counts;
}

// The blank after each run also falls inside a word split over two runs: "ab" and "cd" read "ab cd
// ".
std::string runsText(QVArray* lines)
{
    std::string out;
    for (int64_t i = 0; i < lines->count(); ++i) {
        auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(i);
        for (int64_t r = 0; r < line->runTextArray->count(); ++r) {
            out += textOf(line->runTextArray->objectAtIndexAs<QVDocxRunText>(r)) + " ";
        }
    }
    return out;
}

} // namespace

class QVDocxColumnFixtures : public ::testing::Test {
protected:
    void SetUp() override { testsupport::setUpEngineConfiguration(); }

    // Parses page 1 of the fixture and answers its lines (caller releases), script lines
    // merged; the script texts found go to scripts. The runs are taken as the layout receives
    // them: the run stops at the last stage before the layout.
    QVArray* pageLines(const std::string& name, std::vector<std::string>* scripts)
    {
        ScanDocument pdf(testsupport::readFile(fixture(name)));
        QVDocxPDFPageParser parser(nullptr, &cancel);
        // The observer raises the same flag the parser was given by address, which is how the run
        // is stopped from inside.
        parser.stageObserver = [this](const char* stage) {
            if (std::string_view(stage) == "convertTextInShape2TextBox") {
                cancel = true;
            }
        };
        parser.convertPDFPage(pdf.page(1), 1, true, true, true);
        // Lowered again so that a later parse in the same test does not start out cancelled.
        cancel = false;
        EXPECT_NE(parser.docxPage(), nullptr);
        QVArray* lines = docxtest::newLinesOfRuns(parser.docxPage()->allRunTextArray);
        std::vector<std::string> found = mergeScriptLines(lines);
        if (scripts != nullptr) {
            *scripts = found;
        }
        QVArray* sorted = QVDocxRunTextLine::SortRunTextLineArrayByBaseY(lines);
        lines->release();
        return sorted;
    }

    QVAutoReleasePoolScope pool;
    // Shared by the parser and its stage observer; as a member it outlives both, which are local
    // to pageLines.
    std::atomic<bool> cancel{false};
};

// name becomes the test's suffix, so it may hold only letters, digits and underscores. scripts
// lists the expected texts in the order mergeScriptLines finds them.
struct PageCase {
    const char* name;
    const char* pdf;
    const char* text;
    int64_t groups;
    std::vector<std::string> scripts;
};

class QVDocxColumnFixturePages : public QVDocxColumnFixtures,
                                 public ::testing::WithParamInterface<PageCase> { };

TEST_P(QVDocxColumnFixturePages, GroupsReadTheKnownTextInOrder)
{
    const PageCase& c = GetParam();
    std::vector<std::string> scripts;
    QVArray* lines = pageLines(c.pdf, &scripts);
    EXPECT_EQ(scripts, c.scripts);
    // Taken before the column analysis touches the lines, as the reference for the count of
    // characters below.
    const std::string before = runsText(lines);
    QVDocxRunTextColumn* column = QVDocxRunTextColumn::CreateRunTextColumn(lines, true);
    column->createColumGroup();
    column->optimizeColumnSpaces();
    // Groups are built a second time so that those checked follow from the optimized spaces, not
    // from the first pass.
    column->createColumGroup();
    column->optimizeColumnGroups();
    EXPECT_EQ(column->columnGroupArray->count(), c.groups);
    std::string read;
    for (int64_t g = 0; g < column->columnGroupArray->count(); ++g) {
        read += runsText(column->columnGroupArray->objectAtIndexAs<QVArray>(g));
    }
    // This catches lost or doubled characters but is blind to order; the similarity below covers
    // order, and its 0.99 lets about one edit in a hundred characters pass.
    EXPECT_EQ(charCounts(read), charCounts(before));
    const std::string known = squeeze(testsupport::readFile(fixture(c.text)));
    const double score = similarity(squeeze(read), known);
    EXPECT_GE(score, 0.99) << squeeze(read);
    column->release();
    lines->release();
}

INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxColumnFixturePages,
    ::testing::Values(PageCase{"TwoColumnArticle", "two-column.pdf", "two-column.txt", 2, {}},
                      PageCase{"ThreeUnequalColumns",
                               "three-columns.pdf",
                               "three-columns.txt",
                               3,
                               {"1", "2", "3"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(QVDocxColumnFixtures, DropCapitalIsFound)
{
    QVArray* lines = pageLines("drop-cap.pdf", nullptr);
    QVArray* initial = QVDocxRunTextLine::FindFirstBigFontRunTextLine(lines);
    // Both checks end the test on failure, so the run at index 0 is read only when it exists.
    ASSERT_NE(initial, nullptr);
    ASSERT_EQ(initial->count(), 1);
    const std::string known = testsupport::readFile(fixture("drop-cap.txt"));
    // The initial must be a run of exactly one character, the first byte of the known text, so the
    // fixture's text has to begin with a single-byte character.
    EXPECT_EQ(textOf(initial->objectAtIndexAs<QVDocxRunText>(0)), known.substr(0, 1));
    initial->release();
    lines->release();
}
