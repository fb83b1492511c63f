// The file manager on UTF-8 paths: existence, folders, copy, move, removal, listing and size.
#include "foundation/files/QVFileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileHandles.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

namespace {

constexpr unsigned kFolderBit = 0x4000;
constexpr unsigned kRegularFileBit = 0x8000;
constexpr unsigned kTypeMask = 0xF000;
constexpr unsigned kCharacterDevice = 0x2000;
constexpr unsigned kDefaultFolderMode = 0755;
constexpr size_t kCopyBlock = 1024;
constexpr size_t kNameBuffer = 1024;
// Folder trees the engine writes are a few levels deep; a deeper tree is not removed rather
// than risking the stack and the process's file descriptors.
constexpr int kMaxRemovalDepth = 256;

bool isFolderPath(const char* path)
{
    struct stat info;
    return qv_stat_utf8(path, &info) == 0 && (info.st_mode & kTypeMask) == 0x4000;
}

// Accepts the prefix as a folder: already one, made now, or the name is taken.
bool ensureFolder(const char* path, unsigned mode)
{
    if (isFolderPath(path)) {
        return true;
    }
    if (mkdir(path, static_cast<mode_t>(mode & 0xFFFF)) == 0) {
        return true;
    }
    return errno == EEXIST;
}

// Empties and removes the folder `name` inside parentFd (AT_FDCWD for a path of its own).
// Symbolic links are never followed: the folder is opened with O_NOFOLLOW and its entries are
// removed relative to it.
int removeFolderAt(int parentFd, const char* name, const char* shownPath, int depth)
{
    if (depth > kMaxRemovalDepth) {
        return -1;
    }
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    QVUniqueFolder dir(fd >= 0 ? fdopendir(fd) : nullptr);
    if (!dir) {
        if (fd >= 0) {
            close(fd);
        }
        QV_LOG("Error opening directory %s\n", shownPath);
        return -1;
    }
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info;
            folder = fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISDIR(info.st_mode);
        }
        if (folder) {
            const std::string child = std::string(shownPath) + "/" + entry->d_name;
            removeFolderAt(dirfd(dir.get()), entry->d_name, child.c_str(), depth + 1);
            continue;
        }
        if (unlinkat(dirfd(dir.get()), entry->d_name, 0) != 0) {
            QV_LOG("Error deleting file");
            return -1;
        }
    }
    dir.reset();
    return unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? 0 : -1;
}

// A trailing '/' would make the system follow a final symbolic link; the link itself is meant.
std::string withoutTrailingSlashes(const char* path)
{
    std::string own(path);
    while (own.size() > 1 && own.back() == '/') {
        own.pop_back();
    }
    return own;
}

} // namespace

bool QVFileManagerIsExistItem(const char* path, bool* isFolder)
{
    if (!path || !*path || qv_access_utf8(path, F_OK) != 0) {
        return false;
    }
    struct stat info;
    if (isFolder && qv_stat_utf8(path, &info) == 0) {
        if (info.st_mode & kFolderBit) {
            *isFolder = true;
        } else if (info.st_mode & kRegularFileBit) {
            *isFolder = false;
        }
    }
    return true;
}

bool QVFileManagerIsPathValid(const char* path)
{
    struct stat info;
    if (!path || qv_stat_utf8(path, &info) != 0) {
        return false;
    }
    const unsigned type = info.st_mode & kTypeMask;
    return type == 0x4000 || type == kCharacterDevice;
}

bool QVFileManagerCreateDirectory(const char* path, unsigned mode)
{
    if (!path || !*path) {
        return false;
    }
    char* copy = strdup(path);
    if (!copy) {
        return false;
    }
    size_t length = std::strlen(copy);
    while (length > 0 && (copy[length - 1] == '/' || copy[length - 1] == '\\')) {
        copy[--length] = '\0';
    }
    size_t start = length >= 2 && copy[1] == ':' ? 2 : 0;
    for (size_t i = start; i < length; ++i) {
        if (copy[i] != '/' && copy[i] != '\\') {
            continue;
        }
        copy[i] = '\0';
        const bool skip = copy[0] == '\0' || std::strcmp(copy, "/") == 0;
        if (!skip && !ensureFolder(copy, mode)) {
            std::free(copy);
            return false;
        }
        copy[i] = '/';
    }
    const bool made = length > 0 && ensureFolder(copy, mode);
    std::free(copy);
    return made;
}

