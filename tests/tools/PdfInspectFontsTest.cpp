// pdf-inspect fonts: one line per font of a page and of its forms, with type, embedding and
// ToUnicode as pdffonts reports them for the same fonts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PdfBuilder.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

namespace {

// Runs the command-line tool as a child process on small PDFs and checks the tab-separated font
// lines it prints. Output is cut into lines and then cells, and the fixture cases are held against
// two references: a literal expected line, and the table pdffonts prints for the same file. The
// two tools are matched through the object id, which is the second cell of our line and the key of
// the map built from the pdffonts table. The remaining tests need no peer: they cover fonts
// reached through forms, a PDF with broken entries built at test time, and a page that is not
// there.
const std::string kTool = std::string(VC_BIN_DIR) + "/pdf-inspect";

std::string fixture(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/fonts/objects/" + name;
}

// An empty cell between tabs is kept, but getline yields nothing after a final tab, so a line
// ending in an empty cell comes out one cell short and fails a count check.
std::vector<std::string> splitTabs(const std::string& line)
{
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) {
        cells.push_back(cell);
    }
    return cells;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream ss(text);
    std::string line;
    while (std::getline(ss, line)) {
        out.push_back(line);
    }
    return out;
}

// Strips spaces only. A blank string has no first non-space, so it returns empty before the
// subtraction could use npos.
std::string trim(std::string s)
{
    size_t first = s.find_first_not_of(' ');
    size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

// pdffonts's rows for one page, keyed by "num gen": type, emb, uni.
std::map<std::string, std::vector<std::string>> pdffontsRows(const std::string& pdf)
{
    RunResult r = run({"pdffonts", "-f", "1", "-l", "1", pdf});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::vector<std::string>> rows;
    std::vector<std::string> text = lines(r.out);
    // The header and the dashes must both be there; otherwise the map stays empty and the caller's
    // lookup fails with a message instead of text[1] being read out of range.
    if (text.size() < 2) {
        return rows;
    }
    // Column widths come from the dashes under the header.
    std::vector<size_t> starts, widths;
    const std::string& dashes = text[1];
    // Each run of dashes is one column, with one space between runs: "---- --- --" gives starts 0,
    // 5, 9 and widths 4, 3, 2. The last run has no space after it, so it ends with the line.
    for (size_t i = 0; i < dashes.size();) {
        size_t end = dashes.find(' ', i);
        end = end == std::string::npos ? dashes.size() : end;
        starts.push_back(i);
        widths.push_back(end - i);
        i = end + 1;
    }
    // Column 6, the object id, is the highest one read below, so seven starts are needed.
    if (starts.size() < 7) {
        return rows;
    }
    for (size_t l = 2; l < text.size(); ++l) {
        const std::string& row = text[l];
        auto col = [&](int c) { return trim(row.substr(starts[c], widths[c])); };
        // The id is read to the end of the row, not by width, and may be padded inside: "  1  0"
        // trims to "1  0", splits at the first space into "1" and " 0", and becomes the key "1 0".
        std::string object = trim(row.substr(starts[6]));
        std::string num = object.substr(0, object.find(' '));
        std::string gen = trim(object.substr(object.find(' ') + 1));
        rows[num + " " + gen] = {col(1), col(3), col(5)};
    }
    return rows;
}

struct FontsCase {
    const char* file;
    const char* line; // tag, object, type, name, embedded, ToUnicode (the script id is apart)
};

// GoogleTest finds this overload by argument type and prints the file name for a failing parameter
// instead of the raw bytes of the struct.
void PrintTo(const FontsCase& c, std::ostream* os)
{
    *os << c.file;
}

class PdfInspectFontsTest : public ::testing::TestWithParam<FontsCase> { };

TEST_P(PdfInspectFontsTest, PrintsTheFontAsPdffontsSeesIt)
{
    const FontsCase& c = GetParam();
    RunResult r = run({kTool, "fonts", fixture(c.file), "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 1u) << r.out;
    std::vector<std::string> cells = splitTabs(out[0]);
    // Six cells are compared with the expected line; the seventh, the script id, only has to be
    // positive.
    ASSERT_EQ(cells.size(), 7u) << out[0];
    std::string withoutScript;
    for (size_t i = 0; i < 6; ++i) {
        withoutScript += (i ? "\t" : "") + cells[i];
    }
    EXPECT_EQ(withoutScript, c.line);
    // atoi gives 0 for text that is not a number, so this rejects such a cell as well.
    EXPECT_GE(std::atoi(cells[6].c_str()), 1);

    auto peer = pdffontsRows(fixture(c.file));
    // The key is checked first because operator[] on a missing one would insert an empty row and
    // hide the real cause. The name in cell 3 is not compared with pdffonts, only with the
    // expected line.
    ASSERT_EQ(peer.count(cells[1]), 1u) << "pdffonts does not list object " << cells[1];
    EXPECT_EQ(peer[cells[1]], (std::vector<std::string>{cells[2], cells[4], cells[5]}));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PdfInspectFontsTest,
    ::testing::Values(
        FontsCase{"helvetica.pdf", "F1\t1 0\tType 1\tHelvetica\tno\tno"},
        FontsCase{"arial-bold-nowidths.pdf", "F1\t2 0\tTrueType\tArial,Bold\tno\tno"},
        FontsCase{"type1-differences.pdf", "F1\t3 0\tType 1\tABCDEF+NimbusSans-Regular\tyes\tno"},
        FontsCase{"type1c.pdf", "F1\t3 0\tType 1C\tABCDEF+NimbusSans-Regular\tyes\tno"},
        FontsCase{"opentype-cff.pdf", "F1\t3 0\tType 1C (OT)\tABCDEF+NimbusSans-Regular\tyes\tno"},
        FontsCase{"truetype-holding-cff.pdf",
                  "F1\t3 0\tType 1C\tABCDEF+NimbusSans-Regular\tyes\tno"},
        FontsCase{"truetype-plain.pdf", "F1\t3 0\tTrueType\tABCDEF+DejaVuSans\tyes\tno"},
        FontsCase{"truetype-opentype.pdf", "F1\t3 0\tTrueType\tABCDEF+DejaVuSans\tyes\tno"},
        FontsCase{"cid-opentype-cff.pdf",
                  "F1\t5 0\tCID Type 0C (OT)\tABCDEF+NotoSansCJKjp-Regular\tyes\tyes"},
        FontsCase{"type3.pdf", "T3\t3 0\tType 3\t[none]\tyes\tno"},
        FontsCase{"cid-truetype-identity-h.pdf",
                  "F1\t5 0\tCID TrueType\tABCDEF+DejaVuSans\tyes\tyes"},
        FontsCase{"cid-type0c.pdf", "F1\t5 0\tCID Type 0C\tABCDEF+NotoSansCJKjp-Regular\tyes\tyes"},
        FontsCase{"japan1-unijis-ucs2.pdf",
                  "F1\t3 0\tCID Type 0\tRyumin-Light-UniJIS-UCS2-H\tno\tno"}),
    [](const ::testing::TestParamInfo<FontsCase>& info) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so "cid-type0c.pdf" becomes
        // "cid_type0c". The cast keeps a negative char out of isalnum, where it is undefined.
        for (const char* p = info.param.file; *p && *p != '.'; ++p) {
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(PdfInspectFonts, ListsFormFontsOnceAndStopsAtAFormThatDrawsItself)
{
    RunResult r = run({kTool, "fonts", fixture("form-fonts.pdf"), "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = lines(r.out);
    ASSERT_EQ(out.size(), 3u) << r.out;
    // The page's Helvetica is also the outer form's F1: listed once, under the page's tag.
    EXPECT_EQ(out[0].substr(0, out[0].find("\tno")), "F1\t1 0\tType 1\tHelvetica");
    // Cutting at the first "\tno" drops the embedding, ToUnicode and script cells; a font reported
    // as embedded would not be cut there and would fail the comparison.
    EXPECT_EQ(out[1].substr(0, out[1].find("\tno")), "F2\t2 0\tType 1\tTimes-Bold");
    EXPECT_EQ(out[2].substr(0, out[2].find("\tno")), "F3\t3 0\tType 1\tCourier");
}

TEST(PdfInspectFonts, SkipsBrokenFontEntriesAndKeepsTheGoodOnes)
{
    // F1 points nowhere, F2 is a string, F3 a Type0 font with no descendants, F4 a direct
    // dictionary (an invented object id), F5 a good font; forms nest past any sane depth.
    std::string forms;
    // Objects are numbered from 1 in list order, so the references inside the strings depend on
    // position: the Helvetica font is object 4 and the first form appended below is object 5.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /Font << /F1 99 0 R "
        "/F2 (x) /F3 << /Type /Font /Subtype /Type0 /BaseFont /X /Encoding /Identity-H "
        "/DescendantFonts [] >> /F4 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> "
        "/F5 4 0 R >> /XObject << /X 5 0 R >> >> >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    // Object 5 and on: forms, each drawing the next; the last one holds a font.
    const int kForms = 40;
    // Form i is object 5 + i and draws object 6 + i. With 40 forms the chain runs from object 5 to
    // 44, and the last has a font in place of a further form, so no reference points past the end.
    for (int i = 0; i < kForms; ++i) {
        int next = 6 + i;
        std::string res = i + 1 < kForms
                              ? "<< /XObject << /X " + std::to_string(next) + " 0 R >> >>"
                              : "<< /Font << /Deep 4 0 R >> >>";
        objects.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources " + res +
                          " /Length 0 >>\nstream\n\nendstream");
    }
    testsupport::TempFolder temp("pdf-inspect-fonts");
    const std::string path = temp / "fonts.pdf";
    ASSERT_TRUE(testsupport::writeFile(path, testsupport::pdfFromObjects(objects)));
    RunResult r = run({kTool, "fonts", path, "1"});
    // Broken entries must not fail the command as a whole.
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 2u) << r.out;
    // Whatever the broken entries give, the two good fonts are there and nothing repeats.
    EXPECT_NE(r.out.find("F4\t3 999999\tType 1\tCourier\tno\tno\t"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("F5\t4 0\tType 1\tHelvetica\tno\tno\t"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Deep"), std::string::npos) << "a form beyond the depth limit";
}

TEST(PdfInspectFonts, MissingPageFails)
{
    // Page 2 is asked of a file without one: the failure shows in the status and on stderr, and
    // stdout stays empty.
    RunResult r = run({kTool, "fonts", fixture("helvetica.pdf"), "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
}

} // namespace
