// A temporary file beside the target, renamed over it when complete.
#include "foundation/files/QVReplacingFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/files/QVReplaceFolder.h"

namespace {

// Six characters of 62 make a clash one in 5.7e10; a taken name is simply tried again.
constexpr int kRandomCharacters = 6;
constexpr int kNameAttempts = 100;
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Writing in place keeps the permission bits of the file; the set-id bits are dropped by the
// system on such a write anyway.
constexpr mode_t kPermissionBits = 0777;

std::string randomCharacters()
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kNameCharacters - 2);
    std::string text(kRandomCharacters, ' ');
    for (char& c : text) {
        c = kNameCharacters[pick(random)];
    }
    return text;
}

} // namespace

QVReplacingFile::QVReplacingFile(std::string target, mode_t newFileMode)
    : target_(std::move(target))
{
    open(newFileMode);
}

QVReplacingFile::~QVReplacingFile()
{
    abandon();
}

void QVReplacingFile::open(mode_t newFileMode)
{
    const std::string prefix = QVFileManagerHiddenSiblingPath(target_, ".part-");
    if (prefix.empty()) {
        note(EINVAL);
        return;
    }
    struct stat existing;
    const bool keepMode = lstat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string candidate = prefix + randomCharacters();
        // O_EXCL: a name someone else holds, a link included, is never opened.
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newFileMode);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            note(errno);
            return;
        }
        // A file system without permission bits refuses fchmod; the content matters more.
        if (keepMode) {
            (void)fchmod(fd, existing.st_mode & kPermissionBits);
        }
        stream_ = fdopen(fd, "wb");
        if (stream_ == nullptr) {
            note(errno);
            close(fd);
            unlink(candidate.c_str());
            return;
        }
        temporary_ = std::move(candidate);
        QVPDFUnfinishedPaths::Note(temporary_);
        return;
    }
    note(EEXIST);
}

bool QVReplacingFile::ok() const
{
    return stream_ != nullptr && error_ == 0 && !std::ferror(stream_);
}

void QVReplacingFile::note(int error)
{
    if (error_ == 0) {
        error_ = error != 0 ? error : EIO;
    }
}

void QVReplacingFile::fail(int error)
{
    note(error);
}

bool QVReplacingFile::finish()
{
    if (stream_ == nullptr) {
        note(EBADF);
        return false;
    }
    if (std::fflush(stream_) != 0) {
        note(errno);
    } else if (std::ferror(stream_)) {
        // A write the caller did not check failed earlier.
        note(EIO);
    }
    if (fsync(fileno(stream_)) != 0) {
        note(errno);
    }
    FILE* stream = std::exchange(stream_, nullptr);
    if (std::fclose(stream) != 0) {
        note(errno);
    }
    return error_ == 0;
}

bool QVReplacingFile::commit()
{
    return place(false);
}

bool QVReplacingFile::commitOverFolder()
{
    return place(true);
}

bool QVReplacingFile::Place(const std::string& finished, const std::string& target, bool overFolder)
{
    struct stat existing;
    if (overFolder && lstat(target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        return QVReplaceFolder(finished, target);
    }
    return rename(finished.c_str(), target.c_str()) == 0;
}

bool QVReplacingFile::place(bool overFolder)
{
    bool placed = finish();
    if (placed) {
        placed = Place(temporary_, target_, overFolder);
        if (!placed) {
            note(errno);
        }
    }
    if (!placed) {
        abandon();
        errno = error_;
        return false;
    }
    QVPDFUnfinishedPaths::Forget(std::exchange(temporary_, std::string()));
    return true;
}

void QVReplacingFile::abandon()
{
    const int saved = errno;
    if (stream_ != nullptr) {
        std::fclose(std::exchange(stream_, nullptr));
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        QVPDFUnfinishedPaths::Forget(std::exchange(temporary_, std::string()));
    }
    errno = saved;
}
