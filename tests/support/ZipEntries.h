#pragma once
// Reading back an archive a conversion wrote, through the engine's own unzip.
#include <string>
#include <vector>

#include "foundation/zip/QVUnzip.h"

namespace testsupport {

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

// The archive's entry names in archive order; none when it does not open.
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
    return names;
}

} // namespace testsupport
