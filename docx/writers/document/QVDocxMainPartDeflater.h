#pragma once
// Deflates the main part (word/document.xml) on a thread of its own while the ordered merge
// appends pages to it, so that packaging copies the finished stream instead of deflating the
// whole part after the last page, and no page worker spends its time on it. The stream is the
// one the zip step would make (QVZipAppendDeflater); any failure only leaves the zip step to
// deflate the part itself, with the same bytes.
//
// Order: start() once the part is open; noteWritten() after each merge, by the thread that
// wrote (the length is read after its writes returned); finish() after the part is closed.
//
// Concurrency: noteWritten only stores a length and wakes the thread, never waits for it; the
// thread and finish share one mutex. finish() and the destructor stop and join the thread.
//
// Ownership: owns its thread and the stream until finish() hands it over.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/zip/QVZip.h"
#include "foundation/zip/QVZipAppendDeflater.h"

class QVDocxMainPartDeflater {
public:
    QVDocxMainPartDeflater();
    ~QVDocxMainPartDeflater();
    QVDocxMainPartDeflater(const QVDocxMainPartDeflater&) = delete;
    QVDocxMainPartDeflater& operator=(const QVDocxMainPartDeflater&) = delete;

    // Opens the part at path for reading and starts the thread; false (the zip step then
    // deflates the part) when either cannot, or when already started.
    bool start(const std::string& path);
    // The part's bytes written so far reach the stream in the background.
    void noteWritten();
    // After the part at the path given to start was closed: ends the stream and appends it to
    // ready as the entry entryName ("word/document.xml"). False, nothing appended, when there
    // is no stream (never started, failed, grew past its cap, the file changed).
    bool finish(const char* entryName, ZipReadyFiles* ready);

private:
    void loop();
    void stop();

    std::string path_;
    QVZipAppendDeflater deflater_;
    std::atomic<uint64_t> written_{0};
    bool stopping_ = false;
    bool started_ = false;
    std::condition_variable wake_;
    std::thread thread_;
    std::mutex mutex_;
};
