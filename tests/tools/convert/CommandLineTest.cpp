// What vellumcore-cli promises on its command line, through the real program: the kind comes from
// --format, page lists that name no page are refused, an existing output is replaced only when
// asked, passwords can stay off the command line, failures say why. Each row: the exit status and
// the one line of standard error that matters.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ZipEntries.h"
#include "tests/tools/convert/ConvertTestSupport.h"

using namespace convert;

namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;

const std::string kOnePage = kFixtures + "ruled.pdf";
const std::string kNoText = kFixtures + "empty.pdf";
const std::string kEncrypted = std::string(VC_FIXTURES_DIR) + "/xref/aes-128.pdf";
const std::string kEncryptedR6 = std::string(VC_FIXTURES_DIR) + "/xref/aes-256-r6.pdf";
const std::string kCutHeader = std::string(VC_FIXTURES_DIR) + "/damaged/classic-cut-header.pdf";
// Every format the engine writes, as the help text and the refusals list them.
const std::string kWrittenFormats =
    "docx, txt, pptx, element, elements, image, tga, jp2, jpg, jpeg, bmp, png, gif, tif, tiff, "
    "xlsx, csv";
// A password that the checks below look for in everything the run leaves.
const std::string kUserPassword = "user-pw";

std::string readAll(const std::string& path)
{
    return testsupport::readFile(path);
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh folder for one row, removed with the process's folder.
std::string freshFolder(const std::string& name)
{
    const std::string path = ProcessFolder::path() + "/cli-" + name;
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// Runs with standard input read from a file (or /dev/null).
RunResult runWithInput(const std::vector<std::string>& args, const std::string& inputFile)
{
    testsupport::ProgramIo io;
    io.in = inputFile;
    return testsupport::runProgram(args, io);
}

bool isZipFile(const std::string& path)
{
    return fs::is_regular_file(path) && readAll(path).rfind("PK\x03\x04", 0) == 0;
}

struct Row {
    const char* name;
    // Arguments after "convert"; "{dir}" stands for the row's folder.
    std::vector<std::string> args;
    int status;
    // The line of standard error that matters: the last one, or with lineBeforeLast the one
    // before it (a cause above the engine's fixed message). Empty: no check of that line.
    std::string line;
    bool lineBeforeLast = false;
    std::function<void(const std::string& dir)> setUp = nullptr;
    std::function<void(const std::string& dir, const RunResult&)> verify = nullptr;
    std::string stdinText = std::string();
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

std::string expand(const std::string& arg, const std::string& dir)
{
    std::string out = arg;
    for (size_t at; (at = out.find("{dir}")) != std::string::npos;) {
        out.replace(at, 5, dir);
    }
    return out;
}

// A copy of a fixture in the row's folder, so that default output names land there.
std::function<void(const std::string&)> copyAs(const std::string& from, const std::string& name)
{
    return [from, name](const std::string& dir) { fs::copy_file(from, dir + "/" + name); };
}

std::function<void(const std::string&)> both(std::function<void(const std::string&)> a,
                                             std::function<void(const std::string&)> b)
{
    return [a, b](const std::string& dir) {
        a(dir);
        b(dir);
    };
}

std::function<void(const std::string&)> fileAt(const std::string& name, const std::string& bytes)
{
    return [name, bytes](const std::string& dir) { writeAll(dir + "/" + name, bytes); };
}

const std::vector<Row>& rows()
{
    static const std::vector<Row> all = {
        // --format decides the kind; --out's extension is compared without regard to case.
        {"UpperCaseXlsxIsAWorkbook",
         {kOnePage, "--format", "xlsx", "--out", "{dir}/R.XLSX"},
         0,
         "1/1 pages",
         false,
         nullptr,
         [](const std::string& dir, const RunResult&) { EXPECT_TRUE(isZipFile(dir + "/R.XLSX")); }},
        {"OutNamingAnotherKindIsRefused",
         {kOnePage, "--format", "xlsx", "--out", "{dir}/R.csv"},
         2,
         "--out {dir}/R.csv names a .csv file, but --format is xlsx",
         false,
         nullptr,
         [](const std::string& dir, const RunResult&) { EXPECT_TRUE(namesIn(dir).empty()); }},
        {"MissingExtensionIsAdded",
         {kOnePage, "--format", "xlsx", "--out", "{dir}/R"},
         0,
         "1/1 pages",
         false,
         nullptr,
         [](const std::string& dir, const RunResult& r) {
             EXPECT_TRUE(isZipFile(dir + "/R.xlsx"));
             EXPECT_NE(r.out.find(dir + "/R.xlsx\n"), std::string::npos) << r.out;
         }},
        {"CsvWithoutExtensionIsAFolder",
         {kOnePage, "--format", "csv", "--out", "{dir}/R"},
         0,
         "1/1 pages",
         false,
         nullptr,
         [](const std::string& dir, const RunResult&) {
             EXPECT_TRUE(fs::is_regular_file(dir + "/R.csv/Sheet 1.csv"));
         }},
        {"ZippedCsvMayNameTheArchive",
         {kOnePage, "--format", "csv", "--zip-csv", "--out", "{dir}/R.zip"},
         0,
         "1/1 pages",
         false,
         nullptr,
         [](const std::string& dir, const RunResult&) {
             EXPECT_EQ(namesIn(dir), std::vector<std::string>{"R.zip"});
             EXPECT_TRUE(isZipFile(dir + "/R.zip"));
         }},
        // Page lists.
        {"PagesNamingNoPageAreRefused",
         {kOnePage, "--format", "xlsx", "--pages", "1000", "--out", "{dir}/R.xlsx"},
         1,
         "--pages 1000 names no page of " + kOnePage + ", which has 1 page",
         false,
         nullptr,
         [](const std::string& dir, const RunResult&) { EXPECT_TRUE(namesIn(dir).empty()); }},
        // Pages past the end of the three-page document are left out, with a warning: the
        // workbook has a sheet per page that exists, as the CSV folder has a file.
        {"PagesPastTheEndLeaveNoEmptySheets",
         {kFixtures + "pages.pdf", "--format", "xlsx", "--pages", "1-10", "--out", "{dir}/R.xlsx"},
         0,
         "3/3 pages",
         false,
         nullptr,
         [](const std::string& dir, const RunResult& r) {
             const std::vector<std::string> errLines = lines(r.err);
             ASSERT_FALSE(errLines.empty());
             EXPECT_EQ(errLines.front(),
                       "Pages 4-10 are not in the document, which has 3 pages: left out.");
             std::vector<std::string> sheets;
             for (const std::string& name : testsupport::zipNames(dir + "/R.xlsx")) {
                 if (name.rfind("xl/worksheets/", 0) == 0) {
                     sheets.push_back(name);
                 }
             }
             std::sort(sheets.begin(), sheets.end());
             EXPECT_EQ(sheets, (std::vector<std::string>{"xl/worksheets/sheet1.xml",
                                                         "xl/worksheets/sheet2.xml",
                                                         "xl/worksheets/sheet3.xml"}));
         }},
        {"PagesPastTheEndLeaveNoEmptyCsvFiles",
         {kFixtures + "pages.pdf", "--format", "csv", "--pages", "2-10", "--out", "{dir}/R.csv"},
         0,
         "2/2 pages",
         false,
         nullptr,
         [](const std::string& dir, const RunResult& r) {
             const std::vector<std::string> errLines = lines(r.err);
             ASSERT_FALSE(errLines.empty());
             EXPECT_EQ(errLines.front(),
                       "Pages 4-10 are not in the document, which has 3 pages: left out.");
             EXPECT_EQ(namesIn(dir + "/R.csv"),
                       (std::vector<std::string>{"Sheet 1.csv", "Sheet 2.csv"}));
         }},
        {"AnOutputWithoutTextSaysSo",
         {kNoText, "--format", "csv", "--all-in-one", "rows", "--out", "{dir}/R.csv"},
         0,
         "The output holds no text: no requested page had any.",
         false,
         nullptr,
         [](const std::string& dir, const RunResult&) {
             EXPECT_TRUE(fs::is_directory(dir + "/R.csv"));
         }},
        // An existing output at the default name is replaced only with --overwrite.
        {"ExistingWorkbookIsKept",
         {"{dir}/in.pdf", "--format", "xlsx"},
         1,
         "{dir}/in.xlsx exists: give --overwrite to replace it, or --out another path",
         false,
         both(copyAs(kOnePage, "in.pdf"), fileAt("in.xlsx", "earlier")),
         [](const std::string& dir, const RunResult&) {
             EXPECT_EQ(readAll(dir + "/in.xlsx"), "earlier");
         }},
        {"OverwriteReplacesTheWorkbook",
         {"{dir}/in.pdf", "--format", "xlsx", "--overwrite"},
         0,
         "1/1 pages",
         false,
         both(copyAs(kOnePage, "in.pdf"), fileAt("in.xlsx", "earlier")),
         [](const std::string& dir, const RunResult&) {
             EXPECT_TRUE(isZipFile(dir + "/in.xlsx"));
             EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"in.pdf", "in.xlsx"}));
         }},
        {"ExistingCsvFolderIsKept",
         {"{dir}/in.pdf", "--format", "csv"},
         1,
         "{dir}/in.csv exists: give --overwrite to replace it, or --out another path",
         false,
         both(copyAs(kOnePage, "in.pdf"),
              [](const std::string& dir) { fs::create_directories(dir + "/in.csv"); })},
        {"ExistingZippedCsvIsKept",
         {"{dir}/in.pdf", "--format", "csv", "--zip-csv"},
         1,
         "{dir}/in.csv.zip exists: give --overwrite to replace it, or --out another path",
         false,
         both(copyAs(kOnePage, "in.pdf"), fileAt("in.csv.zip", "earlier")),
         [](const std::string& dir, const RunResult&) {
             EXPECT_EQ(readAll(dir + "/in.csv.zip"), "earlier");
         }},
        {"OverwriteReplacesTheZippedCsv",
         {"{dir}/in.pdf", "--format", "csv", "--zip-csv", "--overwrite"},
         0,
         "1/1 pages",
         false,
         both(copyAs(kOnePage, "in.pdf"), fileAt("in.csv.zip", "earlier")),
         [](const std::string& dir, const RunResult& r) {
             EXPECT_TRUE(isZipFile(dir + "/in.csv.zip"));
             EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"in.csv.zip", "in.pdf"}));
             EXPECT_NE(r.out.find(dir + "/in.csv.zip\n"), std::string::npos) << r.out;
         }},
        // Passwords off the command line.
        {"PasswordFromAFile",
         {kEncrypted, "--format", "xlsx", "--password-file", "{dir}/pw", "--out", "{dir}/R.xlsx"},
         0,
         "1/1 pages",
         false,
         fileAt("pw", kUserPassword + "\n")},
        {"PasswordFromStandardInput",
         {kEncrypted, "--format", "xlsx", "--password-stdin", "--out", "{dir}/R.xlsx"},
         0,
         "1/1 pages",
         false,
         nullptr,
         nullptr,
         kUserPassword + "\n"},
        {"MissingPasswordFile",
         {kEncrypted, "--format", "xlsx", "--password-file", "{dir}/none"},
         2,
         "Cannot read the password file {dir}/none: No such file or directory"},
        // Options the program does not know, or that lack their value.
        {"UnknownOption",
         {kOnePage, "--format", "xlsx", "--fast"},
         2,
         "Unknown option: --fast (see vellumcore-cli --help)"},
        {"MissingValue", {kOnePage, "--format", "xlsx", "--pages"}, 2, "--pages needs a value"},
        {"MissingFormat", {kOnePage}, 2, "--format is required (" + kWrittenFormats + ")"},
        // The word-processing kinds are one file each: a missing extension is added, one
        // naming another kind refused.
        {"TextWithoutExtensionIsATextFile",
         {kOnePage, "--format", "txt", "--out", "{dir}/R"},
         0,
         "1/1 pages",
         false,
         nullptr,
         [](const std::string& dir, const RunResult& r) {
             EXPECT_EQ(namesIn(dir), std::vector<std::string>{"R.txt"});
             EXPECT_NE(r.out.find(dir + "/R.txt\n"), std::string::npos) << r.out;
         }},
        {"DocxOutNamingAnotherKindIsRefused",
         {kOnePage, "--format", "docx", "--out", "{dir}/R.txt"},
         2,
         "--out {dir}/R.txt names a .txt file, but --format is docx"},
        // --out naming a folder writes into it under the input's name, never a hidden ".docx".
        {"EmptyOutIsRefused",
         {kOnePage, "--format", "docx", "--out", ""},
         2,
         "--out is empty: give the output file, or a folder to write it into"},
        {"OutDotWritesIntoTheFolder",
         {"{dir}/in.pdf", "--format", "docx", "--out", "{dir}/."},
         0,
         "1/1 pages",
         false,
         copyAs(kOnePage, "in.pdf"),
         [](const std::string& dir, const RunResult& r) {
             EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"in.docx", "in.pdf"}));
             EXPECT_NE(r.out.find(dir + "/./in.docx\n"), std::string::npos) << r.out;
         }},
        {"OutDotDotWritesIntoTheParent",
         {"{dir}/in.pdf", "--format", "docx", "--out", "{dir}/sub/.."},
         0,
         "1/1 pages",
         false,
         both(copyAs(kOnePage, "in.pdf"),
              [](const std::string& dir) { fs::create_directories(dir + "/sub"); }),
         [](const std::string& dir, const RunResult&) {
             EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"in.docx", "in.pdf", "sub"}));
         }},
        {"OutWithTrailingSlashWritesIntoTheFolder",
         {kOnePage, "--format", "txt", "--out", "{dir}/"},
         0,
         "1/1 pages",
         false,
         nullptr,
         [](const std::string& dir, const RunResult&) {
             EXPECT_EQ(namesIn(dir), std::vector<std::string>{"ruled.txt"});
         }},
        {"OutNamingAnExistingFolderWritesIntoIt",
         {kOnePage, "--format", "xlsx", "--out", "{dir}/R"},
         0,
         "1/1 pages",
         false,
         [](const std::string& dir) { fs::create_directories(dir + "/R"); },
         [](const std::string& dir, const RunResult&) {
             EXPECT_EQ(namesIn(dir + "/R"), std::vector<std::string>{"ruled.xlsx"});
         }},
        {"OutFolderKeepsAnExistingOutput",
         {"{dir}/in.pdf", "--format", "docx", "--out", "{dir}/"},
         1,
         "{dir}/in.docx exists: give --overwrite to replace it, or --out another path",
         false,
         both(copyAs(kOnePage, "in.pdf"), fileAt("in.docx", "earlier")),
         [](const std::string& dir, const RunResult&) {
             EXPECT_EQ(readAll(dir + "/in.docx"), "earlier");
         }},
        // A format the engine knows but does not write yet.
        {"FormatNotWrittenHtml",
         {kOnePage, "--format", "html", "--out", "{dir}/R.html"},
         2,
         "--format html: the engine does not write this format (it writes " + kWrittenFormats +
             ")"},
        // Why a PDF does not open: the cause, then the engine's fixed message.
        {"PasswordRequired",
         {kEncryptedR6, "--format", "xlsx", "--out", "{dir}/R.xlsx"},
         1,
         "A password is required.",
         true},
        {"PasswordWrong",
         {kEncrypted, "--format", "xlsx", "--password", "wrong", "--out", "{dir}/R.xlsx"},
         1,
         "The password is wrong.",
         true},
        {"NotAPdf",
         {"{dir}/notes.pdf", "--format", "xlsx", "--out", "{dir}/R.xlsx"},
         1,
         "The file is not a PDF.",
         true,
         fileAt("notes.pdf", "Shopping list\nmilk\neggs\n")},
        {"DamagedBeyondRepair",
         {kCutHeader, "--format", "xlsx", "--out", "{dir}/R.xlsx"},
         1,
         "The file is damaged beyond repair.",
         true},
        {"NoPages",
         {"{dir}/none.pdf", "--format", "docx", "--out", "{dir}/R.docx"},
         1,
         "The document has no pages.",
         false,
         fileAt("none.pdf", "%PDF-1.7\n"
                            "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                            "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
                            "xref\n0 3\n0000000000 65535 f \n0000000009 00000 n \n"
                            "0000000058 00000 n \ntrailer\n<< /Size 3 /Root 1 0 R >>\n"
                            "startxref\n110\n%%EOF\n")},
        // Output locations at fault: the system's reason and the path, no page blamed.
        {"MissingOutputFolder",
         {kOnePage, "--format", "xlsx", "--out", "{dir}/missing/R.xlsx"},
         1,
         "The work folder beside {dir}/missing/R.xlsx could not be created: No such file or "
         "directory."},
        {"OutputFolderIsAFile",
         {kOnePage, "--format", "csv", "--out", "{dir}/file/R.csv"},
         1,
         "The work folder beside {dir}/file/R.csv could not be created: Not a directory.",
         false,
         fileAt("file", "x")},
    };
    return all;
}

