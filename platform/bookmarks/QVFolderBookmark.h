#pragma once
// The output folder's bookmark on Linux: the folder's absolute path as bytes. There is no
// sandbox, so "access" to a resolved folder is the check that the user may read and write it.
#include <cstdint>
#include <string>
#include <vector>

using QVBookmarkData = std::vector<uint8_t>;

// The bookmark of the folder at path: its bytes when path is absolute and names an existing
// folder now; empty otherwise (nothing can be bookmarked).
QVBookmarkData qv_bookmark_data_for_folder(const std::string& path);
// The folder a bookmark names, while a folder still exists there; empty for empty or malformed
// data (not an absolute path, or holding a NUL byte) and for a folder that is gone.
std::string qv_bookmark_resolve(const QVBookmarkData& data);
// Starting access: true when path is a folder the user may both read and write.
bool qv_bookmark_start_access(const std::string& path);
// Stopping access: nothing to release; true when path still names a folder.
bool qv_bookmark_stop_access(const std::string& path);
