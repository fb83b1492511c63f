#include "docx/writers/document/QVDocxMainPartDeflater.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "foundation/core/QVLog.h"

namespace {

// The stream is held in memory until packaging, so it bounds what the document adds to a
// worker's memory; a main part that deflates to more than this is deflated by the zip step
// instead (refman's 2,415 pages, 92 MB of XML, deflate to about 4 MB).
constexpr uint64_t kMaxHeldStream = 16u << 20;
// The thread reads back once this much more has reached the file, so that each page does not
// cost its own system calls.
constexpr uint64_t kDeflateStep = 256u << 10;
// A wake-up sent while the thread was between its check and its wait is not seen; it looks
// again after this long.
constexpr std::chrono::milliseconds kRecheck{20};

} // namespace

QVDocxMainPartDeflater::QVDocxMainPartDeflater() : deflater_(kMaxHeldStream)
{ }

QVDocxMainPartDeflater::~QVDocxMainPartDeflater()
{
    stop();
}

bool QVDocxMainPartDeflater::start(const std::string& path)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (started_ || !deflater_.open(path.c_str())) {
        return false;
    }
    started_ = true;
    path_ = path;
    try {
        thread_ = std::thread([this] { loop(); });
    } catch (const std::system_error&) {
        QV_LOG("QVDocxMainPartDeflater: no thread to deflate the main part");
        return false;
    }
    return true;
}

void QVDocxMainPartDeflater::noteWritten()
{
    // Read after the caller's writes returned: every byte below it is in the file, and later
    // writes only append beyond it.
    const int64_t length = deflater_.writtenLength();
    if (length > 0) {
        written_.store(static_cast<uint64_t>(length), std::memory_order_release);
        wake_.notify_one();
    }
}

bool QVDocxMainPartDeflater::finish(const char* entryName, ZipReadyFiles* ready)
{
    stop();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!started_ || !ready) {
        return false;
    }
    ZipReadyFile file;
    if (!deflater_.finish(path_.c_str(), entryName, &file)) {
        return false;
    }
    ready->push_back(std::move(file));
    return true;
}

void QVDocxMainPartDeflater::loop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_ && !deflater_.isOff()) {
        const uint64_t length = written_.load(std::memory_order_acquire);
        if (length >= deflater_.consumed() + kDeflateStep) {
            deflater_.deflateUpTo(length);
            continue;
        }
        wake_.wait_for(lock, kRecheck);
    }
}

void QVDocxMainPartDeflater::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}
