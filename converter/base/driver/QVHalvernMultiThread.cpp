#include "converter/base/driver/QVHalvernMultiThread.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <exception>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "converter/base/driver/QVHalvernMultiThreadDelegate.h"
#include "converter/base/driver/QVPDFOpenFailure.h"
#include "converter/base/exporters/QVDocumentPDFExporter.h"
#include "converter/base/exporters/QVPDFExporter.h"
#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"
#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/interpreter/GfxPageNotes.h"
#include "platform/fonts/QVFontCatalog.h"

namespace {

const char* const kConfigSubPath = "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile";
const char* const kFileMissing = "The PDF file does not exist.";
const char* const kCannotOpen = "The PDF document cannot be opened.";
const char* const kNoPages = "The document has no pages.";
const char* const kCanceled = "PDF conversion has been canceled.";
const char* const kNotStarted = "The conversion could not be started.";
const char* const kOutputFailed = "The output file cannot be written.";
const char* const kOutOfMemory = "Out of memory";
const int kMaxWorkers = 16;
const size_t kMessageSize = 1024;
// Ranges of left-out pages named in the warning; a longer list ends with "...".
const size_t kMaxNamedRanges = 8;

template <typename T> void replaceRetained(T*& field, T* value)
{
    if (value != nullptr) {
        value->retain();
    }
    QVReleaseAndClear(field);
    field = value;
}

double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void logStepFailure(const char* step, int page, const char* what)
{
    if (!QVLogIsEnabled()) {
        return;
    }
    if (page > 0) {
        QVLog("%s %d: %s", step, page, what);
    } else {
        QVLog("%s: %s", step, what);
    }
}

// Whether the last guarded step of this thread failed for want of memory (the reader's
// GMemException, std::bad_alloc, or no room for a thread's stack): the user is then told so.
thread_local bool lastStepOutOfMemory = false;

// The driver's one exception boundary, around each call into the exporter, the document and the
// thread library. Exporters do not throw by contract; the reader throws GMemException or
// std::bad_alloc when a page wants more memory than it may have. Whatever escapes fn is logged
// once and answered by fallback, which fails that step only: a page, a worker, the output.
template <typename R, typename Fn> R guarded(const char* step, int page, R fallback, Fn&& fn)
{
    lastStepOutOfMemory = false;
    try {
        return fn();
    } catch (const GMemException&) {
        lastStepOutOfMemory = true;
        logStepFailure(step, page, "out of memory");
    } catch (const std::bad_alloc& e) {
        lastStepOutOfMemory = true;
        logStepFailure(step, page, e.what());
    } catch (const std::system_error& e) {
        lastStepOutOfMemory = e.code() == std::errc::resource_unavailable_try_again;
        logStepFailure(step, page, e.what());
    } catch (const std::exception& e) {
        logStepFailure(step, page, e.what());
    } catch (...) {
        logStepFailure(step, page, "unknown exception");
    }
    return fallback;
}

// A run's fixed failure message, with the want of memory named on the line before it when
// that was the cause.
std::string failureOfLastStep(const char* message)
{
    return lastStepOutOfMemory ? std::string(kOutOfMemory) + "\n" + message : message;
}

// "4-10", "-1, 0, 7, 9-12": ascending distinct page numbers, those from 1 up as ranges.
std::string pageRanges(const std::vector<long long>& pages)
{
    std::string text;
    size_t ranges = 0;
    for (size_t i = 0; i < pages.size();) {
        size_t j = i;
        while (pages[i] >= 1 && j + 1 < pages.size() && pages[j + 1] == pages[j] + 1) {
            ++j;
        }
        if (ranges == kMaxNamedRanges) {
            text += ", ...";
            break;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(pages[i]);
        if (j > i) {
            text += "-" + std::to_string(pages[j]);
        }
        ++ranges;
        i = j + 1;
    }
    return text;
}

// Whether page n's resources name fonts or external objects (forms may show text): a page
// naming neither shows no text. The page is given back to the document.
bool mayShowText(XPDFDocument* document, int n)
{
    Page* page = document->getPage(n);
    if (page == nullptr) {
        return false;
    }
    bool named = false;
    if (Dict* resources = page->getResourceDict()) {
        for (const char* key : {"Font", "XObject"}) {
            Object entry;
            named = named || !resources->lookupNF(key, &entry)->isNull();
            entry.free();
        }
    }
    document->doneWithPage(n);
    return named;
}

// A requested page number as a whole number, truncated like an integer cast; values no
// document reaches are held at a bound (NaN counts as 0).
long long requestedPage(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<long long>(std::clamp(value, -1e15, 1e15));
}

} // namespace

std::atomic<QVHalvernMultiThread::ThreadCreationFilter> QVHalvernMultiThread::threadCreationFilter{
    nullptr};

struct QVHalvernMultiThread::RunQueue {
    struct Task {
        int pageIndex;
        int order;
        int total;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    std::atomic<bool> allQueued{false};
    std::atomic<int> copiesOpened{0};
    // A worker's copy did not open for want of memory.
    std::atomic<bool> copyOutOfMemory{false};
    // Held while a page's progress is counted and reported.
    std::mutex progressMutex;
};

QVHalvernMultiThread::QVHalvernMultiThread(QVHalvernMultiThreadDelegate* listener)
    : delegate(listener)
{
    QVAutoReleasePoolScope pool;
    QVString subPath(-1L, kConfigSubPath);
    QVString* path = QVSystemResourceForPath(&subPath, 0);
    setUpConfiguration(path);
    QVReleaseAndClear(path);
}

QVHalvernMultiThread::QVHalvernMultiThread(QVHalvernMultiThreadDelegate* listener,
                                           QVString* configFilePath)
    : delegate(listener)
{
    setUpConfiguration(configFilePath);
}

void QVHalvernMultiThread::setUpConfiguration(QVString* path)
{
    // A missing configuration refuses every request instead of ending the host process.
    if (path == nullptr) {
        fprintf(stderr, "error, strMapFile == NULL.\n");
        return;
    }
    bool isFolder = false;
    if (!QVFileManagerIsExistItemS(path, &isFolder) || isFolder) {
        fprintf(stderr, "error, strMapFile isn't exist: %s\n", path->UTF8String());
        return;
    }
    replaceRetained(strMapFile, path);
    GlobalParams::XPDFSetupGlobalParams(strMapFile->UTF8String());
}

QVHalvernMultiThread::~QVHalvernMultiThread()
{
    {
        std::unique_lock<std::mutex> lock(threadMutex);
        threadLeft.wait(lock, [this] { return activeThreads == 0; });
    }
    QVReleaseAndClear(pdfPath);
    QVReleaseAndClear(password);
    QVReleaseAndClear(pageIndexes);
    QVReleaseAndClear(strMapFile);
    QVReleaseAndClear(outputFormat);
    QVReleaseAndClear(destPath);
}

bool QVHalvernMultiThread::threadCreationAllowed(bool conversionThread)
{
    ThreadCreationFilter filter = threadCreationFilter.load();
    return filter == nullptr || filter(conversionThread);
}

bool QVHalvernMultiThread::beginRequest(QVPDFExporter* exporter, QVString* path, QVString* pw,
                                        QVArray* pages, QVString* format, QVString* destination,
                                        QVPDFOptions* opts)
{
    if (exporter == nullptr || path == nullptr || strMapFile == nullptr) {
        return false;
    }
    if (converting.load()) {
        QV_LOG("Already converting, ignore new request.");
        return false;
    }
    replaceRetained(pdfPath, path);
    replaceRetained(password, pw);
    replaceRetained(pageIndexes, pages);
    replaceRetained(outputFormat, format);
    replaceRetained(destPath, destination);
    options = opts;
    cancelRequested.store(false);
    converting.store(true);
    if (delegate != nullptr) {
        char message[kMessageSize] = {};
        delegate->didStartConversion(this, true, message);
    }
    return true;
}

bool QVHalvernMultiThread::convertPDFAtPath(QVPDFExporter* exporter, QVString* path, QVString* pw,
                                            QVArray* pages, QVString* format, QVString* destination,
                                            QVPDFOptions* opts)
{
    if (!beginRequest(exporter, path, pw, pages, format, destination, opts)) {
        return false;
    }
    runConversion(exporter);
    return true;
}

bool QVHalvernMultiThread::convertPDFAtPathInBackground(QVPDFExporter* exporter, QVString* path,
                                                        QVString* pw, QVArray* pages,
                                                        QVString* format, QVString* destination,
                                                        QVPDFOptions* opts)
{
    if (!beginRequest(exporter, path, pw, pages, format, destination, opts)) {
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(threadMutex);
        ++activeThreads;
    }
    lastStepOutOfMemory = false;
    const bool started =
        threadCreationAllowed(true) && guarded("Thread creation failed", 0, false, [&] {
            std::thread([this, exporter] {
                runConversion(exporter);
                // Last touch of the driver: its destructor may go on from here.
                std::lock_guard<std::mutex> lock(threadMutex);
                --activeThreads;
                threadLeft.notify_all();
            }).detach();
            return true;
        });
    if (!started) {
        {
            std::lock_guard<std::mutex> lock(threadMutex);
            --activeThreads;
        }
        // The start has been reported: the caller still gets exactly one end.
        EndResult result;
        result.ok = false;
        result.message = failureOfLastStep(kNotStarted);
        reportEnd(result);
    }
    return true;
}

void QVHalvernMultiThread::runConversion(QVPDFExporter* exporter)
{
    const double start = nowSeconds();
    EndResult result;
    {
        QVAutoReleasePoolScope pool;
        result = convertDocument(exporter);
    }
    // A font catalog this run began to build is finished before the end is told: nothing of
    // the run still works when its caller hears of it.
    QVFontCatalog::FinishBuildingSystem();
    QV_LOG("conversionSpendTime: %0.2f seconds", nowSeconds() - start);
    reportEnd(result);
}

void QVHalvernMultiThread::reportEnd(const EndResult& result)
{
    {
        std::lock_guard<std::mutex> lock(endMutex);
        converting.store(false);
    }
    if (delegate != nullptr) {
        char message[kMessageSize] = {};
        snprintf(message, sizeof message, "%s", result.message.c_str());
        delegate->didEndConversion(this, result.ok, message);
    }
}

QVHalvernMultiThread::EndResult QVHalvernMultiThread::convertDocument(QVPDFExporter* exporter)
{
    EndResult result;
    bool isFolder = false;
    if (!QVFileManagerIsExistItemS(pdfPath, &isFolder) || isFolder) {
        result.ok = false;
        result.message = kFileMissing;
        return result;
    }
    XPDFDocument* document =
        guarded("Cannot open the document", 0, static_cast<XPDFDocument*>(nullptr),
                [&] { return new XPDFDocument(pdfPath, strMapFile, password, password); });
    if (document == nullptr || !document->isOpenSuccess()) {
        // The fixed message stays last; the line before it says why.
        const char* pw = QVString::CharsOf(password);
        const bool outOfMemory =
            document == nullptr ? lastStepOutOfMemory : document->ranOutOfMemory();
        const std::string cause =
            outOfMemory
                ? kOutOfMemory
                : QVPDFOpenFailureCause(document, QVString::CharsOf(pdfPath), pw != nullptr && *pw);
        delete document;
        result.ok = false;
        result.message = cause.empty() ? kCannotOpen : cause + "\n" + kCannotOpen;
        return result;
    }
    if (document->pageCount() <= 0) {
        // Said here: with no page to ask for, the request would end as a success with no output.
        delete document;
        result.ok = false;
        result.message = kNoPages;
        return result;
    }
    const int threadMax = options != nullptr ? options->threadCount : QVPDFOptions().threadCount;
    EndResult pages = runPageQueue(exporter, document, threadMax);
    delete document;
    // Told as a cancel only when the output was not placed: after the rename the new output
    // stands, and calling it cancelled would hide that the earlier one is gone.
    if (cancelRequested.load() && !pages.outputStands) {
        result.ok = false;
        result.message = kCanceled;
        return result;
    }
    return pages;
}

QVHalvernMultiThread::EndResult QVHalvernMultiThread::runPageQueue(QVPDFExporter* exporter,
                                                                   XPDFDocument* document,
                                                                   int threadMax)
{
    EndResult result;
    if (pageIndexes == nullptr || exporter == nullptr || document == nullptr ||
        pageIndexes->count() <= 0) {
        QV_LOG("No valid pages to convert.");
        return result;
    }
    const int pageCount = document->pageCount();
    const int64_t requested64 = pageIndexes->count();

    // Pages the document does not have leave the request before the output begins: an output
    // sized for them would hold an empty part for each (a workbook, an empty sheet).
    RunQueue queue;
    std::vector<long long> leftOut;
    for (int64_t i = 0; i < requested64 && queue.tasks.size() < size_t(INT32_MAX); ++i) {
        QVNumber* number = dynamic_cast<QVNumber*>(pageIndexes->objectAtIndex(i));
        const long long page = requestedPage(number != nullptr ? number->value : 0.0);
        if (page >= 1 && page <= pageCount) {
            queue.tasks.push_back(
                {static_cast<int>(page), static_cast<int>(queue.tasks.size()), 0});
        } else {
            QV_LOG("Invalid page index: %lld", page);
            leftOut.push_back(page);
        }
    }
    const int total = static_cast<int>(queue.tasks.size());
    for (RunQueue::Task& task : queue.tasks) {
        task.total = total;
    }
    if (!leftOut.empty()) {
        // Said where the user sees it: the output has fewer pages than were asked for.
        std::sort(leftOut.begin(), leftOut.end());
        leftOut.erase(std::unique(leftOut.begin(), leftOut.end()), leftOut.end());
        const std::string pages = pageRanges(leftOut);
        fprintf(stderr, "%s %s %s not in the document, which has %d page%s: left out.\n",
                leftOut.size() == 1 ? "Page" : "Pages", pages.c_str(),
                leftOut.size() == 1 ? "is" : "are", pageCount, pageCount == 1 ? "" : "s");
    }
    if (total == 0) {
        // Nothing to write: an output without pages would pass for a conversion.
        result.ok = false;
        result.message = "No requested page is in the document, which has " +
                         std::to_string(pageCount) + (pageCount == 1 ? " page." : " pages.");
        return result;
    }

    // An office document's pages measure their text with installed fonts. When the first page
    // may show text, the font catalog is built here, before the output begins and any page
    // works: fontconfig does not survive an allocation that fails while it reads its
    // configuration, so nothing else of the run may compete with it for the room its build made
    // sure of. Recognised pages ask no installed font: an OCR run would pay for a catalog it
    // never reads.
    const bool recognising = QVPDFRequestWantsOCR(exporter->options);
    if (!recognising && dynamic_cast<QVDocumentPDFExporter*>(exporter) != nullptr &&
        guarded("Cannot read the page's resources", queue.tasks.front().pageIndex, false,
                [&] { return mayShowText(document, queue.tasks.front().pageIndex); })) {
        QVFontCatalog::System();
    }

    // The one cancel channel into the exporter, in place before it begins.
    exporter->cancelFlag.store(&cancelRequested);
    currentExporter.store(exporter);
    const bool begun = guarded("Cannot begin the output", 0, false, [&] {
        exporter->convertPDFBegin(outputFormat, destPath, total);
        return true;
    });
    // An output that cannot even begin (no work folder) fails the run before any page: the
    // pages are not to blame.
    const std::string beginFailure =
        begun ? endFailureOf(exporter) : failureOfLastStep(kOutputFailed);
    if (!beginFailure.empty()) {
        result.ok = false;
        result.message = beginFailure;
    }
    if (!result.ok) {
        // No page runs for an output that could not begin; its end still comes.
        queue.tasks.clear();
    }
    const size_t taskCount = queue.tasks.size();
    {
        std::lock_guard<std::mutex> lock(activeQueueMutex);
        activeQueue = &queue;
    }

    size_t wanted = static_cast<size_t>(threadMax < 1 ? 1 : threadMax);
    wanted = std::min(std::min(wanted, taskCount), static_cast<size_t>(kMaxWorkers));
    std::vector<std::thread> workers;
    bool workerOutOfMemory = false;
    // One worker is this thread itself: a thread started only to be waited for would cost the
    // run its start and a heap of its own. The filter answers for it as for a started one.
    bool workedHere = false;
    if (wanted == 1 && threadCreationAllowed(false)) {
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.allQueued.store(true);
        }
        pageWorker(exporter, document, &queue);
        workedHere = true;
        wanted = 0;
    }
    for (size_t i = 0; i < wanted; ++i) {
        if (!threadCreationAllowed(false)) {
            logStepFailure("Thread creation failed", 0, "refused");
            break;
        }
        if (!guarded("Thread creation failed", 0, false, [&] {
                workers.emplace_back(&QVHalvernMultiThread::pageWorker, this, exporter, document,
                                     &queue);
                return true;
            })) {
            workerOutOfMemory = lastStepOutOfMemory;
            break;
        }
    }
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        queue.allQueued.store(true);
    }
    queue.wake.notify_all();
    for (std::thread& worker : workers) {
        worker.join();
    }
    {
        std::lock_guard<std::mutex> lock(activeQueueMutex);
        activeQueue = nullptr;
    }

