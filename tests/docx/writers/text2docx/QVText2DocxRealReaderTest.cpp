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

// What python3-docx reports: one line per paragraph, its text (repr, from its w:t elements)
// after "PAGE " when a page break starts it, then the section.
const char kReader[] = R"(import sys, docx
from docx.oxml.ns import qn
d = docx.Document(sys.argv[1])
for p in d.paragraphs:
    text = ''.join(t.text or '' for t in p._p.iter(qn('w:t')))
    page = any(b.get(qn('w:type')) == 'page' for b in p._p.iter(qn('w:br')))
    print(('PAGE ' if page else '') + repr(text))
s = d.sections[0]
cols = s._sectPr.find(qn('w:cols'))
num = None if cols is None else cols.get(qn('w:num'))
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
         {"'First line'", "''", "'Second line with a<b & c'", "'\\tTabbed 50% done'",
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
         {"'alpha'", "'beta'", "'gamma'", "section 612 792 0 0 0 None"}},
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

TEST(QVText2DocxRealReaderTest, EveryLineReadsBackExactly)
{
    testsupport::TempFolder folder("text2docx-readers");
    const std::vector<std::string> greek = {
        "'Z\xC3\xBCrich, \xCE\x95\xCE\xBB\xCE\xBB\xCE\xAC\xCE\xB4\xCE\xB1'", "'line 2'"};
    struct Case {
        const char* fixture;
        std::vector<std::string> paragraphs;
    } cases[] = {
        {"lf.txt", {"'one'", "'two'", "'three'"}},
        {"crlf.txt", {"'alpha'", "'beta'", "'gamma'"}},
        {"cr.txt", {"'one'", "'two'", "''", "'three'"}},
        {"ff.txt", {"'page one'", "PAGE 'page two'", "PAGE 'page three'", "PAGE 'end'"}},
        {"empty-lines.txt", {"'a'", "''", "''", "'b'", "''"}},
        {"bom.txt", {"'with a mark'", "'second'"}},
        {"iso-8859-2.txt",
         {"'\xC5\xA0ivilja \xC5\xBD"
          "enja je \xC4\x8D"
          "ez cesto nesla \xC5\xA1katlo.'",
          "'G\xC4\x99\xC5\x9B, \xC5\x82o\xC5\x9B i \xC5\xBC\xC3\xB3\xC5\x82w.'"}},
        {"windows-1250.txt",
         {"'P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD "
          "k\xC5\xAF\xC5\x88 \xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1"
          "belsk\xC3\xA9 \xC3\xB3"
          "dy.'",
          "'Dnes je hezk\xC3\xBD den a j\xC3\xA1 p\xC5\xAFjdu do m\xC4\x9Bsta nakoupit "
          "chl\xC3\xA9"
          "b.'",
          "'Ve\xC4\x8D"
          "er si p\xC5\x99"
          "e\xC4\x8Dtu knihu o historii \xC4\x8D"
          "esk\xC3\xBD"
          "ch zem\xC3\xAD.'"}},
        {"shift_jis.txt",
         {"'\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x86\xE3\x82\xAD"
          "\xE3\x82\xB9\xE3\x83\x88\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82'",
          "'C:\\\\temp\\\\\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB ~ "
          "\xE2\x91\xA0'",
          "'\xE6\x9D\xB1\xE4\xBA\xAC\xE3\x81\xAF\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE"
          "\xE9\xA6\x96\xE9\x83\xBD\xE3\x81\xA7\xE3\x81\x99\xE3\x80\x82'"}},
        {"utf16le-mark.txt", greek},
        {"utf16le.txt", greek},
        {"utf16be.txt", greek},
    };
    for (const Case& c : cases) {
        const std::string out = folder.file(std::string(c.fixture) + ".docx");
        const testsupport::RunResult run = cli({"text2docx", kFixtures + c.fixture, "--out", out});
        ASSERT_EQ(run.status, 0) << c.fixture << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.fixture;
        const testsupport::RunResult read =
            testsupport::runProgram({"/usr/bin/python3", "-c", kReader, out});
        ASSERT_EQ(read.status, 0) << read.err;
        std::vector<std::string> paragraphs = lines(read.out);
        ASSERT_FALSE(paragraphs.empty()) << c.fixture;
        paragraphs.pop_back(); // the section
        EXPECT_EQ(paragraphs, c.paragraphs) << c.fixture;
    }
}

TEST(QVText2DocxRealReaderTest, EncodingGivenByName)
{
    testsupport::TempFolder folder("text2docx-readers");
    const std::string out = folder.file("forced.docx");
    // The Windows-1250 file read as ISO-8859-2 on request: its ř stays, its š (a control
    // character there) is left out.
    testsupport::RunResult run = cli(
        {"text2docx", kFixtures + "windows-1250.txt", "--out", out, "--encoding", "ISO-8859-2"});
    ASSERT_EQ(run.status, 0) << run.err;
    const testsupport::RunResult read =
        testsupport::runProgram({"/usr/bin/python3", "-c", kReader, out});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(lines(read.out)[0].rfind("'P\xC5\x99\xC3\xADli", 0), 0u) << read.out;
    EXPECT_EQ(lines(read.out)[0].find("\xC5\xA1"), std::string::npos) << read.out;

    const std::string other = folder.file("unknown.docx");
    run = cli({"text2docx", kFixtures + "lf.txt", "--out", other, "--encoding", "NO-SUCH-SET"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("Unknown text encoding: NO-SUCH-SET"), std::string::npos) << run.err;
    EXPECT_NE(testsupport::runProgram({"test", "-e", other}).status, 0);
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
