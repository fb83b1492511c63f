/*
 * Runs the command line program inside the test process and checks its exit code, its two output
 * streams and what it hands to the exporter. The fixture registers a fake exporter that notes its
 * calls in a shared Recorder; a test passes arguments to run, the engine makes the fake through
 * the registry, and the test then reads the Recorder. Exit code 0 stands for success, 1 for a
 * failed operation and 2 for a mistake in the arguments. Registrations outlast a single run, so
 * each test that adds an exporter takes it out again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "converter/base/exporters/QVPDFExporterRegistry.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tools/vellumcore-cli/VellumcoreCli.h"

using namespace convtest;

namespace {

// The streams are kept apart because they carry different things: the path of the result goes to
// out, while progress and errors go to err. Text in err is therefore no sign of failure by itself.
struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Base of the suites below. One Recorder and one queue serve all runs of a test, so a test that
// runs the program more than once reads the same Recorder after each.
class CliTest : public ::testing::Test {
protected:
    // The fake is told to write an output file, since the program treats a conversion that leaves
    // none as failed. The factory captures a local copy of the shared pointer, not the fixture, so
    // the Recorder lives as long as any exporter or factory that uses it.
    void SetUp() override
    {
        rec->writeOutputAtEnd = true;
        std::shared_ptr<Recorder> r = rec;
        QVRegisterPDFExporter("xlsx", [r] { return new FakeExporter(r); });
        pdf = writePdf(dir.file("report.pdf"), 3);
    }
    // A null factory takes the fake out of the registry, so that it does not carry this test's
    // Recorder into the next test.
    void TearDown() override { QVRegisterPDFExporter("xlsx", nullptr); }

    // Takes args by value so that the program name can go in front. The pointers are collected
    // only after that insert, which may move the strings, and args is not touched again before the
    // call returns.
    CliResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), "vellumcore-cli");
        std::vector<const char*> argv;
        for (const std::string& a : args) {
            argv.push_back(a.c_str());
        }
        char* outText = nullptr;
        size_t outSize = 0;
        char* errText = nullptr;
        size_t errSize = 0;
        FILE* out = open_memstream(&outText, &outSize);
        FILE* err = open_memstream(&errText, &errSize);
        CliResult result;
        result.status =
            VellumcoreCliRun(static_cast<int>(argv.size()), argv.data(), out, err, &queue);
        // Both streams must be closed before their text is read, as open_memstream sets the final
        // pointer and size then. The buffers are freed here after being copied.
        fclose(out);
        fclose(err);
        result.out.assign(outText, outSize);
        result.err.assign(errText, errSize);
        free(outText);
        free(errText);
        return result;
    }

    // Gives the page numbers the exporter received, counted from 1. They are sorted because
    // several workers may deliver pages in varying order, so a test can tell which pages came but
    // not in what sequence.
    std::vector<int> pagesSeen()
    {
        std::vector<int> pages;
        for (const auto& p : rec->pages) {
            pages.push_back(p.first);
        }
        std::sort(pages.begin(), pages.end());
        return pages;
    }

    TempDir dir;
    std::string pdf;
    QVMainQueue queue;
    std::shared_ptr<Recorder> rec = std::make_shared<Recorder>();
};

TEST_F(CliTest, ConvertsEveryPageNextToTheInputByDefault)
{
    CliResult r = run({"convert", pdf, "--format", "xlsx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find(dir.file("report.xlsx")) != std::string::npos, true) << r.out;
    EXPECT_EQ(rec->beginDest, dir.file("report.xlsx"));
    EXPECT_EQ(pagesSeen(), (std::vector<int>{1, 2, 3}));
    // Progress is written to the error stream, which leaves standard output for the result path.
    EXPECT_NE(r.err.find("/3 pages"), std::string::npos) << r.err;
    EXPECT_EQ(rec->threadCount, 2); // the desktop program's count for few pages
}

// The list 2-3,1 gives pages 2, 3 and 1, so the exporter must be told of three pages. Three
// workers are asked for because the default for this file is two, which would not show that the
// option arrived.
TEST_F(CliTest, PagesOutAndWorkersReachTheEngine)
{
    const std::string out = dir.file("chosen.xlsx");
    CliResult r = run(
        {"convert", pdf, "--format", "xlsx", "--pages", "2-3,1", "--out", out, "--workers", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rec->beginDest, out);
    EXPECT_EQ(rec->beginPageCount, 3);
    EXPECT_EQ(pagesSeen(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rec->threadCount, 3);
}

// The name becomes part of the test name, so it must be unique in the suite and hold only letters
// and digits.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> { };

TEST_P(CliUsageTest, UsageErrorsExitWithTwoAndConvertNothing)
{
    std::vector<std::string> args = GetParam().args;
    // The table is built before any fixture exists, so it cannot know the temporary path. IN
    // stands for it and is replaced here in a copy, as the parameter itself is const.
    for (std::string& a : args) {
        if (a == "IN") {
            a = pdf;
        }
    }
    CliResult r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
    // No exporter made means the command line was refused before the conversion got going, not
    // partway through.
    EXPECT_EQ(rec->exportersMade, 0);
}

// Each row carries one mistake, named by its first field, in an otherwise usable command line
// where it can. NoCommand still passes one argument, because run adds the program name. Format
// style 3 is refused here, while the sheet option cases below show 2 being accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsageTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"render", "IN"}},
        UsageCase{"NoFormat", {"convert", "IN"}},
        UsageCase{"NoInput", {"convert", "--format", "xlsx"}},
        UsageCase{"ReversedRange", {"convert", "IN", "--format", "xlsx", "--pages", "3-1"}},
        UsageCase{"PageZero", {"convert", "IN", "--format", "xlsx", "--pages", "0"}},
        UsageCase{"PageText", {"convert", "IN", "--format", "xlsx", "--pages", "a,b"}},
        UsageCase{"EmptyItem", {"convert", "IN", "--format", "xlsx", "--pages", "1,,2"}},
        UsageCase{"HugeRange", {"convert", "IN", "--format", "xlsx", "--pages", "1-999999999"}},
        UsageCase{"ZeroWorkers", {"convert", "IN", "--format", "xlsx", "--workers", "0"}},
        UsageCase{"MissingValue", {"convert", "IN", "--format"}},
        UsageCase{"UnknownOption", {"convert", "IN", "--format", "xlsx", "--fast"}},
        UsageCase{"AllInOneHow", {"convert", "IN", "--format", "xlsx", "--all-in-one", "pages"}},
        UsageCase{"FormatStyleRange",
                  {"convert", "IN", "--format", "xlsx", "--format-style", "3"}}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// The flags go after a plain xlsx conversion; the last three fields are the settings the exporter
// must then hold.
struct SheetOptionCase {
    const char* name;
    std::vector<std::string> flags;
    bool allInOne;
    bool toRows;
    int formatStyle;
};

class CliSheetOptionTest : public CliTest,
                           public ::testing::WithParamInterface<SheetOptionCase> { };

TEST_P(CliSheetOptionTest, SheetOptionsReachTheExporter)
{
    std::vector<std::string> args = {"convert", pdf, "--format", "xlsx"};
    args.insert(args.end(), GetParam().flags.begin(), GetParam().flags.end());
    CliResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Without this check the comparisons below could pass on the Recorder's own initial values,
    // with no options handed over at all.
    ASSERT_TRUE(rec->sawOptions);
    EXPECT_EQ(rec->excel.allInOneSheet, GetParam().allInOne);
    EXPECT_EQ(rec->excel.allInOneSheetAddToRow, GetParam().toRows);
    EXPECT_EQ(rec->excel.formatStyle, GetParam().formatStyle);
}

// Adding to rows is the default even when sheets are not joined, so only the columns value turns
// toRows off: it gives true, false, 0, where rows gives true, true, 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliSheetOptionTest,
    ::testing::Values(SheetOptionCase{"Defaults", {}, false, true, 0},
                      SheetOptionCase{"AllInRows", {"--all-in-one", "rows"}, true, true, 0},
                      SheetOptionCase{"AllInColumns", {"--all-in-one", "columns"}, true, false, 0},
                      SheetOptionCase{"FormatStyle2", {"--format-style", "2"}, false, true, 2}),
    [](const ::testing::TestParamInfo<SheetOptionCase>& info) {
        return std::string(info.param.name);
    });

// The fixture registers only xlsx, so the test plugs in csv itself and takes it out right after
// the run, ahead of the checks. With --zip-csv the default name for report.pdf is report.csv.zip,
// and both the exporter and the printed path must use it.
TEST_F(CliTest, AZippedCsvFolderIsLookedForUnderItsZipName)
{
    std::shared_ptr<Recorder> r = rec;
    QVRegisterPDFExporter("csv", [r] { return new FakeExporter(r); });
    CliResult result = run({"convert", pdf, "--format", "csv", "--zip-csv"});
    QVRegisterPDFExporter("csv", nullptr);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(rec->beginDest, dir.file("report.csv.zip"));
    EXPECT_NE(result.out.find("report.csv.zip"), std::string::npos) << result.out;
    EXPECT_EQ(rec->excel.zipCSV, 1);
}

// The target exists beforehand with the text "earlier". The exporter must be given another name in
// the same folder, write "output" there, and the program must then put that file in the target's
// place.
TEST_F(CliTest, ReplacingAZippedCsvMovesTheNumberedArchiveTheEngineWroteOverTheTarget)
{
    std::shared_ptr<Recorder> r = rec;
    QVRegisterPDFExporter("csv", [r] { return new FakeExporter(r); });
    const std::string target = dir.file("report.csv.zip");
    writeText(target, "earlier");
    CliResult result = run({"convert", pdf, "--format", "csv", "--zip-csv", "--overwrite"});
    QVRegisterPDFExporter("csv", nullptr);
    EXPECT_EQ(result.status, 0) << result.err;
    // The engine wrote beside the target, under the name it chose...
    const std::string numbered = rec->beginDest;
    EXPECT_NE(numbered, target);
    // Finding the folder path at position 0 means the name starts with it, so the archive was
    // written in the test's folder.
    EXPECT_EQ(numbered.rfind(dir.path() + "/", 0), 0u);
    // ...and the program moved exactly that archive over the target and names the target.
    EXPECT_EQ(readAll(target), "output");
    // The numbered name must be gone, which shows the archive was moved and not copied. The helper
    // gives "(missing)" for it.
    EXPECT_EQ(readAll(numbered), "(missing)");
    EXPECT_EQ(result.out, target + "\n");
}

// The --format description of the help text, its wrapped lines joined by single blanks.
std::string formatHelp(const std::string& help)
{
    // Cuts out the text between the --format entry and the --out entry that follows it. If either
    // is absent or they stand in the other order, a fixed text comes back, so the caller's
    // comparison fails with a readable value.
    const size_t start = help.find("  --format F ");
    const size_t end = help.find("\n  --out ");
    if (start == std::string::npos || end == std::string::npos || end < start) {
        return "(no --format description)";
    }
    // Twelve characters reach the blank after F, which the reading by words skips. The length
    // cannot wrap below zero: the start marker holds no line break, so the end marker lies past
    // it.
    std::istringstream wrapped(help.substr(start + 12, end - start - 12));
    std::string joined;
    // Reading by words treats line breaks and indents alike, so the result does not depend on
    // where the help text wraps.
    for (std::string word; wrapped >> word;) {
        joined += (joined.empty() ? "" : " ") + word;
    }
    return joined;
}

// Compared word for word with the help and the refusals, so both the set and its order matter.
// When the engine gains or loses a format, this list must change with it.
const char* const kWrittenFormats =
    "docx, txt, pptx, element, elements, image, tga, jp2, jpg, jpeg, bmp, png, gif, tif, tiff, "
    "xlsx, csv";

class CliRefusedFormatTest : public CliTest, public ::testing::WithParamInterface<const char*> { };

// The engine knows html but does not write it yet: the command line says so by name, where the
// engine's own refusal at start would give no reason.
TEST_P(CliRefusedFormatTest, AFormatTheEngineDoesNotWriteIsAUsageErrorNamingIt)
{
    const std::string format = GetParam();
    CliResult r = run({"convert", pdf, "--format", format});
    EXPECT_EQ(r.status, 2);
    // The whole error text is compared, so nothing else may be printed, not even progress.
    EXPECT_EQ(r.err, "--format " + format + ": the engine does not write this format (it writes " +
                         kWrittenFormats + ")\n");
    EXPECT_EQ(rec->exportersMade, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("report." + format)));
}

// XLSX is refused although xlsx is registered, which shows that codes are matched by case. The
// values serve directly as test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Formats, CliRefusedFormatTest, ::testing::Values("html", "XLSX", "rtf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// Shows that the list is read from the registry at each run: html is absent, then present once
// registered, then absent again.
TEST_F(CliTest, HelpAndRefusalsFollowTheExportersTheEngineHas)
{
    EXPECT_EQ(formatHelp(run({"--help"}).out), std::string("the output kind, one of ") +
                                                   kWrittenFormats + "; it alone decides the kind");

    // An exporter plugged in for html: offered and used at once.
    std::shared_ptr<Recorder> r = rec;
    QVRegisterPDFExporter("html", [r] { return new FakeExporter(r); });
    const std::string help = formatHelp(run({"convert", "--help"}).out);
    CliResult converted = run({"convert", pdf, "--format", "html"});
    // The help and the result are already held in local variables, so html can be taken out before
    // they are checked.
    QVRegisterPDFExporter("html", nullptr);
    // The engine's order of codes: html stands between txt and pptx.
    std::string withHtml = kWrittenFormats;
    // Inserting before pptx turns "txt, pptx" into "txt, html, pptx" and leaves the rest of the
    // list as it was.
    withHtml.insert(withHtml.find("pptx"), "html, ");
    EXPECT_EQ(help, "the output kind, one of " + withHtml + "; it alone decides the kind");
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(rec->beginDest, dir.file("report.html"));

    // Gone again: refused by name, and the missing --format lists what is left.
    CliResult refused = run({"convert", pdf, "--format", "html"});
    EXPECT_EQ(refused.status, 2);
    // A match at position 0 means the message starts with this text; the list of formats after it
    // is not compared here.
    EXPECT_EQ(refused.err.rfind("--format html: the engine does not write this format", 0), 0u)
        << refused.err;
    EXPECT_EQ(run({"convert", pdf}).err,
              std::string("--format is required (") + kWrittenFormats + ")\n");
}

// A missing file and a wrong password are found while converting, not while reading the arguments,
// so they end with 1 and not 2. The encrypted fixture needs --out because the default would place
// the result beside it, outside the temporary folder.
TEST_F(CliTest, EngineFailuresExitWithOneAndTheirMessage)
{
    CliResult missing = run({"convert", dir.file("none.pdf"), "--format", "xlsx", "--pages", "1"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("The PDF file does not exist."), std::string::npos);

    CliResult locked = run({"convert", fixture("xref", "aes-128.pdf"), "--format", "xlsx",
                            "--password", "not-user-pw", "--out", dir.file("x.xlsx")});
    EXPECT_EQ(locked.status, 1);
    EXPECT_NE(locked.err.find("The PDF document cannot be opened."), std::string::npos);
    EXPECT_EQ(locked.err.find("not-user-pw"), std::string::npos); // passwords are never printed
}

TEST_F(CliTest, TheRightPasswordConvertsAnEncryptedFile)
{
    CliResult r = run({"convert", fixture("xref", "aes-128.pdf"), "--format", "xlsx", "--password",
                       "user-pw", "--out", dir.file("x.xlsx")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Recorded pages show that the document was really opened and its pages reached the exporter,
    // beyond the exit code.
    EXPECT_FALSE(rec->pages.empty());
}

// The fake reports success but writes no file. The program must look for the output itself and not
// rely on the exporter's word. The flag is cleared before the run because SetUp has set it.
TEST_F(CliTest, SuccessWithoutAnOutputFileIsNoSuccess)
{
    rec->writeOutputAtEnd = false;
    CliResult r = run({"convert", pdf, "--format", "xlsx"});
    EXPECT_EQ(r.status, 1);
}

// A nonzero end result makes the fake fail at its last step, after the pages, and that failure
// must still reach the exit code and the message.
TEST_F(CliTest, AFailedPackageExitsWithOne)
{
    rec->endResult = 1;
    CliResult r = run({"convert", pdf, "--format", "xlsx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("The output file cannot be written."), std::string::npos) << r.err;
}

// These commands do not go through the fake exporter. For images2pdf the output comes first, so
// a.jpg is the missing input, and the message must name its full path.
TEST_F(CliTest, ToolCommandsWithMissingInputsExitWithOneAndTheToolsMessage)
{
    CliResult images = run({"images2pdf", dir.file("o.pdf"), dir.file("a.jpg")});
    EXPECT_EQ(images.status, 1);
    EXPECT_NE(images.err.find("The image is not exist: " + dir.file("a.jpg")), std::string::npos)
        << images.err;
    CliResult text = run({"text2docx", dir.file("a.txt"), "--out", dir.file("o.docx")});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find("error, no input file"), std::string::npos) << text.err;
}

} // namespace