    // Pages that no worker could take fail the run instead of passing as an empty success.
    if (result.ok && taskCount > 0 && !cancelRequested.load()) {
        if (workers.empty() && !workedHere) {
            result.ok = false;
            result.message =
                workerOutOfMemory ? std::string(kOutOfMemory) + "\n" + kNotStarted : kNotStarted;
        } else if (queue.copiesOpened.load() == 0) {
            result.ok = false;
            result.message = queue.copyOutOfMemory.load()
                                 ? std::string(kOutOfMemory) + "\n" + kCannotOpen
                                 : kCannotOpen;
        }
    }
    if (result.ok && !cancelRequested.load() && delegate != nullptr) {
        delegate->willSaveDoc(this);
    }
    currentExporter.store(nullptr);
    // A failed run is told as such, not as a cancel: the exporter keeps nothing of it.
    QVPDFInfo info;
    info.runFailed = !result.ok;
    const bool cancelledBeforeEnd = cancelRequested.load();
    const int end =
        guarded("Cannot end the output", 0, -1, [&] { return exporter->convertPDFEnd(&info); });
    result.outputStands = end == 0 && result.ok && !cancelledBeforeEnd;
    const bool endOutOfMemory = lastStepOutOfMemory;
    if (end != 0 && result.ok) {
        const std::string message = endFailureOf(exporter);
        result.ok = false;
        result.message = !message.empty() ? message
                         : endOutOfMemory ? std::string(kOutOfMemory) + "\n" + kOutputFailed
                                          : kOutputFailed;
    }
    return result;
}