class CommandLineTest : public ::testing::TestWithParam<Row> { };

TEST_P(CommandLineTest, ExitsWithItsStatusAndSaysWhy)
{
    const Row& row = GetParam();
    const std::string dir = freshFolder(row.name);
    if (row.setUp) {
        row.setUp(dir);
    }
    const std::vector<std::string> before = namesIn(dir);
    std::vector<std::string> args = {kCli, "convert"};
    for (const std::string& a : row.args) {
        args.push_back(expand(a, dir));
    }
    std::string input = "/dev/null";
    if (!row.stdinText.empty()) {
        input = dir + "/.stdin";
        writeAll(input, row.stdinText);
    }
    const RunResult r = runWithInput(args, input);
    if (!row.stdinText.empty()) {
        fs::remove(input);
    }
    EXPECT_EQ(r.status, row.status) << r.err;
    std::vector<std::string> errLines = lines(r.err);
    if (!row.line.empty()) {
        const size_t back = row.lineBeforeLast ? 2 : 1;
        ASSERT_GE(errLines.size(), back) << r.err;
        EXPECT_EQ(errLines[errLines.size() - back], expand(row.line, dir)) << r.err;
    }
    if (row.lineBeforeLast) {
        EXPECT_EQ(errLines.back(), "The PDF document cannot be opened.");
    }
    for (const std::string& line : errLines) {
        EXPECT_EQ(line.find("(a page failed)"), std::string::npos) << r.err;
    }
    if (r.status != 0) {
        // A failed run leaves nothing new behind: no output, no work folder, no partial file.
        EXPECT_EQ(namesIn(dir), before);
    }
    if (row.verify) {
        row.verify(dir, r);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CommandLineTest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

TEST(CommandLine, HelpListsEveryOptionWithItsDefault)
{
    const RunResult r = run({kCli, "--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--format", "--out", "--overwrite", "--pages", "--password ",
                               "--password-file", "--password-stdin", "--workers", "--all-in-one",
                               "--format-style", "--zip-csv", "--ocr", "--lang"}) {
        EXPECT_NE(r.out.find(std::string("  ") + option), std::string::npos) << option;
    }
    EXPECT_NE(r.out.find("[every page]"), std::string::npos) << r.out;
    // The --format description names every format the engine writes, and only those.
    const size_t from = r.out.find("  --format F");
    const size_t to = r.out.find("\n  --out ");
    ASSERT_LT(from, to) << r.out;
    std::istringstream wrapped(r.out.substr(from, to - from));
    std::string description;
    for (std::string word; wrapped >> word;) {
        description += (description.empty() ? "" : " ") + word;
    }
    EXPECT_EQ(description, "--format F the output kind, one of " + kWrittenFormats +
                               "; it alone decides the kind");
    const RunResult v = run({kCli, "--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("vellumcore-cli 3.1.2.0 ", 0), 0u) << v.out;
}

// The password reaches the engine and nothing else: not the messages, not the output, not the
// files around it, whether the conversion succeeds or the password is refused.
TEST(CommandLine, ThePasswordAppearsNowhere)
{
    const std::string dir = freshFolder("password-nowhere");
    writeAll(dir + "/pw", kUserPassword + "\n");
    const RunResult ok = run({kCli, "convert", kEncrypted, "--format", "csv", "--password-file",
                              dir + "/pw", "--out", dir + "/out.csv"});
    ASSERT_EQ(ok.status, 0) << ok.err;
    writeAll(dir + "/bad", "not-the-" + kUserPassword + "\n");
    const RunResult bad = run({kCli, "convert", kEncrypted, "--format", "xlsx", "--password-file",
                               dir + "/bad", "--out", dir + "/bad.xlsx"});
    EXPECT_EQ(bad.status, 1);
    for (const RunResult* r : {&ok, &bad}) {
        EXPECT_EQ(r->out.find(kUserPassword), std::string::npos) << r->out;
        EXPECT_EQ(r->err.find(kUserPassword), std::string::npos) << r->err;
    }
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "pw" && name != "bad") {
            EXPECT_EQ(readAll(entry.path().string()).find(kUserPassword), std::string::npos)
                << entry.path();
        }
    }
}

// A full disk, made by a file-size limit that the run gets before it starts, SIGXFSZ at its
// default action: the program itself lets the write fail instead of dying of the signal. The run
// fails with the path and the system's reason, leaves nothing partial (no work folder, no
// temporary archive) and an earlier output as it was. At 4096 bytes every part of the workbook
// fits but the archive does not (the largest part, the theme, is 3.6 KB; the archive over 5 KB);
// at 100 bytes no part fits.
struct FileSizeCase {
    const char* name;
    const char* format;
    rlim_t limit;
    const char* earlier; // the bytes of an earlier output file, or null for none
    // The last line of standard error, "{dir}" standing for the run's folder; empty: the run
    // fails, but its message is not checked.
    std::string lastLine;
};

void PrintTo(const FileSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileSizeLimitTest : public ::testing::TestWithParam<FileSizeCase> { };

TEST_P(FileSizeLimitTest, FailsCleanlyAndKeepsTheEarlierFile)
{
    const FileSizeCase& c = GetParam();
    const std::string dir = freshFolder(std::string("file-size-limit-") + c.name);
    const std::string name = std::string("R.") + c.format;
    const std::string out = dir + "/" + name;
    if (c.earlier != nullptr) {
        writeAll(out, c.earlier);
    }
    testsupport::ProgramIo io;
    io.fileSizeLimit = c.limit;
    const RunResult r = testsupport::runProgram(
        {kCli, "convert", kOnePage, "--format", c.format, "--out", out}, io);
    EXPECT_EQ(r.status, 1) << r.err;
    if (!c.lastLine.empty()) {
        EXPECT_EQ(lastLine(r.err), expand(c.lastLine, dir)) << r.err;
    }
    if (c.earlier != nullptr) {
        EXPECT_EQ(readAll(out), c.earlier);
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{name});
    } else {
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{});
    }
}

const FileSizeCase kFileSizeCases[] = {
    {"ArchiveTooLarge", "xlsx", 4096, "earlier",
     "The workbook could not be written to {dir}/R.xlsx: File too large."},
    {"PartsTooLarge", "xlsx", 100, nullptr,
     "The workbook parts could not be written in {dir}/.R.xlsx: File too large."},
    {"CsvTooLarge", "csv", 100, nullptr, ""},
    // No slide or page fits: the run says why, not only that no page could be converted.
    {"SlideTooLarge", "pptx", 100, "earlier",
     "Slide 1 could not be written in {dir}/.R.pptx: File too large."},
    {"DocxPageTooLarge", "docx", 100, "earlier",
     "Page 1 could not be written in {dir}/.R.docx: File too large."},
    {"PageImageTooLarge", "png", 100, nullptr, ""},
};

INSTANTIATE_TEST_SUITE_P(Limits, FileSizeLimitTest, ::testing::ValuesIn(kFileSizeCases),
                         [](const ::testing::TestParamInfo<FileSizeCase>& info) {
                             return std::string(info.param.name);
                         });

// An interrupt cancels the run through the engine: the exit status is 128 + the signal, the
// private work folder (seen while the pages are converted) is gone, and no output is left.
class InterruptTest : public ::testing::TestWithParam<int> { };

TEST_P(InterruptTest, CancelsAndLeavesNothing)
{
    const int signal = GetParam();
    const std::string pdf = "/usr/share/doc/r-doc-pdf/manual/R-intro.pdf";
    const std::string dir = freshFolder("interrupt-" + std::to_string(signal));
    const std::string out = dir + "/R.xlsx";
    std::vector<std::string> args = {kCli,    "convert", pdf,         "--format", "xlsx",
                                     "--out", out,       "--workers", "1"};
    testsupport::ProgramIo io;
    io.out = "/dev/null";
    testsupport::RunningProgram program(args, io);
    ASSERT_TRUE(program.started());
    // The first finished page: the work folder exists and the run is under way.
    std::string err;
    while (err.find(" pages") == std::string::npos && program.readErrChunk(err)) {
    }
    struct stat st;
    const bool sawWork = stat((dir + "/.R.xlsx").c_str(), &st) == 0;
    const mode_t workMode = sawWork ? (st.st_mode & 07777) : 0;
    program.kill(signal);
    const RunResult finished = program.finish();
    err += finished.err;
    EXPECT_EQ(finished.status, 128 + signal) << err;
    EXPECT_TRUE(sawWork) << err;
    EXPECT_EQ(workMode, 0700u);
    EXPECT_EQ(lastLine(err), "PDF conversion has been canceled.") << err;
    // Pages stopped by the interrupt are not reported as failed.
    EXPECT_EQ(err.find("(a page failed)"), std::string::npos) << err;
    EXPECT_TRUE(namesIn(dir).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
                         });

// An interrupt while the workbook is being packed: the archive being written is dropped and the
// earlier workbook stays as it was.
TEST(CommandLine, AnInterruptDuringPackagingKeepsTheEarlierFile)
{
    const std::string pdf = "/usr/share/doc/r-doc-pdf/manual/R-intro.pdf";
    const std::string dir = freshFolder("interrupt-packaging");
    const std::string out = dir + "/R.xlsx";
    writeAll(out, "earlier");
    // One sheet of many pages: its archive takes long enough to be caught while it is written.
    std::vector<std::string> args = {kCli, "convert",      pdf,    "--format", "xlsx", "--out",
                                     out,  "--all-in-one", "rows", "--pages",  "1-60"};
    const std::string errFile = dir + "/../interrupt-packaging.err";
    testsupport::ProgramIo io;
    io.out = "/dev/null";
    io.err = errFile;
    testsupport::RunningProgram program(args, io);
    ASSERT_TRUE(program.started());
    // The archive is written under a hidden temporary name beside the target.
    bool packing = false;
    for (int i = 0; i < 120000 && !packing && !program.hasExited(); ++i) {
        for (const std::string& name : namesIn(dir)) {
            packing = packing || name.rfind(".R.xlsx.part-", 0) == 0;
        }
        if (!packing) {
            usleep(1000);
        }
    }
    ASSERT_TRUE(packing) << "the packaging was never seen: " << readAll(errFile);
    program.kill(SIGINT);
    const int status = program.wait();
    const std::string err = readAll(errFile);
    EXPECT_EQ(status, 130) << err;
    // The signal may still come before the rename (the earlier file stays) or just after it
    // (the new workbook stands, and the program says so): never a cancel over a replaced file.
    if (lastLine(err) == "PDF conversion has been canceled.") {
        EXPECT_EQ(readAll(out), "earlier");
    } else {
        EXPECT_EQ(lastLine(err), "Interrupted after the output was complete: " + out) << err;
        EXPECT_EQ(readAll(out).substr(0, 2), "PK");
    }
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"R.xlsx"});
}

