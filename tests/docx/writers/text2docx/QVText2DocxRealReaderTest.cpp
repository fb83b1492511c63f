// The command as a user runs it, on the checked-in fixtures, read back by real programs:
// unzip -t, xmllint on every part, python3-docx for paragraphs and the section, and one
// LibreOffice conversion to text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kFixtures = std::string(VC_FIXTURES_DIR) + "/text2docx/";

// What python3-docx reports: one line per paragraph text (repr), then the section.
const char kReader[] = R"(import sys, docx
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    print(repr(p.text))
s = d.sections[0]
cols = s._sectPr.find('{http://schemas.openxmlformats.org/wordprocessingml/2006/main}cols')
num = None if cols is None else cols.get('{http://schemas.openxmlformats.org/wordprocessingml/2006/main}num')
print('section', round(s.page_width.pt), round(s.page_height.pt), int(s.orientation),
      round(s.top_margin.pt), round(s.left_margin.pt), num)
)";

testsupport::RunResult cli(const std::vector<std::string>& args)
{
    std::vector<std::string> all = {VC_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    return testsupport::runProgram(all);
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

} // namespace

TEST(QVText2DocxRealReaderTest, CommandOutputOpensInRealReaders)
{
    testsupport::TempFolder folder("text2docx-readers");
    struct Case {
        const char* fixture;
        std::vector<std::string> options;
        std::vector<std::string> expected;
    } cases[] = {
        {"utf8.txt",
         {"--columns", "3"},
         {"'First line'", "' '", "'Second line with a<b & c'", "'\\tTabbed 50% done'",
          "'\xC3\xA9t\xC3\xA9 \xE2\x82\xAC'", "' '", "' '", "section 595 842 0 72 72 3"}},
        {"cp1252.txt",
         {"--landscape", "--margins", "36", "--font", "Courier", "--size", "10"},
         {"'Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
          "e, na\xC3\xAFve fa\xC3\xA7"
          "ade \xC3\xA0 la carte.'",
          "'D\xC3\xA9j\xC3\xA0 vu: \xC3\xA9l\xC3\xA8ve, \xC3\xA9t\xC3\xA9, h\xC3\xB4tel, "
          "\xC3\xAEle, gar\xC3\xA7on.'",
          "'Les \xC3\xA9l\xC3\xA8ves pr\xC3\xA9"
          "f\xC3\xA8rent le th\xC3\xA9\xC3\xA2tre fran\xC3\xA7"
          "ais.'",
          "section 842 595 1 36 36 None"}},
        {"crlf.txt",
         {"--page", "612,792", "--margins", "0"},
         {"'alpha\\n'", "'beta\\n'", "'gamma\\n'", "section 612 792 0 0 0 None"}},
    };
    for (const Case& c : cases) {
        const std::string out = folder.file(std::string(c.fixture) + ".docx");
        std::vector<std::string> args = {"text2docx", kFixtures + c.fixture, "--out", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const testsupport::RunResult run = cli(args);
        ASSERT_EQ(run.status, 0) << c.fixture << ": " << run.err;
        EXPECT_EQ(testsupport::runProgram({"unzip", "-tq", out}).status, 0) << c.fixture;
        const std::string parts = folder.file("parts");
        ASSERT_EQ(testsupport::runProgram({"unzip", "-oq", out, "-d", parts}).status, 0);
        for (const std::string& name : lines(testsupport::runProgram({"unzip", "-Z1", out}).out)) {
            if (name.size() > 4 && (name.substr(name.size() - 4) == ".xml" ||
                                    name.substr(name.size() - 5) == ".rels")) {
                EXPECT_EQ(
                    testsupport::runProgram({"xmllint", "--noout", parts + "/" + name}).status, 0)
                    << c.fixture << " " << name;
            }
        }
        const testsupport::RunResult read =
            testsupport::runProgram({"/usr/bin/python3", "-c", kReader, out});
        ASSERT_EQ(read.status, 0) << read.err;
        EXPECT_EQ(lines(read.out), c.expected) << c.fixture;
    }
}

TEST(QVText2DocxRealReaderTest, CommandFailsOnAnEmptyFile)
{
    testsupport::TempFolder folder("text2docx-readers");
    const std::string out = folder.file("empty.docx");
    const testsupport::RunResult run = cli({"text2docx", kFixtures + "empty.txt", "--out", out});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("Error, unknow file encoding("), std::string::npos) << run.err;
    EXPECT_FALSE(testsupport::runProgram({"test", "-e", out}).status == 0);
}

TEST(QVText2DocxRealReaderTest, LibreOfficeReadsTheLines)
{
    testsupport::TempFolder folder("text2docx-readers");
    const std::string out = folder.file("lines.docx");
    ASSERT_EQ(cli({"text2docx", kFixtures + "utf8.txt", "--out", out}).status, 0);
    const testsupport::RunResult office = testsupport::runProgram(
        {"soffice", "-env:UserInstallation=file://" + folder.file("profile"), "--headless",
         "--convert-to", "txt:Text (encoded):UTF8", "--outdir", folder.file("txt"), out});
    // soffice answers 0 even when it could not load the input: judge it by its output.
    const std::string text = testsupport::readFile(folder.file("txt/lines.txt"));
    ASSERT_FALSE(text.empty()) << office.err;
    for (const char* line : {"First line", "Second line with a<b & c", "\tTabbed 50% done",
                             "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;
    }
}
