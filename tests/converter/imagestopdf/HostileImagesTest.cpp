// The hostile images of tests/fixtures/hostile (images2pdf-*.jpg, copied as they are from the
// shared hostile inputs) through the real vellumcore-cli: each one that does not decode is
// refused with its name and the reason, the run fails and an earlier output stays; each run ends
// quickly and small. Also an output named like its own input.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

using testsupport::readFile;
using testsupport::RunningProgram;
using testsupport::TempFolder;
using testsupport::writeFile;

namespace {

const std::string kCli = std::string(VC_BIN_DIR) + "/vellumcore-cli";

// The Release program ends each of these within 10 s and 300 MB; the sanitizer build on a
// shared machine is several times slower and larger, and a runaway takes minutes or gigabytes.
constexpr std::chrono::seconds kTimeBound(30);
constexpr long kPeakKiBBound = 1024 * 1024;

struct CliRun {
    int status = -1;
    std::string err;
    std::chrono::steady_clock::duration elapsed{};
    long peakKiB = 0;
};

CliRun images2pdf(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {kCli, "images2pdf"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto start = std::chrono::steady_clock::now();
    RunningProgram program(argv);
    CliRun run;
    std::string out;
    while (program.readErrChunk(run.err)) {
    }
    while (program.readOutChunk(out)) {
    }
    rusage usage{};
    run.status = program.wait(&usage);
    run.elapsed = std::chrono::steady_clock::now() - start;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

std::string hostile(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/hostile/" + name;
}

} // namespace

TEST(HostileImages, ImagesThatDoNotDecodeFailTheRunWithTheirNameAndKeepTheEarlierOutput)
{
    struct Case {
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"images2pdf-zero.jpg", "the file is empty"},
        {"images2pdf-garbage.jpg", "not a JPEG, PNG, BMP, GIF or TIFF file"},
        {"images2pdf-trunc50.jpg", "Premature end of JPEG file"},
        {"images2pdf-sof-only-65535.jpg", "Invalid JPEG file structure: missing SOS marker"},
    };
    TempFolder dir;
    const std::string output = dir / "o.pdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(writeFile(output, "earlier output"));
        // Alone, and after a good image.
        for (const std::vector<std::string>& images :
             {std::vector<std::string>{hostile(c.file)},
              std::vector<std::string>{hostile("images2pdf-ok.jpg"), hostile(c.file)}}) {
            std::vector<std::string> args = {output};
            args.insert(args.end(), images.begin(), images.end());
            const CliRun run = images2pdf(args);
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(
                run.err.find("Failed to insert image: " + hostile(c.file) + " (" + c.reason + ")"),
                std::string::npos)
                << run.err;
            EXPECT_EQ(readFile(output), "earlier output");
            EXPECT_LT(run.elapsed, kTimeBound);
            EXPECT_LT(run.peakKiB, kPeakKiBBound);
        }
    }
    const CliRun ok = images2pdf({output, hostile("images2pdf-ok.jpg")});
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(readFile(output).compare(0, 8, "%PDF-1.4"), 0);
}

TEST(HostileImages, AnOutputThatIsItsOwnInputIsRefusedAndThePictureStays)
{
    TempFolder dir;
    const std::string picture = readFile(hostile("images2pdf-ok.jpg"));
    ASSERT_TRUE(writeFile(dir / "a.jpg", picture));
    const CliRun run = images2pdf({dir / "a.jpg", dir / "a.jpg"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("The output " + dir / "a.jpg" + " is the input " + dir / "a.jpg" +
                           ": nothing was written"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(dir / "a.jpg"), picture);
}
