#pragma once
// The names in a folder, for tests that check what a write left behind.
#include <filesystem>
#include <set>
#include <string>

namespace testsupport {

// The entry names of folder (hidden ones included, "." and ".." not), sorted; empty when it
// cannot be read.
inline std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

} // namespace testsupport
