// A signal always ends a run of vellumcore-cli, seen through the real program. A long conversion
// cancels; one stuck on a page that never looks at its cancel flag (the program's test hook) is
// ended by the program itself after its grace period. Either way the program is gone within
// 5 seconds with 128 + the signal, leaving no output and no work folder, and an earlier output
// as it was (also a folder of images a first run wrote, into which a second run was writing). A
// second signal ends the run at once; the first one delivered twice does not. A run killed
// outright leaves its work folder, which the next run names and keeps.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/FolderNames.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/convert/ConvertTestSupport.h"

using namespace convert;

namespace {

namespace fs = std::filesystem;
using testsupport::namesIn;
using Clock = std::chrono::steady_clock;

// The whole end, grace period included, that the program promises after a signal.
const auto kEndWithin = std::chrono::seconds(5);
// Generous bounds of the steps before the signal: they catch a run that never gets there.
const auto kStartWithin = std::chrono::seconds(120);
// The page the test hook stalls on: the pages before it are written first.
const int kStallPage = 3;
const int kPages = 300;
const std::string kStallLine = "Page 3 stalls (test hook)";
const std::string kForcedEnd =
    "Ended before the conversion stopped; its unfinished files were removed.";
const std::string kCancelled = "PDF conversion has been canceled.";

// The side of the image each page of a long file draws: big enough that extracting it takes a
// while, so that a run over kPages pages is still going when it is signalled.
const int kImageSide = 400;

// kPages letter pages, each with a line of text, a filled square and an image, in a file of its
// own.
std::string writeLongPdf(const std::string& path)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    const int imageObject = 4 + 2 * kPages;
    std::string kids;
    for (int page = 0; page < kPages; ++page) {
        const int pageObject = 4 + 2 * page;
        kids += std::to_string(pageObject) + " 0 R ";
        const std::string content = "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(page + 1) +
                                    ") Tj ET 0 0 1 rg 100 100 300 300 re f "
                                    "q 100 0 0 100 400 100 cm /Im0 Do Q";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                          "/Resources << /Font << /F1 3 0 R >> /XObject << /Im0 " +
                          std::to_string(imageObject) + " 0 R >> >> /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "\nendstream");
    }
    std::string pixels(size_t(kImageSide) * kImageSide * 3, '\0');
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<char>((i * 7 + i / 1200) % 251);
    }
    objects.push_back("<< /Type /XObject /Subtype /Image /Width " + std::to_string(kImageSide) +
                      " /Height " + std::to_string(kImageSide) +
                      " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Length " +
                      std::to_string(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream");
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";
    testsupport::writeFile(path, testsupport::pdfFromObjects(objects));
    return path;
}

// The files a folder output has written so far into its hidden build folder beside the target
// (".NAME" for a target NAME), in the target's folder.
size_t filesBeingBuilt(const std::string& folder)
{
    size_t files = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind('.', 0) == 0) {
            for (auto it = fs::directory_iterator(entry.path(), error);
                 !error && it != fs::directory_iterator(); it.increment(error)) {
                ++files;
            }
        }
    }
    return files;
}

// Polls until done() or the program ends or the time is up; done()'s last answer.
bool waitFor(testsupport::RunningProgram& program, Clock::duration limit,
             const std::function<bool()>& done)
{
    const Clock::time_point end = Clock::now() + limit;
    while (!done() && !program.hasExited() && Clock::now() < end) {
        usleep(10000);
    }
    return done();
}

// Polls until the program has ended or the time is up; true when it has ended.
bool waitForExit(testsupport::RunningProgram& program, Clock::duration limit)
{
    const Clock::time_point end = Clock::now() + limit;
    while (!program.hasExited() && Clock::now() < end) {
        usleep(10000);
    }
    return program.hasExited();
}

struct SignalCase {
    const char* name;
    const char* format; // "png": page images into a folder; "xlsx": a workbook over "earlier"
    bool stuck;         // a page never comes back (the test hook)
    int signal;
    // Sent a second time 50 ms after the first, as timeout(1) does (to the program, then to its
    // process group): still one request, not a second signal.
    bool twice = false;
};

void PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.name;
}

// A run in a private folder: the PDF and standard error beside "out", which holds the target.
class SignalRun {
public:
    SignalRun(const std::string& format, bool stuck)
        : format_(format), out_(folder_.file("out")), err_(folder_.file("err.txt"))
    {
        fs::create_directories(out_);
        target_ = out_ + (format == "png" ? "/images" : "/R.xlsx");
        if (format != "png") {
            testsupport::writeFile(target_, "earlier");
        }
        std::vector<std::string> args = {
            kCli,       "convert",   writeLongPdf(folder_.file("long.pdf")),
            "--format", format,      "--out",
            target_,    "--workers", "1"};
        if (format == "png") {
            args.insert(args.end(), {"--dpi", "72"});
        }
        testsupport::ProgramIo io;
        io.out = "/dev/null";
        io.err = err_;
        testsupport::ScopedEnvironment stall("VELLUMCORE_CLI_TEST_STALL_PAGE",
                                             stuck ? std::to_string(kStallPage).c_str() : nullptr);
        program_ = std::make_unique<testsupport::RunningProgram>(args, io);
    }

