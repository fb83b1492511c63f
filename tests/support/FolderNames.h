#pragma once
// The names in a folder, for tests that check what a write left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// The entry names of folder (hidden ones included, "." and ".." not), sorted. A folder that
// cannot be read fails the test and has no names: a write that took the folder away is not a
// write that left it empty.
inline std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        names.push_back(entry->path().filename().string());
    }
    if (error) {
        ADD_FAILURE() << "cannot list " << folder << ": " << error.message();
        names.clear();
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace testsupport
