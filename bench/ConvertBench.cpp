// Whole conversions of Debian's R reference manual (package r-doc-pdf, 2,415 pages) through the
// page driver with 1, 2, 4 and 8 workers, beside pdftotext -layout and mutool draw -F txt on the
// same pages in the same run. The roads:
//   scan  - a scan-only exporter: every page through XPDFScanner, text events counted;
//   xlsx  - the real spreadsheet conversion through the wrapper, into a private temp folder
//           (also, when asked: csv, and xlsx-one / csv-one, all pages in one sheet);
//   pptx  - the real presentation conversion through the wrapper, likewise;
//   docx, txt - the real word-processing and plain-text conversions through the wrapper,
//           likewise; with 8 among the worker counts also eight single-worker processes at
//           once, each converting an eighth of the pages (the speed the page workers of one
//           process aim for), and a generated page of 20,000 runs converted alone;
//   peers - pdftotext -layout and mutool draw -F txt on the same pages; with the pptx, docx or
//           txt road also mutool convert -F docx (mupdf's own office output, all page counts,
//           and the page of 20,000 runs), and with the pptx road LibreOffice's PDF import to
//           PPTX (on the small page count only: it is slow).
// Each configuration runs in a fresh process (this program re-executes itself), so that the
// peak resident size that wait4 reports belongs to that configuration alone; the peers are
// measured the same way. Wall time covers the whole process, start and document open
// included, as a user running the command would see it.
//
// With --images, instead: 100 generated image-heavy pages (photos, overlapping and clipped
// pictures, a shading, shapes, a little text on each; written at bench time) converted to DOCX
// and PPTX with 1 and 8 workers (or --workers), beside mutool convert -F docx and LibreOffice's
// PDF import to PPTX on the same file, and a generated page of 1,500 picture strips converted
// alone; the peak RSS per worker of each.
//
//   bench_convert [--file PDF] [--small N] [--workers 1,2,4,8]
//                 [--roads peers,scan,xlsx,pptx,docx,txt] [--repeat R] [--skip-graphics]
//   bench_convert --images [--workers 1,8] [--repeat R] [--no-peers]
//   bench_convert --startup [--file ONE-PAGE.pdf] [--repeat R]   (ConvertBenchStartup.cpp)
// prints one table and the goal checks. wall_s is the whole process, conv_s the conversion call
// inside it (without process start, engine set-up and the page count), save_s the end of it from
// the about-to-save event (packaging the workbook). With --repeat the
// fastest of R runs counts (the machine is shared; the fastest run is the one least disturbed)
// and the largest peak RSS. busy is cpu_s / wall_s: the cores the process kept working on
// average; well below the worker count, the workers waited (locks, serial phases, a loaded
// machine).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchProcess.h"
#include "bench/ConvertBenchStartup.h"
#include "bench/ImageHeavyPages.h"
#include "converter/base/driver/QVHalvernMultiThread.h"
#include "converter/base/driver/QVHalvernMultiThreadDelegate.h"
#include "converter/base/exporters/QVPDFExporter.h"
#include "converter/base/options/QVPDFOptions.h"
#include "facade/QVPDF2AllConverterWrapper.h"
#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "platform/mainqueue/QVMainQueue.h"

namespace {

const char* const kResultTag = "RESULT";

// A private folder (mode 0700 by mkdtemp) removed with its contents; only this program's own.
class TempFolder {
public:
    explicit TempFolder(const char* stem)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) {
            path = buf.data();
        }
    }
    ~TempFolder()
    {
        if (!path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path;
};

// ---------------------------------------------------------------- the child's scan road

class TextCounter : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override
    {
        ++texts;
    }
    long long texts = 0;
};

// Scans every page it is given and counts the text events; writes nothing.
class ScanOnlyExporter : public QVPDFExporter {
public:
    ScanOnlyExporter(QVString* folder, bool skip) : workFolder(folder), skipGraphics(skip) { }

    bool convertPDFPage(Page* page, int pageIndex, int, int, std::atomic<bool>* cancel,
                        bool) override
    {
        TextCounter counter;
        XPDFScanner scanner(&counter, workFolder, cancel);
        const int result = scanner.scanPageAtIndex(page, pageIndex - 1, skipGraphics, true);
        texts.fetch_add(counter.texts);
        return result == kXPDFScanDone;
    }
    bool mergeDocumentPageTempFileInOrderIfReady() override
    {
        merged.fetch_add(1);
        return true;
    }
    int getMergePagesCount() override { return merged.load(); }
    int convertPDFEnd(QVPDFInfo*) override { return 0; }

    QVString* workFolder;
    bool skipGraphics;
    std::atomic<long long> texts{0};
    std::atomic<int> merged{0};
};

