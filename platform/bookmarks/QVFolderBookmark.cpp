#include "platform/bookmarks/QVFolderBookmark.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

bool isFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isUsablePath(const std::string& path)
{
    return !path.empty() && path[0] == '/' && path.find('\0') == std::string::npos;
}

} // namespace

QVBookmarkData qv_bookmark_data_for_folder(const std::string& path)
{
    if (!isUsablePath(path) || !isFolder(path)) {
        return {};
    }
    return QVBookmarkData(path.begin(), path.end());
}

std::string qv_bookmark_resolve(const QVBookmarkData& data)
{
    const std::string path(data.begin(), data.end());
    if (!isUsablePath(path) || !isFolder(path)) {
        return std::string();
    }
    return path;
}

bool qv_bookmark_start_access(const std::string& path)
{
    return isUsablePath(path) && isFolder(path) && access(path.c_str(), R_OK | W_OK) == 0;
}

bool qv_bookmark_stop_access(const std::string& path)
{
    return isUsablePath(path) && isFolder(path);
}
