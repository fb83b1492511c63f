#pragma once
// Helpers of the image-file tests: fixture paths, expected pixels written by the fixture
// script, a private temporary folder and whole-file reads and writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace imagetest {

inline std::string fixture(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/images/" + name;
}

// Pixels of a fixture as the fixture script's independent decoder read them: R,G,B rows.
struct Expected {
    int width = 0;
    int height = 0;
    std::vector<int> rgb;
};

inline Expected readExpected(const std::string& name)
{
    Expected e;
    std::ifstream in(fixture(name + ".txt"));
    in >> e.width >> e.height;
    int v;
    while (in >> v) {
        e.rgb.push_back(v);
    }
    EXPECT_EQ(e.rgb.size(), size_t(e.width) * e.height * 3) << name;
    return e;
}

inline std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end.
class TempDir : public testsupport::TempFolder {
public:
    TempDir() : TempFolder("vc-image") { }
};

// A path whose folder does not exist, so no writer can create the file.
inline const char* unwritablePath()
{
    return "/nonexistent-vellumcore-folder/out.img";
}

} // namespace imagetest
