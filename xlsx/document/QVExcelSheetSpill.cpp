/*
 * Collects bytes in a file through one stdio stream and later copies ranges of it back by offset.
 * Writes go through the stream's buffer while readInto() goes past it to the descriptor, so
 * finish() has to come between the last write and the first read. The failure flag links the
 * calls: once set, append, finish and readInto all answer false.
 */
#include "xlsx/document/QVExcelSheetSpill.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"

QVExcelSheetSpill::QVExcelSheetSpill(std::string path) : path_(std::move(path))
{
    // Read back at the end, so opened for both.
    file_ = qv_fopen_utf8(path_.c_str(), "w+b");
    if (file_ == nullptr) {
        failed_ = true;
        QV_LOG("Error: the rows of the sheet could not be kept at %s", path_.c_str());
    }
}

QVExcelSheetSpill::~QVExcelSheetSpill()
{
    remove();
}

uint64_t QVExcelSheetSpill::size()
{
    if (file_ == nullptr) {
        return 0;
    }
    // The stream's position equals the byte count only while nobody seeks it; readInto() uses
    // pread, which leaves the position alone.
    const off_t at = ftello(file_);
    if (at < 0) {
        failed_ = true;
        return 0;
    }
    return static_cast<uint64_t>(at);
}

bool QVExcelSheetSpill::append(const char* bytes, size_t count)
{
    if (file_ == nullptr || failed_) {
        failed_ = true;
        return false;
    }
    if (count > 0 && std::fwrite(bytes, 1, count, file_) != count) {
        failed_ = true;
    }
    return !failed_;
}

bool QVExcelSheetSpill::finish()
{
    if (file_ == nullptr) {
        failed_ = true;
    } else if (std::fflush(file_) != 0 || std::ferror(file_)) {
        // A full disk often shows only here.
        failed_ = true;
    }
    return !failed_;
}

bool QVExcelSheetSpill::readInto(uint64_t offset, uint64_t length, std::string& out)
{
    if (file_ == nullptr || failed_) {
        failed_ = true;
        return false;
    }
    const int descriptor = fileno(file_);
    const size_t start = out.size();
    out.resize(start + length);
    uint64_t done = 0;
    while (done < length) {
        // One pread may deliver less than asked: for 10 bytes at offset 100, a first 4 leave 6 to
        // fetch at 104.
        const ssize_t got = pread(descriptor, out.data() + start + done, length - done,
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the file ended inside the range. Cutting `out` back leaves the caller its
        // former content without a partial tail.
        if (got <= 0) {
            out.resize(start);
            failed_ = true;
            return false;
        }
        done += static_cast<uint64_t>(got);
    }
    return true;
}

void QVExcelSheetSpill::remove()
{
    if (file_ == nullptr) {
        return;
    }
    std::fclose(file_);
    // The destructor calls this again after an explicit remove(); the null stops a second close.
    file_ = nullptr;
    qv_delete_utf8(path_.c_str());
}