class DriverListener : public QVHalvernMultiThreadDelegate {
public:
    void didStartConversion(QVHalvernMultiThread*, bool, char*) override { }
    void didEndConversion(QVHalvernMultiThread*, bool isOk, char* text) override
    {
        ok = isOk;
        message = text ? text : "";
    }
    void didEndPageIndex(QVHalvernMultiThread*, int, int, bool isOk, char*) override
    {
        if (!isOk) {
            failed.fetch_add(1);
        }
        const double t = benchNow();
        double none = 0;
        firstPage.compare_exchange_strong(none, t);
        lastPage.store(t);
    }
    void willSaveDoc(QVHalvernMultiThread*) override { }
    void catchException(QVHalvernMultiThread*, void*) override { }

    bool ok = false;
    std::string message;
    std::atomic<int> failed{0};
    std::atomic<double> firstPage{0};
    std::atomic<double> lastPage{0};
};

struct ChildResult {
    bool ok = false;
    int pages = 0;
    int failed = 0;
    long long texts = 0;
    long long outputBytes = 0;
    double seconds = 0;
    // From the about-to-save event to the end: packaging (zip) or moving the CSV folder.
    double saveSeconds = 0;
    // From the start to the first page's end (opening, worker copies, first page) and from the
    // last page's end to the end (merge, packaging).
    double headSeconds = 0;
    double tailSeconds = 0;
    std::string message;
};

ChildResult runScanRoad(const std::string& file, int workers, int pages, bool skipGraphics)
{
    ChildResult r;
    TempFolder work("vc-bench-convert");
    QVAutoReleasePoolScope pool;
    QVString* path = new QVString(-1, file.c_str());
    QVString* folder = new QVString(-1, work.path.c_str());
    QVString* format = new QVString(-1, "scan");
    QVArray* indexes = new QVArray();
    for (int p = 1; p <= pages; ++p) {
        QVNumber* n = new QVNumber(p);
        indexes->addObject(n);
        n->release();
    }
    QVPDFOptions options;
    options.threadCount = workers;
    DriverListener listener;
    ScanOnlyExporter exporter(folder, skipGraphics);
    {
        QVHalvernMultiThread driver(&listener);
        const double start = benchNow();
        const bool started =
            driver.convertPDFAtPath(&exporter, path, nullptr, indexes, format, folder, &options);
        const double end = benchNow();
        r.seconds = end - start;
        if (listener.firstPage.load() > 0) {
            r.headSeconds = listener.firstPage.load() - start;
            r.tailSeconds = end - listener.lastPage.load();
        }
        r.ok = started && listener.ok;
        r.message = started ? listener.message : "the driver refused the request";
    }
    r.pages = exporter.getMergePagesCount();
    r.failed = listener.failed.load();
    r.texts = exporter.texts.load();
    indexes->release();
    format->release();
    folder->release();
    path->release();
    return r;
}

// ---------------------------------------------------------------- the child's xlsx road

// Converts pages first..last (1-based) through the wrapper into a private folder.
ChildResult runWrapperRoad(const std::string& file, int workers, int first, int last,
                           const char* format, bool allInOne)
{
    ChildResult r;
    TempFolder work("vc-bench-convert");
    const std::string dest = work.path + "/refman." + format;
    std::vector<int> indexes;
    for (int p = first; p <= last; ++p) {
        indexes.push_back(p);
    }
    const int pages = static_cast<int>(indexes.size());
    QVPDFOptions options;
    options.threadCount = workers;
    options.excelOptions->allInOneSheet = allInOne;
    QVMainQueue queue;
    bool done = false;
    int failed = 0;
    double willSave = 0;
    double firstPage = 0;
    double lastPage = 0;
    {
        QVPDF2AllConverterWrapper wrapper(&queue);
        const double start = benchNow();
        wrapper.convertPDFAtPath(
            file, std::nullopt, indexes, format, dest, &options, true, nullptr,
            [&](long, long, bool ok, const std::string&) {
                if (!ok) {
                    ++failed;
                }
                lastPage = benchNow();
                if (firstPage == 0) {
                    firstPage = lastPage;
                }
            },
            [&willSave] { willSave = benchNow(); },
            [&](bool ok, const std::string& message) {
                done = true;
                r.ok = ok;
                r.message = message;
            });
        while (!queue.runUntil([&] { return done; }, std::chrono::milliseconds(60000))) {
        }
        const double end = benchNow();
        r.seconds = end - start;
        r.saveSeconds = willSave > 0 ? end - willSave : 0;
        if (firstPage > 0) {
            r.headSeconds = firstPage - start;
            r.tailSeconds = end - lastPage;
        }
    }
    r.pages = pages - failed;
    r.failed = failed;
    std::error_code ec;
    if (std::filesystem::is_regular_file(dest, ec)) {
        r.outputBytes = static_cast<long long>(std::filesystem::file_size(dest, ec));
    } else if (std::filesystem::is_directory(dest, ec)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dest, ec)) {
            if (entry.is_regular_file(ec)) {
                r.outputBytes += static_cast<long long>(entry.file_size(ec));
            }
        }
    }
    if (r.ok && r.outputBytes == 0) {
        r.ok = false;
        r.message = "no output was written";
    }
    return r;
}