// text2docx and images2pdf, interrupted while they write, end as convert does: 128 + the
// signal, nothing of theirs left beside the output, the earlier output as it was.
struct ToolInterruptCase {
    const char* name;
    const char* tool;
    int signal;
};

void PrintTo(const ToolInterruptCase& c, std::ostream* os)
{
    *os << c.name;
}

class ToolInterruptTest : public ::testing::TestWithParam<ToolInterruptCase> { };

// A PNG of noise, stored (not compressed), so that encoding it takes a while.
void writeNoisePng(const std::string& path, unsigned side)
{
    const std::string script =
        "import struct,zlib,random,sys\n"
        "w=h=" +
        std::to_string(side) +
        "\n"
        "random.seed(7)\n"
        "row=lambda: b'\\0'+random.randbytes(w*3)\n"
        "raw=b''.join(row() for _ in range(h))\n"
        "def chunk(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d))\n"
        "open(sys.argv[1],'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+chunk(b'IHDR',struct.pack('>"
        "IIBBBBB',w,h,8,2,0,0,0))"
        "+chunk(b'IDAT',zlib.compress(raw,0))+chunk(b'IEND',b''))\n";
    const RunResult r = run({"/usr/bin/python3", "-c", script, path});
    ASSERT_EQ(r.status, 0) << r.err;
}

