// OCR of scanned pages, one worker on one core: seconds per page split into render (the PDF
// page to pixels), engine start, recognition (straightening included), blocks (words,
// measurements, merging) and sheet (runs, layout, sheet model); then the whole conversion of
// the page's PDF by `vellumcore-cli convert --format xlsx --ocr --workers 1` (process start,
// reading, writing the workbook); beside `tesseract page.png out -l eng --psm 11` on the same
// 300-dpi image, in the same run. Both programs run with OMP_THREAD_LIMIT=1, pinned like the
// bench to --core; each figure is the fastest of --repeat runs, and the two ratios to
// tesseract close the table. Then the same pages on 1 and on 8 threads (all cores), each
// thread with an engine of its own, as the page workers have.
//
//   bench_ocr [--pages N] [--threads 8] [--core N] [--repeat N] [--keep]
//
// The pages are drawn by tests/fixtures/ocr/make_scan.py (paragraphs and a table, noise; every
// second page turned by 1.5 degrees, which is straightened, the others by 0.3, which is not)
// into a private temp folder, as PNG and as a one-page PDF holding the JPEG.
#include <fcntl.h>
#include <leptonica/allheaders.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "converter/base/options/QVPDFOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRScanResolution.h"
#include "imaging/ocr/QVOCRTesseract.h"
#include "imaging/ocr/QVOCRTesseractAPI.h"
#include "imaging/render/XPDFImageKit.h"
#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFPageParserOCR.h"
#include "xlsx/page/QVExcelPage.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

std::string tessdata()
{
    const char* root = std::getenv("VELLUMCORE_RESOURCE_ROOT");
    return std::string(root != nullptr && *root ? root : VC_RESOURCE_ROOT_DIR) +
           "/Resources.bundle/QVPDFOCR.bundle/tessdata";
}

// Runs argv with extra environment entries; wall seconds and peak RSS in MB, or -1.
bool runPeer(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
             double* seconds, double* peakMB)
{
    std::vector<std::string> envStrings(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) {
        envStrings.emplace_back(*e);
    }
    std::vector<char*> env, argv;
    for (auto& s : envStrings) {
        env.push_back(s.data());
    }
    env.push_back(nullptr);
    std::vector<std::string> copy(args);
    for (auto& s : copy) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return false;
    }
    int status = 0;
    struct rusage usage { };
    wait4(pid, &status, 0, &usage);
    *seconds = since(start);
    *peakMB = usage.ru_maxrss / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string pageSpec(const std::string& out, int n)
{
    std::string items;
    const char* words[] = {"Invoice", "quarter", "revenue",  "shipping", "balance",
                           "account", "payment", "customer", "delivery", "pending"};
    for (int line = 0; line < 24; ++line) {
        std::string text;
        for (int w = 0; w < 7; ++w) {
            text += std::string(w ? " " : "") + words[(line * 7 + w + n) % 10];
        }
        items += "{\"text\": \"" + text +
                 "\", \"x\": 150, \"y\": " + std::to_string(150 + line * 70) + ", \"size\": 42},";
    }
    for (int row = 0; row < 10; ++row) {
        for (int col = 0; col < 4; ++col) {
            const std::string cell = col == 0
                                         ? std::string(words[(row + n) % 10])
                                         : std::to_string((row + 1) * (col + 3) * 17 + n) + ".5";
            items += "{\"text\": \"" + cell + "\", \"x\": " + std::to_string(150 + col * 550) +
                     ", \"y\": " + std::to_string(1950 + row * 100) + ", \"size\": 42},";
        }
    }
    items.pop_back();
    return "{\"out\": \"" + out +
           "\", \"width\": 2550, \"height\": 3300, \"dpi\": 300, "
           "\"skew\": " +
           std::string(n % 2 ? "1.5" : "0.3") +
           ", \"noise\": 0.0005, \"seed\": " + std::to_string(n) +
           ", \"pdfImage\": \"dct\", \"items\": [" + items + "]}";
}