    testsupport::RunningProgram& program() { return *program_; }
    std::string err() const { return testsupport::readFile(err_); }
    // What the run has made so far: the page images written, or the hidden work folder.
    bool madeSomething() const
    {
        return format_ == "png" ? filesBeingBuilt(out_) > 0 : fs::exists(out_ + "/.R.xlsx");
    }
    // What a run that ended must leave: the earlier workbook alone, or nothing.
    void expectNothingLeft() const
    {
        if (format_ == "png") {
            EXPECT_EQ(namesIn(out_), std::vector<std::string>{});
        } else {
            EXPECT_EQ(namesIn(out_), std::vector<std::string>{"R.xlsx"});
            EXPECT_EQ(testsupport::readFile(target_), "earlier");
        }
    }

private:
    testsupport::TempFolder folder_{"vc-signal"};
    std::string format_;
    std::string out_;
    std::string err_;
    std::string target_;
    std::unique_ptr<testsupport::RunningProgram> program_;
};

class SignalTest : public ::testing::TestWithParam<SignalCase> { };

TEST_P(SignalTest, EndsTheRunWithinFiveSecondsAndLeavesNothing)
{
    const SignalCase& c = GetParam();
    SignalRun run(c.format, c.stuck);
    ASSERT_TRUE(run.program().started());
    // A stuck run has written the pages before the stall; a long one its first page.
    const bool underWay = waitFor(run.program(), kStartWithin, [&] {
        const std::string err = run.err();
        return run.madeSomething() && (c.stuck ? err.find(kStallLine) != std::string::npos
                                               : err.find(" pages") != std::string::npos);
    });
    ASSERT_TRUE(underWay) << run.err();

    const Clock::time_point sent = Clock::now();
    run.program().kill(c.signal);
    if (c.twice) {
        usleep(50000);
        run.program().kill(c.signal);
    }
    ASSERT_TRUE(waitForExit(run.program(), kStartWithin)) << run.err();
    const auto took = Clock::now() - sent;
    const int status = run.program().wait();
    const std::string err = run.err();

    EXPECT_EQ(status, 128 + c.signal) << err;
    EXPECT_LT(took, kEndWithin) << err;
    // The stuck run is ended by the program; the long one stops through the engine.
    EXPECT_EQ(lastLine(err), c.stuck ? kForcedEnd : kCancelled) << err;
    EXPECT_EQ(err.find("(a page failed)"), std::string::npos) << err;
    run.expectNothingLeft();
}

const SignalCase kSignalCases[] = {
    {"LongPageImagesTerm", "png", false, SIGTERM},
    {"LongPageImagesInt", "png", false, SIGINT},
    {"LongPageImagesHup", "png", false, SIGHUP},
    {"LongPageImagesTermAsFromTimeout", "png", false, SIGTERM, true},
    {"StuckPageImagesTerm", "png", true, SIGTERM},
    {"StuckPageImagesHup", "png", true, SIGHUP},
    {"StuckWorkbookTerm", "xlsx", true, SIGTERM},
    {"StuckWorkbookInt", "xlsx", true, SIGINT},
};

INSTANTIATE_TEST_SUITE_P(Cases, SignalTest, ::testing::ValuesIn(kSignalCases),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             return std::string(info.param.name);
                         });

struct SecondRunCase {
    const char* name;
    const char* format; // "png" or "elements": a folder of images
    bool stuck;         // the second run never comes back from its third page (the test hook)
};

void PrintTo(const SecondRunCase& c, std::ostream* os)
{
    *os << c.name;
}

class SecondRunTest : public ::testing::TestWithParam<SecondRunCase> { };

// A second run into the folder of a first, signalled once it has written pages of its own,
// leaves the first run's images as they were: the folder is replaced only by a run that ends.
TEST_P(SecondRunTest, LeavesTheFirstRunsImagesAsTheyWere)
{
    const SecondRunCase& c = GetParam();
    testsupport::TempFolder folder("vc-second-run");
    const std::string pdf = writeLongPdf(folder.file("long.pdf"));
    const std::string out = folder.file("out");
    fs::create_directories(out);
    const std::string images = out + "/images";
    std::vector<std::string> args = {kCli,    "convert", pdf,         "--format", c.format,
                                     "--out", images,    "--workers", "1"};
    if (std::string(c.format) == "png") {
        args.insert(args.end(), {"--dpi", "72"});
    }
    std::vector<std::string> first = args;
    first.insert(first.end(), {"--pages", "1-2"});
    const testsupport::RunResult firstRun = testsupport::runProgram(first);
    ASSERT_EQ(firstRun.status, 0) << firstRun.err;
    const std::vector<std::string> firstFiles = namesIn(images);
    ASSERT_EQ(firstFiles.size(), 2u);
    std::vector<std::string> firstBytes;
    for (const std::string& name : firstFiles) {
        firstBytes.push_back(testsupport::readFile(images + "/" + name));
    }

    const std::string errFile = folder.file("err.txt");
    testsupport::ProgramIo io;
    io.out = "/dev/null";
    io.err = errFile;
    testsupport::ScopedEnvironment stall("VELLUMCORE_CLI_TEST_STALL_PAGE",
                                         c.stuck ? std::to_string(kStallPage).c_str() : nullptr);
    testsupport::RunningProgram second(args, io);
    ASSERT_TRUE(second.started());
    // Two pages of its own written: the stuck run stalls after them, the long one goes on.
    ASSERT_TRUE(waitFor(second, kStartWithin, [&] { return filesBeingBuilt(out) >= 2; }))
        << testsupport::readFile(errFile);
    second.kill(SIGTERM);
    ASSERT_TRUE(waitForExit(second, kStartWithin)) << testsupport::readFile(errFile);
    EXPECT_EQ(second.wait(), 128 + SIGTERM) << testsupport::readFile(errFile);

    EXPECT_EQ(namesIn(out), std::vector<std::string>{"images"});
    ASSERT_EQ(namesIn(images), firstFiles);
    for (size_t i = 0; i < firstFiles.size(); ++i) {
        EXPECT_TRUE(testsupport::readFile(images + "/" + firstFiles[i]) == firstBytes[i])
            << firstFiles[i];
    }
}

