#pragma once
// Helpers of the converter tests: small generated PDFs in a private temporary folder, and a
// recording fake exporter whose behaviour each test sets through a shared recorder.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "converter/base/driver/QVHalvernMultiThread.h"
#include "converter/base/driver/QVHalvernMultiThreadDelegate.h"
#include "converter/base/exporters/QVPDFExporter.h"
#include "converter/base/options/QVPDFOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/base/gmem.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

namespace convtest {

inline std::string fixture(const std::string& folder, const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/" + folder + "/" + name;
}

// A private folder removed with everything in it when the object goes.
class TempDir : public testsupport::TempFolder {
public:
    TempDir() : TempFolder("vc-conv") { }
};

// Writes a valid PDF of pageCount empty letter-size pages; answers path.
inline std::string writePdf(const std::string& path, int pageCount)
{
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < pageCount; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
    }
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
    for (int i = 0; i < pageCount; ++i) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    }
    const size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    FILE* f = fopen(path.c_str(), "wb");
    if (f != nullptr) {
        fwrite(out.data(), 1, out.size(), f);
        fclose(f);
    }
    return path;
}

inline std::string writeText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (f != nullptr) {
        fwrite(text.data(), 1, text.size(), f);
        fclose(f);
    }
    return path;
}

// The whole file, or "(missing)" when it cannot be opened.
inline std::string readAll(const std::string& path)
{
    if (!std::filesystem::exists(path)) {
        return "(missing)";
    }
    return testsupport::readFile(path);
}

// What the page driver told its listener of one run.
struct DriverRun : QVHalvernMultiThreadDelegate {
    void didStartConversion(QVHalvernMultiThread*, bool, char*) override { }
    void didEndConversion(QVHalvernMultiThread*, bool ok, char* message) override
    {
        ended = true;
        endOk = ok;
        endMessage = message != nullptr ? message : "";
    }
    void didEndPageIndex(QVHalvernMultiThread*, int merged, int, bool ok, char* message) override
    {
        lastMerged = merged;
        if (!ok) {
            ++failedPageEvents;
            if (message != nullptr && pageMessage.empty()) {
                pageMessage = message;
            }
        }
    }
    void willSaveDoc(QVHalvernMultiThread*) override { }
    void catchException(QVHalvernMultiThread*, void*) override { }

    bool ended = false;
    bool endOk = false;
    std::string endMessage;
    // The merged-page count of the last progress event; -1 when none came.
    int lastMerged = -1;
    // Progress events that said a page failed, and the first message one carried.
    int failedPageEvents = 0;
    std::string pageMessage;
};

// Converts pages 1..pageCount of pdf with exporter into destination in format on the real page
// driver, on this thread; started (may be empty) is given the driver first, so that a page can
// cancel it. False when the driver refused the request (no event then came).
inline bool runDriver(DriverRun* run, QVPDFExporter* exporter, const std::string& pdf,
                      int pageCount, const char* format, const std::string& destination,
                      QVPDFOptions* options,
                      const std::function<void(QVHalvernMultiThread*)>& started = nullptr)
{
    QVHalvernMultiThread driver(run);
    if (started) {
        started(&driver);
    }
    QVAutoReleasePoolScope pool;
    auto string = [](const std::string& text) {
        return new QVString(static_cast<long>(text.size()), text.c_str());
    };
    QVString* path = string(pdf);
    QVString* code = string(format);
    QVString* dest = string(destination);
    auto* pages = new QVArray();
    for (int i = 1; i <= pageCount; ++i) {
        pages->addObject(i);
    }
    const bool taken = driver.convertPDFAtPath(exporter, path, nullptr, pages, code, dest, options);
    for (QVObject* o : std::initializer_list<QVObject*>{path, code, dest, pages}) {
        o->release();
    }
    return taken;
}

enum class Throw { Nothing, GMem, BadAlloc, Other };

// Exporter operations a fake can be told to throw from (the page throws through throwPage).
enum class ThrowAt { Nothing, Begin, FailureMessage, MergeCount, End, Cancel };

inline void throwAs(Throw kind)
{
    switch (kind) {
    case Throw::GMem:
        throw GMemException();
    case Throw::BadAlloc:
        throw std::bad_alloc();
    case Throw::Other:
        throw 42;
    case Throw::Nothing:
        break;
    }
}

// What a fake exporter did and is told to do; shared by the test and every exporter it makes.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;

    // Behaviour.
    std::set<int> failPages; // convertPDFPage answers false
    int throwPage = 0;       // this page index throws `throwKind`
    Throw throwKind = Throw::Nothing;
    bool blockUntilCancel = false; // pages wait for the cancel flag
    int holdConcurrency = 0;       // first pages wait until this many run at once
    int endResult = 0;
    const char* endMessage = nullptr;
    const char* beginMessage = nullptr; // endFailureMessage after begin, before the end
    bool writeOutputAtEnd = false;      // convertPDFEnd writes a file at destPath
    ThrowAt throwAt = ThrowAt::Nothing; // this operation throws `throwKind`
    std::function<void()> atEnd;        // runs as convertPDFEnd's last step, outside the lock

    // Record.
    int begins = 0;
    int beginPageCount = -1;
    std::string beginFormat;
    std::string beginDest;
    bool beginDestNull = false;
    std::vector<std::pair<int, int>> pages; // (page index, ordinal), in call order
    std::vector<int> totals;
    int ends = 0;
    int cancels = 0;
    // The cancel channel as the exporter saw it.
    bool flagSetAtBegin = false;      // cancelFlag was in place when convertPDFBegin ran
    bool flagRaisedAtBegin = false;   // ... and already raised
    bool pageFlagsAreTheField = true; // every page's flag argument was cancelFlag
    bool flagRaisedAtCancel = false;  // convertPDFCancel came after the flag was raised
    bool flagRaisedAtEnd = false;
    bool endInfoGiven = false;
    bool endRunFailed = false; // convertPDFEnd's QVPDFInfo::runFailed
    int merges = 0;
    int inFlight = 0;
    int maxInFlight = 0;
    bool released = false;
    int exportersMade = 0;
    int exportersDeleted = 0;
    // Options seen by the first page (copied, so that the test may read them after the end).
    bool sawOptions = false;
    int threadCount = 0;
    bool formatMark = false;
    QVPDF2ExcelOptions excel;
    std::atomic<int> merged{0};

    // Waits until pred holds (checked under the mutex); false on timeout.
    template <typename Pred> bool waitFor(Pred pred, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }
};

