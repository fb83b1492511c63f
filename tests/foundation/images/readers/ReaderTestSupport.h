#pragma once
// Helpers of the image reader tests: the fixtures of tests/fixtures/imagereaders (their pixels
// follow the formula of make_fixtures.py), and the pictures a reader hands over.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/images/readers/QVRasterImage.h"
#include "tests/foundation/images/ImageTestSupport.h"

namespace readertest {

inline std::vector<unsigned char> fixture(const std::string& name)
{
    return imagetest::readFile(std::string(VC_FIXTURES_DIR) + "/imagereaders/" + name);
}

// The fixtures' pixel formula.
inline unsigned char value(int x, int y)
{
    return static_cast<unsigned char>((x * 16 + y * 3) % 256);
}

// A sink that keeps every picture.
struct Pictures {
    std::vector<QVRasterImage> pages;
    QVRasterPageSink sink()
    {
        return [this](QVRasterImage& page) {
            pages.push_back(page);
            return true;
        };
    }
};

} // namespace readertest
