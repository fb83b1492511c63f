// The word-processing page parser on Debian's R reference manual (r-doc-pdf): set-up, scan and
// the page stages of the first N pages (default 200) through the real page driver with a
// page-model-only exporter, on 1 and 8 workers, beside `mutool draw -F stext` on the same
// pages in the same run. Each configuration runs in a fresh process (this program re-executes
// itself), so that the peak resident size wait4 reports is that configuration's alone. Then a
// page of 20,000 strings, generated here, timed alone in process (the fastest of five), beside
// mutool on the same page. Last, pages of N one-glyph runs at random places (default 10,000,
// 50,000 and 99,000): each through the page driver on one worker, through vellumcore-cli to
// DOCX and to TXT when it stands beside this program (../bin), and through pdftotext.
//
//   bench_docx_page [--file PDF] [--pages N] [--workers 1,8] [--scattered 10000,50000,99000]
//                   [--scattered-only]
//   bench_docx_page --write-scattered N OUT.pdf    writes the page of N scattered runs and exits
//
// wall_s covers the whole process (start and document open included); pages/s is pages over
// wall_s; rss_MB the peak resident size; per worker the peak divided by the workers.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"
#include "converter/base/driver/QVHalvernMultiThread.h"
#include "converter/base/driver/QVHalvernMultiThreadDelegate.h"
#include "converter/base/options/QVPDFOptions.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/config/GlobalParams.h"
#include "platform/paths/QVPlatformPaths.h"
#include "tests/docx/analysis/support/DocxModelExporter.h"
#include "tests/support/PdfBuilder.h"

