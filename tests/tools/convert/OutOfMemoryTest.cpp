// Running out of memory ends a run of vellumcore-cli cleanly, seen through the real program under
// a table of memory limits for every package format: the run succeeds (exit 0, the output
// written) or fails with "Out of memory" on standard error and exit status 1. Never a signal,
// never a work folder or a file under a temporary name left beside the output, and an earlier
// output is kept byte for byte when the run fails.
//
// The limit is the address space (prlimit --as) where the program is not sanitized. In the
// AddressSanitizer build the sanitizer reserves terabytes of address space, so the limit is
// its resident-memory one instead (soft_rss_limit_mb with allocator_may_return_null: past it,
// malloc answers null). There a failing operator new ends the process through the sanitizer's
// own report, which no program can intercept, and while the limit stays exhausted so does any
// allocation, the C library's own included; such a row only checks that the earlier output was
// never touched. The rows with no limit and the program's own clean ends are checked in full.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The sanitizer's exit status for its own reports in these runs, apart from the program's 1.
const int kSanitizerExit = 86;
const std::string kEarlier = "an earlier output, kept when a run fails\n";

// Pages of 60 lines of 14 short words at 9 pt: text every office format lays out, and enough
// of it that the pages' work needs some tens of megabytes.
std::string writeTextPages(const std::string& path, int pages)
{
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    unsigned seed = 1;
    auto word = [&seed] {
        std::string w;
        seed = seed * 1103515245u + 12345u;
        const int length = 2 + static_cast<int>((seed >> 16) % 8);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            w += static_cast<char>('a' + (seed >> 16) % 26);
        }
        return w;
    };
    for (int page = 0; page < pages; ++page) {
        const int pageObject = 4 + 2 * page;
        kids += std::to_string(pageObject) + " 0 R ";
        std::string content = "BT /F1 9 Tf 11 TL 40 760 Td\n";
        for (int line = 0; line < 60; ++line) {
            std::string text;
            for (int w = 0; w < 14; ++w) {
                text += (w ? " " : "") + word();
            }
            content += "(" + text + ") Tj T*\n";
        }
        content += "ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                          "/Resources << /Font << /F1 3 0 R >> >> /Contents " +
                          std::to_string(pageObject + 1) + " 0 R >>");
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    testsupport::writeFile(path, testsupport::pdfFromObjects(objects));
    return path;
}

const std::string& fortyPages()
{
    static const std::string path =
        writeTextPages(ProcessFolder::path() + "/out-of-memory-40-pages.pdf", 40);
    return path;
}

struct LimitCase {
    const char* format;
    // The memory limit in megabytes; 0 for none (the run must succeed).
    int megabytes;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.format << " at " << c.megabytes << " MB";
}

class OutOfMemory : public ::testing::TestWithParam<LimitCase> {
protected:
    // Fontconfig starved of memory may scan a font folder it finds no cache for and cache it
    // without its fonts. The cases share a cache of their own, made whole before any limit,
    // so they never scan and the tests that come later never read such a cache.
    static void SetUpTestSuite()
    {
        fontCache = new testsupport::TempFolder("vc-oom-cache");
        testsupport::ScopedEnvironment cache("XDG_CACHE_HOME", fontCache->path().c_str());
        const RunResult made = testsupport::runProgram({"fc-cache"});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    static void TearDownTestSuite()
    {
        delete fontCache;
        fontCache = nullptr;
    }
    static testsupport::TempFolder* fontCache;
};

testsupport::TempFolder* OutOfMemory::fontCache = nullptr;

TEST_P(OutOfMemory, EndsWithTheOutputOrWithOutOfMemoryAndNothingLeft)
{
    const LimitCase c = GetParam();
    testsupport::TempFolder dir("vc-oom");
    const std::string output = dir.path() + "/o." + c.format;
    testsupport::writeFile(output, kEarlier);

    std::vector<std::string> args;
    if (c.megabytes > 0 && !kSanitized) {
        args = {"prlimit", "--as=" + std::to_string(c.megabytes * 1000000L), "--"};
    }
    const std::vector<std::string> convert = {kCli,     "convert", fortyPages(), "--format",
                                              c.format, "--out",   output};
    args.insert(args.end(), convert.begin(), convert.end());
    std::string asanOptions =
        "allocator_may_return_null=1:detect_leaks=1:exitcode=" + std::to_string(kSanitizerExit);
    if (c.megabytes > 0) {
        asanOptions += ":soft_rss_limit_mb=" + std::to_string(c.megabytes);
    }
    testsupport::ScopedEnvironment asan("ASAN_OPTIONS", asanOptions.c_str());
    ASSERT_NE(fontCache, nullptr);
    testsupport::ScopedEnvironment cache("XDG_CACHE_HOME", fontCache->path().c_str());
    const RunResult run = testsupport::runProgram(args);

    const bool sanitizerLimitReached =
        kSanitized && run.err.find("soft rss limit exhausted") != std::string::npos;
    if (sanitizerLimitReached && run.status != 0 && run.status != 1) {
        // Past its resident-memory limit the sanitizer refuses every allocation, the C
        // library's and its own threads' included (a thread's start, the unwinder's loading):
        // it ends the process itself, or the C library aborts, and no handler of the program
        // runs. What still holds is that the earlier output was never touched.
        EXPECT_EQ(testsupport::readFile(output), kEarlier);
        return;
    }
    ASSERT_GE(run.status, 0) << "ended by a signal or not run\n" << run.err;
    if (c.megabytes == 0) {
        EXPECT_EQ(run.status, 0) << run.err;
    }
    if (run.status == 0) {
        EXPECT_NE(testsupport::readFile(output), kEarlier);
    } else {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("Out of memory"), std::string::npos) << run.err;
        EXPECT_EQ(testsupport::readFile(output), kEarlier);
    }
    EXPECT_EQ(testsupport::namesIn(dir.path()),
              std::vector<std::string>{"o." + std::string(c.format)})
        << run.err;
}

std::vector<LimitCase> limitCases()
{
    // Address-space limits from below what the program needs to start its pages up to enough;
    // resident-memory limits of the sanitized program from below its start-up to enough.
    const std::vector<int> limits = kSanitized ? std::vector<int>{100, 140, 180, 240, 320, 0}
                                               : std::vector<int>{60, 80, 100, 120, 160, 250, 0};
    std::vector<LimitCase> cases;
    for (const char* format : {"docx", "pptx", "xlsx", "txt"}) {
        for (int megabytes : limits) {
            cases.push_back({format, megabytes});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Limits, OutOfMemory, ::testing::ValuesIn(limitCases()),
                         [](const auto& info) {
                             return std::string(info.param.format) + "_" +
                                    (info.param.megabytes ? std::to_string(info.param.megabytes)
                                                          : std::string("unlimited"));
                         });

} // namespace
