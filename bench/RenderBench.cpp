// The page renderer alone, through the one entry OCR, page images and previews use: every page
// of a PDF rendered into a fresh RGBA buffer at a resolution, one worker, the buffers freed as
// they come. Prints pages per second, the process's peak resident size and its resident size
// before and after the renders, one line:
//
//   bench_render FILE [--dpi D] [--aliased] [--repeat R] [--digest]
//   bench_render FILE --peers [--dpi D] [--runs N]
//
// --repeat runs the whole document R times in one process, to show that the resident size
// does not grow with the pages rendered. --digest adds a digest of every page's pixels (FNV-1a,
// 64 bits, one per page and one over them all), so that a change meant only to be faster can
// be seen to leave the pixels alone.
//
// --peers times whole processes in turn, N times each (5 by default), in the same run: this
// program rendering every page, `mutool draw -F pnm` and `pdftoppm` (PPM) writing every page
// uncompressed into a private folder, each one worker on the CPU this program is given (run it
// under `taskset -c C` for one core). It prints the median CPU and wall seconds of each and
// ours over each peer's, CPU against CPU.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "imaging/render/PageRenderer.h"
#include "pdf/document/XPDFDocument.h"

namespace {

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;

uint64_t fnv1a(uint64_t hash, const unsigned char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    }
    return hash;
}

long peakKiB()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Timed {
    std::string name;
    std::vector<std::string> args;
    std::vector<double> cpu;
    std::vector<double> wall;
    std::string note;
};

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int comparePeers(const char* self, const char* file, int dpi, int runs)
{
    char pattern[] = "/tmp/bench-render-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::fputs("bench_render: no private folder\n", stderr);
        return 1;
    }
    const std::string folder = pattern;
    const std::string resolution = std::to_string(dpi);
    std::vector<Timed> tools = {
        {"ours", {self, file, "--dpi", resolution}, {}, {}, {}},
        {"mutool",
         {"mutool", "draw", "-q", "-r", resolution, "-F", "pnm", "-o", folder + "/m%d.pnm", file},
         {},
         {},
         {}},
        {"pdftoppm", {"pdftoppm", "-r", resolution, file, folder + "/p"}, {}, {}, {}},
    };
    for (int run = 0; run < runs; ++run) {
        for (Timed& tool : tools) {
            std::string out;
            const BenchProcess p = benchRunProcess(tool.args, out, 4096);
            if (p.ok) {
                tool.cpu.push_back(p.cpu);
                tool.wall.push_back(p.wall);
            } else if (tool.note.empty()) {
                tool.note = p.note.empty() ? "failed" : p.note;
            }
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
                std::filesystem::remove(entry.path(), error);
            }
        }
    }
    std::filesystem::remove_all(folder);
    std::printf("%s at %d dpi, median of %d runs each, one worker:\n", file, dpi, runs);
    const double ours = median(tools[0].cpu);
    for (const Timed& tool : tools) {
        if (tool.cpu.empty()) {
            std::printf("  %-9s did not run: %s\n", tool.name.c_str(), tool.note.c_str());
            continue;
        }
        const double cpu = median(tool.cpu);
        std::printf("  %-9s cpu %.3f s  wall %.3f s", tool.name.c_str(), cpu, median(tool.wall));
        if (&tool != &tools[0] && cpu > 0 && ours > 0) {
            std::printf("  ours / %s %.2f", tool.name.c_str(), ours / cpu);
        }
        std::printf("\n");
    }
    return tools[0].cpu.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: bench_render FILE [--dpi D] [--aliased] [--repeat R] [--digest]\n"
                   "       bench_render FILE --peers [--dpi D] [--runs N]\n",
                   stderr);
        return 2;
    }
    int dpi = 150;
    bool aliased = false;
    bool digest = false;
    bool peers = false;
    int runs = 5;
    int repeat = 1;
    for (int i = 2; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--dpi") && i + 1 < argc) {
            dpi = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--aliased")) {
            aliased = true;
        } else if (!std::strcmp(argv[i], "--digest")) {
            digest = true;
        } else if (!std::strcmp(argv[i], "--peers")) {
            peers = true;
        } else if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        }
    }
    if (peers) {
        // The running program itself, wherever it was started from.
        return comparePeers("/proc/self/exe", argv[1], dpi, runs);
    }
    QVAutoReleasePoolScope pool;
    QVString* path = new QVString(-1, argv[1]);
    XPDFDocument* doc = new XPDFDocument(path, nullptr, nullptr, nullptr);
    path->release();
    if (!doc->isOpenSuccess()) {
        std::fprintf(stderr, "bench_render: cannot open %s\n", argv[1]);
        delete doc;
        return 1;
    }
    const int pages = doc->pageCount();
    int rendered = 0;
    long afterFirst = 0;
    uint64_t all = kFnvOffset;
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeat; ++r) {
        for (int n = 1; n <= pages; ++n) {
            const PageRenderBuffer buffer =
                PageRenderer::renderToBuffer(doc->getPage(n), dpi, !aliased);
            rendered += buffer.isComplete() ? 1 : 0;
            if (digest && r == 0 && !buffer.isEmpty()) {
                const uint64_t page = fnv1a(kFnvOffset, buffer.pixels(),
                                            buffer.bytesPerRow() * size_t(buffer.height()));
                std::printf("page %d digest %016llx\n", n, static_cast<unsigned long long>(page));
                all = fnv1a(all, reinterpret_cast<const unsigned char*>(&page), sizeof page);
            }
        }
        if (r == 0) {
            afterFirst = residentKiB();
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (digest) {
        std::printf("digest %016llx\n", static_cast<unsigned long long>(all));
    }
    std::printf("pages %d of %d at %d dpi in %.3f s: %.2f pages/s; resident %ld KiB after the "
                "first pass, %ld KiB at the end; peak %ld KiB\n",
                rendered, pages * repeat, dpi, seconds, rendered / seconds, afterFirst,
                residentKiB(), peakKiB());
    delete doc;
    return rendered == pages * repeat ? 0 : 1;
}
