// Opening a 1,000-page document and reading every page's boxes, beside qpdf --show-npages on the
// same file. The file is generated into $TMPDIR when the benchmark starts.
//
// The same on Debian's R reference manual (package r-doc-pdf: 2,415 pages, objects in object
// streams), beside mutool pages and qpdf --show-npages; skipped with a message when it is not
// installed.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/Page.h"
#include "pdf/document/XPDFDocument.h"

extern char** environ;

namespace {

const int kPages = 1000;

// A document whose page tree has 10 levels-two nodes of 100 pages, each page with its own boxes
// and rotation and one small content stream.
std::string makeDocument()
{
    std::vector<std::string> objs(1); // objs[n] is the body of object n
    auto add = [&objs](const std::string& body) {
        objs.push_back(body);
        return static_cast<int>(objs.size()) - 1;
    };
    int catalog = add("");
    int root = add("");
    std::string rootKids;
    for (int group = 0; group < 10; ++group) {
        int node = add("");
        std::string kids;
        for (int i = 0; i < 100; ++i) {
            int n = group * 100 + i;
            std::string content =
                "BT /F1 12 Tf 72 720 Td (Page " + std::to_string(n + 1) + ") Tj ET\n";
            int contentNum = add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                                 content + "endstream");
            int page = add("<< /Type /Page /Parent " + std::to_string(node) +
                           " 0 R /MediaBox [0 0 612 " + std::to_string(792 + n % 7) +
                           "] /CropBox [10 10 600 780] /Rotate " + std::to_string(90 * (n % 4)) +
                           " /Contents " + std::to_string(contentNum) + " 0 R >>");
            kids += std::to_string(page) + " 0 R ";
        }
        objs[node] = "<< /Type /Pages /Parent " + std::to_string(root) + " 0 R /Kids [" + kids +
                     "] /Count 100 >>";
        rootKids += std::to_string(node) + " 0 R ";
    }
    objs[root] =
        "<< /Type /Pages /Kids [" + rootKids + "] /Count " + std::to_string(kPages) + " >>";
    objs[catalog] = "<< /Type /Catalog /Pages " + std::to_string(root) + " 0 R >>";

    std::string out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<size_t> offsets(objs.size(), 0);
    for (size_t n = 1; n < objs.size(); ++n) {
        offsets[n] = out.size();
        out += std::to_string(n) + " 0 obj\n" + objs[n] + "\nendobj\n";
    }
    size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objs.size()) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t n = 1; n < objs.size(); ++n) {
        std::snprintf(line, sizeof(line), "%010zu 00000 n \n", offsets[n]);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objs.size()) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

const std::string& documentPath()
{
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/vc-bench-docs-" +
                        std::to_string(getpid()) + ".pdf";
        std::string data = makeDocument();
        FILE* f = std::fopen(p.c_str(), "wb");
        if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f)) {
            std::fprintf(stderr, "cannot write %s\n", p.c_str());
            std::exit(1);
        }
        std::atexit([] { unlink(documentPath().c_str()); });
        return p;
    }();
    return path;
}

// The R reference manual, or "" when r-doc-pdf is not installed.
std::string refmanPath()
{
    for (const char* p :
         {"/usr/share/R/doc/manual/refman.pdf", "/usr/share/doc/r-doc-pdf/manual/refman.pdf"}) {
        struct stat st;
        if (stat(p, &st) == 0 && S_ISREG(st.st_mode)) {
            return p;
        }
    }
    return "";
}

const char* kNoRefman = "refman.pdf not found: apt-get install r-doc-pdf";

// Opens file and reads every page's boxes, as pdf-inspect info does; the page count, or -1.
int openAndReadEveryPageBox(QVString* path, int expectedPages)
{
    XPDFDocument doc(path, nullptr, nullptr, nullptr);
    int pages = doc.pageCount();
    if (pages <= 0 || (expectedPages > 0 && pages != expectedPages)) {
        return -1;
    }
    double sum = 0;
    for (int n = 1; n <= pages; ++n) {
        Page* page = doc.getPage(n);
        if (page) {
            sum += page->getMediaBox()->y2 + page->getCropBox()->x2 + page->getRotate();
            doc.doneWithPage(n);
        }
    }
    benchmark::DoNotOptimize(sum);
    return pages;
}

void BM_OpenAndReadEveryPageBox(benchmark::State& state)
{
    QVAutoReleasePoolScope pool;
    QVString* path = new QVString(-1, documentPath().c_str());
    for (auto _ : state) {
        if (openAndReadEveryPageBox(path, kPages) < 0) {
            state.SkipWithError("page count");
            break;
        }
    }
    path->release();
}
BENCHMARK(BM_OpenAndReadEveryPageBox)->Unit(benchmark::kMillisecond);

// Runs a peer program on file by argument vector, its output discarded, once per iteration.
// Peers are timed by the wall clock: this process's own CPU time stays near zero.
void runPeer(benchmark::State& state, const char* program, const char* option,
             const std::string& file)
{
    std::vector<char*> argv = {const_cast<char*>(program), const_cast<char*>(option),
                               const_cast<char*>(file.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, program, &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError((std::string(program) + " is not installed").c_str());
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError((std::string(program) + " failed").c_str());
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}

// qpdf --show-npages on the same file.
void BM_QpdfShowNpages(benchmark::State& state)
{
    runPeer(state, "qpdf", "--show-npages", documentPath());
}
BENCHMARK(BM_QpdfShowNpages)->Unit(benchmark::kMillisecond)->UseRealTime();

// The R reference manual: many pages whose objects sit in object streams, so that reading the
// pages moves between several decoded streams.
void BM_RefmanOpenAndReadEveryPageBox(benchmark::State& state)
{
    std::string file = refmanPath();
    if (file.empty()) {
        state.SkipWithError(kNoRefman);
        return;
    }
    QVAutoReleasePoolScope pool;
    QVString* path = new QVString(-1, file.c_str());
    for (auto _ : state) {
        int pages = openAndReadEveryPageBox(path, 0);
        if (pages < 0) {
            state.SkipWithError("refman.pdf did not open");
            break;
        }
        state.counters["pages"] = pages;
    }
    path->release();
}
BENCHMARK(BM_RefmanOpenAndReadEveryPageBox)->Unit(benchmark::kMillisecond);

void BM_RefmanMutoolPages(benchmark::State& state)
{
    std::string file = refmanPath();
    if (file.empty()) {
        state.SkipWithError(kNoRefman);
        return;
    }
    runPeer(state, "mutool", "pages", file);
}
BENCHMARK(BM_RefmanMutoolPages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RefmanQpdfShowNpages(benchmark::State& state)
{
    std::string file = refmanPath();
    if (file.empty()) {
        state.SkipWithError(kNoRefman);
        return;
    }
    runPeer(state, "qpdf", "--show-npages", file);
}
BENCHMARK(BM_RefmanQpdfShowNpages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
