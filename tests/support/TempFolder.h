#pragma once
// A private folder for one test: made by mkdtemp under $TMPDIR (or /tmp), so mode 0700 and a
// name no other shard can take; removed with everything in it when the object goes. Removal
// never follows a symbolic link and first gives the owner back the rights a test may have taken
// away from a folder inside.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

// Removes path and, when it is a real folder (not a link to one), everything below it.
inline void removeTree(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        unlink(path.c_str());
        return;
    }
    chmod(path.c_str(), 0700);
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(dir);
    }
    for (const std::string& name : names) {
        removeTree(path + "/" + name);
    }
    rmdir(path.c_str());
}

class TempFolder {
public:
    // prefix names the folder for whoever finds one left behind by a crash.
    explicit TempFolder(const std::string& prefix = "vc-test")
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
        }
    }
    ~TempFolder()
    {
        if (!path_.empty()) {
            removeTree(path_);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // False when the folder could not be made; path() is then empty.
    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return file(name); }

private:
    std::string path_;
};

} // namespace testsupport
