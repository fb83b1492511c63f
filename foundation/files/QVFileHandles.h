#pragma once
// Owners of the C library's open files and folder streams: the handle is closed when its owner
// goes, on every way out of a function. A writer whose success depends on the close (the
// buffered tail reaches the disk only then) closes through QVCloseFile and checks its answer.
#include <dirent.h>

#include <cstdio>
#include <memory>

struct QVFileCloser {
    void operator()(FILE* file) const noexcept { std::fclose(file); }
};
using QVUniqueFile = std::unique_ptr<FILE, QVFileCloser>;

struct QVFolderCloser {
    void operator()(DIR* folder) const noexcept { closedir(folder); }
};
using QVUniqueFolder = std::unique_ptr<DIR, QVFolderCloser>;

// Closes the owner's file now and leaves the owner empty. True when there was a file and
// fclose, its final flush included, succeeded.
inline bool QVCloseFile(QVUniqueFile& file)
{
    FILE* open = file.release();
    return open != nullptr && std::fclose(open) == 0;
}
