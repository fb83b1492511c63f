#pragma once
// The zip reader: opens an archive from a file, a caller's stream or memory, lists and finds its
// entries and extracts them (stored or deflated, optionally with traditional encryption) to a
// file, a stream or memory. Shares the handle and result codes of the writer (QVZipCommon.h).
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "foundation/zip/QVZipCommon.h"

// One entry as the caller sees it.
struct ZIPENTRY {
    int index;       // the entry count when index -1 was asked for, -1 when not found
    char name[1024]; // cleaned of drive prefixes, leading slashes and ".." components
    uint32_t attr;   // mode bits
    time_t atime;
    time_t ctime;
    time_t mtime;
    long compressedSize;
    long uncompressedSize;
};

// Each returns a handle owned by the caller (end it with CloseZipU), or none on failure with the
// code left as this half's last result (FormatZipMessageU(1, ...)).
HZIP OpenZip(const char* path, const char* password);
// The buffer stays the caller's and must outlive the handle.
HZIP OpenZip(void* buffer, unsigned len, const char* password);
// The stream must be able to seek; the archive starts at its current position. The caller keeps
// and closes it after CloseZipU.
HZIP OpenZipHandle(FILE* stream, const char* password);

// Index -1 fills the entry count into entry->index and leaves the rest empty.
ZRESULT GetZipItem(HZIP zip, int index, ZIPENTRY* entry);
ZRESULT FindZipItem(HZIP zip, const char* name, bool ignoreCase, int* index, ZIPENTRY* entry);
// Extracts to the base folder + path (an absolute path is used as it is). An entry whose stored
// name is absolute or climbs with ".." is refused, as is a relative path that climbs.
ZRESULT UnzipItem(HZIP zip, int index, const char* path);
ZRESULT UnzipItemHandle(HZIP zip, int index, FILE* stream);
// Extracts into the caller's buffer, at most len bytes per call: 0x600 while more remains (call
// again with the same index), 0 with the last piece.
ZRESULT UnzipItem(HZIP zip, int index, void* buffer, unsigned len);
ZRESULT SetUnzipBaseDir(HZIP zip, const char* folder);
ZRESULT CloseZipU(HZIP zip);
bool IsZipHandleU(HZIP zip);
// Code 1 stands for the last result of this half on the calling thread.
unsigned FormatZipMessageU(ZRESULT code, char* buffer, unsigned size);
