// The folder and file-list wrappers of the zip writer: they walk the file system, add regular
// files through the handle API and explain every failure in the engine log.
#include "foundation/zip/QVZip.h"

#include "foundation/core/QVLog.h"
#include "foundation/text/QVUTF8.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Paths and entry names longer than this are refused rather than cut: a cut path could name
// another file.
constexpr size_t kMaxPathLength = 1023;

// A failure of the wrappers, explained through the engine log when it is on.
void report(const char* format, ...) QV_PRINTF_FORMAT(1, 2);
void report(const char* format, ...)
{
    if (!QVLogIsEnabled()) {
        return;
    }
    va_list args;
    va_start(args, format);
    QVLogV(format, args);
    va_end(args);
}

const char* systemErrorText(int err, char* buffer, size_t size)
{
    // The GNU form may answer a static string instead of filling the buffer.
    return strerror_r(err, buffer, size);
}

void removeExistingArchive(const char* zipPath)
{
    if (unlink(zipPath) != 0 && errno != ENOENT) {
        char text[256];
        report("Warning: failed to remove existing zip file '%s': %s\n", zipPath,
               systemErrorText(errno, text, sizeof text));
    }
}

// UTF-32 to UTF-8 without the process locale. False for a surrogate or a value beyond
// U+10FFFF, which name no file.
bool wideToUTF8(const wchar_t* wide, std::string* out)
{
    out->clear();
    for (const wchar_t* p = wide; *p; p++) {
        const uint32_t c = static_cast<uint32_t>(*p);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
            return false;
        }
    }
    const size_t bytes = std::wcslen(wide) * sizeof(wchar_t);
    if (bytes == 0) {
        return true;
    }
    int32_t errors = UTF8_ERR_NONE;
    const size_t needed = widetoutf8(wide, bytes, nullptr, 0, &errors);
    if (errors != UTF8_ERR_NONE) {
        return false;
    }
    out->assign(needed, '\0');
    widetoutf8(wide, bytes, out->data(), needed, &errors);
    return errors == UTF8_ERR_NONE;
}

struct FolderId {
    dev_t dev;
    ino_t ino;
};

// A regular file found by the walk and its entry name.
struct FolderFile {
    std::string path;
    std::string entryName;
    uint64_t size;
    // Deflated by its writer and still the same file (borrowed from the caller's list).
    ZipReadyFile* ready = nullptr;
};

// Walks one folder, listing its regular files in the order they are added; chain holds the
// folders being walked above it, so that a link back to one of them is not followed round and
// round.
int listFolder(const char* folderPath, const char* prefix, std::vector<FolderId>& chain,
               std::vector<FolderFile>* files)
{
    struct stat st;
    if (stat(folderPath, &st) != 0) {
        report("Error getting file status: %s\n", folderPath);
        return kZipCannotOpen;
    }
    if (!S_ISDIR(st.st_mode)) {
        report("Not a directory: %s\n", folderPath);
        return kZipBadArguments;
    }
    for (const FolderId& id : chain) {
        if (id.dev == st.st_dev && id.ino == st.st_ino) {
            return kZipOK;
        }
    }
    DIR* dir = opendir(folderPath);
    if (!dir) {
        QVLogSystemError("opendir");
        return kZipCannotOpen;
    }
    chain.push_back({st.st_dev, st.st_ino});
    int result = kZipOK;
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
            continue;
        }
        const std::string childPath = std::string(folderPath) + "/" + name;
        const std::string entryName =
            *prefix ? std::string(prefix) + "/" + name : std::string(name);
        struct stat child;
        if (childPath.size() > kMaxPathLength || entryName.size() > kMaxPathLength ||
            stat(childPath.c_str(), &child) != 0) {
            report("Error getting file status: %s\n", childPath.c_str());
            result = kZipCannotOpen;
            break;
        }
        if (S_ISDIR(child.st_mode)) {
            if (listFolder(childPath.c_str(), entryName.c_str(), chain, files) != kZipOK) {
                report("Error adding folder to zip: %s\n", entryName.c_str());
                result = kZipInternalError;
                break;
            }
        } else if (S_ISREG(child.st_mode)) {
            files->push_back({childPath, entryName, static_cast<uint64_t>(child.st_size), nullptr});
        }
    }
    closedir(dir);
    chain.pop_back();
    return result;
}