bool QVFileManagerCreateDirectoryIfNeed(const char* path)
{
    bool folder = false;
    if (QVFileManagerIsExistItem(path, &folder) && folder) {
        return true;
    }
    return QVFileManagerCreateDirectory(path, kDefaultFolderMode);
}

bool QVMakeSureFolderPathExists(QVString* path)
{
    return QVFileManagerCreateDirectory(QVString::CharsOf(path), kDefaultFolderMode);
}

bool QVMakeSureFolderPathExists(const QVString& path)
{
    return QVFileManagerCreateDirectory(QVString::CharsOf(&path), kDefaultFolderMode);
}

bool qv_copy_dynamic(const char* from, const char* to)
{
    if (!from || !to) {
        return false;
    }
    QVUniqueFile source(qv_fopen_utf8(from, "rb"));
    if (!source) {
        QV_LOG("qv_copy_dynamic, fopen, str1 Error:%s, %s", std::strerror(errno), from);
        return false;
    }
    // Opening the source itself for writing would truncate it before a byte is read.
    struct stat sourceInfo, targetInfo;
    if (fstat(fileno(source.get()), &sourceInfo) == 0 && qv_stat_utf8(to, &targetInfo) == 0 &&
        sourceInfo.st_dev == targetInfo.st_dev && sourceInfo.st_ino == targetInfo.st_ino) {
        return false;
    }
    QVUniqueFile target(qv_fopen_utf8(to, "wb+"));
    if (!target) {
        QV_LOG("qv_copy_dynamic, fopen, str2 Error:%s, %s", std::strerror(errno), to);
        return false;
    }
    char block[kCopyBlock];
    bool ok = true;
    for (;;) {
        const size_t got = std::fread(block, 1, sizeof block, source.get());
        if (got > 0 && std::fwrite(block, 1, got, target.get()) != got) {
            ok = false;
            break;
        }
        if (got < sizeof block) {
            break;
        }
    }
    if (std::ferror(source.get())) {
        QV_LOG("%s", "读取源文件时发生错误");
        ok = false;
    }
    source.reset();
    if (!QVCloseFile(target)) {
        ok = false;
    }
    return ok;
}

bool QVFileManagerCopyItem(const char* from, const char* to)
{
    return qv_copy_dynamic(from, to);
}

bool QVFileManagerMoveItem(const char* from, const char* to)
{
    if (!from || !to) {
        return false;
    }
    if (qv_rename_utf8(from, to) == 0) {
        return true;
    }
    QV_LOG("QVFileManagerMoveItem Error:%s", std::strerror(errno));
    return false;
}

int qv_removeDir(const char* path)
{
    if (!path) {
        return -1;
    }
    const std::string own = withoutTrailingSlashes(path);
    return removeFolderAt(AT_FDCWD, own.c_str(), path, 0);
}

bool QVFileManagerDeleteItem(const char* givenPath)
{
    if (!givenPath) {
        return false;
    }
    const std::string own = withoutTrailingSlashes(givenPath);
    const char* path = own.c_str();
    struct stat info;
    if (lstat(path, &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR;
    }
    const int result = (info.st_mode & kFolderBit) && S_ISDIR(info.st_mode) ? qv_removeDir(path)
                                                                            : std::remove(path);
    if (result == 0) {
        return true;
    }
    QV_LOG("QVFileManagerDeleteItem Error:%s", std::strerror(errno));
    return false;
}

QVArray* QVFileManagerContentsOfDirectory(const char* path)
{
    QVUniqueFolder dir(path ? opendir(path) : nullptr);
    if (!dir) {
        QV_LOG("%s", "Error, opendir");
        return nullptr;
    }
    QVArray* names = new QVArray();
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        char name[kNameBuffer];
        std::snprintf(name, sizeof name, "%s", entry->d_name);
        QVString* item = new QVString(-1L, name);
        names->addObject(item);
        item->release();
    }
    return names;
}

int64_t QVFileManagerFileSize(const char* path)
{
    struct stat info;
    if (!path || qv_stat_utf8(path, &info) != 0) {
        return 0;
    }
    return static_cast<int64_t>(info.st_size);
}

int64_t QVFileManagerFileSizeC(const char* path)
{
    return QVFileManagerFileSize(path);
}