TEST_P(ToolInterruptTest, EndsAsConvertDoesAndKeepsTheEarlierOutput)
{
    const ToolInterruptCase& c = GetParam();
    const std::string dir = freshFolder(std::string("tool-interrupt-") + c.name);
    std::vector<std::string> args = {kCli, c.tool};
    std::string output;
    std::vector<std::string> inputs;
    if (std::string(c.tool) == "text2docx") {
        output = dir + "/o.docx";
        std::string text;
        for (int i = 0; i < 300000; ++i) {
            text += "line " + std::to_string(i) + " of a long plain text file with some words\n";
        }
        writeAll(dir + "/big.txt", text);
        inputs = {"big.txt"};
        args.insert(args.end(), {dir + "/big.txt", "--out", output});
    } else {
        output = dir + "/o.pdf";
        writeNoisePng(dir + "/p.png", 1500);
        args.push_back(output);
        for (int i = 0; i < 12; ++i) {
            args.push_back(dir + "/p.png");
        }
        inputs = {"p.png"};
    }
    writeAll(output, "earlier");
    testsupport::ProgramIo io;
    io.out = "/dev/null";
    io.err = dir + "/../tool-interrupt-" + c.name + ".err";
    testsupport::RunningProgram program(args, io);
    ASSERT_TRUE(program.started());
    // Its work files beside the output show that the tool is writing.
    bool working = false;
    for (int i = 0; i < 120000 && !working && !program.hasExited(); ++i) {
        for (const std::string& name : namesIn(dir)) {
            working = working || name.rfind(".o.", 0) == 0;
        }
        if (!working) {
            usleep(1000);
        }
    }
    ASSERT_TRUE(working) << "the tool was never seen working: " << readAll(io.err);
    program.kill(c.signal);
    const int status = program.wait();
    EXPECT_EQ(status, 128 + c.signal) << readAll(io.err);
    EXPECT_TRUE(readAll(output) == "earlier") << "the earlier output was replaced";
    std::vector<std::string> expected = inputs;
    expected.push_back(output.substr(dir.size() + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolInterruptTest,
                         ::testing::Values(ToolInterruptCase{"TextSigterm", "text2docx", SIGTERM},
                                           ToolInterruptCase{"TextSigint", "text2docx", SIGINT},
                                           ToolInterruptCase{"ImagesSigterm", "images2pdf",
                                                             SIGTERM},
                                           ToolInterruptCase{"ImagesSigint", "images2pdf", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

// A FIFO as input would block every command until something writes into it: refused at once.
TEST(CommandLine, AFifoAsInputIsRefusedByEveryCommand)
{
    const std::string dir = freshFolder("fifo-input");
    const std::string fifo = dir + "/in";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> commands = {
        {kCli, "convert", fifo, "--format", "docx", "--out", dir + "/o.docx"},
        {kCli, "text2docx", fifo, "--out", dir + "/o.docx"},
        {kCli, "images2pdf", dir + "/o.pdf", fifo},
    };
    for (const auto& command : commands) {
        const RunResult r = run(command);
        EXPECT_EQ(r.status, 1) << command[1] << ": " << r.err;
        EXPECT_EQ(lastLine(r.err), fifo + " is not a regular file") << command[1];
    }
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"in"});
}

} // namespace
