// Deflating a file as it grows: read back what the writer has written since the last call and
// feed it to one raw DEFLATE stream set up as the zip writer sets up its own.
#include "foundation/zip/QVZipAppendDeflater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>

namespace {

// Read-back and output chunks: large enough that the system calls cost nothing beside zlib.
constexpr size_t kInputChunk = 64u << 10;
constexpr size_t kOutputChunk = 16u << 10;

// Opens for reading without moving the access time, which the archive entry records; where
// that is refused the stream is not made, so that the archive never differs.
int openQuietly(const char* path)
{
    return ::open(path, O_RDONLY | O_CLOEXEC | O_NOATIME);
}

} // namespace

QVZipAppendDeflater::QVZipAppendDeflater(uint64_t maxCompressed) : maxCompressed_(maxCompressed)
{ }

QVZipAppendDeflater::~QVZipAppendDeflater()
{
    turnOff();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool QVZipAppendDeflater::open(const char* path)
{
    if (opened_ || off_ || !path) {
        turnOff();
        return false;
    }
    opened_ = true;
    fd_ = openQuietly(path);
    if (fd_ < 0) {
        turnOff();
        return false;
    }
    z_ = new z_stream();
    if (deflateInit2(z_, kZipDeflateLevel, Z_DEFLATED, -MAX_WBITS, kZipDeflateMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        delete z_;
        z_ = nullptr;
        turnOff();
        return false;
    }
    crc_ = static_cast<uint32_t>(crc32(0L, Z_NULL, 0));
    input_.resize(kInputChunk);
    output_.resize(kOutputChunk);
    return true;
}

int64_t QVZipAppendDeflater::writtenLength() const
{
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) {
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

bool QVZipAppendDeflater::deflateUpTo(uint64_t length)
{
    while (!off_ && consumed_ < length) {
        const uint64_t left = length - consumed_;
        const size_t want = left < input_.size() ? static_cast<size_t>(left) : input_.size();
        const ssize_t n = pread(fd_, input_.data(), want, static_cast<off_t>(consumed_));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // Cut below what the writer said it wrote, or unreadable.
            turnOff();
            break;
        }
        crc_ = static_cast<uint32_t>(crc32(crc_, input_.data(), static_cast<uInt>(n)));
        consumed_ += static_cast<uint64_t>(n);
        if (!feed(input_.data(), static_cast<size_t>(n), false)) {
            turnOff();
        }
    }
    return !off_;
}

bool QVZipAppendDeflater::finish(const char* path, const char* entryName, ZipReadyFile* out)
{
    struct stat before;
    bool good = !off_ && path && entryName && out && fstat(fd_, &before) == 0 &&
                static_cast<uint64_t>(before.st_size) >= consumed_ &&
                deflateUpTo(static_cast<uint64_t>(before.st_size)) && feed(nullptr, 0, true);
    // The file must still be the one read, at the length read, and be that file's path.
    struct stat after, named;
    good = good && fstat(fd_, &after) == 0 && stat(path, &named) == 0 && S_ISREG(after.st_mode) &&
           after.st_dev == named.st_dev && after.st_ino == named.st_ino &&
           static_cast<uint64_t>(after.st_size) == consumed_ &&
           after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    if (good) {
        out->entryName = entryName;
        stream_.shrink_to_fit();
        out->file.data.swap(stream_);
        out->file.crc = crc_;
        out->file.size = consumed_;
        out->file.mode = static_cast<uint32_t>(after.st_mode);
        out->file.atime = static_cast<int64_t>(after.st_atime);
        out->file.mtime = static_cast<int64_t>(after.st_mtim.tv_sec);
        out->file.ctime = static_cast<int64_t>(after.st_ctime);
        out->file.ok = true;
        out->device = static_cast<uint64_t>(after.st_dev);
        out->inode = static_cast<uint64_t>(after.st_ino);
        out->mtimeNanoseconds = static_cast<int64_t>(after.st_mtim.tv_nsec);
    }
    turnOff();
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return good;
}

bool QVZipAppendDeflater::feed(const uint8_t* bytes, size_t count, bool finishing)
{
    if (!z_) {
        return false;
    }
    // The writer's own feeding: data with Z_NO_FLUSH, then one Z_FINISH call without input.
    z_->next_in = const_cast<Bytef*>(bytes);
    z_->avail_in = static_cast<uInt>(count);
    const int flush = finishing ? Z_FINISH : Z_NO_FLUSH;
    int ret = Z_OK;
    do {
        z_->next_out = output_.data();
        z_->avail_out = static_cast<uInt>(output_.size());
        ret = deflate(z_, flush);
        if (ret == Z_STREAM_ERROR) {
            return false;
        }
        const size_t have = output_.size() - z_->avail_out;
        if (stream_.size() + have > maxCompressed_) {
            return false;
        }
        stream_.insert(stream_.end(), output_.data(), output_.data() + have);
    } while (z_->avail_out == 0);
    return !finishing || ret == Z_STREAM_END;
}

void QVZipAppendDeflater::turnOff()
{
    off_ = true;
    if (z_) {
        deflateEnd(z_);
        delete z_;
        z_ = nullptr;
    }
    std::vector<uint8_t>().swap(stream_);
    std::vector<uint8_t>().swap(input_);
    std::vector<uint8_t>().swap(output_);
}
