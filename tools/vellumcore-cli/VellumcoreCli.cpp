#include "tools/vellumcore-cli/VellumcoreCli.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "converter/QVPDF2AllConverterWrapper.h"
#include "converter/QVPDFDocument.h"
#include "converter/QVPDFOptions.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "platform/mainqueue/QVMainQueue.h"

namespace {

const int kUsage = 2;
const int kFailed = 1;
// More requested pages than any real document has: a typo, not a request.
const long kMaxRequestedPages = 1000000;

void printUsage(FILE* err)
{
    fprintf(err, "usage: vellumcore-cli convert IN.pdf --format F [--pages 1-3,7] [--password P]\n"
                 "                      [--out PATH] [--ocr] [--lang L] [--workers N]\n"
                 "                      [--all-in-one rows|columns] [--format-style 0|1|2]\n"
                 "                      [--zip-csv]\n"
                 "       vellumcore-cli images2pdf OUT.pdf IMAGE...\n"
                 "       vellumcore-cli text2docx IN.txt --out OUT.docx\n");
}

bool parseNumber(const std::string& text, long low, long high, long& value)
{
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    value = strtol(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

// "1-3,7" -> 1 2 3 7, in the order written; false for anything else.
bool parsePages(const std::string& text, std::vector<int>& pages)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t dash = item.find('-');
        long first = 0;
        long last = 0;
        if (dash == std::string::npos) {
            if (!parseNumber(item, 1, INT_MAX, first)) {
                return false;
            }
            last = first;
        } else if (!parseNumber(item.substr(0, dash), 1, INT_MAX, first) ||
                   !parseNumber(item.substr(dash + 1), 1, INT_MAX, last) || last < first) {
            return false;
        }
        if (last - first + 1 > kMaxRequestedPages - static_cast<long>(pages.size())) {
            return false;
        }
        for (long p = first; p <= last; ++p) {
            pages.push_back(static_cast<int>(p));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return !pages.empty();
}

std::string defaultOutput(const std::string& input, const std::string& format)
{
    size_t slash = input.find_last_of('/');
    size_t dot = input.find_last_of('.');
    std::string stem = input;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) {
        stem = input.substr(0, dot);
    }
    return stem + "." + format;
}

// The desktop program's worker count for a number of requested pages.
int desktopWorkers(size_t pages)
{
    return pages < 6 ? 2 : (pages < 100 ? 4 : 5);
}

struct Outcome {
    bool done = false;
    bool ok = false;
    std::string message;
};

// Drains the queue until the finished callback has run.
void waitForEnd(QVMainQueue* queue, const Outcome& outcome)
{
    while (!queue->runUntil([&] { return outcome.done; }, std::chrono::milliseconds(60000))) {
    }
}

int finish(const Outcome& outcome, const std::string& output, FILE* out, FILE* err)
{
    if (!outcome.message.empty()) {
        fprintf(err, "%s\n", outcome.message.c_str());
    }
    if (outcome.ok && QVFileManagerIsExistItem(output.c_str(), nullptr)) {
        fprintf(out, "%s\n", output.c_str());
        return 0;
    }
    if (outcome.ok) {
        fprintf(err, "No output was written: %s\n", output.c_str());
    }
    return kFailed;
}

int runConvert(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue)
{
    std::string input;
    std::string format;
    std::string output;
    std::optional<std::string> password;
    std::optional<std::string> language;
    std::vector<int> pages;
    bool pagesGiven = false;
    bool ocr = false;
    long workers = 0;
    // Spreadsheet options, as the desktop program's sheet settings set them.
    std::optional<bool> allInOneToRows;
    long formatStyle = 0;
    bool zipCsv = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--format" && hasValue) {
            format = argv[++i];
        } else if (arg == "--pages" && hasValue) {
            pagesGiven = true;
            if (!parsePages(argv[++i], pages)) {
                fprintf(err, "Invalid page list: %s\n", argv[i]);
                return kUsage;
            }
        } else if (arg == "--password" && hasValue) {
            password = argv[++i];
        } else if (arg == "--out" && hasValue) {
            output = argv[++i];
        } else if (arg == "--lang" && hasValue) {
            language = argv[++i];
        } else if (arg == "--ocr") {
            ocr = true;
        } else if (arg == "--workers" && hasValue) {
            if (!parseNumber(argv[++i], 1, 16, workers)) {
                fprintf(err, "Invalid worker count (1 to 16): %s\n", argv[i]);
                return kUsage;
            }
        } else if (arg == "--all-in-one" && hasValue) {
            std::string how = argv[++i];
            if (how != "rows" && how != "columns") {
                fprintf(err, "Invalid --all-in-one (rows or columns): %s\n", how.c_str());
                return kUsage;
            }
            allInOneToRows = how == "rows";
        } else if (arg == "--format-style" && hasValue) {
            if (!parseNumber(argv[++i], 0, 2, formatStyle)) {
                fprintf(err, "Invalid format style (0 to 2): %s\n", argv[i]);
                return kUsage;
            }
        } else if (arg == "--zip-csv") {
            zipCsv = true;
        } else if (!arg.empty() && arg[0] != '-' && input.empty()) {
            input = arg;
        } else {
            printUsage(err);
            return kUsage;
        }
    }
    if (input.empty() || format.empty()) {
        printUsage(err);
        return kUsage;
    }
    if (output.empty()) {
        output = defaultOutput(input, format);
    }
    if (!pagesGiven) {
        const char* pw = password ? password->c_str() : nullptr;
        QVPDFDocument document(input.c_str(), pw, pw);
        for (int p = 1; p <= document.pageCount(); ++p) {
            pages.push_back(p);
        }
    }

