// Page images of a long text document (by default Debian's R manual "R-intro", r-doc-pdf) through
// the converter, as the command line runs them: every page rendered at 150 dpi and written as
// PNG (or the format asked) into a private folder, with 1 or more workers. Prints pages per
// second, the bytes written and the process's peak resident size, one line; the peers are timed
// beside it from outside the process (the figures in the report come from such a run):
//
//   bench_pageimages [--file PDF] [--pages N] [--workers W] [--dpi D] [--format png|jpeg|...]
//                    [--repeat R]
//
// --repeat runs the whole document R times in one process (the same pages again), to show that
// the resident size does not grow with the pages rendered.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "converter/base/driver/QVPDFDocument.h"
#include "converter/base/options/QVPDFOptions.h"
#include "facade/QVPDF2AllConverter.h"
#include "facade/QVPDF2AllConverterDelegate.h"

namespace {

std::string defaultDocument()
{
    for (const char* p :
         {"/usr/share/R/doc/manual/R-intro.pdf", "/usr/share/doc/r-doc-pdf/manual/R-intro.pdf"}) {
        struct stat st;
        if (stat(p, &st) == 0 && S_ISREG(st.st_mode)) {
            return p;
        }
    }
    return "";
}

class Ends : public QVPDF2AllConverterDelegate {
public:
    void didStartConversion(QVPDF2AllConverter*, bool, char*) override { }
    void didEndConversion(QVPDF2AllConverter*, bool okA, char* message) override
    {
        ok = okA;
        text = message != nullptr ? message : "";
    }
    void didEndPageIndex(QVPDF2AllConverter*, int, int, bool pageOk, char*) override
    {
        failed += pageOk ? 0 : 1;
    }
    void willSaveDoc(QVPDF2AllConverter*) override { }
    void catchException(QVPDF2AllConverter*, void*) override { }
    bool ok = false;
    std::string text;
    int failed = 0;
};

uint64_t folderBytes(const std::string& folder)
{
    uint64_t total = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        total += entry.file_size(error);
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    std::string file = defaultDocument();
    int pages = 0;
    int workers = 1;
    int dpi = 150;
    int repeat = 1;
    std::string format = "png";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--file") {
            file = value;
        } else if (key == "--pages") {
            pages = std::atoi(value);
        } else if (key == "--workers") {
            workers = std::atoi(value);
        } else if (key == "--dpi") {
            dpi = std::atoi(value);
        } else if (key == "--format") {
            format = value;
        } else if (key == "--repeat") {
            repeat = std::atoi(value);
        } else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "no document: give --file (or install r-doc-pdf)\n");
        return 2;
    }
    int count = 0;
    {
        QVPDFDocument document(file.c_str(), nullptr, nullptr);
        count = document.pageCount();
    }
    if (pages <= 0 || pages > count) {
        pages = count;
    }
    std::vector<int> list;
    for (int p = 1; p <= pages; ++p) {
        list.push_back(p);
    }
    char pattern[] = "/tmp/bench-pageimages-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 1;
    }
    const std::string folder = std::string(pattern) + "/out";

    QVPDFOptions options;
    options.threadCount = workers;
    options.imageOptions->dpi = dpi;
    options.imageOptions->formatIndex = format == "jpeg" ? 0 : 1;
    Ends ends;
    const auto start = std::chrono::steady_clock::now();
    uint64_t bytes = 0;
    for (int r = 0; r < repeat; ++r) {
        std::filesystem::remove_all(folder);
        QVPDF2AllConverter converter(&ends);
        converter.convertPDFItem(file.c_str(), nullptr, list.data(), int(list.size()),
                                 format.c_str(), folder.c_str(), &options, false);
        bytes = folderBytes(folder);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(pattern);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("pages %d x %d  workers %d  dpi %d  %s  %.2f s  %.2f pages/s  %.1f KiB/page  "
                "peak %.1f MiB  failed %d  %s\n",
                pages, repeat, workers, dpi, format.c_str(), seconds, pages * repeat / seconds,
                bytes / 1024.0 / pages, usage.ru_maxrss / 1024.0, ends.failed,
                ends.ok ? "ok" : ends.text.c_str());
    return ends.ok ? 0 : 1;
}
