#include "foundation/files/QVPDFUnfinishedPaths.h"

#include <unistd.h>

#include <algorithm>
#include <mutex>

#include "foundation/files/QVFileManager.h"

namespace {

// A page worker that has not stopped may add a file below a folder while it is being deleted,
// or note a new path meanwhile: a few more passes take those too.
constexpr int kRemovalPasses = 3;

struct Entry {
    std::string path;
    QVPDFUnfinishedPaths::Removal removal;
};

std::mutex& listMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Guarded by listMutex().
std::vector<Entry>& list()
{
    static std::vector<Entry> entries;
    return entries;
}

void removeEntry(const Entry& entry)
{
    if (entry.removal == QVPDFUnfinishedPaths::Removal::IfEmpty) {
        rmdir(entry.path.c_str());
        return;
    }
    for (int pass = 0; pass < kRemovalPasses && !QVFileManagerDeleteItem(entry.path.c_str());
         ++pass) {
    }
}

} // namespace

void QVPDFUnfinishedPaths::Note(const std::string& path, Removal removal)
{
    std::lock_guard<std::mutex> lock(listMutex());
    std::vector<Entry>& entries = list();
    std::erase_if(entries, [&](const Entry& entry) { return entry.path == path; });
    entries.push_back({path, removal});
}

void QVPDFUnfinishedPaths::Forget(const std::string& path)
{
    std::lock_guard<std::mutex> lock(listMutex());
    std::erase_if(list(), [&](const Entry& entry) { return entry.path == path; });
}

void QVPDFUnfinishedPaths::RemoveAll()
{
    for (int pass = 0; pass < kRemovalPasses; ++pass) {
        std::vector<Entry> taken;
        {
            std::lock_guard<std::mutex> lock(listMutex());
            taken.swap(list());
        }
        if (taken.empty()) {
            return;
        }
        // Latest first: the files of a folder go before the folder.
        std::for_each(taken.rbegin(), taken.rend(), removeEntry);
    }
}

std::vector<std::string> QVPDFUnfinishedPaths::Paths()
{
    std::lock_guard<std::mutex> lock(listMutex());
    std::vector<std::string> paths;
    for (const Entry& entry : list()) {
        paths.push_back(entry.path);
    }
    return paths;
}