void QVHalvernMultiThread::pageWorker(QVPDFExporter* exporter, XPDFDocument* document,
                                      RunQueue* queue)
{
    QVAutoReleasePoolScope workerPool;
    XPDFDocument* copy =
        guarded("Cannot open a worker's copy of the document", 0,
                static_cast<XPDFDocument*>(nullptr), [&] { return document->copy(); });
    if (copy == nullptr || !copy->isOpenSuccess()) {
        if (lastStepOutOfMemory || (copy != nullptr && copy->ranOutOfMemory())) {
            queue->copyOutOfMemory.store(true);
        }
        delete copy;
        return;
    }
    queue->copiesOpened.fetch_add(1);
    for (;;) {
        RunQueue::Task task;
        {
            std::unique_lock<std::mutex> lock(queue->mutex);
            queue->wake.wait(lock, [&] {
                return !queue->tasks.empty() || queue->allQueued.load() || cancelRequested.load();
            });
            if (cancelRequested.load() || queue->tasks.empty()) {
                break;
            }
            task = queue->tasks.front();
            queue->tasks.pop_front();
        }
        bool ok = false;
        // What the page's budgets left out, told with its progress.
        GfxPageNotes budgetNotes;
        bool pageOutOfMemory = false;
        {
            QVAutoReleasePoolScope pagePool;
            Page* page = nullptr;
            // Whatever one page throws fails that page only.
            ok = guarded("Failed to convert page", task.pageIndex, false, [&] {
                page = copy->getPage(task.pageIndex);
                return convertPage(exporter, page, task.pageIndex, task.order + 1, task.total);
            });
            pageOutOfMemory = lastStepOutOfMemory;
            if (page != nullptr) {
                guarded("Cannot release page", task.pageIndex, false, [&] {
                    copy->doneWithPage(task.pageIndex);
                    return true;
                });
            }
        }
        std::string pageMessage =
            guarded("Cannot read the page's message", task.pageIndex, std::string(),
                    [&] { return exporter->takePageMessage(task.order + 1); });
        if (pageOutOfMemory && pageMessage.empty()) {
            pageMessage = kOutOfMemory;
        }
        pageMessage = guarded("Cannot read the page's notes", task.pageIndex, pageMessage, [&] {
            const std::string notes = budgetNotes.lines(task.pageIndex);
            return notes.empty() || pageMessage.empty() ? notes + pageMessage
                                                        : notes + "\n" + pageMessage;
        });
        if (delegate != nullptr) {
            // Count and report together: reports then leave in the order of their counts,
            // and the progress a listener shows never goes back.
            std::lock_guard<std::mutex> progressLock(queue->progressMutex);
            const int merged = guarded("Cannot count the merged pages", 0, 0,
                                       [&] { return exporter->getMergePagesCount(); });
            char message[kMessageSize] = {};
            std::snprintf(message, sizeof message, "%s", pageMessage.c_str());
            delegate->didEndPageIndex(this, merged, task.total, ok, message);
        }
    }
    delete copy;
}