// Files deflated ahead on other threads are at most this large; a larger one is deflated while
// it is written, as before, so memory stays bounded.
constexpr uint64_t kMaxPredeflatedFile = 32u << 20;
// Source bytes deflated ahead and not yet written, across all threads (one file may pass it).
constexpr uint64_t kPredeflateBudget = 64u << 20;
// Threads that deflate ahead: packaging runs after the page workers, so the cores are free.
constexpr unsigned kMaxDeflateThreads = 8;
// Source bytes that make one more deflating thread worth starting: a few kilobytes deflate in
// less time than a thread takes to start and join, and a one-page package is that small.
constexpr uint64_t kBytesPerDeflateThread = 256u << 10;

bool worthPredeflating(const FolderFile& file)
{
    return !file.ready && file.size > 0 && file.size <= kMaxPredeflatedFile &&
           !ZipEntryIsStored(file.entryName.c_str());
}

// Pairs the walk's files with the streams their writers deflated, where the file is still the
// one deflated; anything else is deflated here as usual.
void matchReadyFiles(std::vector<FolderFile>* files, ZipReadyFiles* ready)
{
    if (!ready) {
        return;
    }
    for (FolderFile& f : *files) {
        for (ZipReadyFile& r : *ready) {
            if (r.file.ok && r.entryName == f.entryName && !ZipEntryIsStored(f.entryName.c_str()) &&
                ZipReadyFileMatches(&r, f.path.c_str())) {
                f.ready = &r;
                break;
            }
        }
    }
}

// Adds one file: from its ready stream (released once written), or read and deflated now.
ZRESULT addOne(ZipContext* context, const FolderFile& f)
{
    if (!f.ready) {
        return static_cast<ZRESULT>(_addFileToZip(context, f.path.c_str(), f.entryName.c_str()));
    }
    const ZRESULT r = ZipAddDeflated(context->zip, f.entryName.c_str(), f.ready->file);
    ZipDeflatedFile().data.swap(f.ready->file.data);
    f.ready->file.ok = false;
    return r;
}

// Adds the files in list order on this thread alone.
int addInOrder(ZipContext* context, const std::vector<FolderFile>& files)
{
    for (const FolderFile& f : files) {
        if (addOne(context, f) != kZipOK) {
            report("Error adding file to zip: %s\n", f.entryName.c_str());
            return kZipInternalError;
        }
    }
    return kZipOK;
}

// Adds the files in list order. Files are deflated ahead on a few threads (the archive's bytes
// are the same as deflating each while writing it); the archive itself is written on this
// thread only.
int addFiles(ZipContext* context, const std::vector<FolderFile>& files)
{
    unsigned threads = std::thread::hardware_concurrency();
    threads = threads > kMaxDeflateThreads ? kMaxDeflateThreads : threads;
    size_t worth = 0;
    uint64_t worthBytes = 0;
    for (const FolderFile& f : files) {
        if (worthPredeflating(f)) {
            ++worth;
            worthBytes += f.size;
        }
    }
    const uint64_t byBytes = worthBytes / kBytesPerDeflateThread;
    threads = byBytes < threads ? static_cast<unsigned>(byBytes) : threads;
    threads = worth < threads ? static_cast<unsigned>(worth) : threads;
    if (threads < 2 || worth < 2) {
        return addInOrder(context, files);
    }

    std::vector<ZipDeflatedFile> ready(files.size());
    std::vector<char> done(files.size(), 0);
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0;       // the next file a thread takes
    uint64_t inFlight = 0; // source bytes taken and not yet written
    bool stop = false;

    auto deflateAhead = [&] {
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [&] {
                    return stop || next >= files.size() || inFlight == 0 ||
                           inFlight + files[next].size <= kPredeflateBudget;
                });
                if (stop || next >= files.size()) {
                    return;
                }
                i = next++;
                if (worthPredeflating(files[i])) {
                    inFlight += files[i].size;
                }
            }
            if (worthPredeflating(files[i])) {
                try {
                    ZipDeflateFile(files[i].path.c_str(), kMaxPredeflatedFile, &ready[i]);
                } catch (const std::exception&) {
                    // No memory for it: not deflated ahead: the writing thread deflates it the ordinary way.
                    ZipDeflatedFile().data.swap(ready[i].data);
                    ready[i].ok = false;
                }
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                done[i] = 1;
            }
            changed.notify_all();
        }
    };
    // Stops and joins the pool on every way out, an exception of the writing thread included.
    std::vector<std::thread> pool;
    struct PoolEnd {
        std::vector<std::thread>& pool;
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        ~PoolEnd()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                stop = true;
            }
            changed.notify_all();
            for (std::thread& t : pool) {
                t.join();
            }
        }
    } poolEnd{pool, mutex, changed, stop};
    pool.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
        try {
            pool.emplace_back(deflateAhead);
        } catch (const std::system_error&) {
            // Fewer threads deflate ahead; with none, the writing thread deflates each file.
            break;
        }
    }
    if (pool.empty()) {
        return addInOrder(context, files);
    }

    int result = kZipOK;
    for (size_t i = 0; i < files.size(); ++i) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return done[i] != 0; });
        }
        const FolderFile& f = files[i];
        ZRESULT r;
        if (ready[i].ok) {
            r = ZipAddDeflated(context->zip, f.entryName.c_str(), ready[i]);
        } else {
            // Deflated by its writer, not deflated ahead, or it could not be: the ordinary way
            // reads it again and reports what is wrong.
            r = addOne(context, f);
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (worthPredeflating(f)) {
                inFlight -= f.size;
            }
            ZipDeflatedFile().data.swap(ready[i].data);
        }
        changed.notify_all();
        if (r != kZipOK) {
            report("Error adding file to zip: %s\n", f.entryName.c_str());
            result = kZipInternalError;
            break;
        }
    }
    return result;
}

} // namespace