const SecondRunCase kSecondRunCases[] = {
    {"PageImages", "png", false},
    {"StuckPageImages", "png", true},
    {"Elements", "elements", false},
    {"StuckElements", "elements", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SecondRunTest, ::testing::ValuesIn(kSecondRunCases),
                         [](const ::testing::TestParamInfo<SecondRunCase>& info) {
                             return std::string(info.param.name);
                         });

// A second signal does not wait for the grace period: the run ends at once, with the second
// signal's status, and leaves what the first would have left.
TEST(SignalTwice, EndsTheStuckRunAtOnce)
{
    SignalRun run("xlsx", true);
    ASSERT_TRUE(run.program().started());
    ASSERT_TRUE(waitFor(run.program(), kStartWithin, [&] {
        return run.madeSomething() && run.err().find(kStallLine) != std::string::npos;
    })) << run.err();
    run.program().kill(SIGTERM);
    // Still running: the first signal only cancelled.
    EXPECT_FALSE(waitForExit(run.program(), std::chrono::milliseconds(500))) << run.err();
    const Clock::time_point second = Clock::now();
    run.program().kill(SIGINT);
    ASSERT_TRUE(waitForExit(run.program(), kStartWithin)) << run.err();
    const auto took = Clock::now() - second;
    const std::string err = run.err();
    EXPECT_EQ(run.program().wait(), 130) << err;
    // Well before the grace period of the first signal would have run out.
    EXPECT_LT(took, std::chrono::seconds(2)) << err;
    EXPECT_EQ(lastLine(err), kForcedEnd) << err;
    run.expectNothingLeft();
}

// A run killed outright (SIGKILL, nothing of it runs again) leaves its work folder. The next run
// into the same place works in a folder of its own, names the left one in one line and leaves
// it alone: only the user may delete a folder the run did not make.
TEST(KilledRun, ItsWorkFolderIsNamedByTheNextRunAndKept)
{
    testsupport::TempFolder folder("vc-killed");
    const std::string pdf = writeLongPdf(folder.file("long.pdf"));
    const std::string out = folder.file("out");
    fs::create_directories(out);
    const std::string target = out + "/o.docx";
    const std::string left = out + "/.o.docx";
    const std::string errFile = folder.file("err.txt");
    {
        testsupport::ProgramIo io;
        io.out = "/dev/null";
        io.err = errFile;
        testsupport::ScopedEnvironment stall("VELLUMCORE_CLI_TEST_STALL_PAGE",
                                             std::to_string(kStallPage).c_str());
        testsupport::RunningProgram killed(
            {kCli, "convert", pdf, "--format", "docx", "--out", target, "--workers", "1"}, io);
        ASSERT_TRUE(killed.started());
        ASSERT_TRUE(waitFor(killed, kStartWithin, [&] {
            return fs::exists(left) &&
                   testsupport::readFile(errFile).find(kStallLine) != std::string::npos;
        })) << testsupport::readFile(errFile);
        killed.kill(SIGKILL);
        ASSERT_TRUE(waitForExit(killed, kStartWithin));
        // Killed, not ended by itself.
        EXPECT_EQ(killed.wait(), -1);
    }
    ASSERT_EQ(namesIn(out), std::vector<std::string>{".o.docx"});

    const testsupport::RunResult next = testsupport::runProgram(
        {kCli, "convert", pdf, "--format", "docx", "--out", target, "--pages", "1-2"});
    ASSERT_EQ(next.status, 0) << next.err;
    std::vector<std::string> mentions;
    for (const std::string& line : lines(next.err)) {
        if (line.find(".o.docx") != std::string::npos) {
            mentions.push_back(line);
        }
    }
    EXPECT_EQ(
        mentions,
        std::vector<std::string>{left +
                                 " was left by an earlier conversion that did not finish and can "
                                 "be removed; this one works in " +
                                 left + "-2."})
        << next.err;
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{".o.docx", "o.docx"}));
}

} // namespace
