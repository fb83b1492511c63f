#include "tools/vellumcore-cli/VellumcoreCli.h"

#include <dirent.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "converter/api/QVPDF2AllConverter.h"
#include "converter/api/QVPDF2AllConverterWrapper.h"
#include "converter/base/QVPDFDocument.h"
#include "converter/base/QVPDFOptions.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tools/vellumcore-cli/ConvertRequest.h"

namespace {

const int kUsage = 2;
const int kFailed = 1;
// How often the signal watcher looks whether it should stop.
const std::chrono::milliseconds kWatchPoll(100);

std::atomic<int> caughtSignal{0};

// SIGINT and SIGTERM cancel the conversion while this scope lives. They are blocked in this
// thread and in every thread started after it (the engine's), and taken by a watcher thread of
// their own, which asks the wrapper to cancel at once: an interrupt during packaging then
// reaches the engine before the finished archive would replace an earlier file.
class CancelSignals {
public:
    CancelSignals()
    {
        caughtSignal.store(0);
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &oldMask_);
        watcher_ = std::thread([this] { watch(); });
    }
    ~CancelSignals()
    {
        stop_.store(true);
        watcher_.join();
        pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    CancelSignals(const CancelSignals&) = delete;
    CancelSignals& operator=(const CancelSignals&) = delete;

    // The wrapper a signal cancels from now on; null for none.
    void target(QVPDF2AllConverterWrapper* wrapper)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wrapper_ = wrapper;
        if (wrapper_ != nullptr && caught() != 0) {
            wrapper_->cancelConversion();
        }
    }

    static int caught() { return caughtSignal.load(); }
    // The shell's convention: 128 + the signal's number.
    static int exitStatus() { return 128 + caughtSignal.load(); }

private:
    void watch()
    {
        const struct timespec wait = {0, kWatchPoll.count() * 1000000L};
        while (!stop_.load()) {
            const int signal = sigtimedwait(&set_, nullptr, &wait);
            if (signal <= 0) {
                continue;
            }
            caughtSignal.store(signal);
            std::lock_guard<std::mutex> lock(mutex_);
            if (wrapper_ != nullptr) {
                wrapper_->cancelConversion();
            }
        }
    }

    sigset_t set_;
    sigset_t oldMask_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QVPDF2AllConverterWrapper* wrapper_ = nullptr;
    std::thread watcher_;
};

// The desktop program's worker count for a number of requested pages.
int desktopWorkers(size_t pages)
{
    return pages < 6 ? 2 : (pages < 100 ? 4 : 5);
}

struct Outcome {
    bool done = false;
    bool ok = false;
    std::string message;
    // The wrapper's written path at the end: empty unless ok.
    std::string written;
};

// Drains the queue until the finished callback has run; an interrupt asks the wrapper to cancel.
void waitForEnd(QVMainQueue* queue, const Outcome& outcome)
{
    while (!queue->runUntil([&] { return outcome.done; }, std::chrono::milliseconds(60000))) {
    }
}

bool existsNoFollow(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// True when a CSV output folder holds no cell: every file is empty or a byte order mark alone.
bool csvFolderHoldsNothing(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool nothing = true;
    while (struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat st;
        const std::string path = folder + "/" + entry->d_name;
        // A UTF-16 byte order mark and one line break at most.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 6) {
            nothing = false;
            break;
        }
    }
    closedir(dir);
    return nothing;
}