    QVPDFOptions options;
    options.threadCount = workers > 0 ? static_cast<int>(workers) : desktopWorkers(pages.size());
    options.ocrEnabled = ocr;
    options.excelOptions->formatStyle = static_cast<int>(formatStyle);
    options.excelOptions->zipCSV = zipCsv ? 1 : 0;
    if (allInOneToRows) {
        options.excelOptions->allInOneSheet = true;
        options.excelOptions->allInOneSheetAddToRow = *allInOneToRows;
    }
    if (language) {
        qv_safe_strncpy(options.ocrOptions->language, sizeof options.ocrOptions->language,
                        language->c_str(), language->size());
    }

    // A zipped CSV folder lands where the converter will put it: the first free "….zip" name.
    std::string written = output;
    if (zipCsv && format == "csv") {
        QVAutoReleasePoolScope pool;
        QVString* path = new QVString(-1L, output.c_str());
        QVString* zipPath = QVFileManagerNewPathWithSubPathS(path, "zip");
        if (zipPath != nullptr) {
            written = zipPath->UTF8String();
        }
        path->release();
    }

    Outcome outcome;
    QVPDF2AllConverterWrapper wrapper(queue);
    wrapper.convertPDFAtPath(
        input, password, pages, format, output, &options, true, nullptr,
        [err](long merged, long total, bool ok, const std::string&) {
            fprintf(err, "%ld/%ld pages%s\n", merged, total, ok ? "" : " (a page failed)");
        },
        nullptr,
        [&outcome](bool ok, const std::string& message) {
            outcome.done = true;
            outcome.ok = ok;
            outcome.message = message;
        });
    waitForEnd(queue, outcome);
    return finish(outcome, written, out, err);
}

int runImages(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue)
{
    if (argc < 4) {
        printUsage(err);
        return kUsage;
    }
    std::string output = argv[2];
    std::vector<std::string> images(argv + 3, argv + argc);
    Outcome outcome;
    QVPDF2AllConverterWrapper wrapper(queue);
    wrapper.convertImagesToPDF(images, output, true, 8.5, 11.0, 0.5, false, 0, false, false,
                               std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               true, [&outcome](bool ok, const std::string& message) {
                                   outcome.done = true;
                                   outcome.ok = ok;
                                   outcome.message = message;
                               });
    waitForEnd(queue, outcome);
    return finish(outcome, output, out, err);
}

int runText(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue)
{
    if (argc != 5 || strcmp(argv[3], "--out") != 0) {
        printUsage(err);
        return kUsage;
    }
    std::string output = argv[4];
    Outcome outcome;
    QVPDF2AllConverterWrapper wrapper(queue);
    wrapper.convertTextToWordAtPath(argv[2], output, true, 8.5, 11.0, 1.0, false, std::nullopt,
                                    12.0f, 1, true,
                                    [&outcome](bool ok, const std::string& message) {
                                        outcome.done = true;
                                        outcome.ok = ok;
                                        outcome.message = message;
                                    });
    waitForEnd(queue, outcome);
    return finish(outcome, output, out, err);
}

} // namespace

int VellumcoreCliRun(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue)
{
    if (argc < 2) {
        printUsage(err);
        return kUsage;
    }
    const std::string command = argv[1];
    if (command == "convert") {
        return runConvert(argc, argv, out, err, queue);
    }
    if (command == "images2pdf") {
        return runImages(argc, argv, out, err, queue);
    }
    if (command == "text2docx") {
        return runText(argc, argv, out, err, queue);
    }
    printUsage(err);
    return kUsage;
}
