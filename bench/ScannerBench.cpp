// Scanning every page of Debian's R reference manual (package r-doc-pdf: 2,415 pages of text,
// rules and boxes) with a delegate that only counts events, beside mutool draw -F txt and
// pdftotext -layout reading the same file in the same run. Pages per second are reported as
// items_per_second. Skipped with a message when the manual is not installed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"

extern char** environ;

namespace {

// The R reference manual, or "" when r-doc-pdf is not installed.
std::string refmanPath()
{
    for (const char* p :
         {"/usr/share/R/doc/manual/fullrefman.pdf", "/usr/share/R/doc/manual/refman.pdf",
          "/usr/share/doc/r-doc-pdf/manual/refman.pdf"}) {
        struct stat st;
        if (stat(p, &st) == 0 && S_ISREG(st.st_mode)) {
            return p;
        }
    }
    return "";
}

const char* kNoRefman = "refman.pdf not found: apt-get install r-doc-pdf";
// The manual's page count, for the peers' pages per second.
const int kRefmanPages = 2415;

class CountingDelegate : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override
    {
        ++events;
    }
    void XPDFScannerDelegate_didScanImage(XPDFScanner*, GfxState*, XPDFXObjectImage*) override
    {
        ++events;
    }
    void XPDFScannerDelegate_didScanPath(XPDFScanner*, GfxState*, QVPath*, bool, bool,
                                         bool) override
    {
        ++events;
    }
    void XPDFScannerDelegate_didScanPathPattern(XPDFScanner*, GfxState*, QVPath*, bool, bool,
                                                bool) override
    {
        ++events;
    }
    void XPDFScannerDelegate_didScanShadingFill(XPDFScanner*, GfxState*, GfxShading*) override
    {
        ++events;
    }
    long long events = 0;
};

// A private work folder for the scanner's "tempMedia", removed at the end.
class WorkFolder {
public:
    WorkFolder()
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vc-bench-scan-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) {
            path = buf.data();
        }
    }
    ~WorkFolder()
    {
        if (path.empty()) {
            return;
        }
        const std::string media = path + "/tempMedia";
        // The manual has no images; anything else left would be a fault worth seeing.
        rmdir(media.c_str());
        rmdir(path.c_str());
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    std::string path;
};

void BM_ScanRefmanEveryPage(benchmark::State& state)
{
    const std::string file = refmanPath();
    if (file.empty()) {
        state.SkipWithError(kNoRefman);
        return;
    }
    QVAutoReleasePoolScope pool;
    WorkFolder work;
    QVString* path = new QVString(-1, file.c_str());
    QVString* folder = new QVString(-1, work.path.c_str());
    long long pages = 0, events = 0, failed = 0;
    for (auto _ : state) {
        XPDFDocument doc(path, nullptr, nullptr, nullptr);
        const int count = doc.pageCount();
        CountingDelegate delegate;
        for (int n = 1; n <= count; ++n) {
            // One scanner per page, as the page parsers use it.
            XPDFScanner scanner(&delegate, folder, nullptr);
            if (scanner.scanPageAtIndex(doc.getPage(n), n - 1, false, true) != kXPDFScanDone) {
                ++failed;
            }
            doc.doneWithPage(n);
        }
        pages += count;
        events += delegate.events;
    }
    folder->release();
    path->release();
    state.SetItemsProcessed(pages);
    state.counters["events"] = static_cast<double>(events);
    state.counters["failed_pages"] = static_cast<double>(failed);
}
BENCHMARK(BM_ScanRefmanEveryPage)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Runs a peer program by argument vector, its output discarded, once per iteration; timed by
// the wall clock (this process's CPU time stays near zero).
void runPeer(benchmark::State& state, std::vector<std::string> args)
{
    const std::string file = refmanPath();
    if (file.empty()) {
        state.SkipWithError(kNoRefman);
        return;
    }
    for (std::string& a : args) {
        if (a == "FILE") {
            a = file;
        }
    }
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    long long pages = 0;
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError((args[0] + " is not installed").c_str());
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError((args[0] + " failed").c_str());
            break;
        }
        pages += kRefmanPages;
    }
    posix_spawn_file_actions_destroy(&actions);
    state.SetItemsProcessed(pages);
}

void BM_MutoolDrawTxtRefman(benchmark::State& state)
{
    runPeer(state, {"mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", "FILE"});
}
BENCHMARK(BM_MutoolDrawTxtRefman)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_PdftotextLayoutRefman(benchmark::State& state)
{
    runPeer(state, {"pdftotext", "-layout", "FILE", "/dev/null"});
}
BENCHMARK(BM_PdftotextLayoutRefman)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