class FakeExporter : public QVPDFExporter {
public:
    explicit FakeExporter(std::shared_ptr<Recorder> recorder) : r(std::move(recorder))
    {
        std::lock_guard<std::mutex> lock(r->mutex);
        ++r->exportersMade;
    }
    ~FakeExporter() override
    {
        std::lock_guard<std::mutex> lock(r->mutex);
        ++r->exportersDeleted;
    }

    int getMergePagesCount() override
    {
        if (r->throwAt == ThrowAt::MergeCount) {
            throwAs(r->throwKind);
        }
        return r->merged.load();
    }
    bool mergeDocumentPageTempFileInOrderIfReady() override
    {
        r->merged.fetch_add(1);
        std::lock_guard<std::mutex> lock(r->mutex);
        ++r->merges;
        return true;
    }
    void convertPDFBegin(QVString* format, QVString* dest, int pageCount) override
    {
        QVPDFExporter::convertPDFBegin(format, dest, pageCount);
        std::lock_guard<std::mutex> lock(r->mutex);
        ++r->begins;
        ended = false;
        r->flagSetAtBegin = cancelFlag.load() != nullptr;
        r->flagRaisedAtBegin = raised();
        if (r->throwAt == ThrowAt::Begin) {
            throwAs(r->throwKind);
        }
        r->beginPageCount = pageCount;
        r->beginFormat = format ? format->UTF8String() : "";
        r->beginDest = dest ? dest->UTF8String() : "";
        r->beginDestNull = dest == nullptr;
    }
    bool convertPDFPage(Page*, int pageIndex, int ordinal, int pageCount, std::atomic<bool>* cancel,
                        bool) override
    {
        {
            std::unique_lock<std::mutex> lock(r->mutex);
            r->pageFlagsAreTheField = r->pageFlagsAreTheField && cancel == cancelFlag.load();
            r->pages.emplace_back(pageIndex, ordinal);
            r->totals.push_back(pageCount);
            if (!r->sawOptions && options != nullptr) {
                r->sawOptions = true;
                r->threadCount = options->threadCount;
                r->formatMark = options->formatMark;
                r->excel = QVPDF2ExcelOptions(options->excelOptions);
            }
            ++r->inFlight;
            r->maxInFlight = std::max(r->maxInFlight, r->inFlight);
            r->changed.notify_all();
            if (r->holdConcurrency > 0 && !r->released) {
                r->changed.wait_for(lock, std::chrono::seconds(5), [&] {
                    return r->released || r->inFlight >= r->holdConcurrency;
                });
                if (!r->released) {
                    // Give a worker that should not exist the time to show up.
                    lock.unlock();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    lock.lock();
                    r->released = true;
                    r->changed.notify_all();
                }
            }
        }
        if (r->blockUntilCancel) {
            while (!raised()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        {
            std::lock_guard<std::mutex> lock(r->mutex);
            --r->inFlight;
            r->changed.notify_all();
        }
        if (pageIndex == r->throwPage) {
            throwAs(r->throwKind);
        }
        if (r->blockUntilCancel && raised()) {
            return false;
        }
        return r->failPages.count(pageIndex) == 0;
    }
    int convertPDFEnd(QVPDFInfo* info) override
    {
        int result = 0;
        std::function<void()> atEnd;
        {
            std::lock_guard<std::mutex> lock(r->mutex);
            ++r->ends;
            ended = true;
            r->flagRaisedAtEnd = raised();
            r->endInfoGiven = info != nullptr;
            r->endRunFailed = info != nullptr && info->runFailed;
            if (r->throwAt == ThrowAt::End) {
                throwAs(r->throwKind);
            }
            if (r->writeOutputAtEnd && destPath != nullptr) {
                writeText(destPath->UTF8String(), "output");
            }
            r->changed.notify_all();
            result = r->endResult;
            atEnd = r->atEnd;
        }
        // Outside the lock: what comes then (a cancel, say) may call back into the exporter.
        if (atEnd) {
            atEnd();
        }
        return result;
    }
    void convertPDFCancel() override
    {
        std::lock_guard<std::mutex> lock(r->mutex);
        ++r->cancels;
        r->flagRaisedAtCancel = raised();
        if (r->throwAt == ThrowAt::Cancel) {
            throwAs(r->throwKind);
        }
    }
    const char* endFailureMessage() override
    {
        if (r->throwAt == ThrowAt::FailureMessage) {
            throwAs(r->throwKind);
        }
        // Asked before the end: whether the output could begin.
        return ended ? r->endMessage : r->beginMessage;
    }

    // Reads the one cancel channel.
    bool raised() const
    {
        std::atomic<bool>* flag = cancelFlag.load();
        return flag != nullptr && flag->load();
    }

    std::shared_ptr<Recorder> r;
    bool ended = false; // convertPDFEnd has run since the last begin
};

} // namespace convtest
