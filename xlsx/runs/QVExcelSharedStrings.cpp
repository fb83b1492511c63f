#include "xlsx/runs/QVExcelSharedStrings.h"

#include <chrono>
#include <climits>
#include <string>
#include <system_error>
#include <typeinfo>
#include <utility>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/package/QVExcelPartPaths.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

// The part's zip stream is held in memory until packaging; a table that deflates to more than
// this is deflated by the zip step instead (refman's 29 MB table deflates to about 2 MB).
constexpr uint64_t kMaxHeldDeflatedPart = 64u << 20;
// The deflating thread reads back once this much has reached the file, so that small batches do
// not each cost their own system calls.
constexpr uint64_t kDeflateStep = 256u << 10;
// A wake-up sent while the thread was between its check and its wait is not seen; it looks
// again after this long.
constexpr std::chrono::milliseconds kDeflateRecheck{20};

} // namespace

QVExcelSharedStrings::QVExcelSharedStrings(QVString* workFolder)
    : QVExcelSharedStrings(workFolder, QVExcelOptionValues())
{ }

QVExcelSharedStrings::QVExcelSharedStrings(QVString* workFolder, const QVExcelOptionValues& options)
    : workFolder_(workFolder ? workFolder->retain() : new QVString()), options_(options),
      pending_(new QVArray()), deflater_(kMaxHeldDeflatedPart)
{ }

QVExcelSharedStrings::~QVExcelSharedStrings()
{
    stopDeflating();
    QVReleaseAndClear(writer_);
    QVReleaseAndClear(pending_);
    QVReleaseAndClear(workFolder_);
}

QVExcelSharedStrings* QVExcelSharedStrings::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelSharedStrings::idClassName()
{
    return typeid(QVExcelSharedStrings*).name();
}

const char* QVExcelSharedStrings::className()
{
    return "QVExcelSharedStrings";
}

bool QVExcelSharedStrings::writeStringItemsBegin()
{
    std::lock_guard<std::mutex> writeLock(writeMutex_);
    std::lock_guard<std::mutex> lock(mutex_);
    if (begun_) {
        return writer_ != nullptr;
    }
    begun_ = true;

    // Built without autoreleased temporaries: the caller may have no pool on this thread.
    const std::string base(
        static_cast<const char*>(*workFolder_) ? static_cast<const char*>(*workFolder_) : "",
        static_cast<size_t>(workFolder_->byteLength()));
    auto* folder = new QVString(-1, (base + QVExcelPartPaths::kWorkbookFolder).c_str());
    QVFileManagerCreateDirectoryIfNeedS(folder);
    folder->release();
    partPath_ = base + QVExcelPartPaths::kSharedStrings;
    auto* path = new QVString(-1, partPath_.c_str());
    writer_ = new QVXMLFileWriter(path, true);
    path->release();
    if (!writer_->isOk()) {
        QV_LOG("QVExcelSharedStrings: cannot open the shared strings part");
        QVReleaseAndClear(writer_);
        error_ = true;
        openFailed_ = true;
        dropPendingLocked();
        return false;
    }
    writer_->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    writer_->writeStartElement("sst");
    writer_->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());
    // A stream or thread that cannot start changes nothing: the zip step deflates the part.
    {
        std::lock_guard<std::mutex> deflateLock(deflateMutex_);
        if (deflater_.open(partPath_.c_str())) {
            try {
                deflateThread_ = std::thread([this] { deflateLoop(); });
            } catch (const std::system_error&) {
                QV_LOG("QVExcelSharedStrings: no thread to deflate the shared strings part");
            }
        }
    }
    return true;
}

int QVExcelSharedStrings::collectStringItemsFromArray(QVArray* items)
{
    if (!items || items->count() == 0) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t count = items->count();
    // Indices are 32-bit in the sheet; a table that would pass that is refused whole.
    if (count > static_cast<int64_t>(INT_MAX) - total_) {
        error_ = true;
        return -1;
    }
    const int first = total_;
    total_ += static_cast<int>(count);
    // A part that could not be opened never takes entries; the index is still handed out so
    // that the cells stay consistent, and the error flag tells the caller.
    if (!openFailed_) {
        pending_->addObjectsFromArray(items);
    }
    return first;
}

int QVExcelSharedStrings::getStringItemCount()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return total_;
}

