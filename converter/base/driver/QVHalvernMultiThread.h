#pragma once
// The multi-thread page driver: runs one PDF conversion at a time for its converter. It opens
// the document, queues one task per valid requested page and runs the tasks on up to 16 page
// workers (a lone one is the conversion thread itself), each with its own open copy of the
// document, reporting start, per-page progress, the moment before saving and the end to its
// listener. Requested pages the document does not
// have are left out before the output begins, with a warning on standard error: the output and
// the progress count only the pages that remain, and a request left with none fails. It carries the cancel flag that every
// stage of a conversion polls, which is also the exporter's one cancel channel.
//
// Exceptions stop at the driver's one guard around each call into the exporter, the document
// and the thread library: a page that throws fails alone, an output that throws fails the run,
// and nothing crosses into the listener or the caller.
//
// Ownership: the driver retains the strings and the page array of the last request until the
// next one; the exporter, the options and the listener are borrowed. A driver may be deleted
// only when no request is running; its destructor waits for a background conversion thread
// to leave after reporting its end.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

class Page;
class QVArray;
class QVHalvernMultiThreadDelegate;
class QVPDFExporter;
class QVPDFOptions;
class QVString;
class XPDFDocument;

class QVHalvernMultiThread {
public:
    // Locates the engine configuration file in the resources and sets up the process-wide
    // engine configuration with it (once per process). When the file is missing the driver
    // says so on standard error and refuses every request.
    explicit QVHalvernMultiThread(QVHalvernMultiThreadDelegate* delegate);
    // As above with the configuration file given (null counts as not found).
    QVHalvernMultiThread(QVHalvernMultiThreadDelegate* delegate, QVString* configFilePath);
    ~QVHalvernMultiThread();
    QVHalvernMultiThread(const QVHalvernMultiThread&) = delete;
    QVHalvernMultiThread& operator=(const QVHalvernMultiThread&) = delete;

    // Runs the conversion on the caller's thread; returns after the end has been reported.
    // False (and no event) for a null exporter or source path, a missing configuration or a
    // request while converting.
    bool convertPDFAtPath(QVPDFExporter* exporter, QVString* pdfPath, QVString* password,
                          QVArray* pageIndexes, QVString* outputFormat, QVString* destPath,
                          QVPDFOptions* options);
    // As above on a new background thread; returns at once.
    bool convertPDFAtPathInBackground(QVPDFExporter* exporter, QVString* pdfPath,
                                      QVString* password, QVArray* pageIndexes,
                                      QVString* outputFormat, QVString* destPath,
                                      QVPDFOptions* options);
    // Raises the cancel flag, then tells the current exporter that it has been raised.
    bool stopConversionIfNeed();

    bool isConverting() const { return converting.load(); }
    // True when the engine configuration file was found.
    bool isConfigured() const { return strMapFile != nullptr; }

    // Tests only: asked before each thread the driver creates (true for the conversion
    // thread, false for a page worker); answering false makes that creation fail.
    typedef bool (*ThreadCreationFilter)(bool conversionThread);
    static std::atomic<ThreadCreationFilter> threadCreationFilter;

    QVHalvernMultiThreadDelegate* delegate = nullptr;
    QVString* pdfPath = nullptr;
    QVString* password = nullptr;
    QVArray* pageIndexes = nullptr;
    QVString* strMapFile = nullptr;
    QVString* outputFormat = nullptr;
    QVString* destPath = nullptr;
    QVPDFOptions* options = nullptr;
    std::atomic<bool> converting{false};
    std::atomic<bool> cancelRequested{false};
    std::atomic<QVPDFExporter*> currentExporter{nullptr};
    std::mutex endMutex;

private:
    struct RunQueue;
    struct EndResult {
        bool ok = true;
        std::string message;
        // The exporter's end placed the output with no cancel asked before it began: a cancel
        // that comes during that last step is too late to take the output back.
        bool outputStands = false;
    };

    void setUpConfiguration(QVString* configFilePath);
    bool beginRequest(QVPDFExporter* exporter, QVString* pdfPath, QVString* password,
                      QVArray* pageIndexes, QVString* outputFormat, QVString* destPath,
                      QVPDFOptions* options);
    // The whole job of one request on the conversion thread, ending with the end event.
    void runConversion(QVPDFExporter* exporter);
    EndResult convertDocument(QVPDFExporter* exporter);
    // Runs the page phase; answers a failure when the pages could not be worked at all or the
    // exporter's end failed.
    EndResult runPageQueue(QVPDFExporter* exporter, XPDFDocument* document, int threadMax);
    void pageWorker(QVPDFExporter* exporter, XPDFDocument* document, RunQueue* queue);
    // One page of a worker's copy into the exporter; true when the page was written.
    bool convertPage(QVPDFExporter* exporter, Page* page, int pageIndex, int ordinal, int total);
    // The exporter's failure message, empty for none.
    static std::string endFailureOf(QVPDFExporter* exporter);
    void reportEnd(const EndResult& result);
    static bool threadCreationAllowed(bool conversionThread);

    // The running page queue, so that a cancel can wake its waiting workers.
    RunQueue* activeQueue = nullptr;
    std::mutex activeQueueMutex;
    // Background conversion threads that have not yet left (the tail of one may overlap the
    // start of the next); guarded by threadMutex.
    int activeThreads = 0;
    std::mutex threadMutex;
    std::condition_variable threadLeft;
};
