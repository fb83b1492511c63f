// An output that would take the place of its own input is refused by every operation of the
// engine, through vellumcore-cli as a user meets it: images to PDF, text to DOCX and PDF
// conversions to a file or to a folder of outputs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/images/QVJpegUtils.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/converter/ConverterTestSupport.h"
#include "tests/support/FolderNames.h"
#include "tools/vellumcore-cli/VellumcoreCli.h"

using namespace convtest;
namespace fs = std::filesystem;

namespace {

// Only the error stream is kept, because the refusals are read from there. The status starts at
// -1, a value no check here accepts, until runCli stores the exit code.
struct CliResult {
    int status = -1;
    std::string err;
};

// Runs the program inside the test process by calling its entry point with an argument array and
// two streams. The pointers in argv point into the strings of args, so args must stay unchanged
// until the call returns. Standard output goes to a temporary file that is dropped on close.
CliResult runCli(const std::vector<std::string>& args)
{
    std::vector<const char*> argv = {"vellumcore-cli"};
    for (const std::string& a : args) {
        argv.push_back(a.c_str());
    }
    QVMainQueue queue;
    char* errText = nullptr;
    size_t errSize = 0;
    FILE* out = tmpfile();
    FILE* err = open_memstream(&errText, &errSize);
    CliResult result;
    result.status = VellumcoreCliRun(static_cast<int>(argv.size()), argv.data(), out, err, &queue);
    fclose(out);
    // open_memstream settles errText and errSize on a flush or close, so the stream is closed
    // before they are read. The buffer then belongs to the caller, hence the free after the copy.
    fclose(err);
    result.err.assign(errText, errSize);
    free(errText);
    return result;
}

} // namespace

