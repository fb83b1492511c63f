// The page renderer alone, through the one entry OCR, page images and previews use: every page
// of a PDF rendered into a fresh RGBA buffer at a resolution, one worker, the buffers freed as they come. Prints pages
// per second, the process's peak resident size and its resident size before and after the
// renders, one line; the peer renderers are timed beside it from outside the process (see
// RenderFigures.sh):
//
//   bench_render FILE [--dpi D] [--aliased] [--repeat R] [--digest]
//
// --repeat runs the whole document R times in one process, to show that the resident size
// does not grow with the pages rendered. --digest adds a digest of every page's pixels (FNV-1a,
// 64 bits, one per page and one over them all), so that a change meant only to be faster can
// be seen to leave the pixels alone.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: bench_render FILE [--dpi D] [--aliased] [--repeat R] [--digest]\n",
                   stderr);
        return 2;
    }
    int dpi = 150;
    bool aliased = false;
    bool digest = false;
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
        }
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