int finish(const Outcome& outcome, const std::string& output, FILE* out, FILE* err)
{
    if (!outcome.message.empty()) {
        fprintf(err, "%s\n", outcome.message.c_str());
    }
    if (CancelSignals::caught() != 0) {
        // The cancel came too late to stop the last step: say what stands on disk.
        if (outcome.ok && QVFileManagerIsExistItem(output.c_str(), nullptr)) {
            fprintf(err, "Interrupted after the output was complete: %s\n", output.c_str());
        }
        return CancelSignals::exitStatus();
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
    ConvertRequest request;
    switch (ParseConvertRequest(argc, argv, err, stdin, request)) {
    case ParseOutcome::Help:
        PrintConvertHelp(out);
        return 0;
    case ParseOutcome::Usage:
        return kUsage;
    case ParseOutcome::Ok:
        break;
    }
    if (existsNoFollow(request.target) && !request.outGiven && !request.overwrite) {
        fprintf(err, "%s exists: give --overwrite to replace it, or --out another path\n",
                request.target.c_str());
        return kFailed;
    }
    CancelSignals signals;

    std::vector<int> pages = request.pages;
    {
        const char* pw = request.password ? request.password->c_str() : nullptr;
        QVPDFDocument document(request.input.c_str(), pw, pw);
        const int pageCount = document.pageCount();
        if (request.pages.empty()) {
            for (int p = 1; p <= pageCount; ++p) {
                pages.push_back(p);
            }
        } else if (document.isOpenSuccess()) {
            bool any = false;
            for (int p : request.pages) {
                any = any || (p >= 1 && p <= pageCount);
            }
            if (!any) {
                fprintf(err, "--pages %s names no page of %s, which has %d page%s\n",
                        request.pagesText.c_str(), request.input.c_str(), pageCount,
                        pageCount == 1 ? "" : "s");
                return kFailed;
            }
        }
        // A document that did not open goes on: the engine says why.
    }
    if (CancelSignals::caught() != 0) {
        return CancelSignals::exitStatus();
    }

    QVPDFOptions options;
    options.threadCount =
        request.workers > 0 ? static_cast<int>(request.workers) : desktopWorkers(pages.size());
    options.ocrEnabled = request.ocr;
    options.excelOptions->formatStyle = static_cast<int>(request.formatStyle);
    options.excelOptions->zipCSV = request.zipCsv ? 1 : 0;
    if (request.allInOneToRows) {
        options.excelOptions->allInOneSheet = true;
        options.excelOptions->allInOneSheetAddToRow = *request.allInOneToRows;
    }
    if (request.language) {
        qv_safe_strncpy(options.ocrOptions->language, sizeof options.ocrOptions->language,
                        request.language->c_str(), request.language->size());
    }

    Outcome outcome;
    {
        QVPDF2AllConverterWrapper wrapper(queue);
        wrapper.convertPDFAtPath(
            request.input, request.password, pages, request.format, request.destination, &options,
            true, nullptr,
            [err](long merged, long total, bool ok, const std::string&) {
                // Pages stopped by an interrupt did not fail.
                const bool failed = !ok && CancelSignals::caught() == 0;
                fprintf(err, "%ld/%ld pages%s\n", merged, total, failed ? " (a page failed)" : "");
            },
            nullptr,
            [&outcome, &wrapper](bool ok, const std::string& message) {
                outcome.done = true;
                outcome.ok = ok;
                outcome.message = message;
                outcome.written = wrapper.writtenPath();
            });
        signals.target(&wrapper);
        waitForEnd(queue, outcome);
        signals.target(nullptr);
    }
    // The engine writes where it says it did: the target, or for a zipped CSV whose target
    // exists (replacing was asked for) the first free numbered name, which then replaces it.
    std::string written = outcome.written.empty() ? request.target : outcome.written;
    if (outcome.ok && written != request.target &&
        QVFileManagerIsExistItem(written.c_str(), nullptr)) {
        if (rename(written.c_str(), request.target.c_str()) != 0) {
            fprintf(err, "The archive was written to %s but could not replace %s: %s\n",
                    written.c_str(), request.target.c_str(), strerror(errno));
            return kFailed;
        }
        written = request.target;
    }
    const int status = finish(outcome, written, out, err);
    if (status == 0 && request.format == "csv" && !request.zipCsv &&
        csvFolderHoldsNothing(written)) {
        fprintf(err, "The output holds no text: no requested page had any.\n");
    }
    return status;
}

int runImages(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue)
{
    if (argc < 4) {
        PrintConvertHelp(err);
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
        PrintConvertHelp(err);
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
        PrintConvertHelp(err);
        return kUsage;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        PrintConvertHelp(out);
        return 0;
    }
    if (command == "--version") {
        fprintf(out, "vellumcore-cli %s (Vellumcore built %s)\n", Vellumcore_Version,
                Vellumcore_ReleaseDate);
        return 0;
    }
    if (command == "convert") {
        return runConvert(argc, argv, out, err, queue);
    }
    if (command == "images2pdf") {
        return runImages(argc, argv, out, err, queue);
    }
    if (command == "text2docx") {
        return runText(argc, argv, out, err, queue);
    }
    fprintf(err, "Unknown command: %s (convert, images2pdf or text2docx; see --help)\n",
            command.c_str());
    return kUsage;
}