int _addFileToZip(ZipContext* context, const char* filePath, const char* entryName)
{
    if (!context || !context->zip || !filePath || !entryName) {
        report("Error: null parameter in _addFileToZip\n");
        return kZipBadArguments;
    }
    struct stat st;
    if (stat(filePath, &st) != 0) {
        report("Error getting file status: %s\n", filePath);
        return kZipCannotOpen;
    }
    const ZRESULT r = ZipAdd(context->zip, entryName, filePath);
    if (r != kZipOK) {
        report("Error adding file to zip: %s (entry: %s)\n", filePath, entryName);
    }
    return static_cast<int>(r);
}

int _addFolderToZip(ZipContext* context, const char* folderPath, const char* prefix,
                    ZipReadyFiles* readyFiles)
{
    if (!context || !folderPath) {
        report("Error: invalid arguments to _addFolderToZip\n");
        return kZipBadArguments;
    }
    std::vector<FolderId> chain;
    std::vector<FolderFile> files;
    const int walked = listFolder(folderPath, prefix ? prefix : "", chain, &files);
    if (walked != kZipOK) {
        return walked;
    }
    matchReadyFiles(&files, readyFiles);
    return addFiles(context, files);
}

int qv_zip_folder(const char* folderPath, const char* zipPath, ZipReadyFiles* ready)
{
    if (!folderPath || !zipPath) {
        report("Error: null parameter in qv_zip_folder\n");
        return kZipBadArguments;
    }
    struct stat st;
    if (stat(folderPath, &st) != 0) {
        report("Error accessing path: %s\n", folderPath);
        return kZipInternalError;
    }
    if (!S_ISDIR(st.st_mode)) {
        report("Error: not a directory: %s\n", folderPath);
        return kZipInternalError;
    }
    removeExistingArchive(zipPath);
    HZIP zip = CreateZip(zipPath, nullptr);
    if (!zip) {
        report("Error: failed to create zip file: %s\n", zipPath);
        return kZipInternalError;
    }
    ZipContext context{zip, strdup(zipPath)};
    if (!context.zipPath) {
        report("Error: out of memory (strdup)\n");
        CloseZipZ(zip);
        return kZipInternalError;
    }
    int added = kZipInternalError;
    try {
        added = _addFolderToZip(&context, folderPath, "", ready);
    } catch (const std::bad_alloc&) {
        report("Error: out of memory while adding a folder to zip: %s\n", folderPath);
    }
    if (added != kZipOK) {
        report("Error: failed to add folder to zip: %s\n", folderPath);
        CloseZipZ(zip);
        std::free(context.zipPath);
        return kZipInternalError;
    }
    const ZRESULT r = CloseZipZ(zip);
    std::free(context.zipPath);
    if (r != kZipOK) {
        report("Error: failed to close zip file: %s\n", zipPath);
        return kZipInternalError;
    }
    return kZipOK;
}