int pageCountOf(const std::string& file)
{
    QVAutoReleasePoolScope pool;
    QVString* path = new QVString(-1, file.c_str());
    XPDFDocument doc(path, nullptr, nullptr, nullptr);
    const int count = doc.isOpenSuccess() ? doc.pageCount() : 0;
    path->release();
    return count;
}

int childMain(const std::string& road, const std::string& file, int workers, int first, int last,
              bool skipGraphics)
{
    ChildResult r;
    if (road == "scan") {
        r = runScanRoad(file, workers, last, skipGraphics);
    } else if (road == "xlsx-one") {
        r = runWrapperRoad(file, workers, first, last, "xlsx", true);
    } else if (road == "csv-one") {
        r = runWrapperRoad(file, workers, first, last, "csv", true);
    } else {
        r = runWrapperRoad(file, workers, first, last, road.c_str(), false);
    }
    // The message may hold blanks: it goes last on the line.
    printf("\n%s ok=%d pages=%d failed=%d texts=%lld bytes=%lld seconds=%.3f save=%.3f "
           "head=%.3f tail=%.3f message=%s\n",
           kResultTag, r.ok ? 1 : 0, r.pages, r.failed, r.texts, r.outputBytes, r.seconds,
           r.saveSeconds, r.headSeconds, r.tailSeconds, r.message.c_str());
    fflush(stdout);
    return r.ok ? 0 : 1;
}

// ---------------------------------------------------------------- the parent

struct Measure {
    bool ran = false;
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    long maxRssKB = 0;
    ChildResult child;
    std::string note;
};

// Runs argv in a fresh process with standard error discarded and standard output read into
// `out`; wall time from spawn to reaping, CPU time and peak RSS from wait4.
Measure spawnMeasured(std::vector<std::string> args, std::string& out)
{
    const BenchProcess p = benchRunProcess(std::move(args), out);
    Measure m;
    m.ran = p.ran;
    m.ok = p.ok;
    m.wall = p.wall;
    m.cpu = p.cpu;
    m.maxRssKB = p.maxRssKB;
    m.note = p.note;
    return m;
}

void parseChild(const std::string& out, Measure& m)
{
    const size_t at = out.rfind(std::string("\n") + kResultTag + " ");
    if (at == std::string::npos) {
        if (m.note.empty()) {
            m.note = "no result line";
        }
        m.ok = false;
        return;
    }
    const std::string line = out.substr(at + 1);
    auto field = [&](const char* name) -> std::string {
        const std::string key = std::string(" ") + name + "=";
        const size_t p = line.find(key);
        if (p == std::string::npos) {
            return "";
        }
        const size_t s = p + key.size();
        if (std::strcmp(name, "message") == 0) {
            std::string rest = line.substr(s);
            while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) {
                rest.pop_back();
            }
            return rest;
        }
        return line.substr(s, line.find(' ', s) - s);
    };
    m.child.ok = field("ok") == "1";
    m.child.pages = std::atoi(field("pages").c_str());
    m.child.failed = std::atoi(field("failed").c_str());
    m.child.texts = std::atoll(field("texts").c_str());
    m.child.outputBytes = std::atoll(field("bytes").c_str());
    m.child.seconds = std::atof(field("seconds").c_str());
    m.child.saveSeconds = std::atof(field("save").c_str());
    m.child.headSeconds = std::atof(field("head").c_str());
    m.child.tailSeconds = std::atof(field("tail").c_str());
    m.child.message = field("message");
    if (!m.child.ok) {
        m.ok = false;
        m.note = m.child.message.empty() ? "the conversion failed" : m.child.message;
    }
}

std::string loadAverage()
{
    FILE* f = fopen("/proc/loadavg", "r");
    if (!f) {
        return "?";
    }
    char buf[128] = {};
    if (!fgets(buf, sizeof buf, f)) {
        buf[0] = '\0';
    }
    fclose(f);
    std::string s = buf;
    while (!s.empty() && s.back() == '\n') {
        s.pop_back();
    }
    return s;
}

std::vector<int> parseList(const std::string& text)
{
    std::vector<int> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            comma = text.size();
        }
        const int v = std::atoi(text.substr(start, comma - start).c_str());
        if (v >= 1 && v <= 16) {
            values.push_back(v);
        }
        start = comma + 1;
    }
    return values;
}

struct Row {
    std::string road;
    int workers = 0;
    int pages = 0;
    Measure m;
    // More than one: that many single-worker processes at once, each doing its share of the
    // pages; the peak RSS is then the largest of theirs.
    int processes = 1;
};