TEST(OutputOverInput, EveryOperationRefusesAnOutputThatWouldTakeAnInputsPlace)
{
    TempDir dir;
    // 64 bytes of mid gray make the 8 by 8 image written next, at one byte a pixel.
    const std::vector<unsigned char> gray(64, 128);
    ASSERT_TRUE(
        jpeg_utils_save_buffer_gray_to_jpeg((dir / "a.jpg").c_str(), gray.data(), 8, 8, 90));
    // A hard link is a second name for the same file and a symbolic link is a file that points to
    // it. In both cases the output path differs from the input path as text, so comparing strings
    // would not find the clash.
    ASSERT_EQ(link((dir / "a.jpg").c_str(), (dir / "hard.jpg").c_str()), 0);
    ASSERT_EQ(symlink((dir / "a.jpg").c_str(), (dir / "soft.jpg").c_str()), 0);
    ASSERT_TRUE(fs::create_directories(dir / "album"));
    ASSERT_TRUE(testsupport::writeFile(dir / "t.txt", "a line of text\n"));
    ASSERT_EQ(link((dir / "t.txt").c_str(), (dir / "hard.docx").c_str()), 0);
    ASSERT_EQ(symlink((dir / "t.txt").c_str(), (dir / "soft.docx").c_str()), 0);
    writePdf(dir / "d.pdf", 1);
    // A PDF whose name is the output the conversion would choose.
    writePdf(dir / "x.xlsx", 1);
    ASSERT_EQ(link((dir / "d.pdf").c_str(), (dir / "hard.xlsx").c_str()), 0);
    ASSERT_EQ(symlink((dir / "d.pdf").c_str(), (dir / "soft.xlsx").c_str()), 0);
    // PDFs named like the archives the conversions would write.
    writePdf(dir / "s.zip", 1);
    writePdf(dir / "p.zip", 1);
    // Each folder gets its own d.pdf, so a conversion that used the folder as its output would put
    // the folder holding its own input at risk.
    for (const char* folder : {"sheets.csv", "pics", "els"}) {
        ASSERT_TRUE(fs::create_directories(dir / folder));
        writePdf(dir / (std::string(folder) + "/d.pdf"), 1);
    }

    // The input and output are listed apart from args because their place on the command line
    // differs: images2pdf takes the output first, the other two commands take it after --out.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string input;  // whose bytes must stay
        std::string output; // named in the message
    };
    // Paths are used exactly as the program must print them, since output is searched for in the
    // message. The zip rows add --overwrite to show that leave to replace a file does not cover
    // the input. The album row differs from the other folder rows: that folder is empty and is
    // refused as the target of a single PDF.
    const Case cases[] = {
        {"images2pdf, the same path",
         {"images2pdf", dir / "a.jpg", dir / "a.jpg"},
         dir / "a.jpg",
         dir / "a.jpg"},
        {"images2pdf, a hard link",
         {"images2pdf", dir / "hard.jpg", dir / "a.jpg"},
         dir / "a.jpg",
         dir / "hard.jpg"},
        {"images2pdf, a symbolic link",
         {"images2pdf", dir / "soft.jpg", dir / "a.jpg"},
         dir / "a.jpg",
         dir / "soft.jpg"},
        {"images2pdf, a folder",
         {"images2pdf", dir / "album", dir / "a.jpg"},
         dir / "a.jpg",
         dir / "album"},
        {"text2docx, the same path",
         {"text2docx", dir / "t.txt", "--out", dir / "t.txt"},
         dir / "t.txt",
         dir / "t.txt"},
        {"text2docx, a hard link",
         {"text2docx", dir / "t.txt", "--out", dir / "hard.docx"},
         dir / "t.txt",
         dir / "hard.docx"},
        {"text2docx, a symbolic link",
         {"text2docx", dir / "t.txt", "--out", dir / "soft.docx"},
         dir / "t.txt",
         dir / "soft.docx"},
        {"convert, the same path",
         {"convert", dir / "x.xlsx", "--format", "xlsx", "--out", dir / "x.xlsx"},
         dir / "x.xlsx",
         dir / "x.xlsx"},
        {"convert, a hard link",
         {"convert", dir / "d.pdf", "--format", "xlsx", "--out", dir / "hard.xlsx"},
         dir / "d.pdf",
         dir / "hard.xlsx"},
        {"convert, a symbolic link",
         {"convert", dir / "d.pdf", "--format", "xlsx", "--out", dir / "soft.xlsx"},
         dir / "d.pdf",
         dir / "soft.xlsx"},
        {"convert, a CSV folder holding the input",
         {"convert", dir / "sheets.csv/d.pdf", "--format", "csv", "--out", dir / "sheets.csv"},
         dir / "sheets.csv/d.pdf",
         dir / "sheets.csv"},
        {"convert, a folder of page images holding the input",
         {"convert", dir / "pics/d.pdf", "--format", "png", "--out", dir / "pics"},
         dir / "pics/d.pdf",
         dir / "pics"},
        {"convert, a zipped CSV named as its input",
         {"convert", dir / "s.zip", "--format", "csv", "--zip-csv", "--out", dir / "s.zip",
          "--overwrite"},
         dir / "s.zip",
         dir / "s.zip"},
        {"convert, zipped page images named as their input",
         {"convert", dir / "p.zip", "--format", "png", "--zip", "--out", dir / "p.zip",
          "--overwrite"},
         dir / "p.zip",
         dir / "p.zip"},
        {"convert, a folder of elements holding the input",
         {"convert", dir / "els/d.pdf", "--format", "elements", "--out", dir / "els"},
         dir / "els/d.pdf",
         dir / "els"},
    };
    // The cases share one folder and run in order, so the bytes and names are taken afresh before
    // each run. Damage done by one case is then reported under its own trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = testsupport::readFile(c.input);
        // An empty snapshot would let the byte comparison after the run pass without proving
        // anything, so the test stops here instead.
        ASSERT_FALSE(before.empty());
        const std::vector<std::string> names = testsupport::namesIn(dir.path());
        const CliResult r = runCli(c.args);
        // Exit code 1 means the arguments were accepted and the operation itself refused. A
        // mistake in the arguments would give 2.
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.output), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        EXPECT_EQ(testsupport::readFile(c.input), before);
        EXPECT_EQ(testsupport::namesIn(dir.path()), names) << "nothing new beside the inputs";
    }
    // The links are still links, and the folders hold only their input.
    struct stat st;
    // lstat looks at the link itself, where stat would follow it to a.jpg and never report a link.
    ASSERT_EQ(lstat((dir / "soft.jpg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((dir / "a.jpg").c_str(), &st), 0);
    // The two names are a.jpg and hard.jpg; the symbolic link does not count. Had a run replaced
    // either name with a new file, the count would have dropped to 1 even if the bytes were equal.
    EXPECT_EQ(st.st_nlink, 2u);
    // The album folder started empty and must still be so, while the other three must hold d.pdf
    // alone.
    for (const char* folder : {"sheets.csv", "pics", "els", "album"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(testsupport::namesIn(dir / folder), std::string(folder) == "album"
                                                          ? std::vector<std::string>{}
                                                          : std::vector<std::string>{"d.pdf"});
    }
}