int qv_zip_files(const char* zipPath, const char* const* filePaths, int count)
{
    if (!zipPath || !filePaths || count <= 0) {
        report("Error: invalid argument to qv_zip_files (zip_path=%p, file_paths=%p, count=%d)\n",
               static_cast<const void*>(zipPath), static_cast<const void*>(filePaths), count);
        return kZipBadArguments;
    }
    removeExistingArchive(zipPath);
    HZIP zip = CreateZip(zipPath, nullptr);
    if (!zip) {
        report("Error: failed to create zip file: %s\n", zipPath);
        return kZipInternalError;
    }
    ZipContext context{zip, strdup(zipPath)};
    if (!context.zipPath) {
        report("Error: out of memory (failed to duplicate zip path)\n");
        CloseZipZ(zip);
        unlink(zipPath);
        return kZipInternalError;
    }
    int added = 0;
    bool failed = false;
    for (int i = 0; i < count && !failed; i++) {
        const char* path = filePaths[i];
        if (!path) {
            report("Warning: null file path at index %d, skipping...\n", i);
            continue;
        }
        const char* slash = std::strrchr(path, '/');
        const char* backslash = std::strrchr(path, '\\');
        const char* last = slash > backslash ? slash : backslash;
        const char* entryName = last ? last + 1 : path;
        struct stat st;
        if (stat(path, &st) != 0) {
            char text[256];
            report("Error: file not found or inaccessible: %s (errno: %s)\n", path,
                   systemErrorText(errno, text, sizeof text));
            failed = true;
        } else if (!S_ISREG(st.st_mode)) {
            report("Warning: not a regular file, skipped: %s\n", path);
        } else if (ZipAdd(zip, entryName, path) != kZipOK) {
            report("Error: failed to add file to zip: %s (as '%s')\n", path, entryName);
            failed = true;
        } else {
            added++;
        }
    }
    std::free(context.zipPath);
    if (failed) {
        CloseZipZ(zip);
        unlink(zipPath);
        return kZipInternalError;
    }
    if (added == 0) {
        report("Error: no files were added to the archive.\n");
        CloseZipZ(zip);
        unlink(zipPath);
        return kZipInternalError;
    }
    if (CloseZipZ(zip) != kZipOK) {
        report("Error: failed to close zip file: %s\n", zipPath);
        unlink(zipPath);
        return kZipInternalError;
    }
    return kZipOK;
}

int qv_zip_folder_w(const wchar_t* folderPath, const wchar_t* zipPath)
{
    std::string folder, zip;
    if (!folderPath || !zipPath || !wideToUTF8(folderPath, &folder) || !wideToUTF8(zipPath, &zip)) {
        report("Error: null parameter in qv_zip_folder_w\n");
        return kZipInternalError;
    }
    return qv_zip_folder(folder.c_str(), zip.c_str());
}

int qv_zip_files_w(const wchar_t* zipPath, const wchar_t* const* filePaths, int count)
{
    std::string zip;
    bool ok = zipPath && filePaths && count > 0 && wideToUTF8(zipPath, &zip);
    std::vector<std::string> paths(ok ? static_cast<size_t>(count) : 0);
    std::vector<const char*> pointers(paths.size(), nullptr);
    for (size_t i = 0; ok && i < paths.size(); i++) {
        if (!filePaths[i]) {
            continue;
        }
        ok = wideToUTF8(filePaths[i], &paths[i]);
        pointers[i] = paths[i].c_str();
    }
    if (!ok) {
        report("Error: invalid input parameters to qv_zip_files_w\n");
        return kZipBadArguments;
    }
    return qv_zip_files(zip.c_str(), pointers.data(), count);
}

int _addFolderToZipW(ZipContextW* context, const wchar_t* folderPath, const wchar_t* prefix)
{
    std::string folder, narrowPrefix;
    if (!context || !folderPath || !wideToUTF8(folderPath, &folder) ||
        (prefix && !wideToUTF8(prefix, &narrowPrefix))) {
        report("Error: invalid arguments to _addFolderToZip\n");
        return kZipBadArguments;
    }
    ZipContext narrow{context->zip, nullptr};
    return _addFolderToZip(&narrow, folder.c_str(), narrowPrefix.c_str());
}

int _addFileToZipW(ZipContextW* context, const wchar_t* filePath, const wchar_t* entryName)
{
    std::string path, name;
    if (!context || !filePath || !entryName || !wideToUTF8(filePath, &path) ||
        !wideToUTF8(entryName, &name)) {
        report("Error: null parameter in _addFileToZip\n");
        return kZipBadArguments;
    }
    ZipContext narrow{context->zip, nullptr};
    return _addFileToZip(&narrow, path.c_str(), name.c_str());
}
