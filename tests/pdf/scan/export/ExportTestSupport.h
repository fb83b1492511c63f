#pragma once
// Image streams built from PDF text, a private output folder and decoded output files, for the
// image export tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/images/QVAggImage.h"
#include "foundation/text/QVString.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/scan/functions/ScanObjectSupport.h"
#include "tests/support/FolderNames.h"
#include "tests/support/ReadFile.h"
#include "tests/support/TempFolder.h"

// The sanitizer runtime's allocation hooks; absent (null) in a build without sanitizers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*))
    __attribute__((weak));

namespace exporttest {

inline std::atomic<size_t>& largestAllocation()
{
    static std::atomic<size_t> largest{0};
    return largest;
}

inline void noteAllocation(const volatile void*, size_t size)
{
    size_t seen = largestAllocation().load();
    while (size > seen && !largestAllocation().compare_exchange_weak(seen, size)) {
    }
}

inline void noteFree(const volatile void*)
{ }

// Starts recording the largest allocation from now on; false when this build cannot watch
// allocations.
inline bool watchAllocations()
{
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks &&
        __sanitizer_install_malloc_and_free_hooks(noteAllocation, noteFree) != 0;
    largestAllocation() = 0;
    return installed;
}

// A private folder removed with everything in it when the object goes.
class TempDir : public testsupport::TempFolder {
public:
    TempDir() : TempFolder("vc-export") { }

    // The names of the files in the folder, sorted.
    std::vector<std::string> files() const { return testsupport::namesIn(path()); }
};

inline std::string readFile(const std::string& path)
{
    return testsupport::readFile(path);
}

inline std::string exportFixture(const std::string& name)
{
    std::string data = readFile(std::string(VC_FIXTURES_DIR) + "/export/" + name);
    EXPECT_FALSE(data.empty()) << name;
    return data;
}

// An image stream object: the dictionary in PDF syntax (plus extra entries moved in, such as
// mask streams), the encoded data, and the decode filters the dictionary names. The caller
// frees the object.
inline Object* imageObject(const std::string& dictText, const std::string& data, Object* out,
                           std::vector<std::pair<std::string, Object>> extra = {})
{
    Object dict;
    scantest::parseObj(dictText, &dict);
    for (auto& [key, value] : extra) {
        dict.dictAdd(copyString(key.c_str()), &value);
    }
    Object dictCopy;
    dict.copy(&dictCopy);
    char* bytes = scantest::keepBytes(data);
    Stream* base = new MemStream(bytes, 0, static_cast<unsigned>(data.size()), &dictCopy);
    Stream* top = base->addFilters(&dict);
    dict.free();
    return out->initStream(top);
}

// A decoded image file as R,G,B,A rows.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    const unsigned char* at(int x, int y) const
    {
        return rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    }
};

inline Picture load(const std::string& path)
{
    Picture p;
    agg::rendering_buffer buffer;
    if (!agg_load_image_rgba32(path.c_str(), buffer, 0)) {
        ADD_FAILURE() << "cannot load " << path;
        return p;
    }
    p.width = int(buffer.width());
    p.height = int(buffer.height());
    p.rgba.assign(buffer.buf(), buffer.buf() + size_t(p.width) * size_t(p.height) * 4);
    std::free(buffer.buf());
    return p;
}

// The colour type byte of a PNG file's header: 0 gray, 2 RGB, 6 RGBA.
inline int pngColorType(const std::string& path)
{
    std::string data = readFile(path);
    return data.size() > 25 && data.compare(1, 3, "PNG") == 0 ? (unsigned char)data[25] : -1;
}

// The test's own folder and autorelease pool (the exports answer autoreleased paths).
class ExportTest : public ::testing::Test {
protected:
    QVString* folder() { return _QVStringFromChar(dir.path().c_str()); }
    static std::string nameOf(QVString* path)
    {
        return std::filesystem::path(path->UTF8String()).filename().string();
    }

    // How many files of the folder match the pattern.
    int matching(const std::string& pattern) const
    {
        int n = 0;
        for (const std::string& f : dir.files()) {
            n += std::regex_match(f, std::regex(pattern)) ? 1 : 0;
        }
        return n;
    }

    QVAutoReleasePoolScope pool;
    TempDir dir;
};

} // namespace exporttest