namespace {

struct Measure {
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    long maxRssKB = 0;
    std::string out;
};

// argv in a fresh process, standard output kept, standard error discarded.
Measure spawnMeasured(std::vector<std::string> args)
{
    Measure m;
    const BenchProcess p = benchRunProcess(std::move(args), m.out, size_t(1) << 16);
    m.ok = p.ok;
    m.wall = p.wall;
    m.cpu = p.cpu;
    m.maxRssKB = p.maxRssKB;
    return m;
}

// Whether the driver's run ended well.
struct EndListener : QVHalvernMultiThreadDelegate {
    void didStartConversion(QVHalvernMultiThread*, bool, char*) override { }
    void didEndConversion(QVHalvernMultiThread*, bool okA, char*) override { ok = okA; }
    void didEndPageIndex(QVHalvernMultiThread*, int, int, bool, char*) override { }
    void willSaveDoc(QVHalvernMultiThread*) override { }
    void catchException(QVHalvernMultiThread*, void*) override { }
    bool ok = false;
};

// The child: the pages through the driver; prints "pages N runs R".
int runChild(const std::string& file, int pages, int workers)
{
    docxtest::DocxModelDocument document;
    document.describe = false;
    docxtest::DocxModelExporter exporter(&document);
    QVPDFOptions options;
    options.threadCount = workers;
    EndListener listener;
    QVHalvernMultiThread driver(&listener);
    QVAutoReleasePoolScope pool;
    QVString* path = new QVString(-1, file.c_str());
    QVString* code = new QVString(-1, docxtest::kDocxModelCode);
    // The page-model document writes nothing there.
    QVString* dest = new QVString(-1, "/tmp/vc-bench-docx-page-unused");
    auto* indexes = new QVArray();
    for (int i = 1; i <= pages; ++i) {
        indexes->addObject(i);
    }
    const bool taken =
        driver.convertPDFAtPath(&exporter, path, nullptr, indexes, code, dest, &options);
    for (QVObject* o : {static_cast<QVObject*>(path), static_cast<QVObject*>(code),
                        static_cast<QVObject*>(dest), static_cast<QVObject*>(indexes)}) {
        o->release();
    }
    if (!taken || !listener.ok) {
        return 1;
    }
    std::printf("pages %zu runs %lld\n", document.pages.size(), document.runCount.load());
    return 0;
}

// A Letter page of the content, with Helvetica as /F1.
std::string letterPagePdf(const std::string& content)
{
    return testsupport::pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R "
         ">> >> /Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// A page of `strings` strings of two letters, 100 to a line, in 4-point Helvetica.
std::string manyStringsPdf(int strings)
{
    std::string content = "BT /F1 4 Tf\n";
    char line[64];
    for (int i = 0; i < strings; ++i) {
        const int row = i / 100, col = i % 100;
        std::snprintf(line, sizeof line, "1 0 0 1 %d %.1f Tm (ab) Tj\n", 6 + col * 6,
                      785.0 - row * 3.9);
        content += line;
    }
    content += "ET";
    return letterPagePdf(content);
}

// The page parsed five times in this process; the fastest counts. Prints seconds and runs.
void timeManyStrings(const std::string& path)
{
    const std::string cmap =
        qv_platform_resource_root() + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile";
    GlobalParams::XPDFSetupGlobalParams(cmap.c_str());
    QVAutoReleasePoolScope pool;
    QVString* file = new QVString(-1, path.c_str());
    XPDFDocument doc(file, nullptr, nullptr, nullptr);
    file->release();
    double best = 1e9;
    long long runs = 0;
    for (int i = 0; i < 5; ++i) {
        QVDocxPDFPageParser parser(nullptr, nullptr);
        const double start = benchNow();
        parser.convertPDFPage(doc.getPage(1), 1, true, true, true);
        best = std::min(best, benchNow() - start);
        runs = parser.docxPage() != nullptr ? parser.docxPage()->allRunTextArray->count() : -1;
    }
    std::printf("20,000-string page: parser %.3f s (%lld runs), best of 5\n", best, runs);
}

// One Letter page of n one-glyph runs of 3-point text, each placed alone at a random point
// (a fixed seed: every run of the benchmark reads the same page).
std::string scatteredRunsPdf(int n)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> x(5, 605);
    std::uniform_real_distribution<double> y(5, 785);
    std::string content = "BT /F1 3 Tf\n";
    char line[80];
    for (int i = 0; i < n; ++i) {
        const double at = x(random);
        std::snprintf(line, sizeof line, "1 0 0 1 %.2f %.2f Tm (%c) Tj\n", at, y(random),
                      'A' + i % 26);
        content += line;
    }
    content += "ET";
    return letterPagePdf(content);
}

void printRow(const std::string& road, const Measure& m)
{
    std::printf("%-36s %8.2f %8.2f %8.1f  %s\n", road.c_str(), m.wall, m.cpu, m.maxRssKB / 1024.0,
                m.ok ? "" : "FAILED");
}

// The scattered pages through each road, one process per road and size.
void timeScattered(const std::string& self, const std::vector<int>& sizes)
{
    const std::string dir = self.substr(0, self.rfind('/'));
    const std::string cli = dir + "/../bin/vellumcore-cli";
    const bool haveCli = access(cli.c_str(), X_OK) == 0;
    const std::string base = "/tmp/vc-bench-scattered-" + std::to_string(getpid());
    std::printf("\nscattered one-glyph runs, one page, one worker\n");
    // CPU time beside wall time: on a busy machine it is the steadier figure.
    std::printf("%-36s %8s %8s %8s\n", "road", "wall_s", "cpu_s", "rss_MB");
    for (int n : sizes) {
        const std::string pdf = base + "-" + std::to_string(n) + ".pdf";
        {
            std::ofstream out(pdf, std::ios::binary);
            out << scatteredRunsPdf(n);
        }
        const std::string label = std::to_string(n) + " runs: ";
        printRow(label + "page model", spawnMeasured({self, "--child", pdf, "1", "1"}));
        for (const char* format : {"docx", "txt"}) {
            if (!haveCli) {
                continue;
            }
            const std::string result = base + "-out." + format;
            printRow(label + "vellumcore-cli " + format,
                     spawnMeasured({cli, "convert", pdf, "--format", format, "--workers", "1",
                                    "--out", result}));
            std::remove(result.c_str());
        }
        printRow(label + "pdftotext", spawnMeasured({"pdftotext", pdf, "/dev/null"}));
        std::remove(pdf.c_str());
    }
}

std::vector<int> parseList(const char* text)
{
    std::vector<int> out;
    for (const char* p = text; *p != '\0';) {
        out.push_back(std::atoi(p));
        const char* comma = std::strchr(p, ',');
        p = comma != nullptr ? comma + 1 : p + std::strlen(p);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::string file = benchReferenceManual();
    int pages = 200;
    std::vector<int> workers = {1, 8};
    std::vector<int> scattered = {10000, 50000, 99000};
    bool scatteredOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--child" && i + 3 < argc) {
            return runChild(argv[i + 1], std::atoi(argv[i + 2]), std::atoi(argv[i + 3]));
        } else if (a == "--file" && i + 1 < argc) {
            file = argv[++i];
        } else if (a == "--pages" && i + 1 < argc) {
            pages = std::atoi(argv[++i]);
        } else if (a == "--workers" && i + 1 < argc) {
            workers = parseList(argv[++i]);
        } else if (a == "--scattered" && i + 1 < argc) {
            scattered = parseList(argv[++i]);
        } else if (a == "--scattered-only") {
            scatteredOnly = true;
        } else if (a == "--write-scattered" && i + 2 < argc) {
            std::ofstream out(argv[i + 2], std::ios::binary);
            out << scatteredRunsPdf(std::atoi(argv[i + 1]));
            return out ? 0 : 1;
        } else {
            std::fprintf(stderr, "usage: bench_docx_page [--file PDF] [--pages N] [--workers 1,8] "
                                 "[--scattered 10000,50000,99000] [--scattered-only]\n"
                                 "       bench_docx_page --write-scattered N OUT.pdf\n");
            return 2;
        }
    }
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return 1;
    }
    if (scatteredOnly) {
        timeScattered(self, scattered);
        return 0;
    }
    if (file.empty()) {
        std::fprintf(stderr, "refman.pdf of r-doc-pdf is missing\n");
        return 1;
    }
    std::printf("%s, pages 1-%d\n", file.c_str(), pages);
    std::printf("%-28s %8s %8s %8s %14s\n", "road", "wall_s", "pages/s", "rss_MB", "rss_MB/worker");
    for (int w : workers) {
        Measure m =
            spawnMeasured({self, "--child", file, std::to_string(pages), std::to_string(w)});
        std::printf("%-28s %8.2f %8.1f %8.1f %14.1f  %s%s",
                    ("docx page model, " + std::to_string(w) + " workers").c_str(), m.wall,
                    pages / m.wall, m.maxRssKB / 1024.0, m.maxRssKB / 1024.0 / w,
                    m.ok ? "" : "FAILED ", m.out.c_str());
    }
    Measure peer = spawnMeasured({"mutool", "draw", "-q", "-F", "stext", "-o", "/dev/null", file,
                                  "1-" + std::to_string(pages)});
    std::printf("%-28s %8.2f %8.1f %8.1f %14s  %s\n", "mutool draw -F stext", peer.wall,
                pages / peer.wall, peer.maxRssKB / 1024.0, "-", peer.ok ? "" : "FAILED");

    const std::string many = "/tmp/vc-bench-docx-20000-" + std::to_string(getpid()) + ".pdf";
    {
        std::ofstream out(many, std::ios::binary);
        out << manyStringsPdf(20000);
    }
    timeManyStrings(many);
    Measure manyPeer =
        spawnMeasured({"mutool", "draw", "-q", "-F", "stext", "-o", "/dev/null", many, "1"});
    std::printf("20,000-string page: mutool draw -F stext %.3f s (whole process)\n", manyPeer.wall);
    std::remove(many.c_str());
    timeScattered(self, scattered);
    return 0;
}