// Runs one single-worker child per share of pages 1..pages, all at once: the wall time is from
// the first start to the last end, the CPU time and the counts are summed.
Measure measureShares(const std::string& self, const std::string& road, const std::string& file,
                      int pages, int processes, bool skipGraphics)
{
    processes = std::max(1, std::min(processes, pages));
    std::vector<Measure> parts(static_cast<size_t>(processes));
    std::vector<std::thread> threads;
    const double start = benchNow();
    for (int k = 0; k < processes; ++k) {
        const int first = static_cast<int>(static_cast<long long>(pages) * k / processes) + 1;
        const int last = static_cast<int>(static_cast<long long>(pages) * (k + 1) / processes);
        std::vector<std::string> args = {self,
                                         "--child",
                                         road,
                                         "--file",
                                         file,
                                         "--workers",
                                         "1",
                                         "--first",
                                         std::to_string(first),
                                         "--pages",
                                         std::to_string(last)};
        if (skipGraphics) {
            args.push_back("--skip-graphics");
        }
        threads.emplace_back([args, &parts, k] {
            std::string out;
            Measure m = spawnMeasured(args, out);
            if (m.ran) {
                parseChild(out, m);
            }
            parts[static_cast<size_t>(k)] = m;
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    Measure all;
    all.ran = true;
    all.ok = true;
    all.wall = benchNow() - start;
    all.child.ok = true;
    for (const Measure& m : parts) {
        all.ran = all.ran && m.ran;
        all.ok = all.ok && m.ok;
        if (!m.ok && all.note.empty()) {
            all.note = m.note;
        }
        all.cpu += m.cpu;
        all.maxRssKB = std::max(all.maxRssKB, m.maxRssKB);
        all.child.pages += m.child.pages;
        all.child.failed += m.child.failed;
        all.child.texts += m.child.texts;
        all.child.outputBytes += m.child.outputBytes;
        all.child.seconds = std::max(all.child.seconds, m.child.seconds);
    }
    return all;
}

// Writes a one-page PDF of 20,000 runs: a grid of 100 x 200 small numbers, the fonts alternating
// by column so that no two neighbours join into one run. Answers false when it cannot be written.
bool writeDenseRunsPage(const std::string& path)
{
    constexpr int kColumns = 100;
    constexpr int kRows = 200;
    std::string content;
    content.reserve(kColumns * kRows * 48);
    char buf[96];
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            snprintf(buf, sizeof buf, "BT /F%d 3 Tf %d %d Td (%d) Tj ET\n", 1 + c % 2, 6 + c * 6,
                     786 - r * 3 - (r / 10) * 1, (r * kColumns + c) % 997);
            content += buf;
        }
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 "
           "R /F2 5 0 R >> >> /Contents 6 0 R >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding "
           "/WinAnsiEncoding >>");
    object("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
           "endstream");
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        snprintf(buf, sizeof buf, "%010zu 00000 n \n", offset);
        pdf += buf;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%EOF\n";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool written = fwrite(pdf.data(), 1, pdf.size(), f) == pdf.size();
    return fclose(f) == 0 && written;
}

std::string workersText(const Row& row)
{
    if (row.workers == 0) {
        return "-";
    }
    return row.processes > 1 ? std::to_string(row.processes) + "x1" : std::to_string(row.workers);
}

void printRow(const Row& row, const std::map<std::pair<std::string, int>, double>& oneWorkerRate)
{
    const Measure& m = row.m;
    if (!m.ran || !m.ok) {
        printf("%-10s %7d %7s  FAILED: %s\n", row.road.c_str(), row.pages, workersText(row).c_str(),
               m.note.c_str());
        return;
    }
    const double rate = m.wall > 0 ? row.pages / m.wall : 0;
    std::string speedup = "-";
    auto it = oneWorkerRate.find({row.road, row.pages});
    if (row.workers > 0 && it != oneWorkerRate.end() && it->second > 0) {
        char b[32];
        snprintf(b, sizeof b, "%.2fx", rate / it->second);
        speedup = b;
    }
    const double rssMB = m.maxRssKB / 1024.0;
    char perWorker[32] = "-";
    if (row.workers > 0) {
        snprintf(perWorker, sizeof perWorker, "%.1f",
                 row.processes > 1 ? rssMB : rssMB / row.workers);
    }
    char inside[32] = "-";
    char save[32] = "-";
    if (row.workers > 0) {
        snprintf(inside, sizeof inside, "%.2f", m.child.seconds);
    }
    if (m.child.saveSeconds > 0) {
        snprintf(save, sizeof save, "%.2f", m.child.saveSeconds);
    }
    printf("%-10s %7d %7s %8.2f %8s %7s %9.1f %8s %8.2f %5.1f %9.1f %10s %6d %9lld %8lld\n",
           row.road.c_str(), row.pages, workersText(row).c_str(), m.wall, inside, save, rate,
           speedup.c_str(), m.cpu, m.wall > 0 ? m.cpu / m.wall : 0.0, rssMB, perWorker,
           m.child.failed, m.child.texts, m.child.outputBytes / 1024);
}

// Every row, with its speed-up against one worker on the same road and pages.
void printTable(const std::vector<Row>& rows)
{
    std::map<std::pair<std::string, int>, double> oneWorkerRate;
    for (const Row& r : rows) {
        if (r.workers == 1 && r.m.ok && r.m.wall > 0) {
            oneWorkerRate[{r.road, r.pages}] = r.pages / r.m.wall;
        }
    }
    printf("\n%-10s %7s %7s %8s %8s %7s %9s %8s %8s %5s %9s %10s %6s %9s %8s\n", "road", "pages",
           "workers", "wall_s", "conv_s", "save_s", "pages/s", "speedup", "cpu_s", "busy", "peakMB",
           "MB/worker", "failed", "texts", "out_KB");
    for (const Row& r : rows) {
        printRow(r, oneWorkerRate);
    }
    printf("load after: %s\n", loadAverage().c_str());
}

int parentMain(const std::string& self, const std::string& file, int small,
               const std::vector<int>& workerCounts, const std::vector<std::string>& roads,
               int repeat, bool skipGraphics)
{
    const int total = pageCountOf(file);
    if (total <= 0) {
        fprintf(stderr, "cannot open %s\n", file.c_str());
        return 1;
    }
    std::vector<int> pageCounts;
    if (small > 0 && small < total) {
        pageCounts.push_back(small);
    }
    pageCounts.push_back(total);
    auto wanted = [&](const char* road) {
        return std::find(roads.begin(), roads.end(), road) != roads.end();
    };

    printf("file: %s (%d pages)\n", file.c_str(), total);
    printf("cores: %u (std::thread::hardware_concurrency), sysconf online: %ld\n",
           std::thread::hardware_concurrency(), sysconf(_SC_NPROCESSORS_ONLN));
    printf("load before: %s\n", loadAverage().c_str());
    printf("scan road: skipGraphics=%s; runs per configuration: %d (fastest wall time kept)\n",
           skipGraphics ? "yes" : "no", repeat);
    fflush(stdout);

    std::vector<Row> rows;
    auto keepFastest = [&](Row row, const std::function<Measure()>& once) {
        for (int i = 0; i < repeat; ++i) {
            const Measure m = once();
            if (i == 0 || (m.ok && (!row.m.ok || m.wall < row.m.wall))) {
                const long rss = std::max(row.m.maxRssKB, m.maxRssKB);
                row.m = m;
                row.m.maxRssKB = rss;
            } else {
                row.m.maxRssKB = std::max(row.m.maxRssKB, m.maxRssKB);
            }
            fprintf(stderr, "  %s %d pages %s workers: %.2f s%s%s\n", row.road.c_str(), row.pages,
                    workersText(row).c_str(), m.wall, m.ok ? "" : " FAILED ", m.note.c_str());
        }
        rows.push_back(row);
    };
    auto measure = [&](Row row, const std::vector<std::string>& args, bool isChild) {
        keepFastest(row, [&] {
            std::string out;
            Measure m = spawnMeasured(args, out);
            if (isChild && m.ran) {
                parseChild(out, m);
            }
            return m;
        });
    };
    const bool wordRoads = wanted("docx") || wanted("txt");
    const bool eightWorkers =
        std::find(workerCounts.begin(), workerCounts.end(), 8) != workerCounts.end();

    for (int pages : pageCounts) {
        const std::string last = std::to_string(pages);
        if (wanted("peers")) {
            measure({"pdftotext", 0, pages, {}},
                    {"pdftotext", "-layout", "-l", last, file, "/dev/null"}, false);
            measure({"mutool", 0, pages, {}},
                    {"mutool", "draw", "-q", "-F", "txt", "-o", "/dev/null", file, "1-" + last},
                    false);
        }
        if (wanted("peers") && (wanted("pptx") || wordRoads)) {
            TempFolder peerOut("vc-bench-peers");
            measure({"mutool-docx", 0, pages, {}},
                    {"mutool", "convert", "-F", "docx", "-o", peerOut.path + "/out.docx", file,
                     "1-" + last},
                    false);
            if (pages == small && wanted("pptx")) {
                // LibreOffice converts whole files: the first pages are cut out first.
                const std::string part = peerOut.path + "/first.pdf";
                std::string ignored;
                spawnMeasured({"qpdf", file, "--pages", file, "1-" + last, "--", part}, ignored);
                measure({"lo-pptx", 0, pages, {}},
                        {"soffice", "-env:UserInstallation=file://" + peerOut.path + "/profile",
                         "--headless", "--infilter=impress_pdf_import", "--convert-to", "pptx",
                         "--outdir", peerOut.path, part},
                        false);
            }
        }
        for (const char* road :
             {"scan", "xlsx", "xlsx-one", "csv", "csv-one", "pptx", "docx", "txt"}) {
            if (!wanted(road)) {
                continue;
            }
            for (int w : workerCounts) {
                std::vector<std::string> args = {
                    self,        "--child",         road,      "--file", file,
                    "--workers", std::to_string(w), "--pages", last};
                if (skipGraphics) {
                    args.push_back("--skip-graphics");
                }
                measure({road, w, pages, {}}, args, true);
            }
            const bool wordRoad = std::strcmp(road, "docx") == 0 || std::strcmp(road, "txt") == 0;
            if (wordRoad && eightWorkers) {
                keepFastest({road, 8, pages, {}, 8}, [&] {
                    return measureShares(self, road, file, pages, 8, skipGraphics);
                });
            }
        }
    }

    // The page of 20,000 runs, converted alone by one worker and by the peer.
    TempFolder denseFolder("vc-bench-dense");
    const std::string densePdf = denseFolder.path + "/dense.pdf";
    const bool dense = wordRoads && !denseFolder.path.empty() && writeDenseRunsPage(densePdf);
    if (wordRoads && !dense) {
        printf("the page of 20,000 runs could not be written in %s\n", denseFolder.path.c_str());
    }
    if (dense && wanted("peers")) {
        measure({"mutool-20k", 0, 1, {}},
                {"mutool", "convert", "-F", "docx", "-o", denseFolder.path + "/out.docx", densePdf},
                false);
    }
    for (const char* road : {"docx", "txt"}) {
        if (dense && wanted(road)) {
            measure({std::string(road) + "-20k", 1, 1, {}},
                    {self, "--child", road, "--file", densePdf, "--workers", "1", "--pages", "1"},
                    true);
        }
    }

    printTable(rows);

    // Where the conversion call's time went: the head and tail run on fewer threads than the
    // page phase, so they bound the speed-up.
    printf("\nphases of conv_s: head = start to first page end (open, worker copies, first page);"
           "\npages = first to last page end; tail = last page end to finish (save_s within)\n");
    printf("%-10s %7s %7s %8s %8s %8s %8s\n", "road", "pages", "workers", "conv_s", "head_s",
           "pages_s", "tail_s");
    for (const Row& r : rows) {
        const ChildResult& c = r.m.child;
        if (r.workers == 0 || !r.m.ok) {
            continue;
        }
        printf("%-10s %7d %7s %8.2f %8.2f %8.2f %8.2f\n", r.road.c_str(), r.pages,
               workersText(r).c_str(), c.seconds, c.headSeconds,
               c.seconds - c.headSeconds - c.tailSeconds, c.tailSeconds);
    }

    // The goals of each road.
    auto allInOneRoad = [](const char* road) {
        return std::strcmp(road, "xlsx-one") == 0 || std::strcmp(road, "csv-one") == 0;
    };
    auto find = [&](const std::string& road, int workers, int pages,
                    int processes = 1) -> const Row* {
        for (const Row& r : rows) {
            if (r.road == road && r.workers == workers && r.pages == pages &&
                r.processes == processes && r.m.ok) {
                return &r;
            }
        }
        return nullptr;
    };
    printf("\ngoals (all %d pages unless said):\n", total);
    for (const char* road : {"scan", "xlsx", "xlsx-one", "csv", "csv-one", "pptx", "docx", "txt"}) {
        if (!wanted(road)) {
            continue;
        }
        const bool wordRoad = std::strcmp(road, "docx") == 0 || std::strcmp(road, "txt") == 0;
        const Row* one = find(road, 1, total);
        const Row* eight = find(road, 8, total);
        const Row* peer = find("pdftotext", 0, total);
        const Row* drawPeer = find("mutool", 0, total);
        if (one && peer && !wordRoad) {
            printf("  %-8s 1 worker / pdftotext -layout time: %.2f (goal <= 1.0) %s\n", road,
                   one->m.wall / peer->m.wall,
                   one->m.wall <= 1.0 * peer->m.wall ? "met" : "MISSED");
        }
        const Row* officePeer = find("mutool-docx", 0, total);
        if (one && officePeer && (std::strcmp(road, "pptx") == 0 || wordRoad)) {
            printf("  %-8s 1 worker / mutool convert -F docx time: %.2f (aim <= 3.0) %s\n", road,
                   one->m.wall / officePeer->m.wall,
                   one->m.wall <= 3.0 * officePeer->m.wall ? "met" : "MISSED");
        }
        if (one && drawPeer && std::strcmp(road, "scan") == 0) {
            printf("  %-8s 1 worker / mutool draw -F txt time: %.2f (goal <= 1.0) %s\n", road,
                   one->m.wall / drawPeer->m.wall,
                   one->m.wall <= drawPeer->m.wall ? "met" : "MISSED");
        }
        if (allInOneRoad(road)) {
            const Row* oneSheet = eight ? eight : one;
            if (oneSheet) {
                printf("  %-8s peak %.1f MB (goal <= 300) %s\n", road,
                       oneSheet->m.maxRssKB / 1024.0,
                       oneSheet->m.maxRssKB <= 300 * 1024 ? "met" : "MISSED");
            }
        }
        if (one && eight && !wordRoad) {
            printf("  %-8s 8 workers / 1 worker rate: %.2fx (goal >= 6) %s\n", road,
                   one->m.wall / eight->m.wall,
                   one->m.wall >= 6 * eight->m.wall ? "met" : "MISSED");
        }
        // Eight workers in one process against eight processes sharing the pages: what the
        // process's shared work (opening, locks, the ordered merge, packaging) costs.
        const Row* shares = find(road, 8, total, 8);
        if (eight && shares) {
            printf("  %-8s 8 workers / 8 single-worker processes time: %.2f (aim <= 1.15) %s; "
                   "8 workers / 1 worker rate: %.2fx\n",
                   road, eight->m.wall / shares->m.wall,
                   eight->m.wall <= 1.15 * shares->m.wall ? "met" : "MISSED",
                   one ? one->m.wall / eight->m.wall : 0.0);
        }
        const Row* denseRow = find(std::string(road) + "-20k", 1, 1);
        const Row* densePeer = find("mutool-20k", 0, 1);
        if (denseRow) {
            printf("  %-8s the page of 20,000 runs: %.2f s, peak %.1f MB", road, denseRow->m.wall,
                   denseRow->m.maxRssKB / 1024.0);
            if (densePeer) {
                printf("; mutool convert -F docx %.2f s (x %.2f)", densePeer->m.wall,
                       denseRow->m.wall / densePeer->m.wall);
            }
            printf("\n");
        }
        for (int w : workerCounts) {
            const Row* all = find(road, w, total);
            const Row* part = small > 0 ? find(road, w, small) : nullptr;
            if (!all) {
                continue;
            }
            const double perWorker = all->m.maxRssKB / 1024.0 / w;
            printf("  %-8s %d workers: peak %.1f MB (%.1f MB/worker, goal <= 150) %s", road, w,
                   all->m.maxRssKB / 1024.0, perWorker, perWorker <= 150 ? "met" : "MISSED");
            if (part) {
                printf("; %d pages %.1f MB, all/%d = %.2f", small, part->m.maxRssKB / 1024.0, small,
                       static_cast<double>(all->m.maxRssKB) / part->m.maxRssKB);
            }
            printf("\n");
        }
    }
    return 0;
}

// The image-heavy pages and the page of strips (see the top of this file).
int imagesMain(const std::string& self, const std::vector<int>& workerCounts, int repeat,
               bool peers)
{
    constexpr int kImagePages = 100;
    constexpr int kStrips = 1500;
    TempFolder folder("vc-bench-images");
    const std::string pagesPdf = folder.path + "/image-heavy.pdf";
    const std::string stripsPdf = folder.path + "/strips.pdf";
    if (folder.path.empty() || !writeImageHeavyPages(pagesPdf, kImagePages) ||
        !writeImageStripsPage(stripsPdf, kStrips)) {
        fprintf(stderr, "the generated PDFs could not be written in %s\n", folder.path.c_str());
        return 1;
    }
    printf("files: %d generated image-heavy pages, a page of %d picture strips\n", kImagePages,
           kStrips);
    printf("cores: %u; load before: %s; runs per configuration: %d (fastest wall time kept)\n",
           std::thread::hardware_concurrency(), loadAverage().c_str(), repeat);
    fflush(stdout);

    std::vector<Row> rows;
    auto measure = [&](Row row, const std::vector<std::string>& args, bool isChild) {
        for (int i = 0; i < repeat; ++i) {
            std::string out;
            Measure m = spawnMeasured(args, out);
            if (isChild && m.ran) {
                parseChild(out, m);
            }
            const long rss = std::max(row.m.maxRssKB, m.maxRssKB);
            if (i == 0 || (m.ok && (!row.m.ok || m.wall < row.m.wall))) {
                row.m = m;
            }
            row.m.maxRssKB = rss;
            fprintf(stderr, "  %s %d pages %s workers: %.2f s%s%s\n", row.road.c_str(), row.pages,
                    workersText(row).c_str(), m.wall, m.ok ? "" : " FAILED ", m.note.c_str());
        }
        rows.push_back(row);
    };
    auto child = [&](const char* road, const std::string& file, int workers, int pages) {
        return std::vector<std::string>{self,
                                        "--child",
                                        road,
                                        "--file",
                                        file,
                                        "--workers",
                                        std::to_string(workers),
                                        "--pages",
                                        std::to_string(pages)};
    };
    if (peers) {
        measure({"mutool-docx", 0, kImagePages, {}},
                {"mutool", "convert", "-F", "docx", "-o", folder.path + "/mutool.docx", pagesPdf},
                false);
        measure({"lo-pptx", 0, kImagePages, {}},
                {"soffice", "-env:UserInstallation=file://" + folder.path + "/profile",
                 "--headless", "--infilter=impress_pdf_import", "--convert-to", "pptx", "--outdir",
                 folder.path, pagesPdf},
                false);
        measure({"mutool-1500", 0, 1, {}},
                {"mutool", "convert", "-F", "docx", "-o", folder.path + "/strips.docx", stripsPdf},
                false);
    }
    for (const char* road : {"docx", "pptx"}) {
        for (int w : workerCounts) {
            measure({road, w, kImagePages, {}}, child(road, pagesPdf, w, kImagePages), true);
        }
        measure({std::string(road) + "-1500", 1, 1, {}}, child(road, stripsPdf, 1, 1), true);
    }

    printTable(rows);

    auto find = [&](const std::string& road, int workers) -> const Row* {
        for (const Row& r : rows) {
            if (r.road == road && r.workers == workers && r.m.ok) {
                return &r;
            }
        }
        return nullptr;
    };
    printf("\ngoals (%d image-heavy pages):\n", kImagePages);
    const Row* mutoolDocx = find("mutool-docx", 0);
    const Row* loPptx = find("lo-pptx", 0);
    for (const char* road : {"docx", "pptx"}) {
        const Row* one = find(road, 1);
        if (one && mutoolDocx) {
            printf("  %-6s 1 worker / mutool convert -F docx time: %.2f (goal <= 3.0) %s\n", road,
                   one->m.wall / mutoolDocx->m.wall,
                   one->m.wall <= 3.0 * mutoolDocx->m.wall ? "met" : "MISSED");
        }
        if (one && loPptx && std::strcmp(road, "pptx") == 0) {
            printf("  %-6s 1 worker / LibreOffice's PDF import time: %.2f (goal < 1.0) %s\n", road,
                   one->m.wall / loPptx->m.wall, one->m.wall < loPptx->m.wall ? "met" : "MISSED");
        }
        for (int w : workerCounts) {
            const Row* r = find(road, w);
            if (r) {
                printf("  %-6s %d workers: peak %.1f MB, %.1f MB/worker\n", road, w,
                       r->m.maxRssKB / 1024.0, r->m.maxRssKB / 1024.0 / w);
            }
        }
        const Row* strips = find(std::string(road) + "-1500", 1);
        if (strips) {
            printf("  %-6s the page of %d strips: %.2f s, peak %.1f MB", road, kStrips,
                   strips->m.wall, strips->m.maxRssKB / 1024.0);
            const Row* peer = find("mutool-1500", 0);
            if (peer) {
                printf("; mutool convert -F docx %.2f s (x %.2f)", peer->m.wall,
                       strips->m.wall / peer->m.wall);
            }
            printf("\n");
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string file = benchReferenceManual();
    std::string child;
    std::string workersText = "1,2,4,8";
    std::string roadsText = "peers,scan,xlsx";
    int pages = 0;
    int first = 1;
    int small = 200;
    int repeat = 1;
    bool skipGraphics = false;
    bool images = false;
    bool startup = false;
    bool fileGiven = false;
    bool peers = true;
    bool workersGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--file" && more) {
            file = argv[++i];
            fileGiven = true;
        } else if (a == "--child" && more) {
            child = argv[++i];
        } else if (a == "--workers" && more) {
            workersText = argv[++i];
            workersGiven = true;
        } else if (a == "--pages" && more) {
            pages = std::atoi(argv[++i]);
        } else if (a == "--first" && more) {
            first = std::atoi(argv[++i]);
        } else if (a == "--small" && more) {
            small = std::atoi(argv[++i]);
        } else if (a == "--roads" && more) {
            roadsText = argv[++i];
        } else if (a == "--repeat" && more) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--skip-graphics") {
            skipGraphics = true;
        } else if (a == "--images") {
            images = true;
        } else if (a == "--startup") {
            startup = true;
        } else if (a == "--no-peers") {
            peers = false;
        } else {
            fprintf(stderr, "usage: bench_convert [--file PDF] [--small N] [--workers 1,2,4,8]\n"
                            "                     [--roads "
                            "peers,scan,xlsx,xlsx-one,csv,csv-one,pptx,docx,txt] [--repeat R] "
                            "[--skip-graphics]\n"
                            "       bench_convert --images [--workers 1,8] [--repeat R] "
                            "[--no-peers]\n"
                            "       bench_convert --startup [--file ONE-PAGE.pdf] [--repeat R]\n");
            return 2;
        }
    }
    if (startup && child.empty()) {
        char self[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            return 2;
        }
        return startupMain(self, fileGiven ? file : std::string(), repeat > 1 ? repeat : 15);
    }
    if (images && child.empty()) {
        const std::vector<int> workerCounts = parseList(workersGiven ? workersText : "1,8");
        char self[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (workerCounts.empty() || n <= 0) {
            return 2;
        }
        return imagesMain(self, workerCounts, repeat, peers);
    }
    if (file.empty()) {
        fprintf(stderr, "refman.pdf not found: apt-get install r-doc-pdf\n");
        return 1;
    }
    if (!child.empty()) {
        const std::vector<int> w = parseList(workersText);
        if (w.size() != 1 || pages <= 0 || first < 1 || first > pages) {
            return 2;
        }
        return childMain(child, file, w[0], first, pages, skipGraphics);
    }
    std::vector<std::string> roads;
    size_t start = 0;
    while (start < roadsText.size()) {
        size_t comma = roadsText.find(',', start);
        if (comma == std::string::npos) {
            comma = roadsText.size();
        }
        roads.push_back(roadsText.substr(start, comma - start));
        start = comma + 1;
    }
    const std::vector<int> workerCounts = parseList(workersText);
    if (workerCounts.empty()) {
        return 2;
    }
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        return 1;
    }
    return parentMain(self, file, small, workerCounts, roads, repeat, skipGraphics);
}
