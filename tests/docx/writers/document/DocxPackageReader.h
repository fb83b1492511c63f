#pragma once
// Reading back what a word-processing conversion wrote: the parts of a package, the entries of
// a folder, and the date-free form of the core properties.
#include <dirent.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "foundation/zip/QVUnzip.h"

namespace docxtest {

// The entry's bytes, "<missing>" without it, "<no zip>" when the archive does not open.
inline std::string zipPart(const std::string& zipPath, const char* name)
{
    HZIP zip = OpenZip(zipPath.c_str(), nullptr);
    if (!zip) {
        return "<no zip>";
    }
    int index = -1;
    ZIPENTRY entry = {};
    std::string out = "<missing>";
    if (FindZipItem(zip, name, false, &index, &entry) == 0 && index >= 0) {
        std::vector<char> buffer(static_cast<size_t>(entry.uncompressedSize) + 1);
        if (UnzipItem(zip, index, buffer.data(), static_cast<unsigned>(buffer.size())) == 0) {
            out.assign(buffer.data(), static_cast<size_t>(entry.uncompressedSize));
        }
    }
    CloseZipU(zip);
    return out;
}

// The archive's entry names, sorted.
inline std::vector<std::string> zipNames(const std::string& zipPath)
{
    std::vector<std::string> names;
    HZIP zip = OpenZip(zipPath.c_str(), nullptr);
    if (!zip) {
        return names;
    }
    ZIPENTRY entry = {};
    GetZipItem(zip, -1, &entry);
    const int count = entry.index;
    for (int i = 0; i < count; ++i) {
        if (GetZipItem(zip, i, &entry) == 0) {
            names.emplace_back(entry.name);
        }
    }
    CloseZipU(zip);
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> folderNames(const std::string& path)
{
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
    std::sort(names.begin(), names.end());
    return names;
}

// Dates of the core properties replaced by "DATE", after checking their form.
inline std::string withoutDates(const std::string& xml)
{
    static const std::regex date("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z");
    return std::regex_replace(xml, date, "DATE");
}

} // namespace docxtest
