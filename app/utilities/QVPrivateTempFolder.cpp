/*
 * Creates, rechecks and removes a private temporary folder. path() returns the remembered folder
 * only while its parent is unchanged and stillOurs() confirms it on disk; otherwise it makes
 * another. subfolder() builds on path(), and removeMadeFolder() empties the tree and forgets it.
 * The mutex guards the remembered path, parent, device and inode.
 */
#include "app/utilities/QVPrivateTempFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string temporaryParent()
{
    const char* tmpdir = std::getenv("TMPDIR");
    std::string parent = (tmpdir && *tmpdir) ? tmpdir : "/tmp";
    // Extra slashes are cut so that "/var/tmp/" and "/var/tmp" count as the same parent in path().
    // The root "/" stays.
    while (parent.size() > 1 && parent.back() == '/') {
        parent.pop_back();
    }
    return parent;
}

// A real folder (not a link) of this user's that only this user may enter.
bool isPrivateFolder(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0077) == 0;
}

// A non-zero result stops the nftw walk. An entry that has already vanished counts as removed.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    // Depth first and physical: a folder is emptied before it goes, a link is the link.
    return std::remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

} // namespace

QVPrivateTempFolder::QVPrivateTempFolder(std::string parent) : parent_(std::move(parent))
{ }

QVPrivateTempFolder& QVPrivateTempFolder::shared()
{
    // Never destroyed: worker threads may still ask for paths while the process exits.
    static QVPrivateTempFolder* folder = new QVPrivateTempFolder();
    return *folder;
}

// Takes no lock itself, so the caller must hold mutex_. lstat does not follow a link put in the
// folder's place, and device and inode tell a new folder of the same name from the one made.
bool QVPrivateTempFolder::stillOurs() const
{
    struct stat st;
    if (made_.empty() || lstat(made_.c_str(), &st) != 0) {
        return false;
    }
    return isPrivateFolder(st) && st.st_dev == device_ && st.st_ino == inode_;
}

std::string QVPrivateTempFolder::path()
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string parent = parent_.empty() ? temporaryParent() : parent_;
    if (parent == madeParent_ && stillOurs()) {
        return made_;
    }
    // Cleared first, so that a failure below leaves no stale path behind.
    made_.clear();
    std::string pattern = parent + "/gridmason-XXXXXX";
    // mkdtemp replaces the X's in the buffer, so pattern then holds the real path.
    if (!mkdtemp(pattern.data())) {
        return std::string();
    }
    struct stat st;
    if (lstat(pattern.c_str(), &st) != 0 || !isPrivateFolder(st)) {
        return std::string();
    }
    made_ = pattern;
    madeParent_ = parent;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    return made_;
}

std::string QVPrivateTempFolder::subfolder(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return std::string();
    }
    // path() locks mutex_ itself; holding that lock here would deadlock.
    const std::string folder = path();
    if (folder.empty()) {
        return std::string();
    }
    const std::string sub = folder + "/" + name;
    // An existing entry is accepted only for now: the lstat check below turns down a file, a link
    // or a folder open to others.
    if (mkdir(sub.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::string();
    }
    struct stat st;
    if (lstat(sub.c_str(), &st) != 0 || !isPrivateFolder(st)) {
        return std::string();
    }
    return sub;
}

bool QVPrivateTempFolder::removeMadeFolder()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A folder that has been replaced is forgotten, not deleted.
    if (!stillOurs()) {
        made_.clear();
        return true;
    }
    // At most 16 directories are held open at once. On failure made_ is kept, so a later call can
    // try again.
    const bool removed = nftw(made_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
    if (removed) {
        made_.clear();
    }
    return removed;
}