bool QVHalvernMultiThread::convertPage(QVPDFExporter* exporter, Page* page, int pageIndex,
                                       int ordinal, int total)
{
    if (page == nullptr) {
        QV_LOG("Cannot read page: %d", pageIndex);
        return false;
    }
    if (!page->isOk() ||
        !exporter->convertPDFPage(page, pageIndex, ordinal, total, &cancelRequested, false)) {
        QV_LOG("Failed to convert page: %d", pageIndex);
        return false;
    }
    exporter->mergeDocumentPageTempFileInOrderIfReady();
    return true;
}

std::string QVHalvernMultiThread::endFailureOf(QVPDFExporter* exporter)
{
    const char* message =
        guarded("Cannot read the output's failure", 0, static_cast<const char*>(nullptr),
                [&] { return exporter->endFailureMessage(); });
    return message != nullptr ? std::string(message) : std::string();
}

bool QVHalvernMultiThread::stopConversionIfNeed()
{
    QV_LOG("QVHalvernMultiThread::stopConversionIfNeed");
    cancelRequested.store(true);
    {
        std::lock_guard<std::mutex> lock(activeQueueMutex);
        if (activeQueue != nullptr) {
            // Taking the queue lock orders the flag before any waiter's next check.
            std::lock_guard<std::mutex> queueLock(activeQueue->mutex);
            activeQueue->wake.notify_all();
        }
    }
    // The flag is the cancel; the exporter is only told that it has been raised.
    QVPDFExporter* exporter = currentExporter.load();
    if (exporter != nullptr) {
        guarded("Cannot tell the exporter of the cancel", 0, false, [&] {
            exporter->convertPDFCancel();
            return true;
        });
    }
    return true;
}