struct Split {
    double render = 0, start = 0, recognise = 0, blocks = 0, sheet = 0;
    double total() const { return render + start + recognise + blocks + sheet; }
};

// One page through the OCR pipeline, timed stage by stage.
Split runPage(const std::string& pdfPath, QVExcelDocument* document)
{
    Split s;
    QVAutoReleasePoolScope pool;
    PDFDoc doc(new GString(pdfPath.c_str()), nullptr, nullptr, nullptr);
    // The render includes choosing its resolution, as the OCR page parsers do: a scan is
    // drawn at its own.
    Clock::time_point t = Clock::now();
    Page* pdfPage = doc.getCatalog()->getPage(1);
    const int dpi = QVOCRPageResolution(pdfPage, 300);
    QVOCRImageBuffer image =
        XPDFImageKit_RenderPageToGreyOrColourBuffer(pdfPage, dpi, false, nullptr, nullptr);
    s.render = since(t);

    t = Clock::now();
    auto* engine = new QVOCRTesseract("eng", nullptr, nullptr, tessdata().c_str(),
                                      kQVOCRPageSegSparseText, kQVOCREngineLSTM);
    engine->setSourceResolution(static_cast<unsigned>(dpi));
    engine->wordMergeFactor = 1;
    s.start = since(t);

    t = Clock::now();
    engine->setEngineImage(image);
    engine->analyzeLayout();
    engine->recognize();
    s.recognise = since(t);

    t = Clock::now();
    QVArray* blocks = engine->getRecognizedBlocksByIteratorLevel();
    s.blocks = since(t);

    t = Clock::now();
    QVExcelPDFPageParserOCR parser(document, nullptr);
    parser.startPage(1);
    parser.imageScaleX = parser.imageScaleY = static_cast<float>(dpi) / 72.0f;
    parser.minConfidence = 50.0f;
    parser.collectBlocks(blocks);
    parser.page->setParsing(false);
    parser.page->createPageSheet();
    s.sheet = since(t);
    if (blocks != nullptr) {
        blocks->release();
    }
    engine->release();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    int pages = 4;
    int threads = 8;
    int repeat = 3;
    int core = std::max(1, int(std::thread::hardware_concurrency())) - 1;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--pages") && i + 1 < argc) {
            pages = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--core") && i + 1 < argc) {
            core = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--keep")) {
            keep = true;
        }
    }
    QVAutoReleasePoolScope pool;
    const char* root = std::getenv("VELLUMCORE_RESOURCE_ROOT");
    GlobalParams::XPDFSetupGlobalParams(
        (std::string(root != nullptr && *root ? root : VC_RESOURCE_ROOT_DIR) +
         "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile")
            .c_str());

    char pattern[] = "/tmp/bench-ocr-XXXXXX";
    const std::string dir = mkdtemp(pattern) != nullptr ? pattern : "";
    if (dir.empty()) {
        std::fprintf(stderr, "no temp folder\n");
        return 1;
    }
    std::vector<std::string> pdfs, pngs;
    for (int n = 0; n < pages; ++n) {
        const std::string base = dir + "/page" + std::to_string(n);
        for (const std::string& out : {base + ".pdf", base + ".png"}) {
            FILE* f = std::fopen((base + ".json").c_str(), "w");
            std::fputs(pageSpec(out, n).c_str(), f);
            std::fclose(f);
            double s = 0, mb = 0;
            runPeer({"/usr/bin/python3", VC_FIXTURES_DIR "/ocr/make_scan.py", base + ".json"}, {},
                    &s, &mb);
        }
        pdfs.push_back(base + ".pdf");
        pngs.push_back(base + ".png");
    }

    QVString format(4L, "xlsx");
    const std::string destination = dir + "/out.xlsx";
    QVString dest(static_cast<long>(destination.size()), destination.c_str());
    auto* document = new QVExcelDocument(&format, &dest, pages);

    // One core for the page table: this process and the programs it starts (which inherit the
    // mask); the rates below get every core back.
    cpu_set_t allCores;
    CPU_ZERO(&allCores);
    sched_getaffinity(0, sizeof allCores, &allCores);
    cpu_set_t oneCore;
    CPU_ZERO(&oneCore);
    CPU_SET(core, &oneCore);
    if (sched_setaffinity(0, sizeof oneCore, &oneCore) != 0) {
        std::fprintf(stderr, "cannot pin to core %d; the page table runs unpinned\n", core);
    }
    const std::vector<std::string> oneThread = {"OMP_THREAD_LIMIT=1"};
    std::printf("on core %d, fastest of %d runs; skew in degrees\n", core, repeat);
    std::printf("page skew  render  start  recog  blocks  sheet   total |    cli | tesseract  "
                "peakMB\n");
    Split sum;
    double peerSum = 0, cliSum = 0;
    for (int n = 0; n < pages; ++n) {
        Split s;
        double peer = 1e30, peerMB = 0, cli = 1e30;
        for (int r = 0; r < repeat; ++r) {
            const Split run = runPage(pdfs[n], document);
            if (r == 0 || run.total() < s.total()) {
                s = run;
            }
            double seconds = 0, mb = 0;
            if (runPeer({VC_CLI_PATH, "convert", pdfs[n], "--format", "xlsx", "--ocr", "--workers",
                         "1", "--out", dir + "/cli.xlsx", "--overwrite"},
                        oneThread, &seconds, &mb)) {
                cli = std::min(cli, seconds);
            }
            if (runPeer({"tesseract", pngs[n], dir + "/peer", "-l", "eng", "--psm", "11"},
                        oneThread, &seconds, &mb) &&
                seconds < peer) {
                peer = seconds;
                peerMB = mb;
            }
        }
        std::printf("%4d %4.1f  %6.3f %6.3f %6.3f  %6.3f %6.3f  %6.3f | %6.3f | %9.3f  %6.1f\n",
                    n + 1, n % 2 ? 1.5 : 0.3, s.render, s.start, s.recognise, s.blocks, s.sheet,
                    s.total(), cli, peer, peerMB);
        sum.render += s.render;
        sum.start += s.start;
        sum.recognise += s.recognise;
        sum.blocks += s.blocks;
        sum.sheet += s.sheet;
        peerSum += peer;
        cliSum += cli;
    }
    std::printf("mean       %6.3f %6.3f %6.3f  %6.3f %6.3f  %6.3f | %6.3f | %9.3f\n",
                sum.render / pages, sum.start / pages, sum.recognise / pages, sum.blocks / pages,
                sum.sheet / pages, sum.total() / pages, cliSum / pages, peerSum / pages);
    std::printf("ratio to tesseract: pipeline %.3f, vellumcore-cli %.3f\n", sum.total() / peerSum,
                cliSum / peerSum);
    sched_setaffinity(0, sizeof allCores, &allCores);

    // Rate with 1 and with `threads` workers over the same pages (each worker its own engine).
    for (int workers : {1, threads}) {
        std::atomic<int> next{0};
        const Clock::time_point t = Clock::now();
        std::vector<std::thread> team;
        for (int w = 0; w < workers; ++w) {
            team.emplace_back([&] {
                QVAutoReleasePoolScope threadPool;
                for (int n = next++; n < pages; n = next++) {
                    runPage(pdfs[n], document);
                }
            });
        }
        for (std::thread& th : team) {
            th.join();
        }
        const double seconds = since(t);
        std::printf("%d worker(s): %.2f s, %.3f pages/s (%u cores)\n", workers, seconds,
                    pages / seconds, std::thread::hardware_concurrency());
    }
    document->removeWorkFolder();
    document->release();
    if (!keep) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    } else {
        std::printf("pages kept in %s\n", dir.c_str());
    }
    return 0;
}