bool QVExcelSharedStrings::writeInOrderIfReady()
{
    {
        // A worker that finds another one writing leaves its entries to it instead of waiting:
        // the writing worker goes on with batches until nothing is pending, and whatever is
        // collected after its last look waits for the next merge or the end of the part.
        std::unique_lock<std::mutex> writeLock(writeMutex_, std::try_to_lock);
        if (!writeLock.owns_lock() || !writePendingLocked()) {
            return false;
        }
        do {
            noteWrittenLocked();
        } while (writePendingLocked());
    }
    deflateWake_.notify_one();
    return true;
}

void QVExcelSharedStrings::dropPending()
{
    std::lock_guard<std::mutex> lock(mutex_);
    dropPendingLocked();
}

bool QVExcelSharedStrings::writeStringItemsEnd()
{
    std::lock_guard<std::mutex> writeLock(writeMutex_);
    if (!writer_) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Never begun, already ended, or the part could not be opened.
        if (!begun_) {
            error_ = true;
        }
        dropPendingLocked();
        return false;
    }
    // Entries still pending would leave cells pointing past the end of the table.
    writePendingLocked();
    writer_->writeEndElement(); // sst
    const bool closed = writer_->writeEndDocument();
    const bool failed = !closed || writer_->hasError();
    QVReleaseAndClear(writer_);
    stopDeflating();
    {
        // The file is closed: the rest of it ends the zip stream.
        std::lock_guard<std::mutex> deflateLock(deflateMutex_);
        const std::string entryName = QVExcelPartPaths::kSharedStrings + 1;
        hasDeflated_ =
            !failed && deflater_.finish(partPath_.c_str(), entryName.c_str(), &deflated_);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed) {
        error_ = true;
    }
    return !error_;
}

bool QVExcelSharedStrings::hasError()
{
    std::lock_guard<std::mutex> writeLock(writeMutex_);
    std::lock_guard<std::mutex> lock(mutex_);
    return error_ || (writer_ && writer_->hasError());
}

bool QVExcelSharedStrings::writePendingLocked()
{
    if (!writer_) {
        return false;
    }
    QVArray* batch = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_->count() == 0) {
            return false;
        }
        batch = pending_;
        pending_ = new QVArray();
    }
    const long count = static_cast<long>(batch->count());
    for (long i = 0; i < count; ++i) {
        auto* item = batch->objectAtIndexAs<QVExcelStringItem>(i);
        if (item) {
            item->writeWithXMLWriter(writer_, options_);
        } else {
            // Keeps the numbering: every collected entry is one `si`.
            writer_->writeStartElement("si");
            writer_->writeEndElement();
        }
    }
    batch->release();
    if (writer_->hasError()) {
        std::lock_guard<std::mutex> lock(mutex_);
        error_ = true;
    }
    return true;
}

void QVExcelSharedStrings::dropPendingLocked()
{
    pending_->removeAllObjects();
}

bool QVExcelSharedStrings::takeDeflatedPart(ZipReadyFiles* ready)
{
    std::lock_guard<std::mutex> deflateLock(deflateMutex_);
    if (!hasDeflated_ || !ready) {
        return false;
    }
    ready->push_back(std::move(deflated_));
    deflated_ = ZipReadyFile();
    hasDeflated_ = false;
    return true;
}

void QVExcelSharedStrings::noteWrittenLocked()
{
    // Read after this thread's writes returned: every byte below it is in the file, and later
    // writes only append beyond it.
    const int64_t length = deflater_.writtenLength();
    if (length > 0) {
        written_.store(static_cast<uint64_t>(length), std::memory_order_release);
    }
}

void QVExcelSharedStrings::deflateLoop()
{
    std::unique_lock<std::mutex> deflateLock(deflateMutex_);
    while (!stopDeflating_ && !deflater_.isOff()) {
        const uint64_t length = written_.load(std::memory_order_acquire);
        if (length >= deflater_.consumed() + kDeflateStep) {
            deflater_.deflateUpTo(length);
            continue;
        }
        deflateWake_.wait_for(deflateLock, kDeflateRecheck);
    }
}

void QVExcelSharedStrings::stopDeflating()
{
    {
        std::lock_guard<std::mutex> deflateLock(deflateMutex_);
        stopDeflating_ = true;
    }
    deflateWake_.notify_one();
    if (deflateThread_.joinable()) {
        deflateThread_.join();
    }
}
