// Page images from the command line, as a user asks for them: the format by its code or by
// --image-format, --dpi, --quality and --zip, and the usage errors of those options.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/converter/pageimages/PageImageTestSupport.h"
#include "tools/vellumcore-cli/ConvertRequest.h"

using namespace pageimagetest;
namespace fs = std::filesystem;

namespace {

const std::string kCli = std::string(VC_BIN_DIR) + "/vellumcore-cli";

class PageImagesCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        pdf = writePdf(dir.file("doc.pdf"), {{"0 0 100 50", "", 0, "0 0 0 rg 0 0 50 50 re f"},
                                             {"0 0 100 50", "", 0, "0 0 1 rg 0 0 20 20 re f"}});
    }
    testsupport::RunResult run(std::vector<std::string> args)
    {
        args.insert(args.begin(), {kCli, "convert", pdf});
        return testsupport::runProgram(args);
    }

    testsupport::TempFolder dir{"vc-pageimg-cli"};
    std::string pdf;
};

TEST_F(PageImagesCli, TheCodeOrTheImageFormatNamesTheFiles)
{
    const struct {
        std::vector<std::string> options;
        const char* fileName;
        const char* identifySays; // "%m %w %h %Q"
    } cases[] = {
        {{"--format", "png", "--dpi", "144"}, "IMG_P00002.PNG", "PNG 200 100 "},
        {{"--format", "image", "--image-format", "bmp", "--dpi", "72"},
         "IMG_P00002.BMP",
         "BMP3 100 50 "},
        {{"--format", "jpg", "--quality", "0.5", "--dpi", "36"},
         "IMG_P00002.JPEG",
         "JPEG 50 25 50"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string out = dir.file("out" + std::to_string(n++));
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--out", out});
        const testsupport::RunResult r = run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const testsupport::RunResult info =
            testsupport::runProgram({"identify", "-format", "%m %w %h %Q", out + "/" + c.fileName});
        EXPECT_EQ(info.out.substr(0, std::string(c.identifySays).size()), c.identifySays)
            << info.out;
    }
}

// An image the decoders cannot read (an arithmetic-coded JPEG) never leaves a silent blank: the
// page is written without it and fails with a message that names it.
TEST_F(PageImagesCli, AnUndecodableImageFailsThePageByName)
{
    const std::string out = dir.file("out");
    const testsupport::RunResult r = testsupport::runProgram(
        {kCli, "convert", std::string(VC_FIXTURES_DIR) + "/render/undecodable-image.pdf",
         "--format", "png", "--dpi", "72", "--out", out});
    EXPECT_NE(r.err.find("(a page failed)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("The image Arith on page 1 could not be decoded and was left out."),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(out + "/IMG_P00001.PNG"));
}

TEST_F(PageImagesCli, ZipWritesOneArchiveAndNoFolder)
{
    const struct {
        const char* out;     // --out
        const char* archive; // what the user finds
    } cases[] = {{"pages", "pages.zip"}, {"named.zip", "named.zip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const testsupport::RunResult r =
            run({"--format", "png", "--dpi", "36", "--zip", "--out", dir.file(c.out)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(dir.file(c.archive)), std::string::npos) << r.out;
        const testsupport::RunResult test =
            testsupport::runProgram({"unzip", "-t", dir.file(c.archive)});
        EXPECT_EQ(test.status, 0) << test.out;
        EXPECT_NE(test.out.find("IMG_P00002.PNG"), std::string::npos) << test.out;
    }
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"doc.pdf", "named.zip", "pages.zip"}));
}

// --dpi admits up to 2400; a page the renderer's limit refuses at the resolution asked is
// refused with the page, the resolution and the pixel size it would take.
TEST_F(PageImagesCli, APageTooLargeAtTheResolutionIsRefusedClearly)
{
    pdf = writePdf(dir.file("a4.pdf"), {{"0 0 595.276 841.89", "", 0, "0 0 0 rg 0 0 9 9 re f"}});
    const testsupport::RunResult r =
        run({"--format", "png", "--dpi", "2400", "--out", dir.file("big")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("Page 1 is too large to render at 2400 dpi (19842 x 28063 pixels)"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(dir.file("big")));
}

// The command line read in process: which image format each request asks for, and the usage
// errors of the image options.
TEST(PageImagesCommandLine, OptionsBecomeTheRequest)
{
    const struct {
        std::vector<const char*> args; // after "vellumcore-cli convert"
        ParseOutcome outcome;
        int formatIndex;  // -1: left to the options' default
        const char* says; // in the error output
    } cases[] = {
        {{"in.pdf", "--format", "png"}, ParseOutcome::Ok, 1, ""},
        {{"in.pdf", "--format", "tif"}, ParseOutcome::Ok, 4, ""},
        {{"in.pdf", "--format", "jp2"}, ParseOutcome::Ok, 6, ""},
        {{"in.pdf", "--format", "image"}, ParseOutcome::Ok, -1, ""},
        {{"in.pdf", "--format", "png", "--image-format", "TGA"}, ParseOutcome::Ok, 5, ""},
        {{"in.pdf", "--format", "image", "--image-format", "jpeg"}, ParseOutcome::Ok, 0, ""},
        {{"in.pdf", "--format", "png", "--dpi", "0"},
         ParseOutcome::Usage,
         -1,
         "Invalid resolution (1 to 2400): 0"},
        {{"in.pdf", "--format", "png", "--dpi", "x"},
         ParseOutcome::Usage,
         -1,
         "Invalid resolution (1 to 2400): x"},
        {{"in.pdf", "--format", "png", "--image-format", "webp"},
         ParseOutcome::Usage,
         -1,
         "Invalid image format"},
        {{"in.pdf", "--format", "jpeg", "--quality", "1.5"},
         ParseOutcome::Usage,
         -1,
         "Invalid quality (above 0, at most 1): 1.5"},
        {{"in.pdf", "--format", "jpeg", "--quality", "0"},
         ParseOutcome::Usage,
         -1,
         "Invalid quality (above 0, at most 1): 0"},
        {{"in.pdf", "--format", "png", "--dpi"}, ParseOutcome::Usage, -1, "--dpi needs a value"},
    };
    for (const auto& c : cases) {
        std::vector<const char*> argv = {"vellumcore-cli", "convert"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv.back());
        char* text = nullptr;
        size_t size = 0;
        FILE* err = open_memstream(&text, &size);
        ConvertRequest request;
        const ParseOutcome outcome =
            ParseConvertRequest(int(argv.size()), argv.data(), err, nullptr, request);
        fclose(err);
        const std::string said = text != nullptr ? text : "";
        free(text);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        if (outcome == ParseOutcome::Ok) {
            EXPECT_EQ(request.imageFormatIndex.value_or(-1), c.formatIndex);
        }
    }
}

} // namespace
