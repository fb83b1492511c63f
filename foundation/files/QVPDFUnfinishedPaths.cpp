#include "foundation/files/QVPDFUnfinishedPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "foundation/files/QVFileManager.h"

namespace {

// A page worker that has not stopped may add a file below a folder while it is being deleted,
// make the folder again for its next part, or note a new path meanwhile. Removal goes on pass
// after pass until the noted paths have stayed gone for kQuietPasses passes in a row, a pause
// apart; the process is ending, so a fraction of a second is cheap, and kMostPasses bounds it
// against a worker that never stops writing.
constexpr int kRemovalPasses = 3;
constexpr int kQuietPasses = 5;
constexpr int kMostPasses = 200;
constexpr auto kPassPause = std::chrono::milliseconds(10);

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

bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// Whether the entry was there to remove (a folder kept for someone else's files does not count).
bool removeEntry(const Entry& entry)
{
    if (entry.removal == QVPDFUnfinishedPaths::Removal::IfEmpty) {
        return rmdir(entry.path.c_str()) == 0;
    }
    if (!exists(entry.path)) {
        return false;
    }
    for (int pass = 0; pass < kRemovalPasses && !QVFileManagerDeleteItem(entry.path.c_str());
         ++pass) {
    }
    return true;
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
    // Every entry taken stays watched: a worker may make a removed folder again.
    std::vector<Entry> watched;
    int quiet = 0;
    for (int pass = 0; pass < kMostPasses && quiet < kQuietPasses; ++pass) {
        if (pass > 0) {
            std::this_thread::sleep_for(kPassPause);
        }
        std::vector<Entry> taken;
        {
            std::lock_guard<std::mutex> lock(listMutex());
            taken.swap(list());
        }
        for (Entry& entry : taken) {
            std::erase_if(watched, [&](const Entry& old) { return old.path == entry.path; });
            watched.push_back(std::move(entry));
        }
        bool found = false;
        // Latest first: the files of a folder go before the folder.
        std::for_each(watched.rbegin(), watched.rend(),
                      [&](const Entry& entry) { found = removeEntry(entry) || found; });
        quiet = found ? 0 : quiet + 1;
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
