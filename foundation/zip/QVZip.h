#pragma once
// The zip writer: folder and file-list wrappers that report through the engine log, and beneath
// them a general archive writer behind a handle (file, caller's stream or memory output; entries
// deflated at level 8 or stored; optional traditional encryption). No ZIP64: an archive that
// would pass 65,535 entries or 4 GiB - 1 bytes in any size or offset is refused.
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "foundation/zip/QVZipCommon.h"

// The open archive of a folder or file-list run and a copy of its path (owned, qvfree).
struct ZipContext {
    HZIP zip;
    char* zipPath;
};
struct ZipContextW {
    HZIP zip;
    wchar_t* zipPath;
};

struct ZipReadyFile;
using ZipReadyFiles = std::vector<ZipReadyFile>;

// Archives every regular file below folderPath (names relative to it, '/' separated, no folder
// entries) into a new archive at zipPath. 0 on success, 0x10000 for absent arguments,
// 0x5000000 for every other failure (running out of memory included), each failure explained
// in the engine log.
// ready (may be null) lists files already deflated by their writers: an entry whose file is
// still the one that was deflated (ZipReadyFileMatches) is copied from its stream instead of
// being deflated again; the streams used are released. The archive's bytes are the same either
// way.
int qv_zip_folder(const char* folderPath, const char* zipPath, ZipReadyFiles* ready = nullptr);
// Archives the listed regular files under their base names; files that cannot be added are
// skipped with a message. 0 when at least one file went in and the archive closed, else 0x10000
// (bad arguments) or 0x5000000 (the archive is then removed).
int qv_zip_files(const char* zipPath, const char* const* filePaths, int count);
// Wide-character (UTF-32) twins: the paths are converted to UTF-8 and the narrow form does the work.
int qv_zip_folder_w(const wchar_t* folderPath, const wchar_t* zipPath);
int qv_zip_files_w(const wchar_t* zipPath, const wchar_t* const* filePaths, int count);

// The walking functions behind the wrappers.
int _addFolderToZip(ZipContext* context, const char* folderPath, const char* prefix,
                    ZipReadyFiles* ready = nullptr);
int _addFileToZip(ZipContext* context, const char* filePath, const char* entryName);
int _addFolderToZipW(ZipContextW* context, const wchar_t* folderPath, const wchar_t* prefix);
int _addFileToZipW(ZipContextW* context, const wchar_t* filePath, const wchar_t* entryName);

// Handle API. A handle returned here is owned by the caller and ended with CloseZipZ; none is
// returned on failure, the code being left as the last result (FormatZipMessageZ(1, ...)).
// The last result is kept per thread: archives built on other threads never change it.
HZIP CreateZip(const char* path, const char* password);
// Writes from the stream's current position; the caller keeps and closes the stream.
HZIP CreateZipHandle(FILE* stream, const char* password);
// Writes into the caller's buffer, which stays the caller's.
HZIP CreateZip(void* buffer, unsigned size, const char* password);

ZRESULT ZipAdd(HZIP zip, const char* name, const char* path);
ZRESULT ZipAdd(HZIP zip, const char* name, void* data, unsigned len);
// Adds what the caller's stream yields (the stream stays open); len is the expected size of a
// stream that is not a regular file, 0 when unknown.
ZRESULT ZipAddHandle(HZIP zip, const char* name, FILE* stream);
ZRESULT ZipAddHandle(HZIP zip, const char* name, FILE* stream, unsigned len);
ZRESULT ZipAddFolder(HZIP zip, const char* name);

// A file's content deflated ahead of its entry, as the writer itself would deflate it, so that
// several files can be compressed at once on other threads and then added in order.
struct ZipDeflatedFile {
    std::vector<uint8_t> data; // raw deflate stream
    uint32_t crc = 0;          // of the file's bytes
    uint64_t size = 0;         // the file's length
    // The file's mode and times as they were before it was read (reading moves the access time).
    uint32_t mode = 0;
    int64_t atime = 0, mtime = 0, ctime = 0;
    bool ok = false;
};
// The zlib settings of every deflated entry (raw DEFLATE, 32 KB window, default strategy).
// Whatever deflates ahead of the writer uses them, and feeds its input with Z_NO_FLUSH, so that
// its bytes are the writer's: zlib's output then does not depend on how the input is cut.
constexpr int kZipDeflateLevel = 8;
constexpr int kZipDeflateMemLevel = 8;

// A file deflated by its own writer before the archive step (QVZipAppendDeflater), with what
// identifies the file as it was when its last byte was deflated.
struct ZipReadyFile {
    // The entry's name inside the folder being archived, as the walk names it
    // ("xl/sharedStrings.xml").
    std::string entryName;
    // Stream, CRC and size; mode and times are taken again from the file when it is used.
    ZipDeflatedFile file;
    uint64_t device = 0, inode = 0;
    int64_t mtimeNanoseconds = 0; // beside file.mtime
};
// True when the file at path is still the one ready was made from (a regular file of the same
// device, inode, size and modification time to the nanosecond). Then ready->file takes the
// file's current mode and times, those the writer would give the entry if it read the file now.
bool ZipReadyFileMatches(ZipReadyFile* ready, const char* path);

// True when the writer stores an entry of this name rather than deflating it (archives).
bool ZipEntryIsStored(const char* name);
// Reads and deflates the file at path into out; false (out->ok false) when it cannot be read
// or holds more than maxSize bytes. Any thread; touches no handle.
bool ZipDeflateFile(const char* path, uint64_t maxSize, ZipDeflatedFile* out);
// Adds the entry name with file's data, attributes and times. Refused (kZipBadArguments) for a
// file that was not deflated, a name the writer stores and an archive with a password.
ZRESULT ZipAddDeflated(HZIP zip, const char* name, const ZipDeflatedFile& file);
// Ends the archive if not yet done and yields the caller's own buffer (not a copy) and the
// archive's length.
ZRESULT ZipGetMemory(HZIP zip, void** buffer, unsigned long* len);
// Ends the archive (once), closes a file the writer opened and frees the handle.
ZRESULT CloseZipZ(HZIP zip);
bool IsZipHandleZ(HZIP zip);
// Code 1 stands for the last result of this half on the calling thread.
unsigned FormatZipMessageZ(ZRESULT code, char* buffer, unsigned size);

// The format's widths, lowered only by tests to reach the limits cheaply: the entry count and
// the largest size or offset an archive may hold. Zero restores the format's own widths.
void qvZipSetFormatLimitsForTesting(uint32_t maxEntries, uint64_t maxOffset);
